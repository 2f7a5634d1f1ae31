#!/usr/bin/env python3
"""Stamps the documentation that eleven generators wrote for Debian packages, each in the
order of its own contents page, and checks the result.

    real_generators.py --program P --work DIR [--only NAME,...] [--walk] [--emulator E]

With a Windows program (P ends in .exe, E is wine), names that differ in case only are one
page, as on Windows.

Install the packages first (the table GENERATORS names them):
    apt-get install sphinx-doc libsigc++-2.0-doc libcommons-lang3-java-doc m4-doc \\
        libcairo2-doc libpango1.0-doc libpam-doc git-doc rust-doc ruby-uuidtools-doc mkdocs-doc

For each generator its documentation is copied to DIR/NAME/contents, and then:
  1. `P -path . -toc <contents page(s)> -select <contents part> -restamp -strict -y`: the
     only lines it may report are "... does not exist." for pages the contents name and the
     package does not ship;
  2. the order is read again here, with Python's own HTML parser and a small selector
     matcher, and check_links.py checks every page against it: one table at the top of the
     body, each button leading to the page before or after in that order;
  3. the same order written as an HTML Help contents file (DIR/NAME/sitemap) and as a plain
     list (DIR/NAME/list), each stamped into a fresh copy: every page must come out byte for
     byte as in step 1;
  4. with --walk, headless Chromium walks each set from its first page to its last and back
     (tests/browser/walk_sets.mjs; tests/browser/run.sh installs what it needs).
Not part of the default test run (it needs the documentation packages). Exit 1 on a fault.
"""

import argparse
import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_links  # noqa: E402

# name, package, folder of its documentation, contents files beneath it, the contents part,
# and (for a tree too large to copy whole) the entries of the folder to copy.
GENERATORS = [
    ("sphinx", "sphinx-doc", "/usr/share/doc/sphinx-doc/html", ["contents.html"],
     "div.body", None),
    ("doxygen", "libsigc++-2.0-doc", "/usr/share/doc/libsigc++-2.0-doc/reference/html",
     ["pages.html", "annotated.html"], "div.directory", None),
    ("javadoc", "libcommons-lang3-java-doc", "/usr/share/doc/libcommons-lang3-java/api",
     ["allclasses-index.html"], "div.summary-table > div.col-first", None),
    ("makeinfo", "m4-doc", "/usr/share/doc/m4", ["index.html"], "div.contents", None),
    ("gtk-doc", "libcairo2-doc", "/usr/share/gtk-doc/html/cairo", ["index.html"], "div.toc",
     None),
    ("gi-docgen", "libpango1.0-doc", "/usr/share/doc/libpango1.0-doc/reference",
     ["Pango/index.html"], "section#main div.docblock", None),
    ("docbook-xsl", "libpam-doc", "/usr/share/doc/libpam-doc/html",
     ["Linux-PAM_SAG.html", "Linux-PAM_ADG.html", "Linux-PAM_MWG.html"], "div.toc", None),
    ("asciidoc", "git-doc", "/usr/share/doc/git-doc", ["git.html"], "div.sect2 dt.hdlist1",
     None),
    ("rustdoc", "rust-doc", "/usr/share/doc/rust-doc/html", ["proc_macro/all.html"],
     "#main-content", ["proc_macro", "*files"]),
    ("rdoc", "ruby-uuidtools-doc", "/usr/share/doc/ruby-uuidtools/rdoc",
     ["table_of_contents.html"], "main", None),
    ("mkdocs", "mkdocs-doc", "/usr/share/doc/mkdocs/html", ["index.html"],
     "#navbar-collapse ul.nav", None),
]

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr"}
# An open element that a start tag closes, as far as the stack of ancestors needs it: the
# start tag, the tags it closes, and the tags that stop the search.
IMPLIED = {
    "li": ({"li"}, {"ul", "ol"}),
    "dt": ({"dt", "dd"}, {"dl"}),
    "dd": ({"dt", "dd"}, {"dl"}),
    "tr": ({"tr", "td", "th"}, {"table"}),
    "td": ({"td", "th"}, {"tr", "table"}),
    "th": ({"td", "th"}, {"tr", "table"}),
}
BLOCKS = {"address", "article", "aside", "blockquote", "div", "dl", "fieldset", "footer",
          "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "main", "nav", "ol",
          "p", "pre", "section", "table", "ul"}


def parse_selector(text):
    """A selector list of compounds (tag, .class, #id) joined by ' ' or '>'."""
    selectors = []
    for part in text.split(","):
        steps, combinator = [], " "
        for token in re.findall(r">|[^\s>]+", part):
            if token == ">":
                combinator = ">"
                continue
            tag = re.match(r"[A-Za-z][A-Za-z0-9-]*", token)
            steps.append((combinator, tag.group(0).lower() if tag else None,
                          set(re.findall(r"\.([\w-]+)", token)),
                          set(re.findall(r"#([\w-]+)", token))))
            combinator = " "
        selectors.append(steps)
    return selectors


def compound_matches(step, element):
    _, tag, classes, ids = step
    name, attrs = element
    return ((tag is None or tag == name) and classes <= set(attrs.get("class", "").split())
            and ids <= {attrs.get("id", "")})


def matches(steps, stack, at):
    """Whether stack[at] matches the selector `steps` (the last compound), given its
    ancestors stack[:at]."""
    if not compound_matches(steps[-1], stack[at]):
        return False
    if len(steps) == 1:
        return True
    if steps[-1][0] == ">":
        return at > 0 and matches(steps[:-1], stack, at - 1)
    return any(matches(steps[:-1], stack, i) for i in range(at - 1, -1, -1))


class ContentsLinks(html.parser.HTMLParser):
    """The links (href, text as shown) of a page inside the elements a selector matches."""

    def __init__(self, selectors):
        super().__init__(convert_charrefs=True)
        self.selectors, self.stack, self.inside = selectors, [], []
        self.links, self.text = [], None

    def close_to(self, tags, stops):
        for i in range(len(self.stack) - 1, -1, -1):
            name = self.stack[i][0]
            if name in stops:
                return
            if name in tags:
                self.pop_to(i)
                return

    def pop_to(self, depth):
        del self.stack[depth:]
        del self.inside[depth:]

    def handle_starttag(self, tag, attrs):
        attrs = {k: v or "" for k, v in attrs}
        if tag in IMPLIED:
            self.close_to(*IMPLIED[tag])
        if tag in BLOCKS:
            self.close_to({"p"}, {"div", "td", "li", "dd", "table", "section", "main"})
        if tag == "a" and self.text is not None:
            self.end_link()
        element = (tag, attrs)
        self.stack.append(element)
        inside = (bool(self.inside) and self.inside[-1]) or any(
            matches(s, self.stack, len(self.stack) - 1) for s in self.selectors)
        self.inside.append(inside)
        if tag == "a" and "href" in attrs and inside:
            self.href, self.text = attrs["href"], []
        if tag in VOID:
            self.pop_to(len(self.stack) - 1)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag == "a" and self.text is not None:
            self.end_link()
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                self.pop_to(i)
                return

    def handle_data(self, data):
        if self.text is not None:
            self.text.append(data)

    def end_link(self):
        shown = re.sub(r"[ \t\n\r\f]+", " ", "".join(self.text)).strip(" ")
        self.links.append((self.href, shown))
        self.text = None


def page_of_link(base, href):
    """The page a contents link names, relative to the help directory (with its query),
    or None for a link that names no page of the set."""
    href = href.strip(" \t\n\r\f").split("#", 1)[0]
    if not href or check_links.SCHEME.match(href) or href[0] in "/\\":
        return None
    path, query = (href.split("?", 1) + [None])[:2]
    if not path or path[-1] in "/\\":
        return None
    segments = []
    for segment in re.split(r"[/\\]", base + path):
        if segment in ("", "."):
            continue
        if segment == "..":
            if not segments:
                return None
            segments.pop()
        else:
            segments.append(segment)
    return "/".join(segments) + ("?" + query if query is not None else "")


def contents_order(help_dir, files, select, fold_case):
    """[(page, title)] as the contents files give them: each page once, at its first link
    (names that differ in case only are one page where `fold_case`: on Windows)."""
    order, seen = [], set()
    for name in files:
        with open(os.path.join(help_dir, name), encoding="utf-8", errors="replace") as f:
            parser = ContentsLinks(parse_selector(select))
            parser.feed(f.read())
            parser.close()
        base = name.rsplit("/", 1)[0] + "/" if "/" in name else ""
        for href, title in parser.links:
            page = page_of_link(base, href)
            if page is None:
                continue
            key = check_links.page_file(page)
            key = key.lower() if fold_case else key
            if key in seen:
                continue
            seen.add(key)
            order.append((page, title))
    return order


def copy_docs(source, dest, only):
    shutil.rmtree(dest, ignore_errors=True)
    if only is None:
        shutil.copytree(source, dest)
        return
    os.makedirs(dest)
    for entry in os.listdir(source):
        path = os.path.join(source, entry)
        if entry in only:
            shutil.copytree(path, os.path.join(dest, entry))
        elif "*files" in only and os.path.isfile(path):
            shutil.copy(path, dest)


def run(program, emulator, help_dir, args):
    argv = ([emulator] if emulator else []) + [program, "-path", ".", *args]
    proc = subprocess.run(argv, cwd=help_dir, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=1800)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def snapshot(root, leave_out):
    files = {}
    for dirpath, _, names in os.walk(root):
        for n in names:
            p = os.path.join(dirpath, n)
            rel = os.path.relpath(p, root)
            if rel not in leave_out:
                with open(p, "rb") as f:
                    files[rel] = f.read()
    return files


def sitemap(order):
    items = "".join(
        '<LI> <OBJECT type="text/sitemap">\n'
        f'\t<param name="Name" value="{html.escape(title)}">\n'
        f'\t<param name="Local" value="{html.escape(page)}">\n\t</OBJECT>\n'
        for page, title in order)
    return f"<HTML>\n<BODY>\n<UL>\n{items}</UL>\n</BODY>\n</HTML>\n"


def try_generator(a, name, source, files, select, only):
    """Runs the steps for one generator; returns (faults, the set to walk)."""
    faults = []
    root = os.path.join(a.work, name)
    help_dir = os.path.join(root, "contents")
    copy_docs(source, help_dir, only)
    order = contents_order(help_dir, files, select, a.program.endswith(".exe"))
    missing = [p for p, _ in order
               if not check_links.file_on_disk(help_dir, check_links.page_file(p))]
    args = [arg for f in files for arg in ("-toc", f)] + ["-select", select]
    status, out = run(a.program, a.emulator, help_dir, args + ["-restamp", "-strict", "-y"])
    summary = out.splitlines()[-1] if out else ""
    print(f"{name}: {len(order)} pages ({len(missing)} missing), status {status}: {summary}")
    expected = {f"{check_links.page_file(p)} does not exist." for p in missing}
    for line in out.splitlines()[4:-1]:
        if not line.strip() or line.startswith("Loading "):
            continue
        said = re.sub(r"^.*?[/\\]contents[/\\]", "", line).replace("\\", "/")
        if said not in expected:
            faults.append(f"reported: {line}")
    if status != (2 if missing else 0):
        faults.append(f"exit status {status}")
    if not order:
        faults.append("no pages in the contents")
    faults += [f for f in check_links.check(help_dir, [p for p, _ in order])
               if not f.endswith(": no such page")]
    stamped = snapshot(help_dir, set())
    for kind, text in (("sitemap", sitemap(order)),
                       ("list", "".join(f"{p}\t{t}\n" for p, t in order))):
        other = os.path.join(root, kind)
        copy_docs(source, other, only)
        with open(os.path.join(other, "order." + kind), "w", encoding="utf-8") as f:
            f.write(text)
        run(a.program, a.emulator, other, ["-toc", "order." + kind, "-restamp", "-y"])
        differ = [p for p, data in snapshot(other, {"order." + kind}).items()
                  if stamped.get(p) != data]
        if differ:
            faults.append(f"as a {kind}: {len(differ)} files differ, first {differ[0]}")
    walk = {"name": name, "dir": help_dir,
            "order": [{"href": p, "file": check_links.file_on_disk(
                help_dir, check_links.page_file(p))} for p, _ in order]}
    return faults, walk


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--only", default="")
    ap.add_argument("--walk", action="store_true")
    ap.add_argument("--emulator", default="")
    a = ap.parse_args()
    a.work, a.program = os.path.abspath(a.work), os.path.abspath(a.program)
    chosen = [g for g in GENERATORS if not a.only or g[0] in a.only.split(",")]
    failed, walks = 0, []
    for name, package, source, files, select, only in chosen:
        if not os.path.isdir(source):
            print(f"{name}: {source} missing: apt-get install {package}")
            failed += 1
            continue
        faults, walk = try_generator(a, name, source, files, select, only)
        walks.append(walk)
        for fault in faults[:20]:
            print("  " + fault)
        failed += bool(faults)
    if a.walk and walks:
        sets = os.path.join(a.work, "sets.json")
        with open(sets, "w", encoding="utf-8") as f:
            json.dump(walks, f, indent=1)
        browser = os.path.join(HERE, "..", "browser")
        failed += subprocess.run(["node", os.path.join(browser, "walk_sets.mjs"), sets,
                                  "/usr/bin/chromium"], cwd=browser).returncode != 0
    print(f"{len(chosen) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
