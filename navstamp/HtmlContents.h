// The links of a contents page and the entries of an HTML Help contents file, read with an
// HTML5 parser (lexbor, in third_party/): the one place navstamp parses HTML, so that the
// parser can be replaced here alone. Pages themselves are never parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One link as the page has it: its target as written, and its text as a browser shows it
// (markup dropped, character references decoded, white space collapsed and trimmed).
struct tContentsLink {
  std::string Href;
  std::string Text;
};

// The <a href> links of the page `html` (UTF-8), in document order. With `select` not
// empty, only the links inside an element that matches that CSS selector list (the element
// itself included). False, with `error` saying why, when `select` cannot be parsed.
bool HtmlLinks(std::string_view html, const std::string& select, std::vector<tContentsLink>& links,
               std::string& error);

// The entries of an HTML Help contents file: each <object type="text/sitemap"> that has a
// <param name="Local">, in document order, its value the target and the value of its
// <param name="Name"> the text (names of params in any case).
std::vector<tContentsLink> SitemapEntries(std::string_view html);
