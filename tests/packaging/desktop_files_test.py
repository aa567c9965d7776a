#!/usr/bin/env python3
"""The system's desktop files pass the desktops' own checks.

Usage: desktop_files_test.py HALVO-DESKTOP-FILES METAINFO DOCS-FOLDER

- the desktop entry that the package installs passes desktop-file-validate;
- its MIME package is well-formed and update-mime-database, run on a folder
  of the test's own, maps "*.dlq" to the queue type without a complaint;
- the AppStream metadata passes appstreamcli validate (pedantic), launches
  that desktop entry, and its screenshots are the pictures of docs/ at their
  real sizes;
- the host manifests name the installed host.
"""
import json
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

from checks import check, report


def run(args):
    return subprocess.run(args, capture_output=True, text=True, timeout=60)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    generator, metainfo, docs = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "system"
        made = run([generator, str(out), "/usr/bin"])
        check(made.returncode == 0, f"halvo-desktop-files: {made.stderr}")

        entry = out / "halvo.desktop"
        valid = run(["desktop-file-validate", str(entry)])
        check(valid.returncode == 0 and not valid.stdout.strip(), f"desktop-file-validate: {valid.stdout}{valid.stderr}")
        text = entry.read_text(encoding="utf-8")
        check(re.search(r"^Exec=halvo %U$", text, re.M), f"the entry does not start halvo from PATH with links:\n{text}")
        check("MimeType=application/x-halvo-queue;" in text, "the entry does not open queue files")

        package = out / "halvo.xml"
        lint = run(["xmllint", "--noout", str(package)])
        check(lint.returncode == 0, f"xmllint: {lint.stderr}")
        mime = Path(tmp) / "mime"
        (mime / "packages").mkdir(parents=True)
        (mime / "packages" / "halvo.xml").write_bytes(package.read_bytes())
        update = run(["update-mime-database", "-V", str(mime)])
        complaints = [l for l in update.stderr.splitlines() if re.search(r"warn|error|invalid|unknown", l, re.I)]
        check(update.returncode == 0 and not complaints, f"update-mime-database: {update.stderr}")
        globs = (mime / "globs2").read_text() if (mime / "globs2").exists() else ""
        check(re.search(r"^\d+:application/x-halvo-queue:\*\.dlq$", globs, re.M), f"globs2 has no *.dlq:\n{globs}")
        check((mime / "application" / "x-halvo-queue.xml").exists(), "the database has no entry for the type")

        chromium = json.loads((out / "chromium.json").read_text())
        firefox = json.loads((out / "firefox.json").read_text())
        check(chromium["path"] == firefox["path"] == "/usr/bin/ihalvo", "the manifests do not name /usr/bin/ihalvo")

    valid = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain", str(metainfo)])
    check(valid.returncode == 0 and "Validation was successful" in valid.stdout
          and not re.search(r"^[EWIP]: ", valid.stdout, re.M), f"appstreamcli validate:\n{valid.stdout}{valid.stderr}")
    root = ET.parse(metainfo).getroot()
    check(root.findtext("launchable") == "halvo.desktop", "the metadata does not launch halvo.desktop")
    images = root.findall("./screenshots/screenshot/image")
    check(images, "no screenshots")
    for image in images:
        picture = docs / image.text.rsplit("/", 1)[1]
        if not picture.exists():
            check(False, f"screenshot {image.text} is not in {docs}")
            continue
        size = (int(image.get("width", 0)), int(image.get("height", 0)))
        check(size == png_size(picture), f"{picture.name} is {png_size(picture)}, the metadata says {size}")

    return report()


if __name__ == "__main__":
    sys.exit(main())
