#!/usr/bin/python3
"""The desktop program with a queue of 10 000 downloads, on a display of its
own (Xvfb and openbox started here): the time until the main window shows,
the idle CPU with the list on screen, resident memory, and how long Ctrl+End
and Ctrl+Home take to show the other end of the list.

Every process started here is stopped by its pid."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def run(env, *args, timeout=10):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def write_queue(path, count):
    with open(path, "w", newline="") as f:
        f.write("; Created by Halvo version 1.3.0 (build 157)\r\n")
        for i in range(count):
            f.write(f"\r\nStoreIn=/tmp/halvo-bench-files/\r\nInfo=file number {i}\r\n_IsOk=1\r\n"
                    f"Url=http://127.0.0.1:9/folder/file-{i:05d}.bin\r\n")


def screen(env, path):
    run(env, "import", "-window", "root", path, timeout=20)
    with open(path, "rb") as f:
        return f.read()


def until_screen_changes(env, before, shot, limit=5.0):
    """Seconds until a screenshot differs from before (polled; a screenshot
    itself takes a little time, so this is an upper bound)."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if screen(env, shot) != before:
            return time.monotonic() - start
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--halvo", required=True)
    parser.add_argument("--downloads", type=int, default=10000)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    opts = parser.parse_args()

    home = tempfile.mkdtemp(prefix="halvo-bench-desk-")
    procs = []
    try:
        for sub in ("config/Halvo", "data", "run", "cache", "halvo-home"):
            os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
        with open(os.path.join(home, "config/Halvo/registry.reg"), "w") as f:
            f.write('Halvo Settings Store 1\n\n[Software\\Korvel\\Halvo]\n"Build"=dword:0000009d\n\n'
                    '[Software\\Korvel\\Halvo\\Settings\\WindowPosition]\n"Left"=dword:00000000\n'
                    '"Top"=dword:00000000\n"Right"=dword:00000400\n"Bottom"=dword:00000300\n\n; end\n')
        queue = os.path.join(home, "big.dlq")
        write_queue(queue, opts.downloads)

        log = open(os.path.join(home, "xvfb.log"), "w+")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=log, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        display = None
        for _ in range(200):
            log.seek(0)
            m = re.search(r"^(\d+)$", log.read(), re.M)
            if m:
                display = ":" + m.group(1)
                break
            time.sleep(0.05)
        if not display:
            sys.exit("Xvfb gave no display")
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + "/config",
                   XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/run", XDG_CACHE_HOME=home + "/cache",
                   HALVO_HOME=home + "/halvo-home", NO_AT_BRIDGE="1", GDK_BACKEND="x11",
                   GSETTINGS_BACKEND="memory")
        env.pop("WAYLAND_DISPLAY", None)
        procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        for _ in range(200):
            if "window id" in run(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout:
                break
            time.sleep(0.05)

        start = time.monotonic()
        halvo = subprocess.Popen([opts.halvo, queue], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        procs.append(halvo)
        window = None
        while time.monotonic() - start < 30:
            out = run(env, "xdotool", "search", "--onlyvisible", "--name", " - Halvo$").stdout.split()
            if out:
                window = out[0]
                break
            time.sleep(0.02)
        shown = time.monotonic() - start
        if not window:
            sys.exit("no main window")

        time.sleep(4.0)  # first paint and the first ticks
        cpu0, t0 = cpu_seconds(halvo.pid), time.monotonic()
        time.sleep(opts.idle_seconds)
        idle = (cpu_seconds(halvo.pid) - cpu0) / (time.monotonic() - t0) * 100
        rss = rss_mib(halvo.pid)

        run(env, "xdotool", "windowactivate", "--sync", window)
        shot = os.path.join(home, "shot.png")
        before = screen(env, shot)
        run(env, "xdotool", "key", "ctrl+End")
        to_end = until_screen_changes(env, before, shot)
        before = screen(env, shot)
        run(env, "xdotool", "key", "ctrl+Home")
        to_home = until_screen_changes(env, before, shot)
        rss_after = rss_mib(halvo.pid)

        def secs(v):
            return "no change seen" if v is None else f"{v:.2f}"

        print(f"| measure ({opts.downloads} downloads) | figure |")
        print("|---|---:|")
        print(f"| main window shown after start, s | {shown:.2f} |")
        print(f"| idle CPU with the list on screen, % of one core | {idle:.2f} |")
        print(f"| resident memory, MiB | {max(rss, rss_after):.1f} |")
        print(f"| Ctrl+End shown within, s (screenshot-bound) | {secs(to_end)} |")
        print(f"| Ctrl+Home shown within, s (screenshot-bound) | {secs(to_home)} |")
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
