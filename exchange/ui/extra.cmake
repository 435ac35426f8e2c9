# The mail password in the desktop keyring.
find_package(Qt6Keychain REQUIRED)
target_link_libraries(exchange_ui PUBLIC qt6keychain)
