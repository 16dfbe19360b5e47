#!/usr/bin/env python3
"""HTTP GETs from a local nginx: 2,000 GETs of a small page, and one GET of a 100 MB body, in
ZAVIK and in python3 (urllib), perl (HTTP::Tiny), lua5.4 (socket.http), tclsh (http) and a
C++ floor with libcurl, each program printing one checked result line.

Usage: bench/http_get.py ZAVIK-EXECUTABLE [--runs N]. Prints wall seconds (best of N) and peak
resident size per program and row, and each time as a ratio to ZAVIK's. nginx serves only
127.0.0.1; every request loop is bounded. Build Release for meaningful figures.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "ports"))
from servers import Nginx  # noqa: E402

GETS = 2000
BIG = 100 * 1024 * 1024

PROGRAMS = {
    "zavik": ("zv", "n: 0 loop {gets} [n: n + length? read {url}/small.txt] print n",
              "print length? read/binary {url}/big.bin"),
    "python3": ("py", "import urllib.request as u\nn=0\nfor i in range({gets}):\n"
                      "    n += len(u.urlopen('{url}/small.txt').read())\nprint(n)",
                "import urllib.request as u\nprint(len(u.urlopen('{url}/big.bin').read()))"),
    "perl": ("pl", "use HTTP::Tiny; my $h = HTTP::Tiny->new; my $n = 0;\n"
                   "for (1..{gets}) {{ $n += length($h->get('{url}/small.txt')->{{content}}) }} print \"$n\\n\";",
             "use HTTP::Tiny; print length(HTTP::Tiny->new->get('{url}/big.bin')->{{content}}), \"\\n\";"),
    "lua5.4": ("lua", "local http = require('socket.http') local n = 0\n"
                      "for i = 1, {gets} do n = n + #http.request('{url}/small.txt') end print(n)",
               "local http = require('socket.http') print(#http.request('{url}/big.bin'))"),
    "tclsh": ("tcl", "package require http\nset n 0\nfor {{set i 0}} {{$i < {gets}}} {{incr i}} {{\n"
                     "  set t [http::geturl {url}/small.txt]\n  incr n [string length [http::data $t]]\n"
                     "  http::cleanup $t\n}}\nputs $n",
              "package require http\nset t [http::geturl {url}/big.bin -binary 1]\n"
              "puts [string length [http::data $t]]"),
}

CURL_FLOOR = r"""
#include <curl/curl.h>
#include <cstdio>
#include <cstring>
#include <string>
static size_t take(char* p, size_t s, size_t n, void* out) { static_cast<std::string*>(out)->append(p, s * n); return s * n; }
int main(int argc, char** argv) {
    long gets = atol(argv[2]);
    size_t total = 0;
    CURL* c = curl_easy_init();  // one handle, reused: its connections stay open between GETs
    for (long i = 0; i < gets; i++) {
        std::string body;
        curl_easy_setopt(c, CURLOPT_URL, argv[1]);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(c);
        total += body.size();
    }
    printf("%zu\n", total);
}
"""


def timed(timer, cmd, folder):
    report = os.path.join(folder, "report")
    done = subprocess.run([timer, report] + cmd, cwd=folder, capture_output=True, timeout=600)
    with open(report) as f:
        fields = f.read().split()
    return float(fields[0]), int(fields[2]), done.stdout.decode().strip()


def main():
    zavik = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    with tempfile.TemporaryDirectory(prefix="zavik-bench-http-") as folder:
        www = os.path.join(folder, "www")
        os.makedirs(www)
        with open(os.path.join(www, "small.txt"), "wb") as f:
            f.write(b"x" * 512)
        with open(os.path.join(www, "big.bin"), "wb") as f:
            f.write(os.urandom(BIG))
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        os.environ.clear()
        os.environ.update(env)
        timer = os.path.join(folder, "timer")
        subprocess.run(["g++", "-O2", "-o", timer, os.path.join(HERE, "timer.cpp")], check=True)
        floor = os.path.join(folder, "floor")
        with open(floor + ".cpp", "w") as f:
            f.write(CURL_FLOOR)
        subprocess.run(["g++", "-O2", "-o", floor, floor + ".cpp", "-lcurl"], check=True)
        nginx = Nginx(folder, extra="        keepalive_requests 100000;")
        try:
            url = "http://127.0.0.1:%d" % nginx.http
            rows = {"2000 small GETs": (0, "%d" % (GETS * 512)), "one 100 MB GET": (1, "%d" % BIG)}
            for row, (which, want) in rows.items():
                print("== %s" % row)
                results = {}
                for name, (suffix, *code) in PROGRAMS.items():
                    program = shutil.which(name.replace("zavik", "")) if name != "zavik" else zavik
                    if not program:
                        continue
                    path = os.path.join(folder, "bench.%s" % suffix)
                    with open(path, "w") as f:
                        f.write(code[which].format(gets=GETS, url=url))
                    results[name] = min((timed(timer, [program, path], folder) for _ in range(runs)), key=lambda r: r[0])
                floor_gets = GETS if which == 0 else 1
                floor_url = url + ("/small.txt" if which == 0 else "/big.bin")
                results["c++ libcurl"] = min((timed(timer, [floor, floor_url, str(floor_gets)], folder)
                                              for _ in range(runs)), key=lambda r: r[0])
                base = results["zavik"][0]
                for name, (seconds, peak, out) in results.items():
                    ok = "" if out.split()[-1:] == [want] else "  (printed %r)" % out[-40:]
                    print("%-12s %8.3f s  %7.1f MB peak  %5.2fx of zavik%s" % (name, seconds, peak / 1024, seconds / base, ok))
        finally:
            nginx.stop()


if __name__ == "__main__":
    main()
