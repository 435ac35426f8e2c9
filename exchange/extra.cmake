# The mail sender speaks SMTP through libcurl; the password is encrypted with OpenSSL.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(exchange PUBLIC CURL::libcurl OpenSSL::Crypto)
