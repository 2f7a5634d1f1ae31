# End-to-end cases: one directory per case under <program>/e2e/, run by tests/e2e/run_case.py
# against the built program (under the cross-compiling emulator for the Windows build).
# The system's own interpreter first: version-manager shims add a second to every case.
find_program(Python3_EXECUTABLE NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(helptools_add_e2e_cases program case_root)
  # Checked again at every build, so that a new case directory runs without a new cmake.
  file(GLOB cases CONFIGURE_DEPENDS LIST_DIRECTORIES true "${case_root}/*")
  set(platform posix)
  if(WIN32)
    set(platform windows)
  endif()
  foreach(case ${cases})
    if(IS_DIRECTORY ${case})
      get_filename_component(case_name ${case} NAME)
      add_test(NAME e2e.${program}.${case_name}
               COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/run_case.py
                       --program $<TARGET_FILE:${program}> --platform ${platform}
                       --emulator "${CMAKE_CROSSCOMPILING_EMULATOR}"
                       --work ${CMAKE_BINARY_DIR}/e2e-work --case ${case})
      set_tests_properties(e2e.${program}.${case_name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endforeach()
endfunction()
