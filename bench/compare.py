#!/usr/bin/python3
"""Side-by-side download benchmark on loopback: halvo-get against curl, wget
and aria2c, all fetching from one nginx started here on 127.0.0.1 (HTTP, and
HTTPS with a certificate made here for the same files).

Prints a table of medians (wall time, CPU time, peak memory) with ratios to
curl, and for the large file to curl receiving into /dev/null (the cost of
the transfer alone). Every figure comes from the same run of this script, so
the ratios compare like with like on this machine: the programs of one test
run in turn, round by round, so that a drift of the machine's load touches
them alike. Every file a program writes is compared with its source (size and
SHA-256); a mismatch ends the run, since a figure for a wrong file means
nothing."""

import argparse
import hashlib
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

GIB = 1 << 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port, proc, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class Nginx:
    def __init__(self, root):
        self.root = root
        self.docroot = os.path.join(root, "docroot")
        os.makedirs(self.docroot)
        for d in ("logs", "tmp"):
            os.makedirs(os.path.join(root, d))
        os.chmod(root, 0o755)
        self.port = free_port()
        self.tls_port = free_port()
        self.cert = os.path.join(root, "cert.pem")
        self.key = os.path.join(root, "key.pem")
        self.proc = None

    def make_certificate(self):
        """A self-signed certificate for 127.0.0.1, trusted by both clients."""
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:P-256", "-nodes", "-keyout", self.key, "-out",
                        self.cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.chmod(self.key, 0o644)

    def start(self):
        self.make_certificate()
        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        conf = os.path.join(self.root, "nginx.conf")
        r = self.root
        user = "user root;\n" if os.geteuid() == 0 else ""
        with open(conf, "w") as f:
            f.write(user + f"""daemon off;
master_process off;
worker_processes 1;
pid {r}/nginx.pid;
error_log {r}/logs/error.log warn;
events {{ worker_connections 4096; }}
http {{
  access_log off;
  client_body_temp_path {r}/tmp/body;
  proxy_temp_path {r}/tmp/proxy;
  fastcgi_temp_path {r}/tmp/fastcgi;
  uwsgi_temp_path {r}/tmp/uwsgi;
  scgi_temp_path {r}/tmp/scgi;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  default_type application/octet-stream;
  server {{
    listen 127.0.0.1:{self.port};
    root {self.docroot};
    # A server that limits each connection (bench/pieces_bench.py).
    location /limited/ {{ limit_rate 4m; }}
  }}
  server {{
    listen 127.0.0.1:{self.tls_port} ssl;
    ssl_certificate {self.cert};
    ssl_certificate_key {self.key};
    root {self.docroot};
  }}
}}
""")
        self.proc = subprocess.Popen([nginx, "-p", r, "-c", conf],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_port(self.port, self.proc):
            raise SystemExit("nginx did not start; see " + os.path.join(r, "logs/error.log"))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def secure_url(self, path):
        return f"https://127.0.0.1:{self.tls_port}/{path}"


def run_measured(cmd, env, timeout):
    """Wall seconds, CPU seconds (user+system of the child) and peak RSS in MiB."""
    # GNU time reports the peak memory of the program itself; the rusage of a
    # child forked from this interpreter would include the interpreter's.
    fd, rss_file = tempfile.mkstemp(prefix="halvo-bench-rss-")
    os.close(fd)
    cmd = ["/usr/bin/time", "-f", "%M", "-o", rss_file] + cmd
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            proc.kill()
            os.wait4(proc.pid, 0)
            raise RuntimeError(f"timed out: {' '.join(cmd[5:8])} ...")
        time.sleep(0.002)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    with open(rss_file) as f:
        lines = f.read().split()
    os.unlink(rss_file)
    if proc.returncode != 0:
        raise RuntimeError(f"{cmd[5]} exited {proc.returncode}: {err.strip()[:300]}")
    return wall, usage.ru_utime + usage.ru_stime, int(lines[-1]) / 1024.0


class Mismatch(Exception):
    pass


def make_source(path, size):
    """Writes SIZE random bytes (no period, so a shifted region cannot pass for the
    right one) and answers what a copy must match: (path, size, SHA-256)."""
    h = hashlib.sha256()
    with open(path, "wb") as f:
        left = size
        while left:
            piece = os.urandom(min(left, 1 << 20))
            f.write(piece)
            h.update(piece)
            left -= len(piece)
    return path, size, h.hexdigest()


def first_difference(path, source):
    """Offset of the first byte where two files differ (the shorter one's end if one is a prefix)."""
    with open(path, "rb") as a, open(source, "rb") as b:
        offset = 0
        while True:
            x, y = a.read(1 << 20), b.read(1 << 20)
            if x != y:
                n = min(len(x), len(y))
                i = next((k for k in range(n) if x[k] != y[k]), n)
                return offset + i
            if not x:
                return None
            offset += len(x)


def check_files(folder, expected, program):
    """EXPECTED maps an output name to (source path, size, SHA-256)."""
    for name, (source, size, digest) in expected.items():
        p = os.path.join(folder, name)
        if not os.path.exists(p):
            raise Mismatch(f"{program}: {name} was not written")
        got = os.path.getsize(p)
        if got != size:
            raise Mismatch(f"{program}: {name} has {got} bytes, the source {size}")
        h = hashlib.sha256()
        with open(p, "rb") as f:
            while chunk := f.read(1 << 20):
                h.update(chunk)
        if h.hexdigest() != digest:
            raise Mismatch(f"{program}: {name} has the right size but other bytes than the "
                           f"source (SHA-256 {h.hexdigest()}, the source {digest}), first "
                           f"difference at byte {first_difference(p, source)}")


RECEIVE_ONLY = "curl into /dev/null"


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def measure(cases, runs, out, env):
    """Medians per program. The programs of a test take turns, one run each per
    round, and every written file is checked before its figures count."""
    rows = []
    for title, tools, expected in cases:
        walls = {t: [] for t, _ in tools}
        cpus = {t: [] for t, _ in tools}
        rss = {t: [] for t, _ in tools}
        for _ in range(runs):
            for tool, cmd in tools:
                fresh(out)
                w, c, m = run_measured(cmd, env, timeout=600)
                if tool != RECEIVE_ONLY:
                    check_files(out, expected, f"{title}, {tool}")
                walls[tool].append(w)
                cpus[tool].append(c)
                rss[tool].append(m)
        for tool, _ in tools:
            rows.append((title, tool, statistics.median(walls[tool]),
                         statistics.median(cpus[tool]), max(rss[tool])))
        print(f"  measured {title}", file=sys.stderr)
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--halvo-get", required=True)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--big-mib", type=int, default=1024)
    ap.add_argument("--small-count", type=int, default=1000)
    ap.add_argument("--tiny-count", type=int, default=10000)
    ap.add_argument("--coop-limit", type=int, default=1000000)
    ap.add_argument("--queue-count", type=int, default=10000)
    ap.add_argument("--large-queue-count", type=int, default=1000000,
                    help="queued downloads whose peak memory is measured (0: skip)")
    ap.add_argument("--workdir", default=None, help="scratch folder (default: a temporary one)")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="halvo-bench-", dir=args.workdir)
    os.chmod(work, 0o755)
    web = Nginx(os.path.join(work, "web"))
    big_source = make_source(os.path.join(web.docroot, "big.bin"), args.big_mib << 20)
    small = os.path.join(web.docroot, "small")
    os.makedirs(small)
    names = [f"f{i:04d}.bin" for i in range(args.small_count)]
    small_sources = {n: make_source(os.path.join(small, n), 10 * 1024) for n in names}
    tiny = os.path.join(web.docroot, "tiny")
    os.makedirs(tiny)
    tiny_names = [f"t{i:05d}.bin" for i in range(args.tiny_count)]
    tiny_sources = {n: make_source(os.path.join(tiny, n), 1024) for n in tiny_names}
    coop_source = make_source(os.path.join(web.docroot, "coop.bin"), args.coop_limit * 10)
    for root, dirs, files in os.walk(web.docroot):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
        for fl in files:
            os.chmod(os.path.join(root, fl), 0o644)
    web.start()

    out = os.path.join(work, "out")
    home = os.path.join(work, "home")
    env = dict(os.environ)
    # halvo-get reads its settings store and data folder from here, never the user's.
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               HALVO_HOME=os.path.join(home, "data", "Halvo"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"))
    for d in ("config", "data", "run"):
        os.makedirs(os.path.join(home, d), mode=0o700, exist_ok=True)

    small_urls = [web.url("small/" + n) for n in names]
    lst = os.path.join(work, "small.lst")
    with open(lst, "w") as f:
        f.write("\n".join(small_urls) + "\n")
    tiny_urls = [web.url("tiny/" + n) for n in tiny_names]
    tiny_lst = os.path.join(work, "tiny.lst")
    with open(tiny_lst, "w") as f:
        f.write("\n".join(tiny_urls) + "\n")
    hg = [args.halvo_get, "--quiet", "--set", "TryDelay=0", "-d", out]

    big = web.url("big.bin")
    secure_big = web.secure_url("big.bin")
    big_title = "1 GiB file" if args.big_mib == 1024 else f"{args.big_mib} MiB file"
    cases = [
        (big_title, [
            ("curl", ["curl", "-sf", "-o", os.path.join(out, "big.bin"), big]),
            (RECEIVE_ONLY, ["curl", "-sf", "-o", "/dev/null", big]),
            ("wget", ["wget", "-q", "-O", os.path.join(out, "big.bin"), big]),
            ("aria2c", ["aria2c", "-q", "--allow-overwrite=true", "--file-allocation=none",
                        "-d", out, "-o", "big.bin", big]),
            ("halvo-get BlockSize 1000", hg + [big]),
            ("halvo-get BlockSize 650000", hg + ["--set", "BlockSize=650000", big]),
        ], {"big.bin": big_source}),
        (big_title + " over HTTPS", [
            ("curl", ["curl", "-sf", "--cacert", web.cert, "-o", os.path.join(out, "big.bin"),
                      secure_big]),
            (RECEIVE_ONLY, ["curl", "-sf", "--cacert", web.cert, "-o", "/dev/null",
                            secure_big]),
            ("halvo-get BlockSize 650000", hg + ["--set", "BlockSize=650000", "--set",
                                                 f"CaFile={web.cert}", secure_big]),
        ], {"big.bin": big_source}),
        (f"{args.small_count} files of 10 KiB", [
            ("curl", ["curl", "-sf", "-Z", "--parallel-max", "16", "--output-dir", out,
                      "--remote-name-all"] + small_urls),
            ("wget", ["wget", "-q", "-P", out, "-i", lst]),
            ("aria2c", ["aria2c", "-q", "-j", "16", "--file-allocation=none", "-d", out,
                        "-i", lst]),
            ("halvo-get MaxActive 1000", hg + ["--set", f"MaxActive={args.small_count}", lst]),
            # Kept-alive connections, at the default MaxActive and at curl's 16.
            ("halvo-get --keep-alive", hg + ["--keep-alive", lst]),
            ("halvo-get --keep-alive MaxActive 16", hg + ["--keep-alive", "--set", "MaxActive=16", lst]),
        ], small_sources),
        (f"{args.tiny_count} files of 1 KiB", [
            ("curl", ["curl", "-sf", "-Z", "--parallel-max", "16", "--output-dir", out,
                      "--remote-name-all"] + tiny_urls),
            ("halvo-get --keep-alive", hg + ["--keep-alive", tiny_lst]),
            ("halvo-get --keep-alive MaxActive 16", hg + ["--keep-alive", "--set", "MaxActive=16",
                                                        tiny_lst]),
        ], tiny_sources),
    ]

    load_before = os.getloadavg()
    try:
        rows = measure(cases, args.runs, out, env)
        # Cooperative mode: the achieved rate against its limit.
        fresh(out)
        w, c, m = run_measured(hg + ["--mode", "cooperative", "--set",
                                     f"LimitCooperative={args.coop_limit}",
                                     web.url("coop.bin")], env, timeout=600)
        check_files(out, {"coop.bin": coop_source}, "halvo-get cooperative")
        coop_rate = coop_source[1] / w
    except (Mismatch, RuntimeError) as e:
        web.stop()
        shutil.rmtree(work, ignore_errors=True)
        raise SystemExit(f"benchmark failed, no figures: {e}")

    # Memory of a large queue: every download complete, so nothing starts and
    # the run ends after loading.
    qfile = os.path.join(work, "big-queue.dlq")
    with open(qfile, "w") as f:
        f.write("; Created by bench\r\n")
        for i in range(args.queue_count):
            f.write(f"\r\nStoreIn={out}/\r\n_IsOk=1\r\nUrl={web.url(f'q/{i:05d}.bin')}\r\n")
    qw, qc, qm = run_measured([args.halvo_get, "--quiet", "-q", qfile], env, timeout=600)

    # The same for a large queue, waiting downloads that nothing starts
    # (MaxActive 0 is not allowed to end the run, so they are complete).
    large = None
    if args.large_queue_count:
        with open(qfile, "w") as f:
            f.write("; Created by bench\r\n")
            for i in range(args.large_queue_count):
                f.write(f"\r\n_IsOk=1\r\nUrl=http://127.0.0.1:9/q/{i:07d}.bin\r\n")
        large = run_measured([args.halvo_get, "--quiet", "-q", qfile], env, timeout=1200)


    load_after = os.getloadavg()
    web.stop()
    shutil.rmtree(work, ignore_errors=True)

    print()
    print(f"load average (1, 5, 15 min): {' '.join(f'{x:.1f}' for x in load_before)} before the "
          f"downloads, {' '.join(f'{x:.1f}' for x in load_after)} after; {os.cpu_count()} cores")
    print()
    print("| test | program | wall s | CPU s | peak MiB | wall / curl | CPU / curl "
          "| wall / receive-only |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for title, tool, wall, cpu, rss in rows:
        ref = next(r for r in rows if r[0] == title and r[1] == "curl")
        base = next((r for r in rows if r[0] == title and r[1] == RECEIVE_ONLY), None)
        cpu_ratio = f"{cpu / ref[3]:.2f}" if ref[3] > 0 else "-"
        base_ratio = f"{wall / base[2]:.2f}" if base else "-"
        print(f"| {title} | {tool} | {wall:.3f} | {cpu:.3f} | {rss:.1f} | "
              f"{wall / ref[2]:.2f} | {cpu_ratio} | {base_ratio} |")
    print()
    print(f"| cooperative mode | limit {args.coop_limit} B/s | achieved {coop_rate:.0f} B/s | "
          f"{(coop_rate / args.coop_limit - 1) * 100:+.1f}% |")
    print(f"| queue of {args.queue_count} downloads | load and exit {qw:.3f} s | "
          f"peak {qm:.1f} MiB |")
    if large:
        lw, lc, lm = large
        print(f"| queue of {args.large_queue_count} downloads | load and exit {lw:.3f} s | "
              f"peak {lm:.1f} MiB |")


if __name__ == "__main__":
    main()
