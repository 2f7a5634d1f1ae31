#!/usr/bin/env python3
"""A page whose body is one line of more than 2 GiB, for real, through both programs.

Sizes were once cut to 32 bits on the way out: such a page came out as a file of about a
hundred bytes, with status 0 and "1 page rewritten". This checks that navstamp stamps the
page and vellumfix -strict rewrites it with the long line whole (or, where the memory cannot
hold it, that the run ends with "<path> is too large.", status 1, the page untouched).

Not part of the default test run: it writes about 4.3 GB per program and needs some 5 GB of
memory.

    long_line.py --navstamp P --vellumfix P --work DIR [--size BYTES]

Exit status: 0 pass, 1 fail.
"""

import argparse
import mmap
import os
import shutil
import subprocess
import sys
import time

NAV_TABLE = b'<table cellpadding="0" cellspacing="0" border="0">'


def write_page(path, head, size, tail):
    """Writes head, `size` bytes of "x", then tail, without holding the line in memory."""
    block = b"x" * (1 << 24)
    with open(path, "wb") as f:
        f.write(head)
        left = size
        while left > 0:
            n = min(left, len(block))
            f.write(block[:n])
            left -= n
        f.write(tail)


def long_run_at(path, start, size):
    """True when the file holds exactly `size` bytes of "x" from `start`, then a CR."""
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        if len(m) < start + size + 1:
            return False
        block = b"x" * (1 << 24)
        at = start
        end = start + size
        while at < end:
            n = min(end - at, len(block))
            if m[at:at + n] != block[:n]:
                return False
            at += n
        return m[end:end + 1] == b"\r"


def run(cmd):
    began = time.monotonic()
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True)
    return p, time.monotonic() - began


def too_large(p, before, after, problems):
    """The verdict when the run said the page is too large (the page must be untouched);
    None when it did not."""
    if p.returncode != 1 or not p.stderr.strip().endswith(b"is too large."):
        return None
    if after != before:
        problems.append("too large, yet the page changed: %d -> %d bytes" % (before, after))
    return "too large for this machine: %r, page untouched" % p.stderr.strip()[-80:]


def check_navstamp(program, work, size):
    help_dir = os.path.join(work, "help")
    os.makedirs(help_dir)
    with open(os.path.join(help_dir, "toc.htm"), "wb") as f:
        f.write(b'<ul id="expand">\n<a href="a.htm">A</a>\n<a href="b.htm">B</a>\n')
    head = b"<html>\n<body>\n"
    tail = b"\n</body>\n</html>\n"
    page = os.path.join(help_dir, "a.htm")
    write_page(page, head, size, tail)
    with open(os.path.join(help_dir, "b.htm"), "wb") as f:
        f.write(b"<html>\n<body>\n</body>\n</html>\n")
    before = os.path.getsize(page)
    p, seconds = run([program, "-path", help_dir, "-y"])
    after = os.path.getsize(page)
    problems = []
    verdict = too_large(p, before, after, problems)
    if verdict is None:
        if p.returncode != 0:
            problems.append("exit status %d, stderr %r" % (p.returncode, p.stderr[-300:]))
        with open(page, "rb") as f:
            start = f.read(4096)
        if not start.startswith(b"<html>\r\n<body>\r\n" + NAV_TABLE):
            problems.append("no table after <body: %r" % start[:120])
        table_end = start.find(b"</table>\r\n")
        if table_end < 0:
            problems.append("the table does not end in the first 4 KiB")
        else:
            line_start = table_end + len(b"</table>\r\n")
            if not long_run_at(page, line_start, size):
                problems.append("the long line is not whole after the table")
            expected = line_start + size + len(b"\r\n</body>\r\n</html>\r\n")
            if after != expected:
                problems.append("page is %d bytes, expected %d" % (after, expected))
        verdict = "stamped: %d -> %d bytes, status %d" % (before, after, p.returncode)
    os.remove(page)
    return verdict + " in %.1f s" % seconds, problems


def check_vellumfix(program, work, size):
    folder = os.path.join(work, "shelf")
    os.makedirs(folder)
    head = b'<html>\n<body>\n<table cellpadding="2">\n'
    tail = b"\n</table>\n"
    page = os.path.join(folder, "bookshelf.html")
    write_page(page, head, size, tail)
    before = os.path.getsize(page)
    p, seconds = run([program, "-path", folder, "-strict"])
    after = os.path.getsize(page)
    problems = []
    verdict = too_large(p, before, after, problems)
    if verdict is None:
        if b"1 page rewritten" not in p.stdout:
            problems.append("stdout %r" % p.stdout[-300:])
        if p.returncode not in (0, 2):
            problems.append("exit status %d, stderr %r" % (p.returncode, p.stderr[-300:]))
        with open(page, "rb") as f:
            start = f.read(4096)
        line_start = start.find(b"x")
        if line_start < 0 or not start.startswith(b"<html>\r\n<body>\r\n"):
            problems.append("page starts %r" % start[:120])
        elif not long_run_at(page, line_start, size):
            problems.append("the long line is not whole")
        elif after < size:
            problems.append("page is %d bytes, the line alone %d" % (after, size))
        verdict = "rewritten: %d -> %d bytes, status %d, %r" % (
            before, after, p.returncode, p.stdout.strip().splitlines()[-1:])
    os.remove(page)
    return verdict + " in %.1f s" % seconds, problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--navstamp", required=True)
    ap.add_argument("--vellumfix", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--size", type=int, default=(1 << 31) + 1000)
    args = ap.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failed = False
    try:
        for name, check, program in (("navstamp", check_navstamp, args.navstamp),
                                     ("vellumfix -strict", check_vellumfix, args.vellumfix)):
            verdict, problems = check(program, work, args.size)
            print("%s, a line of %d bytes: %s" % (name, args.size, verdict))
            for problem in problems:
                print("  FAIL: " + problem)
            failed = failed or bool(problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("FAIL" if failed else "PASS")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
