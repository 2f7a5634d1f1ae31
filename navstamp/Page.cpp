#include "Page.h"

#include <cstring>

#include "OutputFile.h"

#include "NavTable.h"
#include "StrUtil.h"

namespace {
constexpr size_t npos = std::string_view::npos;

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `line` holds an anchor as InsertTable looks for one: <a name=" (the tag and
// attribute in any case), then a name of one byte or more and a quotation mark.
bool HoldsAnchor(std::string_view line) {
  const std::string_view tag = "<a name=\"";
  for (size_t hit = line.find('<'); hit != npos; hit = line.find('<', hit + 1)) {
    if (line.size() - hit < tag.size() + 2) return false;
    bool same = true;
    for (size_t k = 1; k < tag.size() && same; ++k) same = LowerAscii(line[hit + k]) == tag[k];
    if (same && line.find('"', hit + tag.size() + 1) != npos) return true;
  }
  return false;
}
// The quoted value of an id attribute whose "=" stands at `eq` in `text`: "id" in any case
// right before it, after a blank (or at the start of `text` when `startCounts`), the value
// in double or single quotes. Empty when no such attribute stands there.
std::string_view IdValueAt(std::string_view text, size_t eq, bool startCounts) {
  if (eq < 2 || LowerAscii(text[eq - 2]) != 'i' || LowerAscii(text[eq - 1]) != 'd') return {};
  if (eq > 2 ? !std::strchr(" \t\r\n", text[eq - 3]) : !startCounts) return {};
  if (eq + 1 >= text.size() || (text[eq + 1] != '"' && text[eq + 1] != '\'')) return {};
  const size_t close = text.find(text[eq + 1], eq + 2);
  if (close == std::string_view::npos) return {};
  return text.substr(eq + 2, close - eq - 2);
}

}  // namespace

tPage::tPage(std::string_view text) : text_(text) {
  if (!text.empty()) pieces_.push_back(text);
}

tPage::tLine tPage::Next(tLine line) const {
  const std::string_view piece = pieces_[line.Piece];
  line.At = piece.find('\n', line.At) + 1;
  if (line.At == piece.size()) return {line.Piece + 1, 0};
  return line;
}

tPage::tLine tPage::Prev(tLine line) const {
  if (line.At == 0) line = {line.Piece - 1, pieces_[line.Piece - 1].size()};
  const std::string_view piece = pieces_[line.Piece];
  // The LF that ends the line before is at At - 1; that line starts after the LF before it.
  const size_t lf = line.At >= 2 ? piece.rfind('\n', line.At - 2) : npos;
  return {line.Piece, lf == npos ? 0 : lf + 1};
}

std::string_view tPage::LineText(tLine line) const {
  const std::string_view piece = pieces_[line.Piece];
  return piece.substr(line.At, piece.find('\n', line.At) - 1 - line.At);
}

bool tPage::FindTag(std::string_view lowered, std::string_view exact, tLine& found,
                    size_t& at) const {
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const std::string_view piece = pieces_[i];
    // Every fragment begins with "<": only those bytes are looked at closer.
    for (size_t hit = piece.find('<'); hit != npos; hit = piece.find('<', hit + 1)) {
      if (piece.size() - hit < lowered.size() + exact.size()) break;
      bool same = true;
      for (size_t k = 1; k < lowered.size() && same; ++k) {
        same = LowerAscii(piece[hit + k]) == lowered[k];
      }
      if (!same || piece.substr(hit + lowered.size(), exact.size()) != exact) continue;
      const size_t lf = hit == 0 ? npos : piece.rfind('\n', hit - 1);
      found = {i, lf == npos ? 0 : lf + 1};
      at = hit;
      return true;
    }
  }
  return false;
}

bool tPage::FindTagEnd(tLine line, size_t at, size_t& piece, size_t& close) const {
  for (size_t i = line.Piece, from = at + 1; i < pieces_.size();) {
    const std::string_view text = pieces_[i];
    const size_t hit = FindEither(text, '<', '>', from);
    if (hit == npos) {
      ++i;
      from = 0;
      continue;
    }
    if (text[hit] == '>') {
      piece = i;
      close = hit;
      return true;
    }
    // A table of ours on lines of its own is passed over: a table put in after the tag's
    // line leaves the tag's end where it was. Any other tag ends the search.
    if (hit > 0 && text[hit - 1] != '\n') return false;
    std::string_view lines[kMaxTableLines];
    size_t n = 0;
    tLine after = {i, hit};
    for (tLine l = after; n < kMaxTableLines && !IsEnd(l); l = Next(l)) lines[n++] = LineText(l);
    const size_t length = TableLength({lines, n});
    if (length == 0) return false;
    for (size_t k = 0; k < length; ++k) after = Next(after);
    if (IsEnd(after)) return false;
    i = after.Piece;
    from = after.At;
  }
  return false;
}

tPage::tLine tPage::EndOfTag(tLine line, size_t at) {
  size_t i, close;
  if (!FindTagEnd(line, at, i, close)) return line;
  const std::string_view piece = pieces_[i];
  const size_t lf = piece.find('\n', close);
  const size_t start = close == 0 ? 0 : piece.rfind('\n', close - 1) + 1;  // npos + 1 is 0
  // The rest of the line, without its CR LF.
  const std::string_view rest = piece.substr(close + 1, lf - 1 - (close + 1));
  if (rest.find_first_not_of(" \t") == npos) return {i, start};
  // The line up to the ">" becomes a line of its own; the rest stays where it was.
  splitAt_ = Offset({i, 0}) + close + 1;
  split_.push_back(std::string(piece.substr(start, close + 1 - start)) + "\r\n");
  std::vector<std::string_view> pieces(pieces_.begin(), pieces_.begin() + i);
  if (start > 0) pieces.push_back(piece.substr(0, start));
  const tLine own = {pieces.size(), 0};
  pieces.push_back(split_.back());
  pieces.push_back(piece.substr(close + 1));
  pieces.insert(pieces.end(), pieces_.begin() + i + 1, pieces_.end());
  pieces_ = std::move(pieces);
  return own;
}

bool tPage::FindTableLine(tLine from, tLine& found) const {
  for (size_t i = from.Piece; i < pieces_.size(); ++i) {
    const size_t hit = ::FindTableLine(pieces_[i], i == from.Piece ? from.At : 0);
    if (hit == npos) continue;
    found = {i, hit};
    return true;
  }
  return false;
}

tPage::tLine tPage::Cut(tLine first, size_t count) {
  tLine end = first;
  for (size_t i = 0; i < count; ++i) end = Next(end);
  std::vector<std::string_view> pieces(pieces_.begin(), pieces_.begin() + first.Piece);
  if (first.At > 0) pieces.push_back(pieces_[first.Piece].substr(0, first.At));
  const tLine after = {pieces.size(), 0};
  if (!IsEnd(end)) {
    pieces.push_back(pieces_[end.Piece].substr(end.At));
    pieces.insert(pieces.end(), pieces_.begin() + end.Piece + 1, pieces_.end());
  }
  pieces_ = std::move(pieces);
  return after;
}

void tPage::InsertBefore(tLine line, std::string_view lines) {
  if (lines.empty()) return;
  if (line.At > 0) {
    const std::string_view piece = pieces_[line.Piece];
    pieces_[line.Piece] = piece.substr(0, line.At);
    pieces_.insert(pieces_.begin() + line.Piece + 1, piece.substr(line.At));
    ++line.Piece;
  }
  pieces_.insert(pieces_.begin() + line.Piece, lines);
}

size_t tPage::Offset(tLine line) const {
  size_t offset = line.At;
  for (size_t i = 0; i < line.Piece; ++i) offset += pieces_[i].size();
  return offset;
}

bool tPage::StandsWhereInserted(tLine table, size_t length) const {
  tLine after = table;
  for (size_t i = 0; i < length; ++i) after = Next(after);
  // Before an anchor's line, or the line where a tag with an id begins: the place of an entry
  // with that anchor.
  if (!IsEnd(after) && (HoldsAnchor(LineText(after)) || BeginsIdTag(after))) return true;
  // The page without the table; the tables put in live as long as this page does.
  tPage without(text_);
  without.pieces_ = pieces_;
  const tLine place = without.Cut(table, length);
  const size_t offset = without.Offset(place);
  tPlacement placement;
  without.splitAt_ = npos;
  const tLine point = without.InsertionPoint("", placement);
  // The body tag's line split on the way: the bytes after the split moved by its CR LF.
  const size_t moved = without.splitAt_ < offset ? offset + 2 : offset;
  if (without.Offset(point) == moved) return true;
  // An entry whose anchor a page without a body tag lacks gets the table at the page's end.
  return placement == tPlacement::NoBody && without.IsEnd(place);
}

bool tPage::SplitTableFromBodyTag() {
  tLine body;
  size_t tagAt;
  size_t i, close;
  if (!FindTag("<body", "", body, tagAt) || !FindTagEnd(body, tagAt, i, close)) return false;
  const std::string_view piece = pieces_[i];
  const size_t start = close == 0 ? 0 : piece.rfind('\n', close - 1) + 1;  // npos + 1 is 0
  const size_t lf = piece.find('\n', close);
  // The rest of the tag's line, then the lines after it.
  std::string_view lines[kMaxTableLines];
  lines[0] = piece.substr(close + 1, lf - 1 - (close + 1));
  size_t n = 1;
  for (tLine line = Next({i, start}); n < kMaxTableLines && !IsEnd(line); line = Next(line)) {
    lines[n++] = LineText(line);
  }
  const size_t length = TableLength({lines, n});
  if (length == 0) return false;
  // Split as the insertion splits the line; kept only when the table then stands where the
  // insertion puts one.
  const std::vector<std::string_view> unsplit = pieces_;
  if (StandsWhereInserted(Next(EndOfTag(body, tagAt)), length)) return true;
  pieces_ = unsplit;
  split_.pop_back();
  return false;
}

int tPage::RemoveTables() {
  // Ours are the tables that stand where an insertion into the page without them would put
  // them; taking one out may leave another so (a stack of them at the top of the body, one
  // inside another on a page without a body tag).
  int removed = 0;
  do {
    removed += RemoveWholeTables();
  } while (SplitTableFromBodyTag());
  return removed;
}

int tPage::RemoveWholeTables() {
  int removed = 0;
  std::string_view lines[kMaxTableLines];
  for (tLine from = {0, 0}, table; FindTableLine(from, table);) {
    size_t n = 0;
    for (tLine line = table; n < kMaxTableLines && !IsEnd(line); line = Next(line)) {
      lines[n++] = LineText(line);
    }
    const size_t length = TableLength({lines, n});
    if (length == 0 || !StandsWhereInserted(table, length)) {
      from = Next(table);
      continue;
    }
    Cut(table, length);
    ++removed;
    from = {0, 0};  // what stands where an insertion puts a table may have changed anywhere
  }
  return removed;
}

bool tPage::BeginsIdTag(tLine line) const {
  const std::string_view text = LineText(line);
  for (size_t open = text.find('<'); open != npos; open = text.find('<', open + 1)) {
    // The tag's bytes up to its ">" (or the next "<"), over the lines after it if need be.
    std::string tag;
    for (size_t i = line.Piece, at = line.At + open + 1; i < pieces_.size(); ++i, at = 0) {
      const std::string_view piece = pieces_[i];
      const size_t end = FindEither(piece, '<', '>', at);
      tag.append(piece.substr(at, end == npos ? npos : end - at));
      if (end != npos) break;
    }
    // After the tag's name and a blank, never the name itself.
    for (size_t hit = tag.find('=', 2); hit != npos; hit = tag.find('=', hit + 1)) {
      if (!IdValueAt(tag, hit, false).empty()) return true;
    }
  }
  return false;
}

bool tPage::FindIdAttribute(std::string_view anchor, tLine& found) const {
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const std::string_view piece = pieces_[i];
    // The attribute may begin a line (every piece begins one); the value is exact.
    for (size_t hit = piece.find('=', 2); hit != npos; hit = piece.find('=', hit + 1)) {
      if (IdValueAt(piece, hit, true) == anchor && TagAround({i, hit}, found)) return true;
    }
  }
  return false;
}

bool tPage::TagAround(tLine at, tLine& start) const {
  // An attribute stands inside a tag: the nearest of "<" and ">" before it is a "<".
  for (size_t i = at.Piece + 1, end = at.At; i-- > 0; end = npos) {
    const std::string_view piece = pieces_[i];
    const size_t mark = piece.find_last_of("<>", end);
    if (mark == npos) continue;
    if (piece[mark] == '>') return false;
    const size_t lf = mark == 0 ? npos : piece.rfind('\n', mark - 1);
    start = {i, lf == npos ? 0 : lf + 1};
    return true;
  }
  return false;
}

tPage::tLine tPage::InsertionPoint(std::string_view anchor, tPlacement& placement) {
  tLine hit;
  size_t at;
  placement = tPlacement::Placed;
  if (!anchor.empty()) {
    // Before the anchor's line: an <a name> first, else an element's id (HTML5). No line
    // holds a line end.
    const std::string exact = std::string(anchor) + "\"";
    if (anchor.find('\n') == npos && FindTag("<a name=\"", exact, hit, at)) return hit;
    if (anchor.find_first_of("\r\n\"'") == npos && FindIdAttribute(anchor, hit)) return hit;
    placement = tPlacement::NoAnchor;
  }
  if (FindTag("<body", "", hit, at)) {
    hit = EndOfTag(hit, at);
  } else {
    // Before the last line, as for any page without a body tag; a missing anchor is what
    // gets reported then.
    if (placement == tPlacement::Placed) placement = tPlacement::NoBody;
    if (pieces_.empty()) return End();
    hit = Prev(End());  // the search stops on the last line
  }
  // The line below the body line (the body line itself when it is the last): the table goes
  // before it, or, when it holds breadcrumbs, after the line that follows it (when there is
  // one).
  tLine below = Next(hit);
  if (IsEnd(below)) below = hit;
  if (!Contains("class=\"breadcrumbs\"", LineText(below))) return below;
  const tLine after = Next(below);
  return IsEnd(after) ? after : Next(after);
}

tPlacement tPage::InsertTable(std::string_view anchor, std::string_view table) {
  tPlacement placement;
  InsertBefore(InsertionPoint(anchor, placement), table);
  return placement;
}

bool tPage::IsUnchanged() const {
  size_t at = 0;
  for (const std::string_view piece : pieces_) {
    if (piece.size() > text_.size() - at) return false;
    if (piece.data() != text_.data() + at &&
        std::memcmp(piece.data(), text_.data() + at, piece.size()) != 0) {
      return false;
    }
    at += piece.size();
  }
  return at == text_.size();
}

tPageWrite tPage::Write(tOutputFile& out, std::span<char> room) const {
  const bool oneTableIn = pieces_.size() == 3 && pieces_[0].data() == text_.data() &&
                          pieces_[2].data() == text_.data() + pieces_[0].size() &&
                          pieces_[0].size() + pieces_[2].size() == text_.size() &&
                          pieces_[1].size() <= room.size() &&
                          room.data() + room.size() == text_.data();
  if (!oneTableIn) {
    for (const std::string_view piece : pieces_) out.WriteBlock(piece.data(), piece.size());
    return tPageWrite::Pieces;
  }
  char* const start = room.data() + room.size() - pieces_[1].size();
  std::memmove(start, pieces_[0].data(), pieces_[0].size());
  std::memcpy(start + pieces_[0].size(), pieces_[1].data(), pieces_[1].size());
  out.Flush();
  out.WriteDirect(start, text_.size() + pieces_[1].size());
  return tPageWrite::OneBlock;
}

std::string PlacementProblem(tPlacement placement, const std::string& path,
                             std::string_view anchor) {
  switch (placement) {
    case tPlacement::Placed:
      break;
    case tPlacement::NoBody:
      return path + " has no <body line.";
    case tPlacement::NoAnchor:
      return path + " has no <a name=\"" + std::string(anchor) + "\"> anchor.";
  }
  return "";
}
