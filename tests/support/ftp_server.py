#!/usr/bin/python3
"""FTP server for the tests: pyftpdlib on 127.0.0.1, one user with a password
and (optionally) anonymous, both rooted in one folder. Every command line is
appended to a log file as it arrives (the password masked), so tests can see
REST, RETR, PORT and the rest. Exits when its parent process goes away."""

import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import ActiveDTP, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class HandOverActiveDTP(ActiveDTP):
    """pyftpdlib's PORT connector keeps the number of the socket that it hands
    to the data channel and unregisters that number from the I/O loop when it
    is closed later, by when a newer connection may hold the number: that
    connection is never read again (its client waits for the reply to USER)."""

    def handle_connect(self):
        super().handle_connect()
        self._fileno = None


class CuttingDTP(ThrottledDTPHandler):
    """Sends at most write_limit bytes a second (0: no limit) and ends the
    data connection of a RETR after cut_after bytes when its control
    connection marked the transfer to be cut."""

    def send(self, data):
        cut = getattr(self.cmd_channel, "cut_after", 0)
        if cut:
            room = cut - self.tot_bytes_sent
            if room <= 0:
                self.cmd_channel.cut_after = 0
                self.close()
                return 0
            data = data[:room]
        return super().send(data)


def watch_parent(parent):
    while True:
        if os.getppid() != parent:
            os._exit(0)
        time.sleep(0.5)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--anonymous", action="store_true")
    ap.add_argument("--passive-ports", default="")
    ap.add_argument("--command-log", required=True)
    ap.add_argument("--permit-foreign-addresses", action="store_true")
    ap.add_argument("--permit-privileged-ports", action="store_true")
    ap.add_argument("--banner", default="Halvo test FTP server ready.")
    ap.add_argument("--address", default="127.0.0.1")
    ap.add_argument("--max-logins", type=int, default=0,
                    help="control connections allowed from one address (421 beyond)")
    ap.add_argument("--cut-transfers", type=int, default=0,
                    help="the first N RETRs end their data connection early")
    ap.add_argument("--cut-after", type=int, default=0,
                    help="the bytes a cut RETR sends")
    ap.add_argument("--no-rest", action="store_true",
                    help="REST is refused (502)")
    ap.add_argument("--rate", type=int, default=0,
                    help="bytes a second each data connection sends (0: no limit)")
    args = ap.parse_args()

    logging.basicConfig(stream=sys.stderr, level=logging.DEBUG,
                        format="%(asctime)s %(message)s")

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elr")

    command_log = open(args.command_log, "a", buffering=1)
    lock = threading.Lock()
    transfer_commands = ("LIST", "NLST", "MLSD", "RETR", "STOR", "STOU", "APPE")

    cuts_left = [args.cut_transfers]

    class LoggingHandler(FTPHandler):
        _in_transfer = False
        cut_after = 0

        def ftp_REST(self, line):
            if args.no_rest:
                self.respond("502 REST not implemented.")
                return
            return super().ftp_REST(line)

        def ftp_RETR(self, file):
            with lock:
                if cuts_left[0] > 0:
                    cuts_left[0] -= 1
                    self.cut_after = args.cut_after
            return super().ftp_RETR(file)

        def process_command(self, cmd, *args, **kwargs):
            self._in_transfer = cmd in transfer_commands
            try:
                super().process_command(cmd, *args, **kwargs)
            finally:
                self._in_transfer = False

        # A refused transfer command ends its data connection, or the one
        # still being set up, before the reply, as most servers do. pyftpdlib
        # keeps it for the next command, and the FTP proxy of the tests tears
        # down a later PASV listener when it finally drops that stale one.
        def respond(self, resp, *args, **kwargs):
            if self._in_transfer and resp[:1] in "45":
                self._shutdown_connecting_dtp()
                if self.data_channel is not None:
                    self.data_channel.close()
            super().respond(resp, *args, **kwargs)

        def pre_process_command(self, line, cmd, arg):
            text = line
            if line[:4].upper() == "PASS":
                text = line[:4] + " ******"
            with lock:
                command_log.write(text + "\n")
                command_log.flush()
            super().pre_process_command(line, cmd, arg)

    LoggingHandler.authorizer = authorizer
    LoggingHandler.active_dtp = HandOverActiveDTP
    if args.cut_transfers or args.rate:
        CuttingDTP.write_limit = args.rate
        LoggingHandler.dtp_handler = CuttingDTP
    LoggingHandler.banner = args.banner
    LoggingHandler.permit_foreign_addresses = args.permit_foreign_addresses
    LoggingHandler.permit_privileged_ports = args.permit_privileged_ports
    if args.passive_ports:
        first, last = (int(p) for p in args.passive_ports.split("-"))
        LoggingHandler.passive_ports = range(first, last + 1)

    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    server = FTPServer((args.address, args.port), LoggingHandler)
    server.max_cons_per_ip = args.max_logins
    server.serve_forever()


if __name__ == "__main__":
    main()
