#!/usr/bin/env python3
"""Fault cases, end to end on the native build.

Each case runs navstamp or vellumfix on a help set while something goes wrong: the disk
fills up, a directory may not be written, a standard stream is closed or at its end, a page
may not be read, a name is a directory, a toc entry points out of the help directory. It
then checks the promises: no page lost or half-written, no temporary file left, the exit
status, the message on standard error, no file outside the help directory changed.

    faults.py --navstamp P --vellumfix P --work DIR --case NAME [--rounds N] [--pages N]
    faults.py --list

Exit status: 0 pass, 1 fail, 77 skipped (the reason is printed).
"""

import argparse
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 60
SKIP = 77
NOBODY = 65534
NAV_TABLE = b'<table cellpadding="0" cellspacing="0" border="0">'


class Skip(Exception):
    pass


# --- Help sets -------------------------------------------------------------------------------

def page(title, extra_lines=0):
    """A small topic page with LF line ends; extra_lines pads its body."""
    body = b"".join(b"<p>%s line %d</p>\n" % (title, i) for i in range(extra_lines))
    return (b"<html>\n<head><title>%s</title></head>\n<body>\n<p>%s</p>\n%s</body>\n</html>\n"
            % (title, title, body))


def toc(entries):
    """A toc.htm listing (href, title) pairs; a None href puts in a line that is no link."""
    items = []
    for href, title in entries:
        items.append(b"<li>%s</li>\n" % title if href is None
                     else b'<li><a href="%s">%s</a></li>\n' % (href, title))
    return (b"<html><head><title>Contents</title></head>\n<body>\n"
            b'<ul id="expand1" class="tree">\n' + b"".join(items) +
            b'</ul>\n<script type="text/javascript">\n</script>\n</body></html>\n')


def bookshelf(extra_lines=0):
    lines = [b"<html>", b"<body>", b'<div class="shelf"><table cellpadding="2">',
             b'<tr valign="top">', b"<td>"]
    lines += [b'<p class="bookshelfbody">Entry %d</p>' % i for i in range(extra_lines)]
    lines += [b"</td>", b"</tr>", b"</table>", b"</div>", b"</body>", b"</html>"]
    return b"\n".join(lines) + b"\n"


IMAGES = {"help/573.png": b"next image", "help/574.png": b"previous image"}
OUTSIDE = {"outside.htm": page(b"Outside")}


def write_tree(root, files):
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)


def snapshot(root):
    """Relative path -> (kind, mode, bytes) for every entry below root."""
    tree = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            st = os.lstat(full)
            if os.path.isdir(full) and not os.path.islink(full):
                tree[rel] = ("dir", st.st_mode & 0o7777, None)
            else:
                with open(full, "rb") as f:
                    tree[rel] = ("file", st.st_mode & 0o7777, f.read())
    return tree


# --- Running the programs --------------------------------------------------------------------

class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err


def run(opts, program, args, cwd, stdin="end", stdout="file", as_nobody=False,
        fsize_limit=None):
    """Runs a program with its standard streams set up by the shell as the case wants:
    stdin "end" (/dev/null) or "closed"; stdout "file", "closed" or "full" (/dev/full)."""
    redirect = {"end": " </dev/null", "closed": " <&-"}[stdin]
    redirect += {"file": "", "closed": " >&-", "full": " >/dev/full"}[stdout]
    argv = ["sh", "-c", 'exec "$@"' + redirect, "sh", program] + args
    if as_nobody:
        argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                "--clear-groups"] + argv

    def limit_file_size():
        # A write past the limit then fails with EFBIG instead of killing the process.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (fsize_limit, fsize_limit))

    out_path = os.path.join(opts.case_work, "stdout.actual")
    err_path = os.path.join(opts.case_work, "stderr.actual")
    with open(out_path, "wb") as fout, open(err_path, "wb") as ferr:
        proc = subprocess.Popen(argv, cwd=cwd, stdout=fout, stderr=ferr,
                                preexec_fn=limit_file_size if fsize_limit else None,
                                start_new_session=True)
        try:
            status = proc.wait(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            status = None
    with open(out_path, "rb") as f:
        out = f.read()
    with open(err_path, "rb") as f:
        err = f.read()
    return Result(status, out, err)


def require_root(what):
    if os.geteuid() != 0:
        raise Skip("needs root to " + what)


def require_nobody_can_run(opts, site):
    require_root("run the program as an unprivileged user")
    if not shutil.which("setpriv"):
        raise Skip("setpriv is not installed")
    probe = subprocess.run(
        ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "sh",
         "-c", 'test -x "$1" && test -x "$2" && test -x "$3"', "sh", site, opts.navstamp,
         opts.vellumfix])
    if probe.returncode != 0:
        raise Skip("user %d cannot reach %s or the programs" % (NOBODY, site))


# --- Checks ----------------------------------------------------------------------------------

class Checks:
    def __init__(self):
        self.problems = []

    def expect(self, ok, message):
        if not ok:
            self.problems.append(message)

    def status(self, result, wanted):
        if result.status is None:
            self.problems.append("the program did not end within %d s" % TIMEOUT_SECONDS)
        else:
            self.expect(result.status == wanted,
                        "exit status %s, expected %d" % (result.status, wanted))

    def stderr_has(self, result, text):
        self.expect(text.encode() in result.err,
                    "standard error lacks %r; it was %r" % (text, result.err))

    def stdout_has(self, result, text):
        self.expect(text.encode() in result.out,
                    "standard output lacks %r; it was %r" % (text, result.out))

    def tree(self, expected, actual):
        """Every entry as expected: a stray entry is, for example, a temporary file left."""
        for rel in sorted(set(expected) | set(actual)):
            if rel not in actual:
                self.problems.append("missing: " + rel)
            elif rel not in expected:
                self.problems.append("unexpected entry: " + rel)
            elif expected[rel] != actual[rel]:
                want, got = expected[rel], actual[rel]
                if want[1] != got[1]:
                    self.problems.append("%s: mode %o, expected %o" % (rel, got[1], want[1]))
                if want[2] != got[2]:
                    self.problems.append("%s: contents changed (%d bytes, expected %d)"
                                         % (rel, len(got[2] or b""), len(want[2] or b"")))


def stamped_reference(opts, files, program="navstamp", args=("-path", "help", "-y")):
    """The help set as a run without any fault leaves it."""
    site = os.path.join(opts.case_work, "reference")
    write_tree(site, files)
    result = run(opts, getattr(opts, program), list(args), site)
    if result.status != 0:
        raise RuntimeError("the reference run failed: %r" % result.err)
    return snapshot(site)


def new_site(opts, files, mount_tmpfs=False):
    """The directory the program runs in: the help set in help/, beside it a page that is
    outside the help directory."""
    site = os.path.join(opts.case_work, "site")
    os.makedirs(site)
    if mount_tmpfs:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m,mode=0755", "tmpfs", site],
                       check=True, stderr=subprocess.DEVNULL)
        opts.mounted = site
    write_tree(site, files)
    return site


# --- The cases -------------------------------------------------------------------------------

CASES = {}


def case(fn):
    CASES[fn.__name__.replace("_", "-")] = fn
    return fn


def fill_disk(site, leave_free):
    """Fills the file system of `site` up to `leave_free` bytes with a file outside the help
    directory."""
    st = os.statvfs(site)
    size = st.f_bavail * st.f_frsize - leave_free
    with open(os.path.join(site, "filler"), "wb") as f:
        f.write(b"\0" * size)


def full_disk_setup(opts, files, big_size):
    """A site whose disk has room for small pages but not for one of `big_size` bytes.
    Returns the site and the limit for RLIMIT_FSIZE when a tmpfs cannot be mounted."""
    room = big_size // 3
    try:
        require_root("mount a small tmpfs")
        site = new_site(opts, files, mount_tmpfs=True)
        fill_disk(site, room)
        print("disk full: a tmpfs of 2 MiB with %d KiB left" % (room // 1024))
        return site, None
    except (Skip, subprocess.CalledProcessError) as e:
        shutil.rmtree(os.path.join(opts.case_work, "site"), ignore_errors=True)
        print("disk full: no tmpfs (%s); a file-size limit of %d KiB instead"
              % (e, room // 1024))
        return new_site(opts, files), room


@case
def navstamp_disk_full(opts, checks):
    """The disk fills up while the third of four pages is saved."""
    big = page(b"C", extra_lines=12000)
    files = dict(IMAGES, **OUTSIDE)
    files.update({
        "help/toc.htm": toc([(b"a.htm", b"A"), (b"b.htm", b"B"), (b"c.htm", b"C"),
                             (b"d.htm", b"D")]),
        "help/a.htm": page(b"A"), "help/b.htm": page(b"B"), "help/c.htm": big,
        "help/d.htm": page(b"D")})
    reference = stamped_reference(opts, files)
    site, limit = full_disk_setup(opts, files, len(big))
    before = snapshot(site)
    result = run(opts, opts.navstamp, ["-path", "help", "-y"], site, fsize_limit=limit)
    checks.status(result, 1)
    checks.stderr_has(result, "help/c.htm")
    expected = dict(before)
    for name in ("help/a.htm", "help/b.htm"):  # saved before: stamped
        expected[name] = reference[name]
    checks.tree(expected, snapshot(site))


@case
def vellumfix_disk_full(opts, checks):
    """The disk fills up while the bookshelf page is saved."""
    big = bookshelf(extra_lines=8000)
    files = dict(OUTSIDE, **{"help/bookshelf.html": big, "help/other.html": page(b"Other")})
    site, limit = full_disk_setup(opts, files, len(big))
    before = snapshot(site)
    result = run(opts, opts.vellumfix, ["-path", "help"], site, fsize_limit=limit)
    checks.status(result, 1)
    checks.stderr_has(result, "help/bookshelf.html")
    checks.tree(before, snapshot(site))


@case
def navstamp_images_cannot_be_created(opts, checks):
    """The help directory may not be written: the first image fails, no page is touched."""
    files = dict(OUTSIDE, **{"help/toc.htm": toc([(b"a.htm", b"A"), (b"b.htm", b"B")]),
                             "help/a.htm": page(b"A"), "help/b.htm": page(b"B")})
    site = new_site(opts, files)
    require_nobody_can_run(opts, site)
    before = snapshot(site)
    result = run(opts, opts.navstamp, ["-path", "help", "-y"], site, as_nobody=True)
    checks.status(result, 1)
    checks.stderr_has(result, "help/573.png")
    checks.tree(before, snapshot(site))


def unreadable_page_case(opts, checks, files, unreadable, program, args, message):
    """`unreadable` (owned by root, mode 0000) in a help directory that the unprivileged
    user may write: a careless save could replace it, so it must be reported and left."""
    site = new_site(opts, files)
    require_nobody_can_run(opts, site)
    help_dir = os.path.join(site, "help")
    for dirpath, dirnames, filenames in os.walk(help_dir):
        for name in [dirpath] + [os.path.join(dirpath, n) for n in filenames]:
            os.chown(name, NOBODY, NOBODY)
    os.chown(os.path.join(site, unreadable), 0, 0)
    os.chmod(os.path.join(site, unreadable), 0)
    before = snapshot(site)
    result = run(opts, getattr(opts, program), args, site, as_nobody=True)
    checks.status(result, 0)
    checks.stdout_has(result, message)
    return before


@case
def navstamp_page_unreadable(opts, checks):
    files = dict(IMAGES, **OUTSIDE)
    files.update({"help/toc.htm": toc([(b"a.htm", b"A"), (b"b.htm", b"B"), (b"c.htm", b"C")]),
                  "help/a.htm": page(b"A"), "help/b.htm": page(b"B"), "help/c.htm": page(b"C")})
    reference = stamped_reference(opts, files)
    before = unreadable_page_case(opts, checks, files, "help/b.htm", "navstamp",
                                  ["-path", "help", "-y"], "help/b.htm cannot be read.")
    expected = dict(before)
    for name in ("help/a.htm", "help/c.htm"):  # its neighbours are stamped as usual
        expected[name] = (before[name][0], before[name][1], reference[name][2])
    checks.tree(expected, snapshot(os.path.join(opts.case_work, "site")))


@case
def navstamp_toc_unreadable(opts, checks):
    files = dict(IMAGES, **OUTSIDE)
    files.update({"help/toc.htm": toc([(b"a.htm", b"A")]), "help/a.htm": page(b"A")})
    before = unreadable_page_case(opts, checks, files, "help/toc.htm", "navstamp",
                                  ["-path", "help", "-y"], "help/toc.htm cannot be read.")
    checks.tree(before, snapshot(os.path.join(opts.case_work, "site")))


@case
def navstamp_help_dir_unlistable(opts, checks):
    """A help directory that the user may write but not list (mode 0733, owned by root): said
    so, not taken for a directory without toc.htm; no page is touched."""
    files = dict(OUTSIDE)
    files.update({"help/toc.htm": toc([(b"a.htm", b"A")]), "help/a.htm": page(b"A")})
    site = new_site(opts, files)
    require_nobody_can_run(opts, site)
    os.chmod(os.path.join(site, "help"), 0o733)
    result = run(opts, opts.navstamp, ["-path", "help", "-y"], site, as_nobody=True)
    checks.status(result, 0)
    checks.stdout_has(result, "Error: Cannot read the folder %s/help/: Permission denied.\n"
                      % os.path.realpath(site))
    os.chmod(os.path.join(site, "help"), 0o755)
    checks.expect(snapshot(site)["help/a.htm"][2] == files["help/a.htm"], "a.htm changed")


@case
def vellumfix_page_unreadable(opts, checks):
    files = dict(OUTSIDE, **{"help/bookshelf.html": bookshelf(3)})
    before = unreadable_page_case(opts, checks, files, "help/bookshelf.html", "vellumfix",
                                  ["-path", "help"], "Error: Cannot read ")
    checks.tree(before, snapshot(os.path.join(opts.case_work, "site")))


@case
def navstamp_page_is_a_directory(opts, checks):
    """A toc entry that names a directory is reported like a missing page; the directory
    and what it holds stay as they are, its neighbours are stamped."""
    files = dict(IMAGES, **OUTSIDE)
    files.update({"help/toc.htm": toc([(b"a.htm", b"A"), (b"sub.htm", b"Sub"), (b"b.htm", b"B")]),
                  "help/a.htm": page(b"A"), "help/sub.htm": None,
                  "help/sub.htm/inner.htm": page(b"Inner"), "help/b.htm": page(b"B")})
    reference = stamped_reference(opts, files)
    site = new_site(opts, files)
    before = snapshot(site)
    result = run(opts, opts.navstamp, ["-path", "help", "-y"], site)
    checks.status(result, 0)
    checks.stdout_has(result, "help/sub.htm does not exist.")
    expected = dict(before)
    for name in ("help/a.htm", "help/b.htm"):
        expected[name] = reference[name]
    checks.tree(expected, snapshot(site))


@case
def navstamp_confined_to_help_dir(opts, checks):
    """Entries whose page path is absolute or climbs out of the help directory are
    reported and skipped; the page outside stays byte for byte; the neighbours link to
    them as usual."""
    site = os.path.join(opts.case_work, "site")
    outside_abs = os.path.join(site, "outside.htm").encode()
    entries = [(b"a.htm", b"A"), (b"../outside.htm", b"Up"),
               (b"sub/../../outside.htm", b"Up two"), (outside_abs, b"Absolute"),
               (b"sub/../b.htm", b"B")]
    files = dict(IMAGES, **OUTSIDE)
    files.update({"help/toc.htm": toc(entries), "help/a.htm": page(b"A"),
                  "help/b.htm": page(b"B"), "help/sub": None})
    site = new_site(opts, files)
    before = snapshot(site)
    result = run(opts, opts.navstamp, ["-path", "help", "-y"], site)
    checks.status(result, 0)
    for href, _ in entries[1:4]:
        checks.stdout_has(result, href.decode() + " is outside the help directory.")
    after = snapshot(site)
    checks.expect(after.get("outside.htm") == before["outside.htm"],
                  "the page outside the help directory changed")
    for name in ("help/a.htm", "help/b.htm"):
        checks.expect(NAV_TABLE in (after.get(name) or (0, 0, b""))[2], name + " not stamped")
    checks.expect(b'href="../outside.htm"' in (after.get("help/a.htm") or (0, 0, b""))[2],
                  "help/a.htm does not link to its next neighbour")
    expected = dict(before)
    for name in ("help/a.htm", "help/b.htm"):
        if name in after:
            expected[name] = after[name]
    checks.tree(expected, after)


# Killed at a random moment, many times over: every page keeps its old bytes or has its new
# ones, the images are absent or whole, and nothing else is left but, for a kill in the
# instant between naming a new page and renaming it over the old one, one temporary file of
# ours, which the next run removes.
KILL_BUDGET_SECONDS = 3.0
TEMP_NAME = re.compile(r"^\..+\.[0-9]+-[0-9a-f]{16}\.tmp$")


def killed_runs_case(program, args, files_of):
    def check(opts, checks):
        files = files_of()
        start = time.monotonic()
        reference = stamped_reference(opts, files, program, args)
        full_run = time.monotonic() - start
        # In memory where there is a tmpfs: more runs fit into the time, and a save's steps
        # are at their quickest there, the hardest case for the instant between them.
        site = os.path.join(opts.case_work, "site")
        if os.access("/dev/shm", os.W_OK):
            site = opts.memory_site = tempfile.mkdtemp(prefix="helptools-killed-",
                                                       dir="/dev/shm")
        rounds = leftovers = 0
        rng = random.Random(13)
        while time.monotonic() - start < KILL_BUDGET_SECONDS or rounds < 5:
            rounds += 1
            shutil.rmtree(site, ignore_errors=True)
            write_tree(site, files)
            proc = subprocess.Popen([getattr(opts, program)] + list(args), cwd=site,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, full_run))
            proc.kill()
            proc.wait()
            ours = []
            for rel, (kind, _, data) in snapshot(site).items():
                name = os.path.basename(rel)
                if rel in files and data in (files[rel], reference[rel][2]):
                    continue
                if rel in reference and rel not in files and data == reference[rel][2]:
                    continue  # an image, written whole
                if kind == "file" and TEMP_NAME.match(name):
                    ours.append(rel)
                    continue
                checks.expect(False, "round %d: %s is neither old nor new, or not ours"
                              % (rounds, rel))
            checks.expect(len(ours) <= 1, "round %d: more than one temporary file: %s"
                          % (rounds, ours))
            if ours:
                leftovers += 1
                run(opts, getattr(opts, program), list(args), site)
                left = [rel for rel in snapshot(site) if TEMP_NAME.match(os.path.basename(rel))]
                checks.expect(not left, "round %d: the next run left %s" % (rounds, left))
            if checks.problems:
                break
        print("%d runs killed, %d left a temporary file that the next run removed"
              % (rounds, leftovers))
    return check


def many_pages():
    pages = ["p%04d.htm" % i for i in range(600)]
    files = dict(OUTSIDE)
    files["help/toc.htm"] = toc([(p.encode(), p.encode()) for p in pages])
    for i, name in enumerate(pages):
        files["help/" + name] = page(name.encode(), extra_lines=i % 40)
    return files


CASES["navstamp-killed"] = killed_runs_case("navstamp", ("-path", "help", "-y"), many_pages)
CASES["vellumfix-killed"] = killed_runs_case(
    "vellumfix", ("-path", "help"),
    lambda: dict(OUTSIDE, **{"help/bookshelf.html": bookshelf(extra_lines=300000),
                             "help/other.html": page(b"Other")}))


# Closed or failing standard output: a message on standard error, exit status 1, and the
# help set untouched (it lacks the images, so any work would show).
STDOUT_FAULTS = [
    ("navstamp", ["-path", "help", "-y"], "closed"),
    ("navstamp", ["-path", "help", "-y"], "full"),
    ("vellumfix", ["-path", "help"], "closed"),
    ("vellumfix", ["-path", "help"], "full"),
]


def stdout_fault_case(program, args, how):
    def check(opts, checks):
        files = dict(OUTSIDE, **{"help/toc.htm": toc([(b"a.htm", b"A")]),
                                 "help/a.htm": page(b"A"), "help/bookshelf.html": bookshelf(2)})
        site = new_site(opts, files)
        before = snapshot(site)
        result = run(opts, getattr(opts, program), args, site, stdout=how)
        checks.status(result, 1)
        checks.stderr_has(result, "standard output")
        checks.tree(before, snapshot(site))
    return check


for _program, _args, _how in STDOUT_FAULTS:
    CASES["%s-stdout-%s" % (_program, _how)] = stdout_fault_case(_program, _args, _how)


# Standard input at its end, or closed, where a program reads it: navstamp's prompt and its
# pause after a toc line it cannot read, vellumfix's pause after an error. At the end of
# input the run goes on (exit status 0); a closed input is a failed read (status 1).
# (name, program, arguments, toc has a line that is no link, stdin, status, pages stamped)
STDIN_FAULTS = [
    ("navstamp-prompt-end-of-input", "navstamp", ["-path", "help"], False, "end", 0, False),
    ("navstamp-prompt-stdin-closed", "navstamp", ["-path", "help"], False, "closed", 1, False),
    ("navstamp-toc-pause-end-of-input", "navstamp", ["-path", "help", "-y"], True, "end", 0,
     True),
    ("navstamp-toc-pause-stdin-closed", "navstamp", ["-path", "help", "-y"], True, "closed", 1,
     False),
    ("vellumfix-pause-end-of-input", "vellumfix", ["-path", "help", "stray"], False, "end", 0,
     False),
    ("vellumfix-pause-stdin-closed", "vellumfix", ["-path", "help", "stray"], False, "closed",
     1, False),
]


def stdin_fault_case(program, args, bad_toc_line, stdin, status, stamped):
    def check(opts, checks):
        entries = [(b"a.htm", b"A")] + ([(None, b"not a link")] if bad_toc_line else [])
        files = dict(IMAGES, **OUTSIDE)
        files.update({"help/toc.htm": toc(entries + [(b"b.htm", b"B")]),
                      "help/a.htm": page(b"A"), "help/b.htm": page(b"B"),
                      "help/bookshelf.html": bookshelf(2)})
        site = new_site(opts, files)
        before = snapshot(site)
        result = run(opts, getattr(opts, program), args, site, stdin=stdin)
        checks.status(result, status)
        if status == 1:
            checks.stderr_has(result, "standard input")
        after = snapshot(site)
        expected = dict(before)
        if stamped:
            for name in ("help/a.htm", "help/b.htm"):
                checks.expect(NAV_TABLE in (after.get(name) or (0, 0, b""))[2],
                              name + " not stamped")
                if name in after:
                    expected[name] = after[name]
        checks.tree(expected, after)
    return check


for _row in STDIN_FAULTS:
    CASES[_row[0]] = stdin_fault_case(*_row[1:])


# --- Runs that meet, and runs told to stop ---------------------------------------------------

NAV_RUN = ("-path", "help", "-y")
NAV_RESTAMP = ("-path", "help", "-restamp", "-y")
NAV_CHECK = ("-path", "help", "-check")
VF_RUN = ("-path", "help")
WAIT_LINE = re.compile(rb'^Waiting for another run in "[^"]*" to finish\.$')
STOP_LINE = re.compile(rb"^Stopped (after [0-9,]+ of [0-9,]+ pages"
                       rb"(\.|; run again with -restamp to finish\.)|before .* was rewritten;"
                       rb" it is as it was\.|at the end of the run; its work is done\.|\.)$")


def help_pages(count):
    """A help set of `count` topic pages, a bookshelf page of some size, and a page outside."""
    pages = ["p%05d.htm" % i for i in range(count)]
    files = dict(OUTSIDE)
    files["help/toc.htm"] = toc([(p.encode(), p.encode()) for p in pages])
    for i, name in enumerate(pages):
        files["help/" + name] = page(name.encode(), extra_lines=i % 40)
    files["help/bookshelf.html"] = bookshelf(extra_lines=20000)
    return files


def nested_pages(count):
    """A help set of `count` topic pages, half of them in a folder sub/ that is a help set of
    its own; the set's contents reach sub/ after a quarter of its own pages."""
    top = ["p%05d.htm" % i for i in range(count - count // 2)]
    sub = ["s%05d.htm" % i for i in range(count // 2)]
    quarter = len(top) // 2
    entries = top[:quarter] + ["sub/" + name for name in sub] + top[quarter:]
    files = {"help/toc.htm": toc([(e.encode(), e.encode()) for e in entries]),
             "help/sub/toc.htm": toc([(s_.encode(), s_.encode()) for s_ in sub])}
    for i, name in enumerate(top):
        files["help/" + name] = page(name.encode(), extra_lines=i % 40)
    for i, name in enumerate(sub):
        files["help/sub/" + name] = page(name.encode(), extra_lines=i % 40)
    return files


def default_signals():
    # A runner that ignores these (nohup, a background job) must not pass that on.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)


class Started:
    """A program started with its output and error going to files of the case."""

    def __init__(self, opts, name, program, args, cwd):
        self.out_path = os.path.join(opts.case_work, name + ".out")
        self.err_path = os.path.join(opts.case_work, name + ".err")
        with open(self.out_path, "wb") as fout, open(self.err_path, "wb") as ferr:
            self.proc = subprocess.Popen([getattr(opts, program)] + list(args), cwd=cwd,
                                         stdin=subprocess.DEVNULL, stdout=fout, stderr=ferr,
                                         preexec_fn=default_signals)

    def finish(self):
        try:
            status = self.proc.wait(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = None
        with open(self.out_path, "rb") as f:
            out = f.read()
        with open(self.err_path, "rb") as f:
            err = f.read()
        return Result(status, out, err)


def run_in_turn(opts, site, files, runs):
    """The help set after `runs` one after the other, with what each printed."""
    shutil.rmtree(site, ignore_errors=True)
    write_tree(site, files)
    results = [Started(opts, "turn%d" % i, program, args, site).finish()
               for i, (program, args) in enumerate(runs)]
    return snapshot(site), [(r.status, r.out) for r in results]


def memory_site(opts):
    """In memory where there is a tmpfs: more rounds fit into the time."""
    if os.access("/dev/shm", os.W_OK):
        opts.memory_site = tempfile.mkdtemp(prefix="helptools-meet-", dir="/dev/shm")
        return opts.memory_site
    return os.path.join(opts.case_work, "site")


# Two runs started together on one help set end as the same two runs one after the other, in
# one order or the other: every page, what each printed and its status. The one that waits
# says so on standard error, once.
def meeting_case(first, second, pages=help_pages):
    def check(opts, checks):
        files = pages(opts.pages or 600)
        site = memory_site(opts)
        orders = [run_in_turn(opts, site, files, [first, second]),
                  run_in_turn(opts, site, files, [second, first])]
        orders[1] = (orders[1][0], orders[1][1][::-1])  # each program's results in one order
        waited = 0
        for rnd in range(1, (opts.rounds or 3) + 1):
            shutil.rmtree(site, ignore_errors=True)
            write_tree(site, files)
            started = [Started(opts, "run%d" % i, program, args, site)
                       for i, (program, args) in enumerate([first, second])]
            results = [s.finish() for s in started]
            tree = snapshot(site)
            outcome = (tree, [(r.status, r.out) for r in results])
            checks.expect(outcome in orders, "round %d: not as the two runs one after the other"
                          " (statuses %s)" % (rnd, [r.status for r in results]))
            for r in results:
                lines = r.err.splitlines()
                checks.expect(all(WAIT_LINE.match(line) for line in lines) and len(lines) <= 1,
                              "round %d: standard error %r" % (rnd, r.err))
                waited += len(lines)
            if checks.problems:
                break
        print("%d rounds, %d runs waited for the other" % (rnd, waited))
    return check


MEETINGS = {
    "plain": (("navstamp", NAV_RUN), ("navstamp", NAV_RUN)),
    "restamp": (("navstamp", NAV_RESTAMP), ("navstamp", NAV_RESTAMP)),
    "check": (("navstamp", NAV_CHECK), ("navstamp", NAV_CHECK)),
    "check-beside-restamp": (("navstamp", NAV_CHECK), ("navstamp", NAV_RESTAMP)),
    "navstamp-beside-vellumfix": (("navstamp", NAV_RESTAMP), ("vellumfix", VF_RUN)),
}
for _name, (_first, _second) in MEETINGS.items():
    CASES["runs-meet-" + _name] = meeting_case(_first, _second)
# A help set and its folder sub/, a help set of its own, stamped at once: the run on the set
# waits for sub/'s lock before it writes there, so sub/'s pages end with two tables in either
# order.
CASES["runs-meet-nested"] = meeting_case(("navstamp", NAV_RUN),
                                         ("navstamp", ("-path", "help/sub", "-y")), nested_pages)


# Runs stopped at a random moment. SIGINT, SIGTERM and SIGHUP: the run ends at once with
# status 128 + the signal and its line on standard error, leaving every page old or new and
# nothing else. SIGKILL: at most one temporary file of ours, which the next run removes. Then
# a navstamp -restamp run (or vellumfix again, whose page a stop leaves old) gives the bytes
# of one clean run.
def stopped_runs_case(program, args, signals, again):
    def check(opts, checks):
        files = help_pages(opts.pages or 600)
        site = memory_site(opts)
        shutil.rmtree(site, ignore_errors=True)
        write_tree(site, files)
        fresh = snapshot(site)
        start = time.monotonic()
        Started(opts, "reference", program, args, site).finish()
        full_run = time.monotonic() - start
        reference = snapshot(site)
        rng = random.Random(21)
        stopped = leftovers = 0
        for rnd in range(1, (opts.rounds or 4) + 1):
            shutil.rmtree(site, ignore_errors=True)
            write_tree(site, files)
            sig = rng.choice(signals)
            run_ = Started(opts, "run", program, args, site)
            time.sleep(rng.uniform(0, full_run))
            run_.proc.send_signal(sig)
            result = run_.finish()
            if result.status != 0:
                stopped += 1
            if result.status == 128 + sig:
                lines = result.err.splitlines()
                checks.expect(len(lines) == 1 and STOP_LINE.match(lines[0]),
                              "round %d: standard error %r" % (rnd, result.err))
            elif sig == signal.SIGKILL or result.status == -sig:
                # Killed, or signalled before the program could set up its handlers.
                checks.expect(result.status in (0, -sig), "round %d: status %s after signal %d"
                              % (rnd, result.status, sig))
                if sig != signal.SIGKILL:
                    checks.expect(snapshot(site) == fresh, "round %d: a run"
                                  " signalled before it started changed the help set" % rnd)
            else:
                checks.expect(result.status == 0, "round %d: status %s after signal %d"
                              % (rnd, result.status, sig))
            ours = []
            for rel, (kind, _, data) in snapshot(site).items():
                if rel in files and data in (files[rel], reference[rel][2]):
                    continue
                if rel in reference and rel not in files and data == reference[rel][2]:
                    continue  # an image, written whole
                if kind == "file" and TEMP_NAME.match(os.path.basename(rel)):
                    ours.append(rel)
                    continue
                checks.expect(False, "round %d: %s is neither old nor new, or not ours"
                              % (rnd, rel))
            allowed = 1 if sig == signal.SIGKILL else 0
            checks.expect(len(ours) <= allowed, "round %d: temporary files left after signal"
                          " %d: %s" % (rnd, sig, ours))
            leftovers += len(ours)
            if ours or snapshot(site) != reference:
                after = Started(opts, "again", program, again, site).finish()
                checks.expect(after.status == 0, "round %d: the next run's status %s"
                              % (rnd, after.status))
                checks.tree(reference, snapshot(site))
            if checks.problems:
                checks.problems.insert(0, "round %d, signal %d:" % (rnd, sig))
                break
        print("%d runs signalled, %d before they ended, %d temporary files left and removed"
              % (rnd, stopped, leftovers))
    return check


_STOPS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
CASES["navstamp-stopped"] = stopped_runs_case("navstamp", NAV_RUN, _STOPS, NAV_RESTAMP)
CASES["navstamp-restamp-stopped"] = stopped_runs_case("navstamp", NAV_RESTAMP, _STOPS, NAV_RESTAMP)
CASES["navstamp-killed-then-restamped"] = stopped_runs_case("navstamp", NAV_RUN, [signal.SIGKILL],
                                                            NAV_RESTAMP)
CASES["vellumfix-stopped"] = stopped_runs_case("vellumfix", VF_RUN, _STOPS, VF_RUN)


# --- Driver ----------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--navstamp")
    parser.add_argument("--vellumfix")
    parser.add_argument("--work")
    parser.add_argument("--case")
    parser.add_argument("--list", action="store_true")
    # For the stress runs (stress.sh): more rounds and pages than a test run takes time for.
    parser.add_argument("--rounds", type=int, default=0)
    parser.add_argument("--pages", type=int, default=0)
    opts = parser.parse_args()
    if opts.list:
        print("\n".join(sorted(CASES)))
        return 0
    if opts.case not in CASES:
        print("no such case: %s" % opts.case)
        return 1
    opts.navstamp = os.path.abspath(opts.navstamp)
    opts.vellumfix = os.path.abspath(opts.vellumfix)
    opts.case_work = os.path.join(os.path.abspath(opts.work), opts.case)
    opts.mounted = None
    opts.memory_site = None
    unmount_leftover(os.path.join(opts.case_work, "site"))
    if os.path.exists(opts.case_work):
        remove_tree(opts.case_work)
    os.makedirs(opts.case_work)
    # The unprivileged user must be able to reach the case's files.
    for d in (os.path.abspath(opts.work), opts.case_work):
        os.chmod(d, 0o755)

    checks = Checks()
    try:
        CASES[opts.case](opts, checks)
    except Skip as reason:
        print("skipped: %s" % reason)
        return SKIP
    finally:
        if opts.mounted:
            subprocess.run(["umount", opts.mounted], check=False)
        if opts.memory_site:
            shutil.rmtree(opts.memory_site, ignore_errors=True)
    if checks.problems:
        print("FAIL %s" % opts.case)
        for line in checks.problems:
            print("  " + line)
        return 1
    print("pass %s" % opts.case)
    return 0


def unmount_leftover(path):
    if os.path.ismount(path):
        subprocess.run(["umount", "-l", path], check=False)


def remove_tree(path):
    # Entries made unreadable by a case must not stop the clean-up.
    for dirpath, dirnames, filenames in os.walk(path):
        for name in dirnames + filenames:
            try:
                os.chmod(os.path.join(dirpath, name), 0o755, follow_symlinks=False)
            except OSError:
                pass
    shutil.rmtree(path)


if __name__ == "__main__":
    sys.exit(main())
