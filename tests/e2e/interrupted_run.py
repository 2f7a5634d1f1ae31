#!/usr/bin/env python3
"""An interrupted navstamp run, then a -restamp run: the pages must end as one plain run
leaves them.

Generates a help set (tests/gen_helpset.py), stamps one copy with a plain run for the
reference, starts a plain run on a second copy and kills it (SIGKILL) as soon as its first
page is saved, then runs -restamp -y on that copy and compares every page with the
reference, byte for byte. POSIX only. Exit status: 0 pass, 1 fail, 77 skipped.

    interrupted_run.py --program NAVSTAMP --generator GEN_HELPSET --work DIR
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

PAGES = 1500
KIB = 1
TRIES = 3
SKIP = 77


def navstamp(program, help_dir, *args):
    return subprocess.run([program, "-path", help_dir, "-y", *args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def interrupted_copy(program, pristine, help_dir):
    """A copy of the set with a run killed part way through; the number of pages it saved."""
    shutil.rmtree(help_dir, ignore_errors=True)
    shutil.copytree(pristine, help_dir)
    first = os.path.join(help_dir, "p1.htm")
    inode = os.stat(first).st_ino
    proc = subprocess.Popen([program, "-path", help_dir, "-y"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    # A saved page replaces its file: a new inode.
    while proc.poll() is None and os.stat(first).st_ino == inode and time.monotonic() < deadline:
        time.sleep(0.001)
    if proc.poll() is None:
        proc.send_signal(signal.SIGKILL)
    proc.wait()
    return sum(
        1 for n in range(1, PAGES + 1)
        if read(os.path.join(help_dir, "p%d.htm" % n)) != read(os.path.join(pristine, "p%d.htm" % n)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--work", required=True)
    opts = parser.parse_args()
    if os.name != "posix":
        print("skipped: kills a process the POSIX way")
        return SKIP

    work = os.path.join(os.path.abspath(opts.work), "interrupted-run")
    shutil.rmtree(work, ignore_errors=True)
    pristine, reference, help_dir = (os.path.join(work, n) for n in ("pristine", "ref", "help"))
    subprocess.run([sys.executable, opts.generator, "helpset", pristine, "--pages", str(PAGES),
                    "--kib", str(KIB)], check=True)
    shutil.copytree(pristine, reference)
    navstamp(opts.program, reference)

    for _ in range(TRIES):
        saved = interrupted_copy(opts.program, pristine, help_dir)
        if 0 < saved < PAGES:
            break
    else:
        print(f"skipped: the run could not be caught part way through ({saved} pages saved)")
        return SKIP
    print(f"killed after {saved} of {PAGES} pages")

    status = navstamp(opts.program, help_dir, "-restamp").returncode
    failures = [] if status == 0 else [f"-restamp ended with status {status}"]
    for name in sorted(os.listdir(reference)):
        path = os.path.join(help_dir, name)
        if not os.path.exists(path) or read(path) != read(os.path.join(reference, name)):
            failures.append(f"differs from one plain run: {name}")
    # A killed run may leave the temporary file of the page it was writing.
    extra = sorted(set(os.listdir(help_dir)) - set(os.listdir(reference)))
    if extra:
        print("left by the killed run: " + " ".join(extra))
    for line in failures[:20]:
        print("  " + line)
    if failures:
        print(f"FAIL ({len(failures)} problems)")
        return 1
    shutil.rmtree(work)
    print("pass")
    return 0


if __name__ == "__main__":
    sys.exit(main())
