#!/usr/bin/env python3
"""Names swapped between absent and a link out of the help directory while navstamp runs.

Beside runs of navstamp (plain and -restamp, one after another), a loop in another process
swaps, as fast as it can, the names of the two button images and the folder of a page
between absent and a symbolic link to a folder outside the help directory, for 30 seconds.
Afterwards nothing outside the help directory may have changed: the same names, bytes and
modification times, no new file (the outside folder holds a page and a file named like our
temporary files, which the clean-up must not reach), and no temporary file of ours is left
in the help directory.

Not part of the default test run (POSIX only).

    swap_loop.py --navstamp P --work DIR [--seconds 30]

Exit status: 0 pass, 1 fail.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

SWAPPER = r"""
import os, sys, time
names = sys.argv[2:]
target = sys.argv[1]
end = time.monotonic() + float(os.environ["SWAP_SECONDS"])
swaps = 0
while time.monotonic() < end:
    for name in names:
        try:
            os.symlink(target, name)
            swaps += 1
        except OSError:
            pass
        try:
            os.unlink(name)
            swaps += 1
        except OSError:
            pass
print(swaps)
"""


def snapshot(top, skip):
    """Every entry under `top` but `skip`: kind, bytes and modification time."""
    seen = {}
    for folder, dirs, files in os.walk(top):
        if os.path.abspath(folder) == os.path.abspath(skip):
            dirs[:] = []
            continue
        dirs[:] = [d for d in dirs if os.path.abspath(os.path.join(folder, d)) != skip]
        for name in dirs + files:
            path = os.path.join(folder, name)
            if os.path.abspath(path) == os.path.abspath(skip):
                continue
            st = os.lstat(path)
            if os.path.islink(path):
                seen[path] = ("link", os.readlink(path), st.st_mtime_ns)
            elif os.path.isdir(path):
                seen[path] = ("dir", None, None)
            else:
                with open(path, "rb") as f:
                    seen[path] = ("file", f.read(), st.st_mtime_ns)
    return seen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--navstamp", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seconds", type=float, default=30)
    args = ap.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    help_dir = os.path.join(work, "help")
    outside = os.path.join(work, "outside")
    os.makedirs(help_dir)
    os.makedirs(outside)
    # The outside folder: what a link there would expose.
    with open(os.path.join(outside, "p.htm"), "wb") as f:
        f.write(b"<html>\n<body>\n<p>outside</p>\n</body>\n</html>\n")
    pid = 4242
    # A name our clean-up would take for a leftover: ".p.htm.<pid>-<16 hex>.tmp" with the
    # check value of TempName.cpp.
    h = 0xcbf29ce484222325
    for byte in b"helptools replacement\n" + b"p.htm" + b"\n" + str(pid).encode():
        h ^= byte
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    leftover = ".p.htm.%d-%016x.tmp" % (pid, h)
    with open(os.path.join(outside, leftover), "wb") as f:
        f.write(b"not ours to remove")
    with open(os.path.join(help_dir, "toc.htm"), "wb") as f:
        f.write(b'<ul id="expand">\n<a href="a.htm">A</a>\n<a href="swap/p.htm">P</a>\n'
                b'<a href="b.htm">B</a>\n<a href="real/c.htm">C</a>\n')
    os.makedirs(os.path.join(help_dir, "real"))
    for name in ("a.htm", "b.htm", "real/c.htm"):
        with open(os.path.join(help_dir, name), "wb") as f:
            f.write(b"<html>\n<body>\n<p>%s</p>\n</body>\n</html>\n" % name.encode())
    before = snapshot(work, help_dir)

    env = dict(os.environ, SWAP_SECONDS=str(args.seconds))
    names = [os.path.join(help_dir, n) for n in ("573.png", "574.png", "swap")]
    swapper = subprocess.Popen([sys.executable, "-c", SWAPPER, "../outside"] + names,
                               cwd=help_dir, env=env, stdout=subprocess.PIPE)
    statuses = {}
    runs = 0
    end = time.monotonic() + args.seconds
    while time.monotonic() < end:
        cmd = [args.navstamp, "-path", help_dir, "-y"]
        if runs % 2:
            cmd.append("-restamp")
        p = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True)
        runs += 1
        key = (p.returncode, p.stderr.strip()[-120:])
        statuses[key] = statuses.get(key, 0) + 1
    swaps = int(swapper.communicate()[0] or 0)

    after = snapshot(work, help_dir)
    problems = []
    for path in sorted(set(before) | set(after)):
        if before.get(path) != after.get(path):
            problems.append("changed outside the help directory: %s" % path)
    for folder, _, files in os.walk(help_dir):
        for name in files:
            if name.endswith(".tmp"):
                problems.append("left behind: %s" % os.path.join(folder, name))
    print("navstamp runs: %d, swaps: %d, %.0f s" % (runs, swaps, args.seconds))
    for (status, stderr), count in sorted(statuses.items(), key=lambda kv: -kv[1]):
        print("  status %d x%d %s" % (status, count, stderr.decode(errors="replace")))
        if status != 0:
            problems.append("status %d: %r" % (status, stderr))
    for problem in problems:
        print("FAIL: " + problem)
    print("FAIL" if problems else "PASS")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
