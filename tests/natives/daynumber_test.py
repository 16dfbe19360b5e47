#!/usr/bin/env python3
"""Day numbers against an independent calendar.

Builds one script that converts many day numbers, spread over the years 1 to 9999 (so most of
them negative before 1970 and with every century rule involved), to dates and back, runs it once
and compares every printed line with Python's own calendar:

  1-Jan-1970 + N          the date of day number N, as molded
  D - 1-Jan-1970          the day number of the date literal D
  make date! [Y M K]      a date built from a block whose day K may run past its month

Usage: daynumber_test.py ZAVIK-EXECUTABLE. Exits 0 when every line agrees.
"""
import datetime
import os
import random
import subprocess
import sys
import tempfile

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
EPOCH = datetime.date(1970, 1, 1)
FIRST = datetime.date(1, 1, 1)
LAST = datetime.date(9999, 12, 31)


def molded(d):
    return "%d-%s-%04d" % (d.day, MONTHS[d.month - 1], d.year)


def sample_days():
    rng = random.Random(20240229)
    low, high = (FIRST - EPOCH).days, (LAST - EPOCH).days
    days = {low, high, -1, 0, 1, 59, 365, -365, -719162 + 365}
    # Leap days and the days around them in years with each of the century rules.
    for year in (4, 100, 400, 1600, 1700, 1800, 1900, 2000, 2024, 2100, 2400, 9996):
        for month, day in ((2, 28), (3, 1), (12, 31)):
            days.add((datetime.date(year, month, day) - EPOCH).days)
        if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0):
            days.add((datetime.date(year, 2, 29) - EPOCH).days)
    while len(days) < 3000:
        days.add(rng.randint(low, high))
    return sorted(days)


def main():
    exe = os.path.abspath(sys.argv[1])
    rng = random.Random(7)
    lines, expected = [], []
    for n in sample_days():
        d = EPOCH + datetime.timedelta(days=n)
        lines.append("print 1-Jan-1970 + %d" % n)
        expected.append(molded(d))
        lines.append("print %s - 1-Jan-1970" % molded(d))
        expected.append(str(n))
        # A day counted from the first of the month, possibly past the month's end.
        extra = rng.randint(-40, 70)
        first = datetime.date(d.year, d.month, 1)
        target = first + datetime.timedelta(days=extra - 1)
        if FIRST <= target <= LAST and d.year > 99:
            lines.append("print make date! [%d %d %d]" % (d.year, d.month, extra))
            expected.append(molded(target))
    with tempfile.NamedTemporaryFile("w", suffix=".zv", delete=False) as f:
        f.write("ZAVIK []\n" + "\n".join(lines) + "\n")
        path = f.name
    try:
        p = subprocess.run([exe, path], capture_output=True, timeout=300)
    finally:
        os.unlink(path)
    got = p.stdout.decode("latin-1").splitlines()[1:]  # the first line is the banner
    failures = 0
    for i, want in enumerate(expected):
        have = got[i] if i < len(got) else "<missing>"
        if have != want:
            failures += 1
            if failures <= 20:
                print("FAIL %s: expected %s, got %s" % (lines[i], want, have))
    if p.returncode != 0 or p.stderr:
        print("exit %d: %s" % (p.returncode, p.stderr.decode("latin-1").strip()[-300:]))
        failures += 1
    print("%d lines checked, %d failed" % (len(expected), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
