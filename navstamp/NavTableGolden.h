// For the tests: the navigation table's lines as the documented example spells them, so that
// every test compares the program's tables with one spelling of them.
#pragma once

#include <string>

namespace golden {

inline const char kTableStart[] = "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">";
inline const char kRowStart[] = "<tr valign=\"top\">";
inline const char kCellStart[] = "<td width=\"0\">";
inline const char kGap[] = "<td width=\"5px\"></td>";
inline const char kRowEnd[] = "</tr>";
inline const char kTableEnd[] = "</table>";

// A cell line with the link `href`, the image `image` and the alt text `alt`.
inline std::string Cell(const std::string& href, const std::string& image, const std::string& alt) {
  return "<p class=\"bodytext\"><a href=\"" + href + "\" target=\"_self\"><img src=\"" + image +
         "\" alt=\"" + alt +
         "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
         "border=\"0\"></a></p></td>";
}
inline std::string PrevCell(const std::string& href, const std::string& alt,
                            const std::string& image = "574.png") {
  return Cell(href, image, alt);
}
inline std::string NextCell(const std::string& href, const std::string& alt,
                            const std::string& image = "573.png") {
  return Cell(href, image, alt);
}

}  // namespace golden
