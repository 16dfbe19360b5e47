#!/usr/bin/env python3
"""read, write and dir? of ftp urls against a real vsftpd on loopback (anonymous reads, a LIST
listing, an upload folder), and scripted peers for what vsftpd does not do: the exact command
sequence with a multi-line greeting and an MLSD listing, a PASV reply naming another address,
an EPSV-only server, a server that stops mid-reply, an endless reply line, one that never
answers.

Usage: ftp_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import Tally  # noqa: E402
from servers import free_port, wait_for_port  # noqa: E402

EXE = None
TALLY = Tally()
check = TALLY.check


def run(code, env=None):
    p = subprocess.run([EXE, "--do", code], capture_output=True, timeout=60, env=env)
    return p.stdout.decode("latin-1").split("\n", 1)[-1], p.stderr.decode("latin-1")


VSFTPD_CONF = """listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port={port}
background=NO
anonymous_enable=YES
anon_root={dir}/root
no_anon_password=NO
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=NO
secure_chroot_dir={dir}/empty
xferlog_enable=YES
xferlog_std_format=NO
log_ftp_protocol=YES
vsftpd_log_file={dir}/vsftpd.log
dual_log_enable=NO
syslog_enable=NO
seccomp_sandbox=NO
"""


def start_vsftpd(folder):
    root = os.path.join(folder, "root")
    for d in ("root", "root/sub", "root/sub/inner", "empty"):
        os.makedirs(os.path.join(folder, d), mode=0o755)
    os.makedirs(os.path.join(root, "upload"))
    os.chmod(os.path.join(root, "upload"), 0o777)
    files = {"hello.txt": b"hello ftp", "lines.txt": b"a\r\nb\nc", "a b.txt": b"spaced", "sub/a.txt": b"A"}
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.chmod(folder, 0o755)
    port = free_port()
    conf = os.path.join(folder, "vsftpd.conf")
    with open(conf, "w") as f:
        f.write(VSFTPD_CONF.format(port=port, dir=folder))
    process = subprocess.Popen(["vsftpd", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for_port(port):
        process.kill()
        raise RuntimeError("vsftpd did not start")
    return process, port, root


def check_vsftpd(folder):
    process, port, root = start_vsftpd(folder)
    base = "ftp://127.0.0.1:%d" % port
    try:
        cases = [
            ("probe read %s/hello.txt" % base, '"hello ftp"\n'),
            ("probe read/binary %s/hello.txt" % base, "#{68656C6C6F20667470}\n"),
            ("probe read/lines %s/lines.txt" % base, '["a" "b" "c"]\n'),
            ("probe read %s/a%%20b.txt" % base, '"spaced"\n'),
            ("probe read ftp://anonymous:guest@127.0.0.1:%d/hello.txt" % port, '"hello ftp"\n'),
            # listings: a trailing slash, and a directory named without one (the CWD fallback)
            ("probe sort read %s/" % base, "[%a b.txt %hello.txt %lines.txt %sub/ %upload/]\n"),
            ("probe sort read %s/sub" % base, "[%a.txt %inner/]\n"),
            ("probe read %s/missing.txt" % base, "none\n"),
            ("probe reduce [dir? %s/sub dir? %s/hello.txt dir? %s/ dir? ftp://127.0.0.1:1/]" % (base, base, base),
             "[true false true true]\n"),
            # write: STOR, then APPE with /append; the url comes back
            ('probe write %s/upload/new.txt "first" write/append %s/upload/new.txt [2]' % (base, base),
             "%s/upload/new.txt\n" % base),
            ('probe write %s/not-writable.txt "x" probe write %s "x"' % (base, base), "none\nnone\n"),
            # a CR LF in the decoded path never reaches the server as a command of its own
            ("probe read %s/x%%0D%%0ADELE%%20hello.txt" % base, "none\n"),
        ]
        for code, want in cases:
            out, err = run(code)
            check(code, out == want and not err, "got %r %r, expected %r" % (out, err, want))
        with open(os.path.join(root, "upload", "new.txt"), "rb") as f:
            check("stored bytes", f.read() == b"first[2]")
        check("the refused path left the file", os.path.exists(os.path.join(root, "hello.txt")))
        with open(os.path.join(folder, "vsftpd.log"), encoding="latin-1") as f:
            log = f.read()
        check("the refused path sent nothing", "DELE" not in log and "x\r" not in log, log[-300:])
    finally:
        process.terminate()
        process.wait(timeout=5)


class ScriptedPeer:
    """An FTP server that answers commands from a table and records them. `greeting` is sent
    first (None: nothing, the peer never answers); replies may be callables that get the peer."""

    def __init__(self, greeting, replies, listing=b"", hang_up=False):
        self.greeting, self.replies, self.listing, self.hang_up = greeting, replies, listing, hang_up
        self.commands = []
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.data_server = socket.socket()
        self.data_server.bind(("127.0.0.1", 0))
        self.data_server.listen(1)
        self.data_port = self.data_server.getsockname()[1]
        self.stop = threading.Event()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.server.settimeout(0.2)
        while not self.stop.is_set():
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            try:
                self.session(conn)
            except OSError:
                pass
            if self.greeting is not None:
                conn.close()
            else:
                self.held = conn

    def session(self, conn):
        if self.greeting is None:
            return
        conn.sendall(self.greeting)
        if self.hang_up:
            return
        buffer = b""
        conn.settimeout(15)
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            buffer += chunk
            while b"\r\n" in buffer:
                line, buffer = buffer.split(b"\r\n", 1)
                text = line.decode("latin-1")
                self.commands.append(text)
                reply = self.replies.get(text.split(" ")[0], b"500 no\r\n")
                if callable(reply):
                    reply = reply(self, conn, text)
                if reply:
                    conn.sendall(reply)

    def send_listing(self, conn, text):
        data, _ = self.data_server.accept()
        conn.sendall(b"150 here\r\n")
        data.sendall(self.listing)
        data.close()
        return b"226 done\r\n"

    def refuse_listing(self, conn, text):
        """Takes the data connection the client opened for the command, then refuses it."""
        self.data_server.accept()[0].close()
        return b"500 unknown\r\n"

    def close(self):
        self.stop.set()
        self.server.close()
        self.data_server.close()


def pasv_elsewhere(peer, conn, text):
    # names an address that is not the server's: the client must use the control peer instead
    return b"227 Entering Passive Mode (10,255,255,1,%d,%d)\r\n" % (peer.data_port // 256, peer.data_port % 256)


def epsv(peer, conn, text):
    return b"229 Extended Passive Mode Entered (|||%d|)\r\n" % peer.data_port


LOGIN = {"USER": b"331 password please\r\n", "PASS": b"230 in\r\n", "TYPE": b"200 ok\r\n"}
MLSD_LISTING = (b"type=cdir;perm=el; .\r\ntype=pdir; ..\r\ntype=dir;modify=20270101; docs\r\n"
                b"type=file;size=3; notes.txt\r\nTYPE=DIR; Up Case\r\nno-space-after;name\r\n")


def check_scripted():
    # the exact sequence, a multi-line greeting, PASV naming another address, MLSD
    peer = ScriptedPeer(b"220-Welcome\r\n220-to the test\r\n220 ready\r\n",
                        dict(LOGIN, PASV=pasv_elsewhere, MLSD=ScriptedPeer.send_listing), MLSD_LISTING)
    out, err = run("probe read ftp://127.0.0.1:%d/" % peer.port)
    check("MLSD listing", out == "[%docs/ %notes.txt %Up Case/]\n", "%r %r" % (out, err))
    check("command sequence", peer.commands == ["USER anonymous", "PASS anonymous@", "TYPE A", "TYPE A", "PASV", "MLSD /"],
          peer.commands)
    peer.close()

    # the anonymous password is a setting
    peer = ScriptedPeer(b"220 ready\r\n", dict(LOGIN, PASV=pasv_elsewhere, MLSD=ScriptedPeer.send_listing), MLSD_LISTING)
    env = dict(os.environ, Z2_FTP_PASSWORD="tester@")
    run("read ftp://127.0.0.1:%d/" % peer.port, env)
    check("password setting", "PASS tester@" in peer.commands, peer.commands)
    peer.close()

    # PASV refused, EPSV in its extended form; a LIST listing after MLSD fails
    long_listing = (b"total 8\r\ndrwxr-xr-x 2 0 0 4096 Jan 01 10:00 folder one\r\n"
                    b"-rw-r--r-- 1 0 0 5 Jan 01 10:00 file.txt\r\nlrwxrwxrwx 1 0 0 5 Jan 01 10:00 link -> x\r\n"
                    b"short line\r\n")
    peer = ScriptedPeer(b"220 ready\r\n", dict(LOGIN, PASV=b"502 no\r\n", EPSV=epsv, MLSD=ScriptedPeer.refuse_listing,
                                              LIST=ScriptedPeer.send_listing), long_listing)
    out, err = run("probe read ftp://127.0.0.1:%d/" % peer.port)
    check("EPSV and LIST", out == "[%folder one/ %file.txt %link -> x]\n", "%r %r %r" % (out, err, peer.commands))
    peer.close()

    # credentials from the url, and a login refused
    peer = ScriptedPeer(b"220 ready\r\n", {"USER": b"331 pw\r\n", "PASS": b"530 no\r\n"})
    out, err = run("probe read ftp://alice:s%%40cret@pw@127.0.0.1:%d/f" % peer.port)
    check("refused login", out == "none\n" and peer.commands[:2] == ["USER alice", "PASS s@cret@pw"], peer.commands)
    peer.close()

    # a server that stops mid-reply, and one whose reply line never ends
    for name, greeting in [("stops mid-reply", b"220-first line\r\n220-and then"),
                           ("endless line", b"220 " + b"x" * 200000)]:
        peer = ScriptedPeer(greeting, {}, hang_up=name == "stops mid-reply")
        start = time.monotonic()
        out, err = run("probe read ftp://127.0.0.1:%d/f" % peer.port)
        check(name, out == "none\n" and time.monotonic() - start < 10, "%r after %.1f s" % (out, time.monotonic() - start))
        peer.close()


def check_silent():
    """A server that accepts and never greets: none after the 12 s receive limit."""
    peer = ScriptedPeer(None, {})
    start = time.monotonic()
    out, err = run("probe read ftp://127.0.0.1:%d/f" % peer.port)
    seconds = time.monotonic() - start
    check("never answers", out == "none\n" and 11 <= seconds <= 20, "%r after %.1f s" % (out, seconds))
    peer.close()


def main():
    global EXE
    EXE = sys.argv[1]
    silent = threading.Thread(target=check_silent)
    silent.start()
    with tempfile.TemporaryDirectory(prefix="zavik-ftp-") as folder:
        check_vsftpd(folder)
    check_scripted()
    silent.join()
    return TALLY.report()


if __name__ == "__main__":
    sys.exit(main())
