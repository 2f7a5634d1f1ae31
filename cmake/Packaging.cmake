# Installing and packaging. `cmake --install` puts both programs in place, with their manual
# pages outside Windows; CPack makes a .deb on Linux, a .tar.gz on macOS, and a .zip of the
# two .exe files from the Windows build. packaging/package.sh builds and packs both.
include(GNUInstallDirs)

foreach(program navstamp vellumfix)
  if(TARGET ${program})
    if(WIN32)
      # The .zip holds the two programs and nothing else.
      install(TARGETS ${program} RUNTIME DESTINATION .)
    else()
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
      install(FILES ${PROJECT_SOURCE_DIR}/docs/${program}.1
              DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()

set(CPACK_PACKAGE_NAME helptools)
set(CPACK_PACKAGE_VENDOR helptools)
set(CPACK_PACKAGE_CONTACT "helptools maintainers <helptools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "browse buttons for HTML help pages, and a bookshelf page tidier")
# One paragraph, its lines kept short for the package's control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "navstamp reads the table of contents of an HTML help set and stamps every\n"
       "topic page with links to the previous and the next topic. vellumfix tidies\n"
       "the layout markup of the set's bookshelf page. Both edit the pages in place\n"
       "and replace a page only once its new text is completely written.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
elseif(APPLE)
  set(CPACK_GENERATOR TGZ)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  # The libraries the programs link, found by dpkg-shlibdeps where it is installed.
  find_program(HELPTOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(HELPTOOLS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

include(CPack)

if(HELPTOOLS_TESTS AND NOT WIN32)
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
endif()
