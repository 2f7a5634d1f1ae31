#!/usr/bin/env python3
"""Follows a stamped help set's buttons as a browser would, and says what is wrong.

    check_links.py HELP_DIR

Reads the order of the topics from HELP_DIR/toc.htm (entries with an anchor count only as
the first entry), or takes it as given (a run with -toc), then for every topic page that
exists checks that
  - it holds exactly one navigation table, at the top of its body: right after the body
    tag (after a breadcrumbs line and the line after it, if the page has one), or for the
    first entry directly before its anchor;
  - its previous and next buttons lead, resolved from the page's folder with ?query and
    #anchor dropped and %XX escapes decoded, to the neighbouring entries of toc.htm
    (an entry with a URL scheme must be linked as written), and no button is missing;
  - both button images resolve to files that exist.
Prints one line per fault and exits 1 when there is any, else 0.
"""

import os
import re
import sys
import urllib.parse

SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.\-]+:")
ENTRY = re.compile(r'<a href="([^"]*)"[^>]*>(.*?)</a>')
TABLE_START = b'<table cellpadding="0" cellspacing="0" border="0">'
CELL = re.compile(rb'<a href="([^"]*)" target="_self"><img src="([^"]*)"')
BODY = re.compile(rb"<body\b[^>]*>", re.IGNORECASE)


def toc_entries(help_dir):
    """The toc's topic lines in reading order, cut as navstamp cuts them: the link as
    written, or None for a line that holds no link (it still takes a place in the chain)."""
    with open(os.path.join(help_dir, "toc.htm"), "rb") as f:
        text = f.read().decode("utf-8", "surrogateescape")
    lines = text.replace("\r\n", "\n").split("\n")
    start = next((i for i, l in enumerate(lines) if l.startswith('<ul id="expand')), None)
    if start is None:
        return []
    lines = lines[start + 1:]
    end = next((i for i, l in enumerate(lines) if "<script " in l), len(lines))
    entries = []
    for line in lines[:end]:
        for markup in ('<li class="subnodes">', "<li>", "</li>", "<ul>", "</ul>"):
            if line == markup:  # a line of the markup alone goes
                line = None
                break
            line = line.replace(markup, "")
        if line is None or '<ul id="' in line:
            continue
        line = re.sub(r' id="[^"]*"', "", line, count=1)
        entries.append(line)
    while entries and not entries[-1].strip():
        entries.pop()
    hrefs = []
    for line in entries:
        line = re.sub(r"^<a href='javascript:.*?</a>", "", line)
        m = ENTRY.match(line)
        hrefs.append(m.group(1).split('" title')[0] if m else None)
    return hrefs


def topic_order(hrefs):
    """Entries with an anchor are skipped, except the first entry."""
    return [h for i, h in enumerate(hrefs) if i == 0 or h is None or "#" not in h]


def page_file(href):
    return re.split(r"[?#]", href, maxsplit=1)[0]


def file_on_disk(help_dir, name):
    """The file a name leads to, as a browser would find it: as written, else decoded."""
    for candidate in (name, urllib.parse.unquote(name, errors="surrogateescape")):
        path = os.path.normpath(os.path.join(help_dir, candidate.replace("\\", "/")))
        if os.path.isfile(path):
            return path
    return None


def resolve(help_dir, page_path, link):
    """The absolute file a button's link leads to, or None when it names a URL."""
    if SCHEME.match(link):
        return None
    folder = os.path.dirname(page_path)
    name = urllib.parse.unquote(page_file(link).replace("&amp;", "&"),
                                errors="surrogateescape")
    return os.path.normpath(os.path.join(folder, name.replace("\\", "/")))


def table_spans(data):
    spans = []
    at = data.find(TABLE_START)
    while at >= 0:
        end = data.find(b"</table>", at)
        spans.append((at, end + len(b"</table>") if end >= 0 else len(data)))
        at = data.find(TABLE_START, at + 1)
    return spans


def placed_well(data, start, end, anchor):
    """True when the table [start, end) stands at the top of the body, or for an anchor
    directly before the anchor's line."""
    if anchor:
        at = data.lower().find(('<a name="' + anchor + '"').encode("utf-8").lower())
        if at >= 0:
            return data.find(b"\n", end) + 1 == data.rfind(b"\n", 0, at) + 1
    return start in body_offsets(data)


def body_offsets(data):
    """The offsets a table at the top of the body may begin at."""
    m = BODY.search(data)
    if not m:
        return set()
    after = m.end()
    offsets = set()
    rest = data[after:]
    stripped = len(rest) - len(rest.lstrip(b" \t\r\n"))
    offsets.add(after + stripped)
    # After a breadcrumbs line directly below the body line, and the line after it.
    line_end = data.find(b"\n", after)
    if line_end >= 0:
        next_end = data.find(b"\n", line_end + 1)
        if next_end >= 0 and b'class="breadcrumbs"' in data[line_end + 1:next_end]:
            third = data.find(b"\n", next_end + 1)
            if third >= 0:
                offsets.add(third + 1)
    return offsets


def check(help_dir, order=None):
    """`order`: the topics' links in reading order, relative to HELP_DIR; None to read them
    from its toc.htm."""
    help_dir = os.path.abspath(help_dir)
    faults = []
    if order is None:
        order = topic_order(toc_entries(help_dir))
    for i, href in enumerate(order):
        if href is None or SCHEME.match(href):
            continue
        path = file_on_disk(help_dir, page_file(href))
        if path is None:
            faults.append(f"{href}: no such page")
            continue
        with open(path, "rb") as f:
            data = f.read()
        spans = table_spans(data)
        if len(spans) != 1:
            faults.append(f"{href}: {len(spans)} navigation tables")
            continue
        start, end = spans[0]
        anchor = href.split("#", 1)[1] if i == 0 and "#" in href else ""
        if not placed_well(data, start, end, anchor):
            faults.append(f"{href}: the table is not at the top of the body")
        cells = {}
        for link, image in CELL.findall(data[start:end]):
            link = link.decode("utf-8", "surrogateescape").replace("&quot;", '"')
            image = image.decode("utf-8", "surrogateescape")
            name = os.path.basename(image)
            cells[name] = link
            if not os.path.isfile(os.path.normpath(os.path.join(os.path.dirname(path),
                                                                image))):
                faults.append(f"{href}: the image {image} does not load")
        for image, neighbour in (("574.png", order[i - 1] if i > 0 else None),
                                 ("573.png", order[i + 1] if i + 1 < len(order) else None)):
            link = cells.get(image)
            if not neighbour:
                if link is not None:
                    faults.append(f"{href}: a button {image} where none belongs")
                continue
            if link is None:
                faults.append(f"{href}: no button {image} towards {neighbour}")
                continue
            if SCHEME.match(neighbour):
                if link != neighbour:
                    faults.append(f"{href}: {image} leads to {link}, not {neighbour}")
                continue
            target = file_on_disk(help_dir, page_file(neighbour))
            if target is None:
                continue  # reported as that page's own fault
            if resolve(help_dir, path, link) != target:
                faults.append(f"{href}: {image} leads to {link}, not {neighbour}")
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
