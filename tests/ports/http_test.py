#!/usr/bin/env python3
"""read, write and dir? of http and https urls against a real nginx on loopback (HTTP, HTTPS
with a test CA, a self-signed certificate and a name mismatch), plus a peer that accepts and
never answers. Proxy settings are removed from the environment: every request stays here.

Usage: http_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import hashlib
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lang"))
from tally import Tally  # noqa: E402
from servers import Nginx, hermetic_env as clean_env  # noqa: E402
from terminal_test import Terminal  # noqa: E402

EXE = None
BIG = bytes((i * 31 + i // 97) % 256 for i in range(3 * 1024 * 1024))
TALLY = Tally()
check = TALLY.check


def run(code, env):
    p = subprocess.run([EXE, "--do", code], capture_output=True, timeout=60, env=env)
    out = p.stdout.decode("latin-1").split("\n", 1)[-1]
    return p.returncode, out, p.stderr.decode("latin-1")


def make_site(www):
    os.makedirs(www)
    files = {"hello.txt": b"hello world", "crlf.txt": b"one\r\ntwo\nthree", "empty.txt": b"",
             "404.html": b"not here", "big.bin": BIG, "data.zv": b"ZAVIK [] 1 [two] $3"}
    for name, data in files.items():
        with open(os.path.join(www, name), "wb") as f:
            f.write(data)


def silent_peer(stop):
    """A listener that accepts and never answers; returns its port."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(0.2)
    held = []

    def serve():
        while not stop.is_set():
            try:
                held.append(server.accept()[0])
            except socket.timeout:
                continue
        for c in held:
            c.close()
        server.close()

    threading.Thread(target=serve, daemon=True).start()
    return server.getsockname()[1]


def main():
    global EXE
    EXE = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="zavik-http-") as folder:
        make_site(os.path.join(folder, "www"))
        nginx = Nginx(folder)
        stop = threading.Event()
        try:
            trusted = clean_env(SSL_CERT_FILE=os.path.join(folder, "ca.pem"))
            base = "http://127.0.0.1:%d" % nginx.http
            secure = "https://127.0.0.1:%d" % nginx.https

            # The peer that never answers costs the receive limit (15 s): it runs beside the rest.
            silent = {}
            silent_port = silent_peer(stop)

            def read_silent():
                start = time.monotonic()
                silent["result"] = run("probe read http://127.0.0.1:%d/" % silent_port, trusted)
                silent["seconds"] = time.monotonic() - start

            waiter = threading.Thread(target=read_silent)
            waiter.start()

            cases = [
                # result forms: string, /binary, /lines (CR before LF dropped, last line kept)
                ("probe read %s/hello.txt" % base, '"hello world"\n'),
                ("probe read/binary %s/hello.txt" % base, "#{68656C6C6F20776F726C64}\n"),
                ("probe read/lines %s/crlf.txt" % base, '["one" "two" "three"]\n'),
                # redirects are followed, at most ten, and only to http or https
                ("probe read %s/redirect-twice" % base, '"hello world"\n'),
                ("probe read %s/loop" % base, "none\n"),
                ("probe read %s/to-file" % base, "none\n"),
                # an error page is content; an empty body and a refused connection are none
                ("probe read %s/nowhere" % base, '"not here"\n'),
                ("probe read %s/empty.txt" % base, "none\n"),
                ("probe read http://127.0.0.1:1/", "none\n"),
                # other schemes fetch nothing; write sends nothing; dir? is false
                ("probe read file:///etc/hostname probe read gopher://127.0.0.1:%d/x" % nginx.http, "none\nnone\n"),
                ("probe write %s/posted \"x\" probe dir? %s/" % (base, base), "none\nfalse\n"),
                # a large body arrives whole
                ("b: read/binary %s/big.bin print [length? b lowercase enbase/base checksum/method b 'md5 16]" % base,
                 "%d %s\n" % (len(BIG), hashlib.md5(BIG).hexdigest())),
                # load reads the url and loads what came as text, header removed; a failed read is none
                ("probe load %s/data.zv probe load http://127.0.0.1:1/x.zv" % base, "[1 [two] $3.00\n]\nnone\n"),
                # HTTPS: the test CA's certificate is trusted through SSL_CERT_FILE
                ("probe read %s/hello.txt" % secure, '"hello world"\n'),
            ]
            for code, want in cases:
                rc, out, err = run(code, trusted)
                check(code, rc == 0 and out == want and not err, "got %r %r, expected %r" % (out, err, want))

            # verification failures are failures, never a fallback
            for name, code, env in [
                ("self-signed", "probe read https://127.0.0.1:%d/hello.txt" % nginx.self_signed, trusted),
                ("name mismatch", "probe read https://127.0.0.2:%d/hello.txt" % nginx.https, trusted),
                ("no trust given", "probe read %s/hello.txt" % secure, clean_env()),
            ]:
                rc, out, err = run(code, env)
                check(name, out == "none\n", "got %r %r" % (out, err))
            # one process reuses its connections, never its verdicts: each server is checked
            rc, out, err = run("probe read %s/hello.txt probe read https://127.0.0.1:%d/hello.txt "
                               "probe read https://127.0.0.2:%d/hello.txt probe read %s/hello.txt"
                               % (secure, nginx.self_signed, nginx.https, secure), trusted)
            check("checks in one process", out == '"hello world"\nnone\nnone\n"hello world"\n', "got %r %r" % (out, err))
            rc, out, err = run("probe read %s/hello.txt" % secure,
                               clean_env(CURL_CA_BUNDLE=os.path.join(folder, "ca.pem")))
            check("CURL_CA_BUNDLE", out == '"hello world"\n', "got %r %r" % (out, err))

            # what reached the server: the user agent, and nothing for write, file or gopher urls
            log = nginx.log()
            check("user agent", "GET /hello.txt ZAVIK2-clone/1.0" in log, log[:3])
            check("nothing sent for write or other schemes",
                  not any("/posted" in line or " /x " in line for line in log), log)
            check("redirect limit", 10 <= sum(1 for line in log if line.startswith("GET /loop ")) <= 11, log)

            # a person at the console reads a page
            term = Terminal(EXE, clean_env())
            term.read_until(b">> ", 10)
            term.type(b"print read %s/hello.txt\r" % base.encode())
            out = term.read_until(b">> ", 10)
            term.close()
            check("console", b"\r\nhello world\r\n>> " in out, repr(out))

            waiter.join(60)
            rc, out, err = silent.get("result", (None, "", ""))
            check("a peer that never answers", out == "none\n" and 14 <= silent.get("seconds", 0) <= 25,
                  "got %r after %.1f s" % (out, silent.get("seconds", 0)))
        finally:
            stop.set()
            nginx.stop()
    return TALLY.report()


if __name__ == "__main__":
    sys.exit(main())
