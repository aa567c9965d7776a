#!/usr/bin/env python3
"""Builds the Firefox variant of the browser extension from its sources.

Usage: make-firefox-extension.py SOURCE-FOLDER OUTPUT-FOLDER

The sources are the Chromium extension (Manifest V3). Firefox takes the same
files; its manifest differs: no "key" (Firefox knows the add-on by the id in
browser_specific_settings), and the background runs as scripts (halvo.js
first) instead of a service worker. OUTPUT-FOLDER is replaced whole.
"""
import json
import shutil
import sys
from pathlib import Path

FIREFOX_ADDON_ID = "halvo@korvel.com"  # the id the host's Firefox manifest allows


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source, output = Path(sys.argv[1]), Path(sys.argv[2])
    manifest = json.loads((source / "manifest.json").read_text(encoding="utf-8"))
    manifest.pop("key", None)
    manifest["background"] = {"scripts": ["halvo.js", "background.js"]}
    manifest["browser_specific_settings"] = {
        "gecko": {"id": FIREFOX_ADDON_ID, "strict_min_version": "115.0"}
    }
    if output.exists():
        shutil.rmtree(output)
    shutil.copytree(source, output)
    (output / "manifest.json").write_text(json.dumps(manifest, indent=2) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
