#!/usr/bin/env python3
"""Network ports against peers written in Python on loopback: an echo server in ZAVIK serving
Python clients, hostile peers (one that never answers, one that never reads, one that sends an
endless line, one that closes in the middle of a message, one that floods), and name look-ups,
which run only inside a private mount namespace whose resolver is loopback and whose hosts file
holds the test's names (so no name ever reaches the machine's resolver).

Every peer stops by itself within a few seconds; every interpreter run has a time limit, and
the runs that take much data have a limit on their memory.

Usage: net_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import concurrent.futures
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading

BANNER = re.compile(r"ZAVIK 2 clone -- [^\n]*\n")
EXE = None
# Under the sanitizers the collector is off, so memory is not bounded there.
COLLECTING = not os.environ.get("GC_DONT_GC")


class Run:
    def __init__(self, rc, out, err, max_rss_kb):
        self.rc, self.out, self.err, self.max_rss_kb = rc, out, err, max_rss_kb


def run(code, limit=20, env=None, prefix=(), stdout_line=None):
    """Runs the interpreter on code; stdout_line, if given, is called with the first line after
    the banner as soon as it is printed (a server announcing its port)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    p = subprocess.Popen(list(prefix) + [EXE, "--do", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         stdin=subprocess.DEVNULL, env=full_env)
    timer = threading.Timer(limit, p.kill)
    timer.start()
    err = []
    reader = threading.Thread(target=lambda: err.append(p.stderr.read()))
    reader.start()
    out = p.stdout.readline()  # the banner
    if stdout_line:
        first = p.stdout.readline()
        out += first
        stdout_line(first.decode("latin-1").rstrip("\n"))
    out += p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    timer.cancel()
    reader.join()
    text = out.decode("latin-1")
    banner = BANNER.match(text)
    return Run(p.returncode, text[banner.end():] if banner else text, err[0].decode("latin-1"), usage.ru_maxrss)


class Peer:
    """A TCP listener on a loopback address that runs handler(connection) in a thread for each of
    up to `count` connections, and stops accepting after `limit` seconds."""

    def __init__(self, handler, count=1, host="127.0.0.1", port=0, limit=10):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((host, port))
        self.sock.listen(8)
        self.sock.settimeout(limit)
        self.port = self.sock.getsockname()[1]
        self.handler, self.count, self.limit = handler, count, limit
        self.done = threading.Event()  # set when the test is over: handlers that hold on stop
        self.received = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        for _ in range(self.count):
            try:
                conn, _ = self.sock.accept()
            except OSError:
                break
            conn.settimeout(self.limit)
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()
        self.sock.close()

    def _handle(self, conn):
        try:
            self.handler(self, conn)
        except OSError:
            pass
        finally:
            conn.close()

    def stop(self):
        self.done.set()
        self.sock.close()


def in_thread(work):
    """A stdout_line callback for run that starts work(line) in a thread, and a join for it."""
    threads = []

    def start(line):
        threads.append(threading.Thread(target=work, args=(line,)))
        threads[-1].start()
    return start, lambda: [t.join() for t in threads]


def expect_lines(r, lines):
    got = r.out.splitlines()
    if r.rc != 0 or got != lines:
        return "got %r (exit %d) %s" % (got, r.rc, r.err.strip()[-400:])
    return None


# ---- a server in ZAVIK ---------------------------------------------------------------------

ECHO_SERVER = """
random/seed now/precise
until [attempt [l: open/binary join tcp://: port: 20000 + random 40000]]
print port
clients: copy []
served: 0
; Serves until three clients came and went; ten seconds without anything ready end it.
while [any [served < 3 not empty? clients]] [
    ready: wait/all append copy clients reduce [l 10]
    if none? ready [print "idle" break]
    foreach p ready [
        either same? p l [
            c: first l
            print ["accepted" c/remote-port]
            append clients c
            served: served + 1
        ] [
            either data: read p [write p data] [close p remove find clients p]
        ]
    ]
]
print "served"
"""


def case_echo_server():
    """Two Python clients at once, then a third, each echoed exactly."""
    ports = []
    result = {}

    def clients(line):
        port = int(line)
        a = socket.create_connection(("127.0.0.1", port), timeout=10)
        b = socket.create_connection(("127.0.0.1", port), timeout=10)
        big = bytes(range(256)) * 800  # 200 KB: the echo comes back while it is still sent
        sender = threading.Thread(target=b.sendall, args=(big,))
        a.sendall(b"hello\r\n")
        sender.start()
        result["a"] = a.recv(100)
        got = b""
        while len(got) < len(big):
            chunk = b.recv(65536)
            if not chunk:
                break
            got += chunk
        sender.join()
        result["b"] = got == big
        ports.extend([a.getsockname()[1], b.getsockname()[1]])
        a.close()
        b.close()
        c = socket.create_connection(("127.0.0.1", port), timeout=10)
        ports.append(c.getsockname()[1])
        c.sendall(b"\x00\xff")
        result["c"] = c.recv(100)
        c.close()

    start, join = in_thread(clients)
    r = run(ECHO_SERVER, stdout_line=start)
    join()
    lines = r.out.splitlines()
    accepted = sorted(int(l.split()[1]) for l in lines if l.startswith("accepted"))
    if r.rc != 0 or lines[-1:] != ["served"] or accepted != sorted(ports):
        return "server printed %r (exit %d) %s; client ports %r" % (lines, r.rc, r.err.strip()[-300:], ports)
    if result != {"a": b"hello\r\n", "b": True, "c": b"\x00\xff"}:
        return "echoes %r" % result
    return None


def case_lines_from_python():
    """A ZAVIK server with /lines reads what a Python client sends as lines, CR LF or LF."""
    code = """
random/seed now/precise
until [attempt [l: open/lines join tcp://: port: 20000 + random 40000]]
print port
l/timeout: 5
c: first l
c/timeout: 5
probe read c
write c "done"
"""
    def client(line):
        s = socket.create_connection(("127.0.0.1", int(line)), timeout=5)
        s.sendall(b"one\r\ntwo\n\nlast")
        seen.append(s.recv(100))
        s.close()
    seen = []
    start, join = in_thread(client)
    r = run(code, stdout_line=start)
    join()
    problem = expect_lines(r, [r.out.splitlines()[0], '["one" "two" "" "last"]'])
    return problem or (None if seen == [b"done\r\n"] else "client got %r" % seen)


# ---- hostile peers ---------------------------------------------------------------------------

def silent(peer, conn):
    peer.done.wait(10)


def case_never_answers():
    """Reads time out as the timeout field says; the port stays open."""
    peer = Peer(silent)
    r = run("""
c: open tcp://127.0.0.1:PORT
c/timeout: 0.2
e: disarm try [read c]
probe e/id
probe read/part c 10
probe read-io c b: copy "" 10
probe wait [c 0.2]
probe c/state/flags
c/timeout: 0
probe wait reduce [c 0:0:0.1]
""".replace("PORT", str(peer.port)))
    peer.stop()
    return expect_lines(r, ["no-data", "none", "0", "none", "524803", "none"])


def case_never_reads():
    """A write to a peer that takes nothing gives up after the send loop's wait; the process goes on."""
    peer = Peer(silent)
    r = run("""
c: open tcp://127.0.0.1:PORT
d: head insert/dup make binary! 0 #{0000000000000000} 4000000
write c d
print "written"
""".replace("PORT", str(peer.port)), limit=30)
    peer.stop()
    return expect_lines(r, ["written"])


def case_endless_line():
    """Each read of a line that never ends gives at most one receive's worth of it."""
    def endless(peer, conn):
        chunk = b"a" * 65536
        for _ in range(3000):  # at most about 200 MB
            if peer.done.is_set():
                break
            conn.sendall(chunk)
    peer = Peer(endless)
    r = run("""
c: open/lines tcp://127.0.0.1:PORT
longest: 0 total: 0
loop 300 [lines: read c longest: max longest length? first lines total: total + length? lines]
close c
print [total longest]
""".replace("PORT", str(peer.port)))
    peer.stop()
    got = r.out.split()
    if r.rc != 0 or len(got) != 2 or got[0] != "300" or not 0 < int(got[1]) <= 8192:
        return "got %r (exit %d) %s" % (r.out, r.rc, r.err.strip()[-300:])
    if COLLECTING and r.max_rss_kb > 200000:
        return "used %d KB" % r.max_rss_kb
    return None


def case_closes_mid_message():
    """The part that arrived is read, then none for ever; a write to it later does no harm."""
    def half(peer, conn):
        conn.sendall(b"first\r\nsecond without its end")
    peer = Peer(half)
    r = run("""
c: open/lines tcp://127.0.0.1:PORT
c/timeout: 5
got: copy []
while [lines: read c] [append got lines]
probe got
probe read c
probe same? c wait [c 5]
write c "after"
loop 20 [write c head insert/dup make binary! 0 #{00} 65536]
print "alive"
""".replace("PORT", str(peer.port)))
    peer.stop()
    return expect_lines(r, ['["first" "second without its end"]', "none", "true", "alive"])


def case_closes_while_written():
    """A peer that reads a little and then closes: writes stop, no signal ends the process."""
    def sip(peer, conn):
        conn.recv(10)
    peer = Peer(sip)
    r = run("""
c: open tcp://127.0.0.1:PORT
d: head insert/dup make binary! 0 #{0000000000000000} 1000000
loop 5 [write c d write-io c d 100000]
print "alive"
""".replace("PORT", str(peer.port)))
    peer.stop()
    return expect_lines(r, ["alive"])


FLOOD = 32 * 1024 * 1024


def flood(peer, conn):
    chunk = bytes(range(256)) * 256
    sent = 0
    while sent < FLOOD and not peer.done.is_set():
        conn.sendall(chunk)
        sent += len(chunk)


def case_flood_read_all():
    """Every byte of a flood arrives, in order, through read/binary until the peer closes."""
    peer = Peer(flood)
    r = run("""
c: open/binary tcp://127.0.0.1:PORT
c/timeout: 5
total: 0 good: true
while [data: read c] [
    if (first data) <> remainder total 256 [good: false]
    total: total + length? data
]
print [total good]
""".replace("PORT", str(peer.port)))
    peer.stop()
    problem = expect_lines(r, ["%d true" % FLOOD])
    if not problem and COLLECTING and r.max_rss_kb > 200000:
        problem = "used %d KB" % r.max_rss_kb
    return problem


def case_flood_read_part():
    """Small reads of a flood keep no more than one receive pending, and lose nothing."""
    peer = Peer(flood)
    r = run("""
c: open/binary tcp://127.0.0.1:PORT
out: copy []
loop 1000 [append out length? read/part c 7]
b: copy #{}
while [5000 > length? b] [read-io c b min 5 5000 - length? b]
close c
print [length? unique out length? b (first b) = remainder 7000 256 (last b) = remainder 11999 256]
""".replace("PORT", str(peer.port)))
    peer.stop()
    problem = expect_lines(r, ["1 5000 true true"])
    if not problem and COLLECTING and r.max_rss_kb > 100000:
        problem = "used %d KB" % r.max_rss_kb
    return problem


# ---- the default port, and the options trace -------------------------------------------------

def case_default_port_80():
    """A tcp url without a port connects to port 80 (here on a loopback address of its own)."""
    def hello(peer, conn):
        conn.sendall(b"hi")
    try:
        peer = Peer(hello, host="127.0.0.77", port=80)
    except OSError as e:
        return "cannot listen on 127.0.0.77:80: %s" % e
    r = run('c: open tcp://127.0.0.77 probe reduce [c/port-id c/host read c]')
    peer.stop()
    return expect_lines(r, ['[80 127.0.0.77 "hi"]'])


def case_broadcast_trace():
    code = 'u: open udp://:0 set-modes u [broadcast: true] set-modes u [broadcast: none] probe get-modes u [broadcast]'
    traced = run(code, env={"Z2_PORT_DEBUG": "1"})
    quiet = run(code)
    if traced.err != "[port] broadcast=1\n[port] broadcast=0\n" or quiet.err != "":
        return "trace %r, without the variable %r" % (traced.err, quiet.err)
    return expect_lines(traced, ["[broadcast: false]"])


# ---- names, inside a private namespace --------------------------------------------------------

def jail(directory):
    """The command prefix that runs a program with a loopback resolver and the test's hosts."""
    resolv = os.path.join(directory, "resolv.conf")
    hosts = os.path.join(directory, "hosts")
    with open(resolv, "w") as f:
        f.write("nameserver 127.0.0.1\n")
    with open(hosts, "w") as f:
        f.write("127.0.0.1 localhost\n::1 localhost\n127.0.1.1 %s\n127.0.0.9 peer.zavik.test\nfd00::9 six.zavik.test\n"
                % socket.gethostname())
    script = 'mount --bind "$1" /etc/resolv.conf && mount --bind "$2" /etc/hosts && shift 2 && exec "$@"'
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "jail", resolv, hosts]


def case_names():
    """dns:// both ways and the local host name; tcp and udp ports opened by name."""
    def hello(peer, conn):
        peer.received.append(conn.recv(100))
        conn.sendall(b"welcome\n")
    peer = Peer(hello, host="127.0.0.9")
    datagrams = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    datagrams.bind(("127.0.0.9", 0))
    datagrams.settimeout(10)
    udp_port = datagrams.getsockname()[1]
    code = """
probe read dns://peer.zavik.test
probe read DNS://PEER.ZAVIK.TEST
probe read dns://127.0.0.5
probe read dns://six.zavik.test
probe read dns://nothing.invalid
print read dns://
c: open tcp://peer.zavik.test:PORT
probe reduce [c/host c/remote-ip c/port-id]
write c "hello"
probe read c
u: open udp://peer.zavik.test:UDP
probe reduce [u/host u/remote-ip u/remote-port]
write u "ping"
e: disarm try [open tcp://nothing.invalid:80]
probe reduce [e/id e/arg2]
e: disarm try [open tcp://six.zavik.test:80]
probe e/id
v: open udp://nothing.invalid:9
write v "dropped"
print "end"
""".replace("PORT", str(peer.port)).replace("UDP", str(udp_port))
    with tempfile.TemporaryDirectory() as d:
        r = run(code, prefix=jail(d))
    peer.stop()
    try:
        datagram = datagrams.recv(100)
    except OSError:
        datagram = None
    datagrams.close()
    problem = expect_lines(r, ['"127.0.0.9"', '"127.0.0.9"', '"127.0.0.5"', '"fd00::9"', "none", socket.gethostname(),
                               "[127.0.0.9 127.0.0.9 %d]" % peer.port, '"welcome^/"',
                               "[0.0.0.0 0.0.0.0 %d]" % udp_port,
                               '[cannot-connect "nothing.invalid"]', "cannot-connect", "end"])
    return problem or (None if peer.received == [b"hello"] and datagram == b"ping" else
                       "peer got %r, datagram %r" % (peer.received, datagram))


CASES = [case_echo_server, case_lines_from_python, case_never_answers, case_never_reads, case_endless_line,
         case_closes_mid_message, case_closes_while_written, case_flood_read_all, case_flood_read_part,
         case_default_port_80, case_broadcast_trace, case_names]


def main():
    global EXE
    EXE = os.path.abspath(sys.argv[1])
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        problems = list(pool.map(lambda case: case(), CASES))
    failed = 0
    for case, problem in zip(CASES, problems):
        if problem:
            failed += 1
            print("FAIL %s: %s\n     %s" % (case.__name__, case.__doc__.strip().splitlines()[0] if case.__doc__ else "", problem))
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
