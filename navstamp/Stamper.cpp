#include "Stamper.h"

#include <memory>
#include <vector>

#include "Console.h"
#include "Errors.h"
#include "OutputFile.h"
#include "PageLinks.h"
#include "Platform.h"
#include "StrUtil.h"

namespace {

void WriteImageIfAbsent(const std::string& path, const std::string& resourceName) {
  if (plat::FileExists(path)) return;
  std::string_view bytes;
  if (!plat::FindResource("EXEFILE", resourceName, bytes)) {
    throw tFatalError("Cannot write file \"" + path + "\". The program lacks its image " +
                      resourceName + ".");
  }
  tOutputFile_File out(path);
  out.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  out.Commit();
}

// `text` fit for a double-quoted attribute value. Titles in the table of contents are HTML
// already, so "&amp;" stays as it is; only a quotation mark would end the value early.
std::string QuotesEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// One table cell's paragraph on the page `pageFile`: the button image `image` linked to a
// neighbouring topic. Both links are written relative to the page's folder.
std::string CellLine(const std::string& pageFile, const TopicLink& topic, const char* image,
                     const std::string& prefix) {
  return "<p class=\"bodytext\"><a href=\"" + QuotesEscaped(LinkFromPage(pageFile, topic.Href)) +
         "\" target=\"_self\"><img src=\"" + LinkFromPage(pageFile, image) + "\" alt=\"" + prefix +
         ": " + QuotesEscaped(topic.Title) +
         "\" height=\"16px\" width=\"16px\" vspace=\"0\" hspace=\"0\" align=\"bottom\" "
         "border=\"0\"></a></p></td>";
}

void InsertNavigationTable(tTxtFile& page, const std::string& pageFile, const TopicLink& next,
                           const TopicLink& prev, const navtexts& texts) {
  page.InsertLine("<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\">");
  page.InsertLine("<tr valign=\"top\">");
  if (!prev.Title.empty()) {
    page.InsertLine("<td width=\"0\">");
    page.InsertLine(CellLine(pageFile, prev, "574.png", texts.PrevTopicText));
  }
  if (!prev.Title.empty() && !next.Title.empty()) page.InsertLine("<td width=\"5px\"></td>");
  if (!next.Title.empty()) {
    page.InsertLine("<td width=\"0\">");
    page.InsertLine(CellLine(pageFile, next, "573.png", texts.NextTopicText));
  }
  page.InsertLine("</tr>");
  page.InsertLine("</table>");
}

// Puts the cursor on the line after which the table goes.
void MoveToInsertionPoint(tTxtFile& page, const std::string& anchor) {
  page.GoTop();
  if (anchor.empty()) {
    page.FindNext("<body");
    page.NextLine();
    if (Pos("class=\"breadcrumbs\"", page.GetLine()) != 0) {
      page.NextLine();
    } else {
      page.PrevLine();
    }
  } else if (page.FindNext("<a name=\"" + anchor + "\"")) {
    page.PrevLine();
  }
}

}  // namespace

bool IsOutsideHelpDir(std::string_view pageFile) {
  std::vector<std::string_view> segments;
  return !SplitInsidePath(pageFile, segments);
}

void WriteButtonImages(const std::string& helpDir) {
  WriteImageIfAbsent(helpDir + "573.png", "BROWSENEXT");
  WriteImageIfAbsent(helpDir + "574.png", "BROWSEPREV");
}

void StampPage(const std::string& helpDir, const std::string& href, const TopicLink& next,
               const TopicLink& prev, const navtexts& texts) {
  const int hash = Pos("#", href);
  const std::string pageFile = hash == 0 ? href : href.substr(0, hash - 1);
  const std::string anchor = hash == 0 ? std::string() : TailFrom(href, hash + 1);
  if (IsOutsideHelpDir(pageFile)) {
    WriteMsg(href + " is outside the help directory.");
    return;
  }
  const std::string path = helpDir + pageFile;
  if (!plat::FileExists(path)) {
    WriteMsg(path + " does not exist.");
    return;
  }
  // A symbolic link in the help set may lead out of it: what counts is where the page is.
  // The help directory is the same for every page of a run: resolve it once.
  static std::string resolvedFor, realDir;
  if (helpDir != resolvedFor) {
    resolvedFor = helpDir;
    realDir = plat::RealPath(helpDir);
  }
  const std::string realPage = plat::RealPath(path);
  if (!BeginsWith(realDir, realPage) || realPage.size() <= realDir.size() ||
      (!plat::IsDirSep(realDir.back()) && !plat::IsDirSep(realPage[realDir.size()]))) {
    WriteMsg(href + " is outside the help directory.");
    return;
  }
  tTxtFile page;
  if (!page.Load(path)) {
    // Saving now would replace the page with the table alone.
    WriteMsg(path + " cannot be read.");
    return;
  }
  MoveToInsertionPoint(page, anchor);
  InsertNavigationTable(page, pageFile, next, prev, texts);
  page.Save();
}

void StampDirectory(std::string helpDir, const navtexts& texts) {
  helpDir = plat::WithTrailingSep(helpDir);
  WriteButtonImages(helpDir);
  std::unique_ptr<tTxtFile> topics = ReadTopicLines(helpDir);
  if (!topics) return;

  // A page is stamped once the entry after it is known. Entries with an anchor are
  // neither stamped nor neighbours, except the first.
  topics->GoTop();
  TopicLink prev;
  topics->NextLine();
  TopicLink cur = ParseTocLink(topics->GetLine());
  while (topics->NextLine()) {
    TopicLink next = ParseTocLink(topics->GetLine());
    if (Pos("#", next.Href) != 0) continue;
    StampPage(helpDir, cur.Href, next, prev, texts);
    prev = std::move(cur);
    cur = std::move(next);
  }
  StampPage(helpDir, cur.Href, TopicLink(), prev, texts);
}
