#!/usr/bin/env python3
"""Rewrites a case's expected results from what the program does now: `stdout` (the help
directory's path put back as @DIR@), `status` (when not 0) and `after/` (only when the
run changed the help directory). Run it by hand, with the same options as run_case.py, and
review the result with `git diff` before committing: it records whatever the program did,
faults included.
"""

import os
import shutil
import sys

from run_case import SKIP, Run, compare_trees, parse_options, skip_reason


def main():
    opts = parse_options(__doc__)
    reason = skip_reason(opts.case, opts.platform)
    if reason:
        print(f"skipped: {reason}")
        return SKIP
    run = Run(opts)
    if run.status is None:
        print("the program did not end; nothing written")
        return 1

    out = run.out
    if opts.platform == "windows":
        out = out.replace(b"\r\n", b"\n")
    out = out.replace(run.dir_bytes + run.sep_bytes, b"@DIR@@SEP@")
    out = out.replace(run.dir_bytes, b"@DIR@")
    with open(os.path.join(run.case_dir, "stdout"), "wb") as f:
        f.write(out)

    status_path = os.path.join(run.case_dir, "status")
    if run.status != 0:
        with open(status_path, "wb") as f:
            f.write(b"%d\n" % run.status)
    elif os.path.exists(status_path):
        os.remove(status_path)

    after = os.path.join(run.case_dir, "after")
    if os.path.isdir(after):
        shutil.rmtree(after)
    if compare_trees(run.before, run.help_dir):
        shutil.copytree(run.help_dir, after)
    print(f"rewrote {run.name}: review with git diff")
    return 0


if __name__ == "__main__":
    sys.exit(main())
