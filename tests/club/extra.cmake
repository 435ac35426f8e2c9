# The driver that the rebuild's process-crash test kills at random moments.
add_executable(club_rebuild_crash_driver ${CMAKE_CURRENT_SOURCE_DIR}/club/rebuild_crash_driver.cpp)
target_link_libraries(club_rebuild_crash_driver PRIVATE club storage base)
if(TARGET club_rebuild_process_crash_test)
  add_dependencies(club_rebuild_process_crash_test club_rebuild_crash_driver)
endif()
