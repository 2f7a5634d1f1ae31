#!/usr/bin/env python3
"""Turns the outputs of bench/run.sh (bench/rounds.py's times, /usr/bin/time peaks, Google
Benchmark JSON) into one Markdown table of every target, with the commit, the date and the
machine above it, and a page of details beside it: the micro-benchmarks and the bookshelf
rewrite's phases."""

import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess


def rounds(path):
    with open(path) as f:
        return json.load(f)


def peak_mib(out, name):
    with open(os.path.join(out, "peak-%s.txt" % name)) as f:
        return int(f.read().strip()) / 1024.0


def largest_file(path):
    return max(e.stat().st_size for e in os.scandir(path) if e.is_file())


def machine():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    kernel = platform.release()
    cxx = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout
    return "%d cores (nproc), %s, %.1f GiB memory, Linux %s, %s" % (
        os.cpu_count(), cpu, mem_kib / 1024 / 1024, kernel, cxx.splitlines()[0] if cxx else "")


def commit(root):
    def git(*args):
        return subprocess.run(["git", "-C", root, *args], capture_output=True,
                              text=True).stdout.strip()
    text = git("log", "-1", "--format=%h (%cs)")
    if git("status", "--porcelain", "--untracked-files=no"):
        text += " with uncommitted changes"
    return text


def row(cells):
    return "| " + " | ".join(cells) + " |"


def bound(limit):  # 1.2 as "1.2", 1.05 as "1.05", 12 as "12"
    return ("%.2f" % limit).rstrip("0").rstrip(".")


def details(a):
    """The micro-benchmarks and the phases of one bookshelf rewrite: no targets."""
    lines = []
    with open(os.path.join(a.out, "micro.json")) as f:
        micro = {b["name"]: b for b in json.load(f)["benchmarks"]}
    lines += ["Micro-benchmarks (Google Benchmark, MB/s of file bytes; 1 MB = 10^6 bytes):",
              "", row(["operation", "size", "MB/s", "plain operation on the same bytes", "MB/s",
                       "share of plain"]), row(["---"] * 6)]
    pairs = [("Load", "ReadPlain", "read in 64000-byte blocks"),
             ("Save", "WritePlain", "write in 64 KiB blocks"),
             ("FindNext", "FindPlain", "find over one buffer"),
             ("FindNextNoCase", "FindPlain", "find over one buffer"),
             ("ReplaceAll", "ReplacePlain", "replace over one buffer")]
    for size, label in ((16 << 10, "16 KiB"), (16 << 20, "16 MiB")):
        for op, plain, what in pairs:
            b = micro.get("BM_%s/%d" % (op, size))
            p = micro.get("BM_%s/%d" % (plain, size))
            if not b or not p:
                continue
            rb, rp = b["bytes_per_second"] / 1e6, p["bytes_per_second"] / 1e6
            lines.append(row([op, label, "%.0f" % rb, what, "%.0f" % rp, "%.0f %%" % (100 * rb / rp)]))
    fresh = micro.get("BM_FreshMemory")
    if fresh:
        lines.append(row(["first touch of fresh memory", "64 MiB",
                          "%.0f" % (fresh["bytes_per_second"] / 1e6), "", "", ""]))
    for m in (a.page1, a.page2):
        path = os.path.join(a.out, "phases-bs%d.md" % m)
        if os.path.exists(path):
            lines += ["", "One rewrite of the %d MiB bookshelf page, phase by phase (`phases`):" % m,
                      ""]
            with open(path) as f:
                lines += f.read().rstrip("\n").split("\n")
    return lines


def measure(a, fs):
    """This run's rows: (measure, result, baseline, baseline result, ratio, limit), where limit
    is the target ratio or, for a row without one here, the text shown in its place."""
    times = {}
    for name in ("navstamp", "restamp", "contents", "vellumfix"):
        times.update(rounds(os.path.join(a.out, name + ".json")))
    rows = []

    def secs(name):
        return "%.3f s" % statistics.median(times[name])

    def timing(label, name, base_label, base, limit):
        ratio = statistics.median(t / b for t, b in zip(times[name], times[base]))
        rows.append((label, secs(name), base_label, secs(base), ratio, limit))

    # The targets against a copy hold in memory only: on a disk, giving back the old pages'
    # blocks costs an in-place rewrite more than a copy.
    def copy_limit(limit):
        return limit if fs == "tmpfs" else "none on a disk"

    small = "navstamp, %d pages of %d KiB" % (a.small, a.kib)
    timing(small, "navstamp %d" % a.small, "`cp -r` of the set", "cp -r %d" % a.small,
           copy_limit(1.5))
    timing("(for reference) `rm -rf` of the set", "rm -rf %d" % a.small, "`cp -r` of the set",
           "cp -r %d" % a.small, "")
    # In memory the floor is the programs' own work; on a disk the disk's adds to both.
    timing(small, "navstamp %d" % a.small, "floor: read, write beside, rename",
           "floor %d" % a.small, 1.2 if fs == "tmpfs" else 1.05)
    timing("navstamp, %d pages" % a.large, "navstamp %d" % a.large, "navstamp, %d pages" % a.small,
           "navstamp %d" % a.small, 4.4)
    plain = "plain run, %d fresh pages" % a.small
    timing("navstamp -restamp, %d current pages" % a.small, "navstamp -restamp %d" % a.small,
           plain, "navstamp %d" % a.small, 1.1)
    timing("navstamp -check, %d current pages" % a.small, "navstamp -check %d" % a.small,
           plain, "navstamp %d" % a.small, 0.5)
    timing("navstamp -restamp, %d current pages" % a.small, "navstamp -restamp %d" % a.small,
           "`-check` on the same pages", "navstamp -check %d" % a.small, 1.1)
    timing("navstamp -toc contents.html -select div.toc, %d pages" % a.large,
           "navstamp -toc %d" % a.large, "the same order in toc.htm", "navstamp %d" % a.large,
           1.05)
    timing("vellumfix, %d MiB page" % a.page1, "vellumfix %d MiB" % a.page1, "`cp` of the page",
           "cp %d MiB" % a.page1, copy_limit(12.0))
    timing("vellumfix, %d MiB page" % a.page2, "vellumfix %d MiB" % a.page2,
           "vellumfix, %d MiB page" % a.page1, "vellumfix %d MiB" % a.page1, 4.4)

    for m in (a.page1, a.page2):
        p = peak_mib(a.out, "bs%d" % m)
        rows.append(("vellumfix peak memory, %d MiB page" % m, "%.1f MiB" % p, "the page",
                     "%d MiB" % m, p / m, 2.0))
    biggest = max(largest_file(os.path.join(a.pristine, "hs%d" % n)) for n in (a.small, a.large))
    ns_limit = 3 * biggest / 1048576.0 + 16
    for n in (a.small, a.large):
        p = peak_mib(a.out, "hs%d" % n)
        rows.append(("navstamp peak memory, %d pages" % n, "%.1f MiB" % p,
                     "3 × largest page + 16 MiB", "%.1f MiB" % ns_limit, p / ns_limit, 1.0))
    return rows


def cell(ratio, limit):
    """A ratio with its target and whether it is met."""
    if isinstance(limit, str):
        return "%.2f %s" % (ratio, "(" + limit + ")" if limit else "")
    return "%.2f (≤ %s) %s" % (ratio, bound(limit), "yes" if ratio <= limit else "**no**")


def table(runs):
    """One table of the runs of one commit, a column of results per file system."""
    names = [run["fs"] for run in runs]
    lines = [row(["measure", "baseline"] + ["%s: result / baseline = ratio (target) met" % n
                                            for n in names]),
             row(["---"] * (2 + len(runs)))]
    for i, first in enumerate(runs[0]["rows"]):
        cells = [first[0], first[2]]
        for run in runs:
            _, result, _, base_result, ratio, limit = run["rows"][i]
            cells.append("%s / %s = %s" % (result, base_result, cell(ratio, limit)))
        lines.append(row(cells))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--small", type=int)
    ap.add_argument("--large", type=int)
    ap.add_argument("--page1", type=int)
    ap.add_argument("--page2", type=int)
    ap.add_argument("--kib", type=int)
    ap.add_argument("--rounds", type=int)
    ap.add_argument("--pristine")
    ap.add_argument("--data")
    ap.add_argument("--root")
    a = ap.parse_args()

    fs = subprocess.run(["stat", "-f", "-c", "%T", a.data], capture_output=True,
                        text=True).stdout.strip()
    run = {"commit": commit(a.root), "sizes": [a.small, a.large, a.page1, a.page2, a.rounds],
           "fs": fs, "data": a.data, "machine": machine(),
           "date": datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M UTC"),
           "rows": measure(a, fs)}
    with open(os.path.join(a.out, "run.json"), "w") as f:
        json.dump(run, f, indent=1)
    # The other file system's run of the same commit and sizes, when there is one, joins
    # this one in the table.
    runs = [run]
    for other in ("results", "results-disk"):
        path = os.path.join(os.path.dirname(os.path.abspath(a.out)), other, "run.json")
        if os.path.abspath(os.path.dirname(path)) == os.path.abspath(a.out) or \
                not os.path.exists(path):
            continue
        with open(path) as f:
            earlier = json.load(f)
        if earlier["commit"] == run["commit"] and earlier["sizes"] == run["sizes"]:
            runs.append(earlier)
    runs.sort(key=lambda r: r["fs"] != "tmpfs")

    lines = ["Commit %s; measured %s." % (run["commit"], ", ".join(r["date"] for r in runs)), "",
             "Machine: " + run["machine"] + ".", "",
             "Files: " + ", ".join("%s (%s)" % (r["data"], r["fs"]) for r in runs) + ".", "",
             "Each command ran once per round, in turn with the others, after an untimed "
             "restore of its input: %d rounds for the help sets, fewer for the big pages. "
             "Times are medians over the rounds; a ratio is the median of the rounds' ratios, "
             "so a slow moment of a shared machine slows both sides of it." % a.rounds, ""]
    lines += table(runs)
    with open(os.path.join(a.out, "details.md"), "w") as f:
        f.write("\n".join(details(a)) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
