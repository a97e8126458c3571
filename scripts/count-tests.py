#!/usr/bin/env python3
"""Counts the tests of a CTest run: each GoogleTest suite's report gives its tests, every other
CTest test (the script module, the install and export checks, the C programs) counts as one, and
a suite that failed with no failing test in its report (a crash, a leak at exit) counts as one
failure.
   scripts/count-tests.py BUILD_DIR     (after ctest wrote BUILD_DIR/ctest.log)
Prints "tests: N passed, M failed"; skipped and disabled tests are in neither."""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

build = sys.argv[1]
passed = failed = 0
suite_failed = {}  # report file -> whether one of its tests failed
for report in glob.glob(os.path.join(build, "test-reports", "*", "*.xml")):
    any_failure = False
    for case in ET.parse(report).iter("testcase"):
        if case.get("status") != "run" or case.get("result", "completed") != "completed":
            continue
        if case.find("failure") is None:
            passed += 1
        else:
            failed += 1
            any_failure = True
    suite_failed[report] = any_failure

outcome_line = re.compile(r"Test +#\d+: (\S+) [ .]*\**(Passed|Failed|Not Run|Exception|Timeout|Skipped)")
with open(os.path.join(build, "ctest.log"), encoding="utf-8", errors="replace") as log:
    for line in log:
        m = outcome_line.search(line)
        if not m or m.group(2) == "Skipped":
            continue
        name, ok = m.group(1), m.group(2) == "Passed"
        if "/" not in name:
            passed += ok
            failed += not ok
        elif not ok:
            program, suite = name.split("/", 1)
            report = os.path.join(build, "test-reports", "test_" + program, suite.replace("/", "_") + ".xml")
            failed += not suite_failed.get(report, False)
print(f"tests: {passed} passed, {failed} failed")
