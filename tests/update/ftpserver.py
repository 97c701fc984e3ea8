# FTP server on the loopback for the update tests (Debian's python3-pyftpdlib).
# Serves ROOT read-only to any user name and password on 127.0.0.1 at a free
# port and prints "PORT <n>" once it listens. Misbehaviours for the tests:
#   --stall-retr       takes RETR and never answers it
#   --stall-greeting   accepts connections and never says a word
#   --truncate N       sends only the first N bytes of every file, then 226
#   --size-delta D     answers SIZE with the real size plus D
import argparse
import os
import socket
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--stall-retr", action="store_true")
parser.add_argument("--stall-greeting", action="store_true")
parser.add_argument("--truncate", type=int, default=-1)
parser.add_argument("--size-delta", type=int, default=0)
args = parser.parse_args()

if args.stall_greeting:
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)

from pyftpdlib.authorizers import DummyAuthorizer  # noqa: E402
from pyftpdlib.handlers import FTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402


class AnyUser(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        pass

    def get_home_dir(self, username):
        return os.path.abspath(args.root)

    def has_perm(self, username, perm, path=None):
        return perm in "elr"

    def get_msg_login(self, username):
        return "welcome"

    def get_msg_quit(self, username):
        return "bye"


class Handler(FTPHandler):
    use_sendfile = False

    def ftp_SIZE(self, path):
        if args.size_delta and os.path.isfile(path):
            self.respond("213 %d" % (os.path.getsize(path) + args.size_delta))
            return
        return FTPHandler.ftp_SIZE(self, path)

    def ftp_RETR(self, file):
        if args.stall_retr:
            return
        if args.truncate >= 0 and os.path.isfile(file):
            with open(file, "rb") as f:
                data = f.read(args.truncate)
            cut = tempfile.NamedTemporaryFile(delete=False)
            cut.write(data)
            cut.close()
            return FTPHandler.ftp_RETR(self, cut.name)
        return FTPHandler.ftp_RETR(self, file)


Handler.authorizer = AnyUser()
Handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever(timeout=0.5)
