/*
 * Checks the two document helpers of the reference rewrite by what they find or insert and by
 * where they leave the cursor. The search cases cover ASCII-only case folding and the blank added
 * to each line; the insertion cases cover order and the cursors of both documents.
 */
#include "BookshelfReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestUtil.h"
#include "TxtFile.h"

namespace {

using Lines = std::vector<std::string>;

TEST(BookshelfReference, FindNextNoCase) {
  tTxtFile d;
  FillDoc(d, {"x", "</TABLE>", "ends with word", "\xC9T\xE9"});
  d.GoTop();
  EXPECT_FALSE(d.FindNext("</table"));
  d.GoTop();
  EXPECT_TRUE(FindNextNoCase(d, "</table"));
  EXPECT_EQ(d.LineNo(), 2);
  EXPECT_TRUE(FindNextNoCase(d, "WORD "));  // the line is tested with a blank appended
  EXPECT_EQ(d.LineNo(), 3);
  d.GoTop();
  EXPECT_TRUE(FindNextNoCase(d, " "));
  EXPECT_EQ(d.LineNo(), 1);
  d.GoTop();
  EXPECT_FALSE(FindNextNoCase(d, "\xE9t\xE9"));  // only A-Z fold
  d.GoTop();
  EXPECT_TRUE(FindNextNoCase(d, "\xC9t\xE9"));
}

TEST(BookshelfReference, InsertDocument) {
  tTxtFile d, other, empty;
  FillDoc(d, {"L1", "L2"});
  FillDoc(other, {"M1", "M2"});
  d.GoTop();
  d.NextLine();
  InsertDocument(d, other);
  EXPECT_EQ(DocLines(d), (Lines{"L1", "M1", "M2", "L2"}));
  EXPECT_EQ(d.GetLine(), "M2");
  EXPECT_EQ(d.LineNo(), 3);
  EXPECT_EQ(other.LineNo(), 2);  // walked to its last line
  // An empty source leaves both the lines and the cursor as they were.
  InsertDocument(d, empty);
  EXPECT_EQ(d.Count(), 4);
  EXPECT_EQ(d.LineNo(), 3);
}

}  // namespace
