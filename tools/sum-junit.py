#!/usr/bin/env python3
"""Sums the test cases of every JUnit XML file below a folder; prints 'N passed, N failed'."""
import pathlib
import sys
import xml.etree.ElementTree as ET


def why(fault):
    """The failure's message and the start of its details on one line: CI keeps only the tail."""
    text = " ".join(f"{fault.get('message') or ''} {fault.text or ''}".split())
    return text[:600]


def count(path):
    passed = failed = skipped = 0
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as err:
        print(f"unreadable results {path}: {err}")
        return 0, 1, 0
    for case in root.iter("testcase"):
        fault = case.find("failure") if case.find("failure") is not None else case.find("error")
        if fault is not None:
            failed += 1
            print(f"FAILED {path.parent.name}: {case.get('classname', '')} {case.get('name', '')}")
            print(f"  why: {why(fault)}")
        elif case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main():
    passed = failed = skipped = 0
    for path in sorted(pathlib.Path(sys.argv[1]).rglob("*.xml")):
        p, f, s = count(path)
        passed, failed, skipped = passed + p, failed + f, skipped + s
    tail = f", {skipped} skipped" if skipped else ""
    print(f"{passed} passed, {failed} failed{tail}")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
