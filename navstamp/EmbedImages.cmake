# Turns the button images into a C++ source that registers them as compiled-in resources.
# Run as: cmake -DNEXT=573.png -DPREV=574.png -DOUT=ButtonImages.cpp -P EmbedImages.cmake
function(byte_array var file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes to a line.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  set(${var} "${bytes}" PARENT_SCOPE)
endfunction()

byte_array(next_bytes ${NEXT})
byte_array(prev_bytes ${PREV})
file(WRITE ${OUT}.tmp "// Generated from the button images by EmbedImages.cmake; do not edit.
#include \"Platform.h\"

namespace {

const unsigned char kBrowseNext[] = {
    ${next_bytes}};
const unsigned char kBrowsePrev[] = {
    ${prev_bytes}};

}  // namespace

static plat::tResourceRegistration r1(\"EXEFILE\", \"BROWSENEXT\", kBrowseNext, sizeof kBrowseNext);
static plat::tResourceRegistration r2(\"EXEFILE\", \"BROWSEPREV\", kBrowsePrev, sizeof kBrowsePrev);
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
