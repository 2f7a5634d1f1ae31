# AddressSanitizer and UndefinedBehaviorSanitizer for every target of the build, GoogleTest
# included, when HELPTOOLS_SANITIZE is on. Any finding ends the process with a failure, so
# a test that trips a sanitizer fails. Meant for clang or gcc on a native build.
option(HELPTOOLS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(HELPTOOLS_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "HELPTOOLS_SANITIZE is for the native build only")
  endif()
  set(helptools_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
  add_compile_options(${helptools_sanitize_flags})
  add_link_options(${helptools_sanitize_flags})
endif()
