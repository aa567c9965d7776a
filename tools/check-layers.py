#!/usr/bin/env python3
"""Checks the layer table of the README ("## Layout"): a folder uses only the
folders of its own row and of the rows above it, both in its includes and in
the links of its CMake targets, and only ui/ (not ui/logic/ nor ui/tray/),
desktop/ and tools/make-art/ include wxWidgets.

Usage: check-layers.py ROOT TARGETS
         ROOT is the source tree (its README.md holds the table), TARGETS the
         halvo_targets.txt the configuration writes (target, folder, sources,
         links, tab-separated).
       check-layers.py --sample DIR: the check of the check; the breaks found
         in DIR (README.md, files, targets.txt) must be exactly those listed in
         DIR/expected.txt, one key a line."""

import os
import re
import sys

WX_FOLDERS = ("ui/", "desktop/", "tools/make-art/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_ENDINGS = (".cpp", ".h", ".c")


def table_rows(readme):
    """The Layout table's folders in order: [(row, folder/)]."""
    rows, in_layout, n = [], False, 0
    for line in open(readme, encoding="utf-8"):
        if line.startswith("## "):
            in_layout = line.strip() == "## Layout"
            continue
        if not in_layout or not line.startswith("|"):
            continue
        first = line.split("|")[1].strip()
        if first in ("folder", "") or set(first) <= set("-: "):
            continue
        for folder in first.split(","):
            folder = folder.strip()
            rows.append((n, folder if folder.endswith("/") else folder + "/"))
        n += 1
    return rows


class Layers:
    def __init__(self, rows):
        # Longest folder first, so app/language/ wins over app/.
        self.rows = sorted(rows, key=lambda r: -len(r[1]))

    def row_of(self, path):
        path = path.rstrip("/") + "/"
        for n, folder in self.rows:
            if path.startswith(folder):
                return n, folder
        return None, None

    def allowed(self, user, used):
        """Whether folder `user` may use folder `used`."""
        nu, _ = self.row_of(user)
        nd, _ = self.row_of(used)
        return nu is None or nd is None or nd <= nu


# The check's own sample, which breaks the table on purpose.
SAMPLE = os.path.join("tests", "tools", "layers_sample")


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top.startswith(".") or top == "build" or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "node_modules"
                             and os.path.relpath(os.path.join(folder, d), root) != SAMPLE)
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check(root, targets_file, layers):
    """[(key, message)] of every break."""
    breaks = []
    for rel in source_files(root):
        folder = os.path.dirname(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.groups()
                where = "%s:%d" % (rel, number)
                if quote == "<":
                    if name.startswith("wx/") and not (folder + "/").startswith(WX_FOLDERS) \
                            or name.startswith("wx/") and (folder + "/").startswith(("ui/logic/", "ui/tray/")):
                        breaks.append(("wx " + where, "%s: includes <%s>; only %s use wxWidgets"
                                       % (where, name, ", ".join(WX_FOLDERS))))
                    continue
                if os.path.exists(os.path.join(root, folder, name)):
                    continue  # beside the file: its own folder
                if not layers.allowed(folder, os.path.dirname(name)):
                    breaks.append(("include " + where, "%s: includes %s, which is below %s in the table"
                                   % (where, name, layers.row_of(folder)[1])))
    targets = {}
    for line in open(targets_file, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) >= 2:
            targets[parts[0]] = (parts[1], parts[2].split() if len(parts) > 2 else [])
    for name, (folder, links) in sorted(targets.items()):
        if layers.row_of(folder)[0] is None:
            breaks.append(("folder " + name, "target %s is in %s/, which has no row in the table"
                           % (name, folder)))
            continue
        for link in links:
            if link in targets and not layers.allowed(folder, targets[link][0]):
                breaks.append(("link %s %s" % (name, link), "target %s (%s/) links %s (%s/), which is below it"
                               % (name, folder, link, targets[link][0])))
    return breaks


def main(argv):
    if len(argv) == 3 and argv[1] == "--sample":
        sample = argv[2]
        breaks = check(sample, os.path.join(sample, "targets.txt"),
                          Layers(table_rows(os.path.join(sample, "README.md"))))
        found = sorted(key for key, _ in breaks)
        expected = sorted(l.strip() for l in open(os.path.join(sample, "expected.txt")) if l.strip())
        if found != expected:
            print("the check found:\n  %s\nexpected:\n  %s" % ("\n  ".join(found), "\n  ".join(expected)))
            return 1
        return 0
    if len(argv) != 3:
        print(__doc__)
        return 2
    root, targets_file = argv[1], argv[2]
    layers = Layers(table_rows(os.path.join(root, "README.md")))
    if not layers.rows:
        print("no layer table under '## Layout' in README.md")
        return 1
    breaks = check(root, targets_file, layers)
    for _, message in breaks:
        print(message)
    return 1 if breaks else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
