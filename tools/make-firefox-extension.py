#!/usr/bin/env python3
"""Builds the Firefox variant of the browser extension from its sources.

Usage: make-firefox-extension.py SOURCE-FOLDER OUTPUT-FOLDER

The sources are the Chromium extension (Manifest V3), whose manifest already
carries what Firefox's checker asks of it (the add-on id, the background
scripts beside the service worker). Firefox takes the same files; its manifest
drops the "key" (Firefox knows the add-on by its id) and the service worker,
so the background runs as scripts (halvo.js first). OUTPUT-FOLDER is replaced
whole.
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
    gecko = manifest.get("browser_specific_settings", {}).get("gecko", {})
    if gecko.get("id") != FIREFOX_ADDON_ID:
        print(f"manifest.json: the gecko id must be {FIREFOX_ADDON_ID}", file=sys.stderr)
        return 1
    if output.exists():
        shutil.rmtree(output)
    shutil.copytree(source, output)
    (output / "manifest.json").write_text(json.dumps(manifest, indent=2) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
