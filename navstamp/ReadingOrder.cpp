#include "ReadingOrder.h"

#include <string_view>
#include <unordered_set>

#include "Console.h"
#include "HtmlContents.h"
#include "PageLinks.h"
#include "StrUtil.h"
#include "TextForm.h"

namespace {

// Reads the lines of `doc` into entries of `order`, each one as a toc.htm line is read.
void AddTocLines(const tTxtFile& doc, tReadingOrder& order) {
  for (const strrec* rec = doc.FirstLine(); rec; rec = rec->Next()) {
    tTocEntry entry;
    entry.Read = ParseTocLink(rec->Text());
    order.Entries.push_back(std::move(entry));
  }
}

// Which entries are pages, and how many: every entry without an anchor, and the first, unless
// it links out of the set.
void PlanWalk(tReadingOrder& order) {
  order.Pages = 0;
  for (size_t i = 0; i < order.Entries.size(); ++i) {
    tTocEntry& entry = order.Entries[i];
    entry.Passed = i > 0 && entry.Read.Link.Href.find('#') != std::string::npos;
    entry.IsPage = !entry.Passed && !HasScheme(entry.Read.Link.Href);
    if (entry.IsPage) ++order.Pages;
  }
}

// A title as the table of contents would have it: HTML, so that "&", "<" and ">" of the text
// a browser showed are written as references again.
std::string AsHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// `href`, written in a file of the folder `base` (relative to the help directory, ending with
// "/" or empty), as a page of the set in `page`: the path relative to the help directory with
// "/" between segments, and its "?query", without its "#fragment". False for a link that
// names no page of the set: one with a scheme, an absolute path, one that leaves the help
// directory, a folder, or one to a place in the file itself.
bool PageOfLink(std::string_view base, std::string_view written, std::string& page) {
  const std::string trimmed = Trim(written);
  std::string_view href = trimmed;
  const size_t hash = href.find('#');
  if (hash != std::string_view::npos) href = href.substr(0, hash);
  if (href.empty() || HasScheme(href) || href[0] == '/' || href[0] == '\\') return false;
  const size_t query = href.find('?');
  const std::string_view path = href.substr(0, query);
  const std::string_view rest = query == std::string_view::npos ? "" : href.substr(query);
  if (path.empty() || path.back() == '/' || path.back() == '\\') return false;
  const std::string joined = std::string(base) + std::string(path);
  std::vector<std::string_view> segments;
  if (!SplitInsidePath(joined, segments) || segments.empty()) return false;
  page.clear();
  for (const std::string_view segment : segments) {
    if (!page.empty()) page += '/';
    page += segment;
  }
  page += rest;
  return true;
}

// The links of `links`, found in a file of the folder `base`, as entries: each page once, at
// its first link.
void AddLinks(std::string_view base, const std::vector<tContentsLink>& links,
              std::unordered_set<std::string>& seen, tReadingOrder& order) {
  std::string page;
  for (const tContentsLink& link : links) {
    if (!PageOfLink(base, link.Href, page)) continue;
    if (!seen.insert(plat::FileNameKey(PageFileOf(page))).second) continue;
    tTocEntry entry;
    entry.Read.Link = {page, AsHtml(link.Text)};
    order.Entries.push_back(std::move(entry));
  }
}

// The lines of a plain list: the target, optionally a tab and the title (plain text).
std::vector<tContentsLink> ListLines(const tTxtFile& doc) {
  std::vector<tContentsLink> links;
  for (const strrec* rec = doc.FirstLine(); rec; rec = rec->Next()) {
    std::string_view line = rec->Text();
    if (rec == doc.FirstLine() && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (Trim(line).empty()) continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      links.push_back({std::string(Trim(line)), ""});
    } else {
      links.push_back({std::string(Trim(line.substr(0, tab))), Trim(line.substr(tab + 1))});
    }
  }
  return links;
}

std::string Joined(const tTxtFile& doc) {
  std::string text;
  for (const strrec* rec = doc.FirstLine(); rec; rec = rec->Next()) {
    text.append(rec->Text());
    text += '\n';
  }
  return text;
}

// Whether `text` is HTML: after blanks (and a byte-order mark) its first character opens a
// tag, a comment or a declaration.
bool LooksLikeHtml(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n\f");
  return first != std::string_view::npos && text[first] == '<';
}

bool IsSitemap(std::string_view text) {
  return LowerAscii(text).find("text/sitemap") != std::string::npos;
}

}  // namespace

std::optional<tReadingOrder> ReadTocOrder(const tContext& ctx, const std::string& helpDir,
                                          tProblems& problems) {
  std::unique_ptr<tTxtFile> topics = ReadTopicLines(ctx, helpDir, problems);
  if (!topics) return std::nullopt;
  tReadingOrder order;
  order.Entries.reserve(static_cast<size_t>(topics->Count()));
  AddTocLines(*topics, order);
  order.Sources.push_back(std::move(topics));
  PlanWalk(order);
  return order;
}

std::optional<tReadingOrder> ReadContentsOrder(const tContext& ctx, const plat::tDirectory& helpDir,
                                               const std::vector<std::string>& tocFiles,
                                               const std::string& select, tProblems& problems) {
  tReadingOrder order;
  std::unordered_set<std::string> seen;
  for (const std::string& name : tocFiles) {
    auto doc = std::make_unique<tTxtFile>();
    switch (doc->LoadBeneath(helpDir, name, ctx.MaxPageBytes)) {
      case plat::tOpenResult::Opened:
        break;
      case plat::tOpenResult::NoFile:
        problems.Report("Error: No " + name + " file found in " + helpDir.Path());
        return std::nullopt;
      case plat::tOpenResult::Outside:
        problems.Report(name + " is outside the help directory.");
        return std::nullopt;
      case plat::tOpenResult::Unreadable:
        problems.Report(helpDir.Path() + name + " cannot be read.");
        return std::nullopt;
      case plat::tOpenResult::Unresolved:
        problems.Report(helpDir.Path() + name + " cannot be located.");
        return std::nullopt;
    }
    WriteMsg(ctx, "Loading " + name);
    doc->FileName = "";  // read only, never saved
    if (doc->Form == tTextForm::NotText) {
      problems.Report(helpDir.Path() + name + " is not a text file.");
      return std::nullopt;
    }
    const size_t before = order.Entries.size();
    if (HasStartMarkerLine(*doc)) {
      if (!CutToTopicLines(*doc, name, problems)) return std::nullopt;
      AddTocLines(*doc, order);
      order.Sources.push_back(std::move(doc));
      continue;
    }
    std::string base(plat::DirPart(name));
    for (char& c : base) {
      if (c == '\\') c = '/';
    }
    const std::string text = Joined(*doc);
    if (!LooksLikeHtml(text)) {
      AddLinks(base, ListLines(*doc), seen, order);
    } else if (IsSitemap(text)) {
      AddLinks(base, SitemapEntries(text), seen, order);
    } else {
      std::vector<tContentsLink> links;
      std::string error;
      if (!HtmlLinks(text, select, links, error)) {
        problems.Report("Error: " + error + ".");
        return std::nullopt;
      }
      AddLinks(base, links, seen, order);
    }
    if (order.Entries.size() == before) {
      problems.Report("No topics found in " + name);
      return std::nullopt;
    }
  }
  PlanWalk(order);
  return order;
}
