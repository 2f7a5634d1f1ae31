// A topic page as navstamp edits it: the bytes of its file in saved form (every line
// followed by CR LF), and the page as it stands after the edits so far, as pieces of those
// bytes and of the tables put in. Neither taking a table out nor putting one in copies the
// page, and whether the page is still what its file holds is told without a copy either.
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class tOutputFile;

// Where InsertTable put the table.
enum class tPlacement {
  Placed,    // at the top of the body, or before the anchor's line
  NoAnchor,  // the page has no such anchor: placed as without one
  NoBody,    // the page has no body tag: before its last line
};

// How tPage::Write handed the page to its file.
enum class tPageWrite {
  OneBlock,  // the page as one block, made in the room before its text
  Pieces,    // piece by piece
};

class tPage {
 public:
  // `text` (in saved form) must outlive the page, as must every table put in.
  explicit tPage(std::string_view text);

  // Takes out every navigation table of ours and returns how many there were. A table is
  // ours when it is whole, each line exactly as navstamp writes it, and stands where
  // InsertTable would put it into the page without it: at the top of the body, before an
  // anchor's line, or, on a page without a body tag, before its last line or at its end.
  // Taking one out may leave another so (tables of earlier runs stacked at the top of the
  // body; one inside another on a page without a body tag), which then goes too. A table
  // after the body tag's ">" on its line is split off first, as InsertTable would split the
  // line, when it then stands so. An author's table that merely begins like ours, or stands
  // elsewhere, is neither split nor taken out.
  int RemoveTables();

  // Puts `table` (lines followed by CR LF) where the insertion rule says. Without an anchor,
  // at the top of the body: after the line where the first body tag ("<body" in any case)
  // ends with ">"; when more than blanks follow that ">", the line is split right after
  // it first. A tag without its ">" (none follows, or another tag begins first; tables of
  // ours passed over) ends on its own line. When the line after that one holds
  // class="breadcrumbs", the table goes after the line below it instead. A page without a
  // body tag gets it before its last line (after it, when that line holds breadcrumbs).
  // With an anchor: before the first line that holds <a name="anchor" (the tag and
  // attribute in any case), else before the line where the first tag with the attribute
  // id="anchor" begins (HTML5 pages have no <a name>); by the rules without an anchor when
  // the page has neither.
  tPlacement InsertTable(std::string_view anchor, std::string_view table);

  // True when the page is its file's bytes unchanged.
  bool IsUnchanged() const;
  // The page's bytes, in order.
  std::span<const std::string_view> Pieces() const { return pieces_; }
  std::string_view Text() const { return text_; }

  // Writes the page's bytes to `out`. `room` is free memory that ends where the text begins,
  // or empty. The common page, its text with one table put in that fits into `room`, goes
  // as one block: the lines before the table move down into the room, the table follows
  // them, and the rest of the text stays where it is, not copied. Any other page goes piece
  // by piece. The text's bytes may be moved, so the page is written once, as its last use.
  tPageWrite Write(tOutputFile& out, std::span<char> room) const;

 private:
  // A line: the piece it is in and where it starts there. Past the last line: Piece is the
  // number of pieces. Every piece is a run of whole lines and none is empty.
  struct tLine {
    size_t Piece = 0;
    size_t At = 0;
  };
  tLine End() const { return {pieces_.size(), 0}; }
  bool IsEnd(tLine line) const { return line.Piece == pieces_.size(); }
  tLine Next(tLine line) const;
  tLine Prev(tLine line) const;  // `line` must not be the first
  bool IsFirst(tLine line) const { return line.Piece == 0 && line.At == 0; }
  std::string_view LineText(tLine line) const;  // without its CR LF
  // The first place where `lowered` (in any ASCII case), then `exact`, stand: its line, and
  // its offset in that line's piece. Neither holds a line end.
  bool FindTag(std::string_view lowered, std::string_view exact, tLine& found, size_t& at) const;
  // The line where the first tag with the attribute id="anchor" begins (the attribute's
  // name in any case, its value exact, in double or single quotes).
  bool FindIdAttribute(std::string_view anchor, tLine& found) const;
  // True when a tag that begins on `line` has an id attribute with a value in quotes: the
  // line an entry whose anchor is that id gets its table before.
  bool BeginsIdTag(tLine line) const;
  // The line where the tag that the offset `at` (At within its piece) stands in begins;
  // false when `at` is not inside a tag.
  bool TagAround(tLine at, tLine& start) const;
  // Where the tag that begins at `at` in `line`'s piece ends: the piece and offset of its
  // ">". False when it has none: no ">" follows, or another tag ("<") begins first. Tables
  // of ours on lines of their own are passed over.
  bool FindTagEnd(tLine line, size_t at, size_t& piece, size_t& close) const;
  // The line where the tag that begins at `at` in `line`'s piece ends, split after its ">"
  // when more than blanks follow it there; `line` itself when the tag has no end.
  tLine EndOfTag(tLine line, size_t at);
  bool FindTableLine(tLine from, tLine& found) const;
  // The line's offset in the page's bytes.
  size_t Offset(tLine line) const;
  // True when the whole table of `length` lines at `table` stands where InsertTable would
  // put it into the page without it, with any anchor or none.
  bool StandsWhereInserted(tLine table, size_t length) const;
  // Splits the body tag's line after the tag's ">" when a table of ours begins there; true
  // when it did.
  bool SplitTableFromBodyTag();
  // RemoveTables without the body tag's line.
  int RemoveWholeTables();
  // Takes out `count` lines from `first` on; gives the line that then stands in its place.
  tLine Cut(tLine first, size_t count);
  // Puts whole lines in before `line`.
  void InsertBefore(tLine line, std::string_view lines);
  // The line before which the table goes.
  tLine InsertionPoint(std::string_view anchor, tPlacement& placement);

  std::string_view text_;
  std::vector<std::string_view> pieces_;
  std::deque<std::string> split_;            // the first parts of split lines, each with its CR LF
  size_t splitAt_ = std::string_view::npos;  // where EndOfTag last split a line
};

// The problem line of a table that could not go where the page's author would want it, on
// the page at `path` (checks and strict runs look for what needs fixing); empty when placed.
std::string PlacementProblem(tPlacement placement, const std::string& path,
                             std::string_view anchor);
