#!/usr/bin/env python3
"""Stamps a help set built from real documentation that Debian packages ship, and checks it.

    real_docs_set.py --program P --work DIR [--per-source N] [--emulator E]

Copies up to N pages from each of gnuplot-doc, postgresql-doc-15, libxml2-doc and git-doc
(install them first: apt-get install gnuplot-doc postgresql-doc-15 libxml2-doc git-doc)
into folders of DIR/help, renames a few to names with spaces and non-ASCII letters (the toc
names them percent-encoded or as raw UTF-8), and writes a toc.htm that also holds a query
string, an external link and an entry with an empty title. Then:
  1. `P -path help -strict -y`: every problem it reports is printed;
  2. check_links.py: every table at the top of its body, every button leads on in toc order;
  3. `P -path help -check`: must report nothing and exit 0;
  4. `P -path help -restamp -y`: must leave every page byte for byte as it was.
Not part of the default test run (it needs the documentation packages). Exit 1 on a fault.
"""

import argparse
import glob
import gzip
import os
import shutil
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_links  # noqa: E402

SOURCES = [
    ("gnuplot", "/usr/share/doc/gnuplot/htmldocs/*.html"),
    ("postgresql", "/usr/share/doc/postgresql-doc-15/html/*.html"),
    ("libxml2", "/usr/share/doc/libxml2/html/*.html"),
    ("git", "/usr/share/doc/git-doc/*.html"),
]
# (folder, new name) for the second page of each source: names a generator may write.
RENAMES = {"gnuplot": "My Page.html", "postgresql": "使い方.html", "libxml2": "Änderungen.html"}


def read_page(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read()


def build_set(work, per_source):
    help_dir = os.path.join(work, "help")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(help_dir)
    entries = []
    for name, pattern in SOURCES:
        paths = sorted(glob.glob(pattern) + glob.glob(pattern + ".gz"))[:per_source]
        if not paths:
            sys.exit(f"no pages of {name}: install its documentation package")
        folder = os.path.join(help_dir, "docs", name)
        os.makedirs(folder)
        for i, path in enumerate(paths):
            base = os.path.basename(path)
            if base.endswith(".gz"):
                base = base[:-3]
            if i == 1 and name in RENAMES:
                base = RENAMES[name]
            with open(os.path.join(folder, base), "wb") as f:
                f.write(read_page(path))
            # Non-ASCII names as raw UTF-8 for git, percent-encoded otherwise.
            href = f"docs/{name}/" + (base if name == "git" else urllib.parse.quote(base))
            title = os.path.splitext(base)[0]
            entries.append((href, title))
    # Shapes of entries that real tables of contents hold.
    entries.insert(3, ("http://example.com/help/", "Online help"))
    entries[5] = (entries[5][0] + "?q=x&amp;lang=en", entries[5][1])
    entries[7] = (entries[7][0], "")
    lines = ["<html><head><meta charset=\"utf-8\"><title>Contents</title></head>", "<body>",
             "<ul id=\"expand\" class=\"tree\">"]
    lines += [f"<li><a href=\"{href}\">{title}</a></li>" for href, title in entries]
    lines += ["</ul>", "<script type=\"text/javascript\"></script>", "</body></html>", ""]
    with open(os.path.join(help_dir, "toc.htm"), "wb") as f:
        f.write("\r\n".join(lines).encode("utf-8"))
    return help_dir, len(entries)


def run(program, emulator, work, *args):
    argv = ([emulator] if emulator else []) + [program, "-path", "help", *args]
    proc = subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=600)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def snapshot(root):
    files = {}
    for dirpath, _, names in os.walk(root):
        for n in names:
            p = os.path.join(dirpath, n)
            with open(p, "rb") as f:
                files[os.path.relpath(p, root)] = f.read()
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--per-source", type=int, default=100)
    ap.add_argument("--emulator", default="")
    a = ap.parse_args()
    help_dir, count = build_set(os.path.abspath(a.work), a.per_source)
    print(f"{count} entries in {help_dir}")
    faults = 0

    status, out = run(a.program, a.emulator, a.work, "-strict", "-y")
    problems = [l for l in out.splitlines()[4:] if not l.endswith(" problems.")
                and not l.endswith(" problem.") and l != "Loading toc.htm"]
    print(f"-strict: status {status}, {len(problems)} lines reported")
    for line in problems[:20]:
        print("  " + line)
    faults += status != 0

    link_faults = check_links.check(help_dir)
    print(f"check_links: {len(link_faults)} faults")
    for line in link_faults[:20]:
        print("  " + line)
    faults += len(link_faults)

    status, out = run(a.program, a.emulator, a.work, "-check")
    print(f"-check: status {status}")
    if status != 0:
        print("\n".join("  " + l for l in out.splitlines()[-10:]))
        faults += 1

    before = snapshot(help_dir)
    status, out = run(a.program, a.emulator, a.work, "-restamp", "-y")
    changed = [p for p, data in snapshot(help_dir).items() if before.get(p) != data]
    print(f"-restamp: status {status}, {len(changed)} files changed")
    faults += status != 0 or bool(changed)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
