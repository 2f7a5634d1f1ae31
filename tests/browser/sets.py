#!/usr/bin/env python3
"""Prints, as JSON, the stamped help sets of the end-to-end cases that are walked by links
(a `check-links` file): for each, its name, its folder (the case's expected tree) and its
reading order: each topic's link as written, and the file it leads to (null for a link out
of the set or a missing page).

    sets.py E2E_DIR...
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import check_links  # noqa: E402


def main():
    sets = []
    for e2e in sys.argv[1:]:
        for name in sorted(os.listdir(e2e)):
            case = os.path.join(e2e, name)
            links = os.path.join(case, "check-links")
            if not os.path.isfile(links):
                continue
            tree = os.path.join(case, "after")
            if not os.path.isdir(tree):
                tree = os.path.join(case, "before")
            with open(links, encoding="utf-8") as f:
                order = f.read().split()
            if not order:
                order = check_links.topic_order(check_links.toc_entries(tree))
            entries = []
            for href in order:
                target = None
                if href and not check_links.SCHEME.match(href):
                    name_only = check_links.page_file(href.replace("&amp;", "&"))
                    target = check_links.file_on_disk(os.path.abspath(tree), name_only)
                entries.append({"href": href, "file": target})
            sets.append({"name": name, "dir": os.path.abspath(tree), "order": entries})
    json.dump(sets, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
