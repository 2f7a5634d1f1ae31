# Installing and packaging. `cmake --install` puts both programs in place, with their manual
# pages, copyright and changelog outside Windows; CPack makes a .deb on Linux, a .tar.gz on
# macOS, and a .zip of the two .exe files with a README, the licence and the manual pages as
# text from the Windows build. packaging/package.sh builds and packs both.
include(GNUInstallDirs)

foreach(program navstamp vellumfix)
  if(TARGET ${program})
    if(WIN32)
      install(TARGETS ${program} RUNTIME DESTINATION .)
    else()
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
      # A stripped install (`cmake --install --strip`, and CPack, which strips) also drops
      # the compiler's notes, as Debian's packaging tools do.
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                  --remove-section=.note
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                          COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endif()
endforeach()

if(WIN32)
  # Beside the programs in the .zip: a README, the licence and the manual pages as plain
  # text, all with CR LF line ends for Windows editors. The pages are rendered from the same
  # sources as the Unix manual, so they cannot drift apart; without groff they are left out.
  configure_file(packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  # The HTML parser built into navstamp comes under its own licence and notice.
  configure_file(third_party/lexbor/LICENSE LICENSE-lexbor.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(third_party/lexbor/NOTICE NOTICE-lexbor.txt @ONLY NEWLINE_STYLE CRLF)
  set(zip_docs ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
               ${PROJECT_BINARY_DIR}/LICENSE-lexbor.txt ${PROJECT_BINARY_DIR}/NOTICE-lexbor.txt)
  find_program(HELPTOOLS_GROFF groff)
  if(HELPTOOLS_GROFF)
    foreach(page navstamp vellumfix)
      add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${page}.txt
        COMMAND ${CMAKE_COMMAND} -DGROFF=${HELPTOOLS_GROFF}
                -DIN=${PROJECT_SOURCE_DIR}/docs/${page}.1 -DOUT=${PROJECT_BINARY_DIR}/${page}.txt
                -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
                ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
        COMMENT "Rendering the manual page ${page}.1 as text")
      list(APPEND zip_docs ${PROJECT_BINARY_DIR}/${page}.txt)
    endforeach()
  else()
    message(WARNING "groff not found: the .zip gets no manual pages")
  endif()
  add_custom_target(package_docs ALL DEPENDS ${zip_docs})
  install(FILES ${zip_docs} DESTINATION .)
else()
  # Manual pages compressed as Debian wants them (-n: no name or time stamp inside), the
  # copyright file and the package's changelog.
  find_program(HELPTOOLS_GZIP gzip REQUIRED)
  set(doc_dir ${PROJECT_BINARY_DIR}/package-docs)
  set(gz_files)
  foreach(file docs/navstamp.1 docs/vellumfix.1 packaging/changelog.Debian)
    get_filename_component(name ${file} NAME)
    add_custom_command(
      OUTPUT ${doc_dir}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${file} ${doc_dir}/${name}
      COMMAND ${HELPTOOLS_GZIP} -9nf ${doc_dir}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${file}
      COMMENT "Compressing ${name}")
    list(APPEND gz_files ${doc_dir}/${name}.gz)
  endforeach()
  add_custom_target(package_docs ALL DEPENDS ${gz_files})
  install(FILES ${doc_dir}/navstamp.1.gz ${doc_dir}/vellumfix.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/helptools)
  # Bash completion, one file per command as bash-completion looks them up.
  foreach(program navstamp vellumfix)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion.bash
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
            RENAME ${program})
  endforeach()
endif()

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
  # Debian revision 1 of the upstream version, as its changelog.Debian says.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
  # The libraries the programs link, found by dpkg-shlibdeps where it is installed.
  find_program(HELPTOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(HELPTOOLS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

include(CPack)

if(HELPTOOLS_TESTS OR HELPTOOLS_PACKAGE_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
endif()
