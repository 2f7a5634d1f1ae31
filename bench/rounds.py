#!/usr/bin/env python3
"""Times commands round by round: in each round every command runs once, in turn, each after
its untimed preparation. A command and its baseline then share each round's state of the
machine, so the median of the rounds' ratios holds on a machine that other jobs share,
where the times of runs far apart do not.

    rounds.py --rounds N --out FILE.json --case NAME PREPARE COMMAND [--case ...]

PREPARE is a shell command (restoring the input, say); COMMAND is a program and its
arguments, split as the shell splits words and run without a shell, its standard input
empty and its output discarded. One round before the others warms the caches and is not
kept. FILE.json holds each case's times in seconds, in the order of the rounds.
"""

import argparse
import json
import shlex
import subprocess
import sys
import time


def run_timed(argv):
    start = time.perf_counter()
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s ended with status %d" % (argv[0], done.returncode))
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--case", nargs=3, action="append", required=True,
                    metavar=("NAME", "PREPARE", "COMMAND"))
    a = ap.parse_args()

    times = {name: [] for name, _, _ in a.case}
    for round_no in range(a.rounds + 1):
        for name, prepare, command in a.case:
            subprocess.run(prepare, shell=True, check=True)
            elapsed = run_timed(shlex.split(command))
            if round_no > 0:
                times[name].append(elapsed)
        print("round %d of %d" % (round_no, a.rounds) if round_no else "warm-up round",
              file=sys.stderr)
    with open(a.out, "w") as f:
        json.dump(times, f, indent=1)


if __name__ == "__main__":
    main()
