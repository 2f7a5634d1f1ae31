#!/usr/bin/env python3
"""Runs one end-to-end case against a built program and compares what it did.

A case is a directory (see README.md beside this script): the program's arguments, the help
directory before and after the run, standard input, expected standard output, standard error
and exit status. Exit status: 0 pass, 1 fail, 77 skipped on this platform.
"""

import argparse
import difflib
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

TIMEOUT_SECONDS = 60
SKIP = 77


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def optional_bytes(path):
    return read_bytes(path) if os.path.isfile(path) else None


def case_paths(work_case, platform):
    """The help directory as the program sees it, and the path separator."""
    help_dir = os.path.join(work_case, "help")
    if platform == "windows":
        # Wine maps drive Z: to the POSIX root.
        return b"Z:" + os.fsencode(help_dir).replace(b"/", b"\\"), b"\\"
    return os.fsencode(help_dir), b"/"


def substitute(data, dir_bytes, sep_bytes):
    return data.replace(b"@DIR@", dir_bytes).replace(b"@SEP@", sep_bytes)


def command_arguments(case_dir, dir_bytes, sep_bytes):
    """One argument per line of `cmd`; an empty line is an empty argument."""
    data = optional_bytes(os.path.join(case_dir, "cmd"))
    if not data:
        return []
    if data.endswith(b"\n"):
        data = data[:-1]
    args = []
    for line in data.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        args.append(substitute(line, dir_bytes, sep_bytes))
    return args


def emulator_words(emulator):
    # CMake hands a list over as one text with ";" between its items.
    return [w for w in emulator.split(";") if w] if emulator else []


def run_program(argv, cwd, stdin_path, out_path, err_path):
    """Runs with output to files, not pipes: Wine's background processes inherit pipes and
    keep them open long after the program ended."""
    with open(stdin_path, "rb") as fin, open(out_path, "wb") as fout, \
            open(err_path, "wb") as ferr:
        proc = subprocess.Popen(argv, cwd=cwd, stdin=fin, stdout=fout, stderr=ferr,
                                start_new_session=True)
        try:
            return proc.wait(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            return None


def tree_files(root):
    """Relative path (with "/") -> bytes, for every file below root."""
    files = {}
    if not os.path.isdir(root):
        return files
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            files[rel] = read_bytes(full)
    return files


def tree_dirs(root):
    dirs = set()
    for dirpath, dirnames, _ in os.walk(root):
        for name in dirnames:
            dirs.add(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/"))
    return dirs


def show_bytes_diff(title, expected, actual):
    print(f"--- {title}: expected vs actual (lines as Python byte literals)")
    exp_lines = [repr(line) + "\n" for line in expected.splitlines(keepends=True)]
    act_lines = [repr(line) + "\n" for line in actual.splitlines(keepends=True)]
    sys.stdout.writelines(
        difflib.unified_diff(exp_lines, act_lines, "expected", "actual", lineterm="\n"))


def compare_trees(expected_root, actual_root):
    """Problems found, as lines; empty when the trees are equal byte for byte."""
    expected = tree_files(expected_root)
    actual = tree_files(actual_root)
    problems = []
    for rel in sorted(set(expected) | set(actual)):
        if rel not in actual:
            problems.append(f"missing file: {rel}")
        elif rel not in expected:
            problems.append(f"unexpected file: {rel}")
        elif expected[rel] != actual[rel]:
            problems.append(f"file differs: {rel}")
            show_bytes_diff(rel, expected[rel], actual[rel])
    expected_dirs, actual_dirs = tree_dirs(expected_root), tree_dirs(actual_root)
    for rel in sorted(expected_dirs - actual_dirs):
        problems.append(f"missing directory: {rel}")
    for rel in sorted(actual_dirs - expected_dirs):
        problems.append(f"unexpected directory: {rel}")
    return problems


def parse_options(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True)
    parser.add_argument("--platform", required=True, choices=["posix", "windows"])
    parser.add_argument("--emulator", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True)
    return parser.parse_args()


def skip_reason(case_dir, platform):
    only = optional_bytes(os.path.join(case_dir, "only"))
    if only is not None and only.strip().decode() != platform:
        return f"runs on {only.strip().decode()} only"
    return None


class Run:
    """One run of the program on a fresh copy of a case's help directory."""

    def __init__(self, opts):
        self.case_dir = os.path.abspath(opts.case)
        self.name = os.path.basename(self.case_dir.rstrip("/"))
        work_case = os.path.join(os.path.abspath(opts.work), self.name)
        if os.path.exists(work_case):
            shutil.rmtree(work_case)
        os.makedirs(work_case)
        self.help_dir = os.path.join(work_case, "help")
        self.before = os.path.join(self.case_dir, "before")
        if os.path.isdir(self.before):
            shutil.copytree(self.before, self.help_dir)
        else:
            os.makedirs(self.help_dir)

        self.dir_bytes, self.sep_bytes = case_paths(work_case, opts.platform)
        stdin_path = os.path.join(self.case_dir, "stdin")
        if not os.path.isfile(stdin_path):
            stdin_path = os.path.join(work_case, "stdin.empty")
            open(stdin_path, "wb").close()
        out_path = os.path.join(work_case, "stdout.actual")
        err_path = os.path.join(work_case, "stderr.actual")

        self.argv = [os.fsencode(w) for w in emulator_words(opts.emulator)]
        self.argv.append(os.fsencode(os.path.abspath(opts.program)))
        self.argv += command_arguments(self.case_dir, self.dir_bytes, self.sep_bytes)
        self.status = run_program(self.argv, work_case, stdin_path, out_path, err_path)
        self.out = read_bytes(out_path)
        self.err = read_bytes(err_path)

    def case_file(self, name):
        return optional_bytes(os.path.join(self.case_dir, name))


def main():
    opts = parse_options(__doc__)
    reason = skip_reason(opts.case, opts.platform)
    if reason:
        print(f"skipped: {reason}")
        return SKIP
    run = Run(opts)

    failures = []
    if run.status is None:
        failures.append(f"the program did not end within {TIMEOUT_SECONDS} s")
    else:
        expected_status = int((run.case_file("status") or b"0").strip())
        if run.status != expected_status:
            failures.append(f"exit status {run.status}, expected {expected_status}")

    expected_out = substitute(run.case_file("stdout") or b"", run.dir_bytes, run.sep_bytes)
    if opts.platform == "windows":
        expected_out = expected_out.replace(b"\n", b"\r\n")
    if run.out != expected_out:
        failures.append("standard output differs")
        show_bytes_diff("standard output", expected_out, run.out)

    # Every line on standard error ends with the platform's one line end, as on standard
    # output (no CR CR LF from a text-mode stream on Windows, no CR on POSIX).
    if opts.platform == "windows":
        wrong = b"\r\r\n" in run.err or b"\n" in run.err.replace(b"\r\n", b"")
    else:
        wrong = b"\r\n" in run.err
    if wrong:
        failures.append(f"standard error has other line ends than the platform's: {run.err!r}")

    expected_err = run.case_file("stderr")
    if expected_err is not None:
        wanted = substitute(expected_err, run.dir_bytes, run.sep_bytes).rstrip(b"\r\n")
        if wanted not in run.err.replace(b"\r\n", b"\n"):
            failures.append(f"standard error lacks {wanted!r}; it was {run.err!r}")

    after = os.path.join(run.case_dir, "after")
    failures += compare_trees(after if os.path.isdir(after) else run.before, run.help_dir)
    links = run.case_file("check-links")
    if links is not None:
        # An empty file: the order of toc.htm; else the reading order, a link a line.
        order = links.decode("utf-8").split() or None
        failures += ["links: " + fault for fault in check_links.check(run.help_dir, order)]

    if failures:
        note = run.case_file("README")
        print(f"FAIL {run.name}" + (f" ({note.decode(errors='replace').strip()})" if note else ""))
        print("command: " + " ".join(repr(a) for a in run.argv))
        for line in failures:
            print("  " + line)
        if expected_err is None and run.err:
            print(f"  standard error was {run.err!r}")
        return 1
    print(f"pass {run.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
