# The fuzz targets, for both builds that use them: fuzz/CMakeLists.txt makes libFuzzer
# executables of them, fuzz/replay/ replays the committed corpus through them in CTest. The
# includer defines helptools_fuzz_target(NAME SOURCE LIBS...) first.
add_library(fuzz_util STATIC ${CMAKE_CURRENT_LIST_DIR}/FuzzUtil.cpp)
target_link_libraries(fuzz_util PUBLIC shell testutil PRIVATE project_warnings)

helptools_fuzz_target(cmdline ${CMAKE_CURRENT_LIST_DIR}/CmdLineFuzzer.cpp navstamp_lib vellumfix_lib)
helptools_fuzz_target(load_save ${CMAKE_CURRENT_LIST_DIR}/LoadSaveFuzzer.cpp)
helptools_fuzz_target(toc ${CMAKE_CURRENT_LIST_DIR}/TocFuzzer.cpp navstamp_lib)
helptools_fuzz_target(bookshelf ${CMAKE_CURRENT_LIST_DIR}/BookshelfFuzzer.cpp vellumfix_lib)
helptools_fuzz_target(bookshelf_diff ${CMAKE_CURRENT_LIST_DIR}/BookshelfDiffFuzzer.cpp
                      vellumfix_lib bookshelf_reference)
helptools_fuzz_target(stamp ${CMAKE_CURRENT_LIST_DIR}/StampFuzzer.cpp navstamp_lib)
