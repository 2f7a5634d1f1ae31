#!/usr/bin/env python3
"""Turns the outputs of bench/run.sh (hyperfine JSON, /usr/bin/time peaks, Google Benchmark
JSON) into the Markdown results table: medians, ratios, each target and whether it is met."""

import argparse
import json
import os
import platform
import subprocess


def medians(path):
    with open(path) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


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


def row(cells):
    return "| " + " | ".join(cells) + " |"


def secs(r):
    return "%.3f s ± %.3f" % (r["median"], r["stddev"] or 0.0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--small", type=int)
    ap.add_argument("--large", type=int)
    ap.add_argument("--page1", type=int)
    ap.add_argument("--page2", type=int)
    ap.add_argument("--kib", type=int)
    ap.add_argument("--pristine")
    ap.add_argument("--data")
    a = ap.parse_args()

    ns = medians(os.path.join(a.out, "navstamp.json"))
    vf = medians(os.path.join(a.out, "vellumfix.json"))
    cp_s, ns_s, ns_l = ns["cp -r %d" % a.small], ns["navstamp %d" % a.small], \
        ns["navstamp %d" % a.large]
    cp_1, vf_1, vf_2 = vf["cp %d MiB" % a.page1], vf["vellumfix %d MiB" % a.page1], \
        vf["vellumfix %d MiB" % a.page2]

    fs = subprocess.run(["stat", "-f", "-c", "%T", a.data], capture_output=True,
                        text=True).stdout.strip()
    lines = ["Machine: " + machine(), "", "Files: %s (%s)" % (a.data, fs), "",
             "Whole runs (hyperfine medians, each input restored before every run, untimed):",
             "",
             row(["run", "median", "baseline", "baseline median", "ratio", "target", "met"]),
             row(["---"] * 7)]

    def bound(limit):  # 1.2 as "1.2", 1.05 as "1.05", 12 as "12.0"
        text = "%.2f" % limit
        return text[:-1] if text.endswith("0") else text

    # The targets against a copy hold in memory only: on a disk, giving back the old pages'
    # blocks costs an in-place rewrite more than a copy.
    def copy_limit(limit):
        return limit if fs == "tmpfs" else None

    def timing(name, r, base_name, base, limit):
        ratio = r["median"] / base["median"]
        target, met = ("(tmpfs only)", "") if limit is None else (
            "≤ " + bound(limit), "yes" if ratio <= limit else "**no**")
        lines.append(row([name, secs(r), base_name, secs(base), "%.2f" % ratio, target, met]))

    timing("navstamp, %d pages of %d KiB" % (a.small, a.kib), ns_s, "`cp -r` of the set", cp_s,
           copy_limit(1.5))
    rm_s = ns.get("rm -rf %d" % a.small)
    if rm_s:
        lines.append(row(["(for reference) `rm -rf` of the set", secs(rm_s), "`cp -r` of the set",
                          secs(cp_s), "%.2f" % (rm_s["median"] / cp_s["median"]), "", ""]))
    floor = ns.get("floor %d" % a.small)
    if floor:
        # In memory the floor is the programs' own work; on a disk the disk's adds to both.
        timing("navstamp, %d pages of %d KiB" % (a.small, a.kib), ns_s,
               "floor: read, write beside, rename", floor, 1.2 if fs == "tmpfs" else 1.05)
    timing("navstamp, %d pages" % a.large, ns_l, "navstamp, %d pages" % a.small, ns_s, 4.4)
    rs_path = os.path.join(a.out, "restamp.json")
    if os.path.exists(rs_path):
        rs = medians(rs_path)
        plain = rs["navstamp %d" % a.small]
        base = "plain run, %d fresh pages" % a.small
        timing("navstamp -restamp, %d stamped pages" % a.small, rs["navstamp -restamp %d" % a.small],
               base, plain, 1.1)
        timing("navstamp -check, %d current pages" % a.small, rs["navstamp -check %d" % a.small],
               base, plain, 0.5)
    timing("vellumfix, %d MiB page" % a.page1, vf_1, "`cp` of the page", cp_1, copy_limit(12.0))
    timing("vellumfix, %d MiB page" % a.page2, vf_2, "vellumfix, %d MiB page" % a.page1, vf_1,
           4.4)

    lines += ["", "Peak memory (maximum resident set size, `/usr/bin/time -v`):", "",
              row(["run", "peak", "limit", "met"]), row(["---"] * 4)]
    biggest = max(largest_file(os.path.join(a.pristine, "hs%d" % n)) for n in (a.small, a.large))
    ns_limit = 3 * biggest / 1048576.0 + 16
    for m in (a.page1, a.page2):
        p = peak_mib(a.out, "bs%d" % m)
        lines.append(row(["vellumfix, %d MiB page" % m, "%.1f MiB (%.2f × page)" % (p, p / m),
                          "2 × page = %d MiB" % (2 * m), "yes" if p <= 2 * m else "**no**"]))
    for n in (a.small, a.large):
        p = peak_mib(a.out, "hs%d" % n)
        lines.append(row(["navstamp, %d pages" % n, "%.1f MiB" % p,
                          "3 × largest page (%d bytes) + 16 MiB = %.1f MiB" % (biggest, ns_limit),
                          "yes" if p <= ns_limit else "**no**"]))

    with open(os.path.join(a.out, "micro.json")) as f:
        micro = {b["name"]: b for b in json.load(f)["benchmarks"]}
    lines += ["", "Micro-benchmarks (Google Benchmark, MB/s of file bytes; 1 MB = 10^6 bytes):",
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
    print("\n".join(lines))


if __name__ == "__main__":
    main()
