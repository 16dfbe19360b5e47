"""The count that process tests keep: `check` each expectation, then `report` prints a line per
failure and "N passed, N failed", and gives the exit code."""


class Tally:
    def __init__(self):
        self.passed = 0
        self.failures = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failures.append("%s: %s" % (name, detail))

    def report(self):
        for f in self.failures:
            print("FAIL " + f)
        print("%d passed, %d failed" % (self.passed, len(self.failures)))
        return 1 if self.failures else 0
