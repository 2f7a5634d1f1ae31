#!/usr/bin/env python3
"""Synthetic inputs for the benchmarks, and checks that a run did the work it should.

  gen_helpset.py helpset DIR --pages N --kib K    topic pages p1.htm..pN.htm and toc.htm
  gen_helpset.py bookshelf FILE --mib M           a bookshelf page, and FILE.expected: the
                                                  page as the nine-pass rewrite must leave it
                                                  (--kib K instead: a page of K KiB)
  gen_helpset.py check-helpset DIR --pages N      after a navstamp run: every page stamped
                                                  once, at its place, with its neighbours
  gen_helpset.py check-bookshelf FILE             after a vellumfix run: FILE equals
                                                  FILE.expected byte for byte

Output is the same for the same arguments (fixed seed), so timings compare across runs.
"""

import argparse
import os
import random
import sys

CRLF = "\r\n"

WORDS = (
    "the a of to and in is for on with that by this be are from as or you your can "
    "page topic window option value setting file folder project report table field list "
    "select click open close save print export import display dialog menu toolbar button "
    "record query filter sort column row cell format style layout template document help "
    "user account server network database connection driver install update version release "
    "default custom advanced general properties description example note tip warning see "
    "also related information procedure step result message error check enable disable"
).split()


def sentence(rng, lo=6, hi=22):
    words = [rng.choice(WORDS) for _ in range(rng.randint(lo, hi))]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def title_of(n):
    return "Title %d" % n


# --- Help set --------------------------------------------------------------------------------


def page_head(n, breadcrumbs):
    """A topic page's head, its <body line and, on some pages, a breadcrumbs line after it."""
    lines = [
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">',
        "<html>",
        "<head>",
        '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">',
        "<title>%s</title>" % title_of(n),
        '<link rel="stylesheet" type="text/css" href="help.css">',
        '<script type="text/javascript" src="help.js"></script>',
        "</head>",
        '<body bgcolor="#FFFFFF" leftmargin="10" topmargin="10" onload="init()">',
    ]
    if breadcrumbs:
        lines.append('<p class="breadcrumbs"><a href="index.htm">Home</a> &gt; '
                     '<a href="p%d.htm">%s</a> &gt; %s</p>' %
                     (max(1, n - 1), title_of(max(1, n - 1)), title_of(n)))
    lines.append('<h1 class="heading1">%s</h1>' % title_of(n))
    return lines


def page_body(rng, budget):
    """Headings with anchors, paragraphs, tables and lists of about `budget` bytes, then the
    end of the page."""
    lines = []
    size = 0
    section = 0
    while size < budget:
        kind = rng.random()
        if kind < 0.12:
            section += 1
            block = [
                '<a name="s%d"></a>' % section,
                '<h2 class="heading2">Section %d: %s</h2>' % (section, sentence(rng, 2, 5)),
            ]
        elif kind < 0.22:
            block = ['<table class="grid" cellpadding="2" cellspacing="0" border="1">']
            for _ in range(rng.randint(2, 5)):
                block.append('<tr valign="top"><td class="cell">%s</td><td class="cell">%s</td>'
                             "</tr>" % (sentence(rng, 1, 4), sentence(rng, 4, 12)))
            block.append("</table>")
        elif kind < 0.32:
            block = ['<ul class="bullets">']
            for _ in range(rng.randint(2, 6)):
                block.append('<li class="bodytext">%s</li>' % sentence(rng, 4, 14))
            block.append("</ul>")
        else:
            text = " ".join(sentence(rng) for _ in range(rng.randint(1, 3)))
            if rng.random() < 0.3:
                k = rng.randint(1, 999)
                text += ' See <a href="p%d.htm">%s</a>.' % (k, title_of(k))
            block = ['<p class="bodytext">%s</p>' % text]
        lines.extend(block)
        size += sum(len(x) + 2 for x in block)
    lines.extend(['<p class="footer">Copyright &copy; Example Ltd.</p>', "</body>", "</html>"])
    return lines


def toc_lines(pages):
    """toc.htm: header markup, the line that begins '<ul id="expand', the topics as nested
    lists with one item per line in page order, a '<script ' line after the lists. Every
    25th topic opens a branch of sub-topics; a few anchored entries (skipped by the walk)."""
    lines = [
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">',
        "<html>",
        "<head>",
        "<title>Contents</title>",
        '<link rel="stylesheet" type="text/css" href="toc.css">',
        "</head>",
        "<body>",
        '<ul id="expand1" class="tree">',
    ]
    branch = 1
    n = 1
    while n <= pages:
        if n % 25 == 1 and n + 1 <= pages:
            branch += 1
            lines.append(
                "<li class=\"subnodes\"><a href='javascript:toggle(%d)'><img src=\"plus.gif\">"
                '</a><a href="p%d.htm" id="e%d">%s</a>' % (branch, n, n, title_of(n)))
            lines.append('<ul id="expand%d">' % branch)
            last = min(pages, n + 24)
            for k in range(n + 1, last + 1):
                lines.append('<li><a href="p%d.htm">%s</a></li>' % (k, title_of(k)))
                if k % 10 == 0:
                    lines.append('<li><a href="p%d.htm#s1">%s, first section</a></li>' %
                                 (k, title_of(k)))
            lines.extend(["</ul>", "</li>"])
            n = last + 1
        else:
            lines.append('<li><a href="p%d.htm" title="Topic %d">%s</a></li>' % (n, n, title_of(n)))
            n += 1
    lines.append("</ul>")
    lines.append('<script type="text/javascript">initTree();</script>')
    lines.extend(["</body>", "</html>"])
    return lines


def write_lines(path, lines):
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(CRLF.join(lines))
        f.write(CRLF)


def gen_helpset(args):
    os.makedirs(args.dir, exist_ok=True)
    rng = random.Random(5000 + args.kib)
    # A pool of distinct bodies, each used with the topic's own head, so that a big set is
    # generated quickly and every page is still its own topic.
    budget = args.kib * 1024 - 700
    bodies = [page_body(rng, budget) for _ in range(64)]
    for n in range(1, args.pages + 1):
        lines = page_head(n, breadcrumbs=(n % 3 == 0)) + bodies[n % len(bodies)]
        write_lines(os.path.join(args.dir, "p%d.htm" % n), lines)
    write_lines(os.path.join(args.dir, "toc.htm"), toc_lines(args.pages))


TABLE_OPEN = '<table cellpadding="0" cellspacing="0" border="0">'


def check_helpset(args):
    """Every page pN.htm holds exactly one navigation table, directly after its <body line
    (or, when a breadcrumbs line follows that, after the line after the breadcrumbs), linking
    to p(N-1) and p(N+1)."""
    bad = 0
    for n in range(1, args.pages + 1):
        path = os.path.join(args.dir, "p%d.htm" % n)
        with open(path, "rb") as f:
            data = f.read().decode("ascii")
        lines = data.split(CRLF)
        problems = []
        if data.count(TABLE_OPEN) != 1:
            problems.append("%d navigation tables" % data.count(TABLE_OPEN))
        else:
            at = lines.index(TABLE_OPEN)
            want = next(k for k, x in enumerate(lines) if "<body" in x) + 1
            if 'class="breadcrumbs"' in lines[want]:
                want += 2
            if at != want:
                problems.append("table at line %d, not %d" % (at + 1, want + 1))
            table = "\n".join(lines[at:at + 9])
            if n > 1 and 'href="p%d.htm" target="_self"><img src="574.png"' % (n - 1) not in table:
                problems.append("no link to the previous topic")
            if n < args.pages and ('href="p%d.htm" target="_self"><img src="573.png"' %
                                   (n + 1)) not in table:
                problems.append("no link to the next topic")
        if problems:
            bad += 1
            if bad <= 10:
                print("%s: %s" % (path, "; ".join(problems)), file=sys.stderr)
    if bad:
        print("%d of %d pages not stamped as expected" % (bad, args.pages), file=sys.stderr)
        return 1
    print("all %d pages stamped once, each with its neighbours" % args.pages)
    return 0


# --- Bookshelf page ----------------------------------------------------------------------------


def shelf_unit(rng, i):
    """One shelf (a table in a div) before and after the rewrite. Every pass finds work in
    it: a table glued to its div (1), spacer paragraphs after tables (2), cell padding 2 (3),
    '</div><div' and '</div></td>' lines (4, 5), a blank line before '</table>' (6), spacer
    paragraphs before '</div>' (7), two '<div id' blocks to move behind their sibling (8),
    and the marker lines that the moves leave (9)."""
    book = "%s %d" % (sentence(rng, 1, 3)[:-1], i)
    about = sentence(rng, 6, 16)
    notes = sentence(rng, 4, 12)
    chapters = " | ".join('<a href="book%d_ch%d.html">Chapter %d</a>' % (i, c, c)
                          for c in range(1, rng.randint(2, 5)))
    more = sentence(rng, 2, 6)
    before = [
        '<div class="shelf"><table cellpadding="2" cellspacing="0" width="100%">',
        '<tr valign="top">',
        '<td width="50%">',
        '<p class="bookshelfbody"><a href="book%d.html">%s</a></p>' % (i, book),
        '<div id="about%d">' % i,
        "<p>%s</p>" % about,
        "</div>",
        '<div id="notes%d">' % i,
        "<p>%s</p>" % notes,
        "</div>",
        '<div class="links">',
        '<p class="bookshelfbody">%s</p>' % chapters,
        '<p class="bookshelfsubheading">&nbsp;</p>',
        '<p class="bookshelfbody">&nbsp;</p>',
        "</div></td>",
        "</tr>",
        "",
        "</table>",
        '<p class="bodytext">&nbsp;</p>',
        '</div><div class="shelf">',
        '<table cellpadding="2"><tr><td>%s</td></tr></table>' % more,
        '<p class="bodytext">&nbsp;</p>',
        '<table class="more" cellpadding="2"><tr><td>Shelf %d</td></tr></table>' % i,
        "</div>",
    ]
    after = [
        '<div class="shelf">',
        '<table cellpadding="0" cellspacing="0" width="100%">',
        '<tr valign="top">',
        '<td width="50%">',
        '<p class="bookshelfbody"><a href="book%d.html">%s</a></p>' % (i, book),
        '<div class="links">',
        '<p class="bookshelfbody">%s</p>' % chapters,
        "</div>",
        '<div id="notes%d">' % i,
        "<p>%s</p>" % notes,
        "</div>",
        '<div id="about%d">' % i,
        "<p>%s</p>" % about,
        "</div>",
        "</td>",
        "</tr>",
        "</table>",
        "</div>",
        '<div class="shelf">',
        '<table cellpadding="0"><tr><td>%s</td></tr></table>' % more,
        '<table class="more" cellpadding="0"><tr><td>Shelf %d</td></tr></table>' % i,
        "</div>",
    ]
    return before, after


def gen_bookshelf(args):
    head = [
        "<html>",
        "<head>",
        "<title>Bookshelf</title>",
        '<link rel="stylesheet" type="text/css" href="bookshelf.css">',
        "</head>",
        '<body class="bookshelf">',
    ]
    tail = ["</body>", "</html>"]
    rng = random.Random(256)
    budget = args.kib * 1024 if args.kib else args.mib * 1024 * 1024
    d = os.path.dirname(args.file)
    if d:
        os.makedirs(d, exist_ok=True)
    with open(args.file, "w", encoding="ascii", newline="") as fin, \
            open(args.file + ".expected", "w", encoding="ascii", newline="") as fout:
        fin.write(CRLF.join(head) + CRLF)
        fout.write(CRLF.join(head) + CRLF)
        size = 0
        i = 0
        chunk_in, chunk_out = [], []
        while size < budget:
            i += 1
            before, after = shelf_unit(rng, i)
            text = CRLF.join(before) + CRLF
            size += len(text)
            chunk_in.append(text)
            chunk_out.append(CRLF.join(after) + CRLF)
            if len(chunk_in) == 2000:
                fin.write("".join(chunk_in))
                fout.write("".join(chunk_out))
                chunk_in, chunk_out = [], []
        fin.write("".join(chunk_in))
        fout.write("".join(chunk_out))
        fin.write(CRLF.join(tail) + CRLF)
        fout.write(CRLF.join(tail) + CRLF)


def check_bookshelf(args):
    with open(args.file, "rb") as f:
        got = f.read()
    with open(args.file + ".expected", "rb") as f:
        want = f.read()
    if got != want:
        at = next((k for k in range(min(len(got), len(want))) if got[k] != want[k]),
                  min(len(got), len(want)))
        line = got[:at].count(b"\n") + 1
        print("%s differs from the expected rewrite from line %d on" % (args.file, line),
              file=sys.stderr)
        return 1
    print("%s rewritten as expected (%d lines)" % (args.file, got.count(b"\n")))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("helpset")
    p.add_argument("dir")
    p.add_argument("--pages", type=int, required=True)
    p.add_argument("--kib", type=int, default=16)
    p = sub.add_parser("check-helpset")
    p.add_argument("dir")
    p.add_argument("--pages", type=int, required=True)
    p = sub.add_parser("bookshelf")
    p.add_argument("file")
    size = p.add_mutually_exclusive_group(required=True)
    size.add_argument("--mib", type=int)
    size.add_argument("--kib", type=int)
    p = sub.add_parser("check-bookshelf")
    p.add_argument("file")
    args = parser.parse_args()
    if args.what == "helpset":
        gen_helpset(args)
    elif args.what == "bookshelf":
        gen_bookshelf(args)
    elif args.what == "check-helpset":
        return check_helpset(args)
    elif args.what == "check-bookshelf":
        return check_bookshelf(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
