#!/usr/bin/env python3
"""Times each workload in ZAVIK and in the peer languages, side by side, in one run.

Usage: bench/run.py [ZAVIK-EXECUTABLE] [--base OTHER-ZAVIK] [--runs N] [--only NAME,...]
                    [--langs NAME,...] [--cpu]

Each workload is bench/NAME.zv plus the same work as NAME.py, NAME.tcl, NAME.pl, NAME.lua and,
where a floor makes sense, NAME.cpp (compiled here with g++ -O2). Every program prints one result
line (ZAVIK prints its banner before it); the runs of one workload must all end with the same
line. The network workloads (echo, stream) have a server too, NAME_server.SUFFIX in the same
language: it is started first, prints the port it listens on (on 127.0.0.1 or every
interface), serves one connection and ends; the client, told the port in BENCH_PORT, is the
process timed. A run is the whole process, timed on the
wall clock (or, with --cpu, by its user and system CPU time, steadier on a shared machine); the
tables show the median and the fastest of the runs, and the spread table (max - min) / median. Runs of the
languages are interleaved so a noisy stretch of the machine hits all of them alike, and each
round starts with a different language. Peak resident memory comes from wait4's rusage, taken
by bench/timer.cpp. --base adds a second ZAVIK
build beside the first (two builds side by side). A workload whose ZAVIK version stops on a
native that is not built yet shows "not built".
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

WORKLOADS = ["fib", "loop", "while", "string", "block", "csv", "sort", "ffi_call", "startup", "echo", "stream"]
PEERS = ["python3", "tclsh", "perl"]  # the ratio is taken against the fastest of these
CPU_LIMIT_SECONDS = 300
CSV_FILE = "csv-data.txt"
CSV_BYTES = 5_000_000
BLOCK_ELEMENTS = 2_000_000


def find_program(name):
    """The Debian package's program first (a shim on PATH can add its own start-up time)."""
    path = os.path.join("/usr/bin", name)
    return path if os.access(path, os.X_OK) else shutil.which(name)


class Language:
    def __init__(self, name, suffix, program, empty_args):
        self.name = name
        self.suffix = suffix
        self.program = program      # executable, or None when missing
        self.empty_args = empty_args  # arguments that run an empty program (start-up)

    def command(self, workload, built):
        """The argv of one workload, or None when this language has no version of it."""
        if self.suffix == ".cpp":
            return [built[workload]] if workload in built else None
        if workload == "startup":
            return [self.program] + self.empty_args
        path = os.path.join(HERE, workload + self.suffix)
        return [self.program, path] if os.path.exists(path) else None

    def server_command(self, workload):
        """The argv of the server a network workload's client talks to, or None."""
        path = os.path.join(HERE, workload + "_server" + self.suffix)
        return [self.program, path] if self.program and os.path.exists(path) else None


def languages(zavik, base):
    langs = [Language("zavik", ".zv", zavik, ["--do", ""])]
    if base:
        langs.append(Language("base", ".zv", base, ["--do", ""]))
    langs += [
        Language("python3", ".py", find_program("python3"), ["-c", ""]),
        Language("tclsh", ".tcl", find_program("tclsh"), []),  # reads its empty standard input
        Language("perl", ".pl", find_program("perl"), ["-e", ""]),
        Language("lua5.4", ".lua", find_program("lua5.4"), ["-e", ""]),
        Language("c++", ".cpp", find_program("g++"), []),
    ]
    return langs


def write_csv(path):
    """About CSV_BYTES of lines with three to seven fields, some of them empty."""
    out = []
    size = 0
    i = 0
    while size < CSV_BYTES:
        fields = ["" if (i + k) % 11 == 0 else "v%d" % ((i * 7919 + k * 104729) % 1000003) for k in range(3 + i % 5)]
        line = ",".join(fields) + "\n"
        out.append(line)
        size += len(line)
        i += 1
    with open(path, "w") as f:
        f.write("".join(out))


def compile_floors(workdir, compiler, names):
    """The C++ floors, and the timer that starts every program, compiled into workdir."""
    built = {"timer": os.path.join(workdir, "timer")}
    subprocess.run([compiler or "g++", "-O2", "-o", built["timer"], os.path.join(HERE, "timer.cpp")], check=True)
    for name in names:
        src = os.path.join(HERE, name + ".cpp")
        if not compiler or not os.path.exists(src):
            continue
        exe = os.path.join(workdir, name + "-cpp")
        subprocess.run([compiler, "-O2", "-std=c++20", "-o", exe, src], check=True)
        built[name] = exe
    return built


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT_SECONDS, CPU_LIMIT_SECONDS))


SERVER_SECONDS = 60


def start_server(cmd, workdir):
    """Starts a network workload's server; it and the port it printed (its first line of digits:
    ZAVIK prints its banner before), or None for the port when it printed none."""
    server = subprocess.Popen(cmd, cwd=workdir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, preexec_fn=limit_cpu)
    timer = threading.Timer(SERVER_SECONDS, server.kill)
    timer.start()
    port = None
    for line in server.stdout:
        if line.strip().isdigit():
            port = line.strip().decode()
            break
    timer.cancel()
    return server, port


def stop_server(server):
    """Waits for a server to end after its one connection, killing it when it does not."""
    try:
        server.wait(timeout=SERVER_SECONDS)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
    server.stdout.close()


def run_once(timer, cmd, workdir, cpu, server_cmd=None):
    """(seconds, peak RSS in KiB, exit status, stdout, stderr) of one whole process; the seconds
    are wall-clock time, or user and system CPU time when cpu is set. With server_cmd, that
    server is started first and the process is told its port."""
    report = os.path.join(workdir, "timer-report")
    env = None
    if server_cmd:
        server, port = start_server(server_cmd, workdir)
        env = dict(os.environ, BENCH_PORT=port or "0")
    done = subprocess.run([timer, report] + cmd, cwd=workdir, stdin=subprocess.DEVNULL, capture_output=True,
                          preexec_fn=limit_cpu, env=env)
    if server_cmd:
        stop_server(server)
    if done.returncode != 0:
        sys.exit("timer failed: %s" % done.stderr.decode(errors="replace"))
    with open(report) as f:
        wall, cpu_seconds, peak, code = f.read().split()
    return (float(cpu_seconds if cpu else wall), int(peak), int(code), done.stdout.decode(errors="replace").strip(),
            done.stderr.decode(errors="replace").strip())


class Result:
    def __init__(self):
        self.times = []
        self.peak_kib = 0
        self.outputs = set()
        self.failure = None

    def median(self):
        return statistics.median(self.times) if self.times else None

    def fastest(self):
        return min(self.times) if self.times else None

    def spread(self):
        if len(self.times) < 2:
            return None
        return (max(self.times) - min(self.times)) / statistics.median(self.times)


def result_line(workload, out):
    """The line a run is checked by: its last line (ZAVIK prints its banner first); start-up
    programs print nothing of their own, so nothing is checked there."""
    lines = out.splitlines()
    return lines[-1].strip() if lines and workload != "startup" else ""


def not_built(stderr):
    return "native-not-implemented" in stderr or "not-defined" in stderr


def measure(workloads, langs, runs, workdir, built, cpu):
    results = {}
    for w in workloads:
        cmds = {}
        servers = {}
        for lang in langs:
            cmd = lang.command(w, built) if lang.program else None
            if cmd:
                cmds[lang.name] = cmd
                servers[lang.name] = lang.server_command(w)
                results[w, lang.name] = Result()
        names = list(cmds)
        for round_no in range(runs):
            # Each round starts one language further on, so that none always runs in the same
            # place: in a fixed order, the first program of every round ran the block workload
            # a third to a half slower than an identical build run just after it.
            shift = round_no % len(names)
            for name in names[shift:] + names[:shift]:
                cmd = cmds[name]
                r = results[w, name]
                if r.failure:
                    continue
                seconds, peak, code, out, err = run_once(built["timer"], cmd, workdir, cpu, servers[name])
                if code != 0 or (name in ("zavik", "base") and not_built(err)):
                    r.failure = "not built" if not_built(err) else "failed (%d)" % code
                    r.outputs.add(out or (err.splitlines()[-1] if err else ""))
                    continue
                r.times.append(seconds)
                r.peak_kib = max(r.peak_kib, peak)
                r.outputs.add(result_line(w, out))
        expected = None
        for name in ["python3", "perl", "tclsh", "lua5.4", "c++", "zavik"]:
            r = results.get((w, name))
            if r and not r.failure and len(r.outputs) == 1:
                expected = next(iter(r.outputs))
                break
        for name in cmds:
            r = results[w, name]
            if not r.failure and r.outputs != {expected}:
                r.failure = "wrong"
        print("%-8s done: %s" % (w, expected if expected is not None else "?"), file=sys.stderr)
    return results


def cell_seconds(r, stat):
    if r is None:
        return "-"
    if r.failure:
        return r.failure
    return "%.3f" % stat(r)


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "-"


def ok_stat(results, w, name, stat):
    r = results.get((w, name))
    return stat(r) if r and r.times and not r.failure else None


def print_times(title, stat, workloads, names, results):
    """One table of seconds, by the statistic stat of each result's runs, with the ratios."""
    head = "%-8s" % "workload" + "".join("%11s" % n for n in names)
    extra = "%9s%9s" % ("z/peers", "z/lua")
    if "base" in names:
        extra += "%10s" % "new/base"
    print(title)
    print(head + extra)
    for w in workloads:
        line = "%-8s" % w + "".join("%11s" % cell_seconds(results.get((w, n)), stat) for n in names)
        z = ok_stat(results, w, "zavik", stat)
        peers = [t for t in (ok_stat(results, w, p, stat) for p in PEERS) if t is not None]
        line += "%9s%9s" % (ratio(z, min(peers) if peers else None), ratio(z, ok_stat(results, w, "lua5.4", stat)))
        if "base" in names:
            line += "%10s" % ratio(z, ok_stat(results, w, "base", stat))
        print(line)


def report(workloads, langs, results, runs, cpu):
    names = [l.name for l in langs]
    head = "%-8s" % "workload" + "".join("%11s" % n for n in names)
    clock = "user + system CPU time" if cpu else "wall clock"
    print_times("Seconds, median of %d runs (whole process, %s)" % (runs, clock), Result.median, workloads, names,
                results)
    # A shared virtual machine may run a whole process at one of two speeds (the same run
    # taking 175 or 330 ms), and a median then mixes them; the fastest runs compare like
    # with like.
    print()
    print_times("Seconds, fastest of %d runs" % runs, Result.fastest, workloads, names, results)

    print("\nSpread between runs, (max - min) / median")
    print(head)
    for w in workloads:
        cells = []
        for n in names:
            r = results.get((w, n))
            s = r.spread() if r and not r.failure else None
            cells.append("%10.0f%%" % (s * 100) if s is not None else "%11s" % "-")
        print("%-8s" % w + "".join(cells))

    print("\nPeak resident memory, MiB")
    print(head)
    for w in workloads:
        cells = []
        for n in names:
            r = results.get((w, n))
            cells.append("%11.1f" % (r.peak_kib / 1024) if r and r.peak_kib else "%11s" % "-")
        print("%-8s" % w + "".join(cells))

    if "block" in workloads and "startup" in workloads:
        print("\nBytes per block element (peak of block above peak of start-up, %d elements)" % BLOCK_ELEMENTS)
        cells = []
        for n in names:
            b, s = results.get(("block", n)), results.get(("startup", n))
            if b and s and b.peak_kib and s.peak_kib:
                cells.append("%11.1f" % ((b.peak_kib - s.peak_kib) * 1024 / BLOCK_ELEMENTS))
            else:
                cells.append("%11s" % "-")
        print("%-8s" % "block" + "".join(cells))

    bad = [(w, n, r) for (w, n), r in results.items() if r.failure and r.failure != "not built"]
    for w, n, r in bad:
        print("\n%s %s: %s: %s" % (w, n, r.failure, " | ".join(sorted(r.outputs))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("zavik", nargs="?", default=os.path.join(ROOT, "build-release", "zavik-view"))
    ap.add_argument("--base", help="a second zavik-view to time beside the first")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", help="comma-separated workloads")
    ap.add_argument("--cpu", action="store_true", help="time user + system CPU instead of the wall clock")
    ap.add_argument("--langs", help="comma-separated languages (zavik and base always run)")
    args = ap.parse_args()

    zavik = os.path.abspath(args.zavik)
    if not os.access(zavik, os.X_OK):
        sys.exit("no executable at %s (build it first, or ./project.sh bench)" % zavik)
    base = os.path.abspath(args.base) if args.base else None
    workloads = args.only.split(",") if args.only else WORKLOADS
    langs = languages(zavik, base)
    if args.langs:
        keep = set(args.langs.split(",")) | {"zavik", "base"}
        langs = [l for l in langs if l.name in keep]
    for l in langs:
        if not l.program:
            print("%s: not installed, its column stays empty" % l.name, file=sys.stderr)

    with tempfile.TemporaryDirectory(prefix="zavik-bench-") as workdir:
        if "csv" in workloads:
            write_csv(os.path.join(workdir, CSV_FILE))
        cpp = next((l for l in langs if l.suffix == ".cpp"), None)
        built = compile_floors(workdir, cpp.program if cpp else None, workloads)
        results = measure(workloads, langs, args.runs, workdir, built, args.cpu)
    report(workloads, langs, results, args.runs, args.cpu)


if __name__ == "__main__":
    main()
