# The real program on a virtual X server (tests/shell/program_smoke.sh).
if(TARGET klubbregister)
  add_test(NAME shell_program_smoke
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/program_smoke.sh $<TARGET_FILE:klubbregister>)
  set_tests_properties(shell_program_smoke PROPERTIES
    LABELS "shell"
    SKIP_RETURN_CODE 77
    TIMEOUT 180)
endif()
