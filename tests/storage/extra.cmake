# The crash driver that the real-process crash test kills at random moments.
add_executable(storage_crash_driver ${CMAKE_CURRENT_SOURCE_DIR}/storage/crash_driver.cpp)
target_link_libraries(storage_crash_driver PRIVATE storage base)
if(TARGET storage_isam_process_crash_test)
  add_dependencies(storage_isam_process_crash_test storage_crash_driver)
endif()
