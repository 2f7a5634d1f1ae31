# Renders a manual page as plain text with CR LF line ends, for the Windows .zip.
#   cmake -DGROFF=<groff> -DIN=<page.1> -DOUT=<page.txt> -P RenderManual.cmake
# grotty's -c -b -o -u: no escape sequences and no overstriking, just the characters;
# -rHY=0: no words broken across lines, which a reader searching the text would miss.
execute_process(COMMAND ${GROFF} -man -Tascii -rHY=0 -P-cbou ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not render ${IN}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
