#!/usr/bin/env python3
"""Runs one check of the tree as a test case: gate.py SUITE CASE XML -- COMMAND...

Prints the command's output as it comes, then writes a JUnit file with one case that fails
with the start of that output when the command exits non-zero, so the check counts in the
run's closing line like any test."""
import subprocess
import sys
import time
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        print("usage: gate.py SUITE CASE XML -- COMMAND...", file=sys.stderr)
        return 2
    suite, case, xml_path, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[5:]
    started = time.monotonic()
    try:
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        output, code = run.stdout, run.returncode
    except OSError as err:
        output, code = f"cannot run {command[0]}: {err}\n", 127
    sys.stdout.write(output)
    seconds = f"{time.monotonic() - started:.1f}"
    suites = ET.Element("testsuites")
    node = ET.SubElement(suites, "testsuite", name=suite, tests="1", failures="0" if code == 0 else "1", time=seconds)
    test = ET.SubElement(node, "testcase", classname=suite, name=case, time=seconds)
    if code != 0:
        lines = [line for line in output.splitlines() if line.strip()]
        failure = ET.SubElement(test, "failure", message=f"exit {code}:")
        failure.text = "\n".join(lines[:200])
    ET.ElementTree(suites).write(xml_path, encoding="unicode")
    return code


if __name__ == "__main__":
    sys.exit(main())
