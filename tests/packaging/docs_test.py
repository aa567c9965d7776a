#!/usr/bin/env python3
"""The man pages and the shell completion agree with the programs.

Usage: docs_test.py HALVO-GET IHALVO MAN-FOLDER COMPLETION-FILE

- each page formats without a warning of groff;
- the options of "halvo-get --help" are exactly those of its page's OPTIONS
  section, and those of "ihalvo --help" are on its page;
- the version on each page is the programs' version;
- bash completion offers exactly the help's options after "-", and the
  values that the help names for --mode.
"""
import re
import subprocess
import sys
from pathlib import Path

from checks import check, report


def help_options(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30).stdout
    options = set()
    for line in text.splitlines():
        # An option line: two spaces, then the options, each followed by a
        # value name, "," or two spaces before the description.
        match = re.match(r"^  (-\S+(?:,? -\S+)*)", line)
        if match:
            options |= set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", match.group(1)))
    return options, text


def page_options(page):
    """The options of the tags in the OPTIONS section."""
    lines = page.read_text(encoding="utf-8").splitlines()
    options, in_section, tag_next = set(), False, False
    for line in lines:
        if line.startswith(".SH"):
            in_section = line.split(None, 1)[1].strip('"') == "OPTIONS"
            continue
        if not in_section:
            continue
        if line.startswith(".TP"):
            tag_next = True
            continue
        if tag_next:
            tag = line.replace("\\-", "-")
            options |= set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", tag))
            tag_next = False
    return options


def page_version(page):
    th = next(l for l in page.read_text(encoding="utf-8").splitlines() if l.startswith(".TH"))
    match = re.search(r'"Halvo (\d+\.\d+\.\d+)"', th)
    return match.group(1) if match else None


def completions(script, words):
    """What the completion function offers for the words typed (the last one being completed)."""
    line = " ".join(words)
    command = (
        "shopt -s extglob; source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "_halvo_get; printf '%s\\n' \"${COMPREPLY[@]}\""
    )
    out = subprocess.run(["bash", "-c", command, "complete", str(script), *words],
                         capture_output=True, text=True, timeout=30)
    check(out.returncode == 0, f"completion of {line!r} failed: {out.stderr}")
    return set(filter(None, out.stdout.splitlines()))


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    halvo_get, ihalvo, man, completion = sys.argv[1], sys.argv[2], Path(sys.argv[3]), Path(sys.argv[4])

    for name in ("halvo", "halvo-get", "ihalvo"):
        page = man / f"{name}.1"
        out = subprocess.run(["groff", "-man", "-ww", "-z", "-rLL=78n", str(page)],
                             capture_output=True, text=True, timeout=30)
        check(out.returncode == 0 and not out.stderr, f"{page}: groff says {out.stderr.strip()}")

    version = subprocess.run([halvo_get, "--version"], capture_output=True, text=True, timeout=30).stdout
    version = re.search(r"(\d+\.\d+\.\d+)", version).group(1)
    for name in ("halvo", "halvo-get", "ihalvo"):
        check(page_version(man / f"{name}.1") == version, f"{name}.1 is not of version {version}")

    get_help, get_text = help_options(halvo_get)
    check(len(get_help) >= 5, f"too few options read from halvo-get --help: {get_help}")
    get_page = page_options(man / "halvo-get.1")
    check(get_help == get_page,
          f"halvo-get: only in --help {sorted(get_help - get_page)}, only on the page {sorted(get_page - get_help)}")

    host_help, _ = help_options(ihalvo)
    host_page = page_options(man / "ihalvo.1")
    check(host_help and host_help <= host_page, f"ihalvo: not on the page {sorted(host_help - host_page)}")
    check(host_page - host_help <= {"-h", "--help"}, f"ihalvo: not in --help {sorted(host_page - host_help - {'-h', '--help'})}")

    offered = completions(completion, ["halvo-get", "-"])
    check(offered == get_help,
          f"completion: missing {sorted(get_help - offered)}, not in --help {sorted(offered - get_help)}")
    modes = set(re.search(r"--mode (\S+)", get_text).group(1).split("|"))
    check(completions(completion, ["halvo-get", "--mode", ""]) == modes, f"completion of --mode is not {modes}")
    check(completions(completion, ["halvo-get", "--mode", "co"]) == {"cooperative"}, "completion of --mode co")

    return report()


if __name__ == "__main__":
    sys.exit(main())
