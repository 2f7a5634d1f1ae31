/*
 * Parses a page with lexbor and collects link targets and texts from its tree. Both public
 * functions build a tHtml, which owns the tree for the length of the call, and walk it from the
 * root with Following, copying what they find into strings that outlive it. HtmlLinks first has
 * Matching gather the elements its selector list hits, then asks Inside about each link.
 * SitemapEntries reads the params directly under each sitemap object instead.
 */
#include "HtmlContents.h"

#include <memory>
#include <unordered_set>

#include <lexbor/css/css.h>
#include <lexbor/html/html.h>
#include <lexbor/selectors/selectors.h>

#include "StrUtil.h"

namespace {

const lxb_char_t* Bytes(std::string_view text) {
  // The length has to be passed beside this pointer, since a string_view need not end in a zero
  // byte.
  return reinterpret_cast<const lxb_char_t*>(text.data());
}

// A parsed document, destroyed with the object.
struct tHtml {
  explicit tHtml(std::string_view html) : Doc(lxb_html_document_create()) {
    // A failed parse leaves Doc null, so Root gives nullptr and the destructor does not free the
    // document a second time.
    if (Doc && lxb_html_document_parse(Doc, Bytes(html), html.size()) != LXB_STATUS_OK) {
      lxb_html_document_destroy(Doc);
      Doc = nullptr;
    }
  }
  ~tHtml() {
    if (Doc) lxb_html_document_destroy(Doc);
  }
  tHtml(const tHtml&) = delete;
  tHtml& operator=(const tHtml&) = delete;
  lxb_dom_node_t* Root() const { return Doc ? lxb_dom_interface_node(Doc) : nullptr; }
  lxb_html_document_t* Doc;
};

// The node after `node` in document order, within `root`; nullptr after the last.
lxb_dom_node_t* Following(lxb_dom_node_t* node, lxb_dom_node_t* root) {
  if (node->first_child) return node->first_child;
  // Without children, the walk climbs until a node has a next sibling. Reaching root ends it, so
  // nothing beside root is visited.
  for (; node && node != root; node = node->parent) {
    if (node->next) return node->next;
  }
  return nullptr;
}

// Attribute casts its node to an element without a check, so callers ask this first.
bool IsElement(lxb_dom_node_t* node, lxb_tag_id_t tag) {
  return node->type == LXB_DOM_NODE_TYPE_ELEMENT && node->local_name == tag;
}

// The value of the attribute `name` (in lower case) of the element `node`; false without it.
bool Attribute(lxb_dom_node_t* node, std::string_view name, std::string& value) {
  size_t length = 0;
  const lxb_char_t* bytes = lxb_dom_element_get_attribute(lxb_dom_interface_element(node),
                                                          Bytes(name), name.size(), &length);
  if (!bytes) return false;
  value.assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

// Runs of white space (as HTML counts it) become one blank, none at either end.
std::string Collapsed(std::string_view text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      // A blank is only noted here and written before the next other character, so white space at
      // the end is dropped. At the start it is not even noted, as out is still empty: "  a   b "
      // gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string TextOf(lxb_dom_node_t* node) {
  size_t length = 0;
  const lxb_char_t* text = lxb_dom_node_text_content(node, &length);
  if (!text) return std::string();
  return Collapsed(std::string_view(reinterpret_cast<const char*>(text), length));
}

// The elements that match the selector list `select` beneath `root`; false when the list
// cannot be parsed.
bool Matching(lxb_dom_node_t* root, const std::string& select,
              std::unordered_set<lxb_dom_node_t*>& matched) {
  lxb_css_parser_t* parser = lxb_css_parser_create();
  lxb_selectors_t* selectors = lxb_selectors_create();
  bool ok = parser && selectors && lxb_css_parser_init(parser, nullptr) == LXB_STATUS_OK &&
            lxb_selectors_init(selectors) == LXB_STATUS_OK;
  lxb_css_selector_list_t* list =
      ok ? lxb_css_selectors_parse(parser, Bytes(select), select.size()) : nullptr;
  // A list exists only if ok held, so parser is not null when its status is read.
  ok = list && parser->status == LXB_STATUS_OK;
  if (ok) {
    const auto found = [](lxb_dom_node_t* node, lxb_css_selector_specificity_t,
                          void* ctx) -> lxb_status_t {
      static_cast<std::unordered_set<lxb_dom_node_t*>*>(ctx)->insert(node);
      return LXB_STATUS_OK;
    };
    ok = lxb_selectors_find(selectors, root, list, found, &matched) == LXB_STATUS_OK;
  }
  // A failure part way leaves some of these null, and a list that came with a bad parser status
  // still has to be freed.
  if (list) lxb_css_selector_list_destroy_memory(list);
  if (selectors) lxb_selectors_destroy(selectors, true);
  if (parser) lxb_css_parser_destroy(parser, true);
  return ok;
}

bool Inside(lxb_dom_node_t* node, const std::unordered_set<lxb_dom_node_t*>& elements) {
  for (; node; node = node->parent) {
    if (elements.count(node)) return true;
  }
  return false;
}

}  // namespace

bool HtmlLinks(std::string_view html, const std::string& select, std::vector<tContentsLink>& links,
               std::string& error) {
  const tHtml doc(html);
  lxb_dom_node_t* root = doc.Root();
  if (!root) {
    error = "the page could not be parsed";
    return false;
  }
  std::unordered_set<lxb_dom_node_t*> matched;
  // A list that parses but matches nothing is no error: matched stays empty and every link is
  // passed over below.
  if (!select.empty() && !Matching(root, select, matched)) {
    error = "-select \"" + select + "\" is no CSS selector list";
    return false;
  }
  std::string href;
  for (lxb_dom_node_t* node = root; node; node = Following(node, root)) {
    if (!IsElement(node, LXB_TAG_A) || !Attribute(node, "href", href)) continue;
    if (!select.empty() && !Inside(node, matched)) continue;
    // Appended to what links already holds. Both failures return before this, so they leave links
    // unchanged.
    links.push_back({href, TextOf(node)});
  }
  return true;
}

std::vector<tContentsLink> SitemapEntries(std::string_view html) {
  std::vector<tContentsLink> entries;
  const tHtml doc(html);
  lxb_dom_node_t* root = doc.Root();
  std::string value;
  for (lxb_dom_node_t* node = root; node; node = Following(node, root)) {
    if (!IsElement(node, LXB_TAG_OBJECT) || !Attribute(node, "type", value) ||
        LowerAscii(value) != "text/sitemap") {
      continue;
    }
    // The object's own params; a nested object is an entry of its own.
    tContentsLink entry;
    // Set by a Local param that has a value attribute; if several do, the target of the last one
    // stays.
    bool local = false;
    for (lxb_dom_node_t* param = node->first_child; param; param = param->next) {
      if (!IsElement(param, LXB_TAG_PARAM) || !Attribute(param, "name", value)) continue;
      // Kept apart because reading the param's value attribute below overwrites value.
      const std::string name = LowerAscii(value);
      if (name != "local" && name != "name") continue;
      if (!Attribute(param, "value", value)) continue;
      if (name == "local") {
        entry.Href = value;
        local = true;
      } else {
        entry.Text = Collapsed(value);
      }
    }
    if (local) entries.push_back(std::move(entry));
  }
  return entries;
}
