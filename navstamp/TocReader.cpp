#include "TocReader.h"

#include "Console.h"
#include "Platform.h"
#include "Problems.h"
#include "StrUtil.h"

namespace {

const char kTocName[] = "toc.htm";
const char kStartMarker[] = "<ul id=\"expand";

// Deletes every line up to and including the first that begins with the start marker.
// False when no line does; the document is then empty.
bool DropHeader(tTxtFile& doc) {
  while (doc.Count() > 0) {
    doc.GoTop();
    doc.NextLine();
    const std::string text = doc.GetLine();
    doc.DeleteLine();
    if (text.starts_with(kStartMarker)) return true;
  }
  return false;
}

// Cuts the first ` id="..."` attribute out of every line that has one.
void StripIdAttributes(tTxtFile& doc) {
  doc.GoTop();
  while (doc.FindNext("id=\"")) {
    const std::string text = doc.GetLine();
    const size_t i = text.find(" id=\"");
    if (i == std::string::npos) continue;
    const size_t j = text.find('"', i + 5);
    if (j == std::string::npos) continue;
    doc.SetLine(text.substr(0, i) + text.substr(j + 1));
  }
}

void DropTrailingBlankLines(tTxtFile& doc) {
  doc.GoLast();
  while (doc.LineNo() > 0 && Trim(doc.LineRef()).empty()) doc.DeleteLine();
}

}  // namespace

std::unique_ptr<tTxtFile> ReadTopicLines(const tContext& ctx, const std::string& helpDir,
                                         tProblems& problems) {
  if (plat::ListDirectory(helpDir + kTocName).empty()) {
    // A folder that may be written but not listed (mode 0733) is no folder without a toc.
    std::string why = plat::FolderListError(helpDir);
    if (why.ends_with('.')) why.pop_back();
    problems.Report(why.empty() ? "Error: No toc.htm file found in " + helpDir
                                : "Error: Cannot read the folder " + helpDir + ": " + why + ".");
    return nullptr;
  }
  auto doc = std::make_unique<tTxtFile>();
  WriteMsg(ctx, "Loading toc.htm");
  if (!doc->Load(helpDir + kTocName, ctx.MaxPageBytes)) {
    problems.Report(helpDir + kTocName + " cannot be read.");
    return nullptr;
  }
  doc->FileName = "";  // read only, never saved
  if (doc->Form == tTextForm::NotText) {
    problems.Report(helpDir + kTocName + " is not a text file.");
    return nullptr;
  }
  if (!CutToTopicLines(*doc, kTocName, problems)) return nullptr;
  return doc;
}

bool CutToTopicLines(tTxtFile& doc, std::string_view name, tProblems& problems) {
  // A UTF-8 byte-order mark is no part of the first line, which may be the start marker's.
  doc.GoTop();
  if (doc.NextLine()) {
    std::string first = doc.GetLine();
    if (DropUtf8Mark(first)) doc.SetLine(first);
  }
  if (!DropHeader(doc)) {
    problems.Report("No topics found in " + std::string(name));
    return false;
  }
  // The search starts after the cursor, which stands on the line after the start marker.
  if (doc.FindNext("<script ")) doc.DeleteToEnd();

  for (const char* markup : {"<li class=\"subnodes\">", "<li>", "</li>", "<ul>", "</ul>"}) {
    doc.RemoveAll(markup);
  }
  doc.GoTop();
  while (doc.FindNext("<ul id=\"")) {
    doc.DeleteLine();
    doc.PrevLine();
  }
  StripIdAttributes(doc);
  DropTrailingBlankLines(doc);

  if (doc.Count() == 0) {
    problems.Report("No topics found in " + std::string(name));
    return false;
  }
  return true;
}

bool HasStartMarkerLine(const tTxtFile& doc) {
  for (const strrec* rec = doc.FirstLine(); rec; rec = rec->Next()) {
    std::string_view text = rec->Text();
    if (rec == doc.FirstLine() && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with(kStartMarker)) return true;
  }
  return false;
}

tTocLine ParseTocLink(std::string_view line) {
  constexpr size_t npos = std::string_view::npos;
  // A script link that opens or closes a branch comes before the topic's own link.
  if (line.starts_with("<a href='javascript:")) {
    const size_t end = line.find("</a>");
    if (end != npos) line.remove_prefix(end + 4);
  }
  if (line.starts_with("<a href=\"")) {
    const std::string_view s = line.substr(9);
    const size_t p = s.find("\">");
    if (p == npos) return {};
    std::string_view href = s.substr(0, p);
    const std::string_view rest = s.substr(p + 2);
    if (!rest.ends_with("</a>")) return {};
    tTocLine read;
    read.Link.Title = Trim(rest.substr(0, rest.size() - 4));
    const size_t title = href.find("\" title");
    if (title != npos) href = href.substr(0, title);
    read.Link.Href = href;
    return read;
  }
  tTocLine read;
  read.NotALink = line.find("<tr") == npos;
  read.Shown = line;
  return read;
}
