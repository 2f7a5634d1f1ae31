// A topic page as navstamp edits it: the bytes of its file in saved form (every line
// followed by CR LF), and the page as it stands after the edits so far, as pieces of those
// bytes and of the tables put in. Neither taking a table out nor putting one in copies the
// page, and whether the page is still what its file holds is told without a copy either.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class tPage {
 public:
  // `text` (in saved form) must outlive the page, as must every table put in.
  explicit tPage(std::string_view text);

  // Takes out every navigation table, top down, and returns how many there were. A table
  // that is whole once another one inside it has gone goes as well.
  int RemoveTables();

  // Puts `table` (lines followed by CR LF) where the insertion rule says. Without an anchor:
  // after the first line that holds "<body"; when the line after that one holds
  // class="breadcrumbs", after the line below it instead. A page without such a line gets
  // it before its last line (after it, when that line holds breadcrumbs): then the result
  // is false. With an anchor: before the first line that holds <a name="anchor"; at the
  // end when no line does.
  bool InsertTable(std::string_view anchor, std::string_view table);

  // True when the page is its file's bytes unchanged.
  bool IsUnchanged() const;
  // The page's bytes, in order.
  std::span<const std::string_view> Pieces() const { return pieces_; }
  std::string_view Text() const { return text_; }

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
  // The first line from `from` on that holds `fragment` (which holds no line end).
  bool FindLine(std::string_view fragment, tLine& found) const;
  bool FindTableLine(tLine from, tLine& found) const;
  // Takes out `count` lines from `first` on; gives the line that then stands in its place.
  tLine Cut(tLine first, size_t count);
  // Puts whole lines in before `line`.
  void InsertBefore(tLine line, std::string_view lines);
  // The line before which the table goes.
  tLine InsertionPoint(std::string_view anchor, bool& placed) const;

  std::string_view text_;
  std::vector<std::string_view> pieces_;
};
