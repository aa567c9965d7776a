#!/usr/bin/python3
"""Several connections per file, timed by farm-bench from outside, on a loopback
nginx started here:
  - 32 MiB from a location that limits each connection to 4 MB/s: halvo-get -x 8
    against aria2c -x 8 -s 8 (target: no slower);
  - 1 GiB from the unlimited server: halvo-get -x 4 against -x 1 (target: -x 4
    no slower);
  - cooperative mode at a limit of 1000000 B/s over 4 connections (a 10 MB file):
    the rate of all of them together within 5% of the limit.
Each run of each command fetches into an empty folder and then compares the file
with its source (cmp, inside the timed command for both sides alike); a run whose
file differs exits non-zero, and the script then fails. Prints farm-bench's
reports and a summary of the medians."""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import Nginx, make_source  # noqa: E402


def fetch_command(work, name, program_args, source):
    """One run: an empty folder, the program, then the file compared with its source."""
    folder = os.path.join(work, name)
    fetch = " ".join(shlex.quote(a) for a in program_args)
    script = (f"rm -rf {shlex.quote(folder)} && mkdir -p {shlex.quote(folder)} && cd {shlex.quote(folder)} && "
              f"{fetch} >/dev/null 2>&1 && cmp -s {shlex.quote(source)} {shlex.quote(os.path.basename(source))}")
    return ["sh", "-c", script]


def farm(a, b, runs, timeout):
    cmd = ["farm-bench", "-n", str(runs), "--timeout", str(timeout),
           "--vs", " ".join(shlex.quote(x) for x in b), "--"] + a
    out = subprocess.run(cmd, capture_output=True, text=True)
    print(out.stdout, end="")
    if out.returncode != 0:
        print(out.stderr, file=sys.stderr)
        raise SystemExit("farm-bench failed")
    for who in ("A", "B"):
        m = re.search(rf"^{who} exit 0 \((\d+) of (\d+)\)", out.stdout, re.M)
        if not m or m.group(1) != m.group(2):
            raise SystemExit(f"{who}: a run failed or its file did not match the source")
    def median(row):
        m = re.search(rf"^{re.escape(row)}\s+\S+\s+(\S+)", out.stdout, re.M)
        return float(m.group(1))
    return median("A wall s"), median("B wall s"), median("A/B wall")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--halvo-get", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--big-mib", type=int, default=1024)
    ap.add_argument("--workdir", default=None)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="halvo-pieces-bench-", dir=args.workdir)
    os.chmod(work, 0o755)
    web = Nginx(os.path.join(work, "nginx"))
    os.makedirs(os.path.join(web.docroot, "limited"))
    limited, _, _ = make_source(os.path.join(web.docroot, "limited", "f32.bin"), 32 << 20)
    big, _, _ = make_source(os.path.join(web.docroot, "big.bin"), args.big_mib << 20)
    coop, coop_size, _ = make_source(os.path.join(web.docroot, "coop.bin"), 10 * 1000000)
    web.start()
    halvo = [os.path.abspath(args.halvo_get), "--quiet", "--set", "BlockSize=650000"]
    rows = []
    try:
        url = web.url("limited/f32.bin")
        print("=== 32 MiB, each connection limited to 4 MB/s: halvo-get -x 8 (A) against aria2c -x 8 -s 8 -k 1M (B)")
        a = fetch_command(work, "a", halvo + ["-x", "8", url], limited)
        # -k 1M: aria2c's pieces as small as halvo-get's MinPieceSize (its
        # default of 20 MiB would cut this file in two and use two connections).
        b = fetch_command(work, "b", ["aria2c", "-q", "-x", "8", "-s", "8", "-k", "1M", "--allow-overwrite=true",
                                      "--auto-file-renaming=false", url], limited)
        rows.append(("32 MiB, 4 MB/s per connection", "halvo-get -x 8", "aria2c -x 8 -s 8 -k 1M") + farm(a, b, args.runs, 600))
        url = web.url("big.bin")
        print(f"=== {args.big_mib} MiB, unlimited: halvo-get -x 4 (A) against halvo-get -x 1 (B)")
        a = fetch_command(work, "a", halvo + ["-x", "4", url], big)
        b = fetch_command(work, "b", halvo + ["-x", "1", url], big)
        rows.append((f"{args.big_mib} MiB, unlimited", "halvo-get -x 4", "halvo-get -x 1") + farm(a, b, args.runs, 1800))
        print("=== cooperative mode, limit 1000000 B/s, halvo-get -x 4")
        cmd = fetch_command(work, "c", halvo + ["-x", "4", "--mode", "cooperative", "--set",
                                                "LimitCooperative=1000000", web.url("coop.bin")], coop)
        start = time.monotonic()
        if subprocess.run(cmd).returncode != 0:
            raise SystemExit("cooperative run failed or its file did not match the source")
        coop_rate = coop_size / (time.monotonic() - start)
    finally:
        web.stop()
        subprocess.run(["rm", "-rf", work])
    print()
    print("| test | A | B | A wall s | B wall s | A/B wall (median of pairs) |")
    print("|---|---|---|---:|---:|---:|")
    for test, a_name, b_name, a_wall, b_wall, ratio in rows:
        print(f"| {test} | {a_name} | {b_name} | {a_wall:.3f} | {b_wall:.3f} | {ratio:.3f} |")
    print()
    print(f"cooperative mode over 4 connections: {coop_rate:.0f} B/s at a limit of 1000000 "
          f"({(coop_rate / 1000000 - 1) * 100:+.1f}%)")


if __name__ == "__main__":
    main()
