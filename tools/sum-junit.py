#!/usr/bin/env python3
"""Sums the test cases of every JUnit XML file below a folder, suite by suite (one folder each)
with the time each took; the last line is 'N passed, N failed'."""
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


def seconds_of(folder):
    try:
        return int((folder / ".seconds").read_text().strip())
    except (OSError, ValueError):
        return None


def suite_folders(root):
    """The suites below root (one folder each), or root itself when it is one suite's folder."""
    if any(root.glob("*.xml")) or (root / ".seconds").exists():
        return [root]
    return sorted(p for p in root.iterdir() if p.is_dir())


def main():
    root = pathlib.Path(sys.argv[1])
    passed = failed = skipped = 0
    lines = []
    for folder in suite_folders(root):
        sp = sf = ss = 0
        for path in sorted(folder.rglob("*.xml")):
            p, f, s = count(path)
            sp, sf, ss = sp + p, sf + f, ss + s
        took = seconds_of(folder)
        took_text = f"{took} s" if took is not None else "time not kept"
        lines.append(f"  {folder.name:<28} {sp:>5} passed {sf:>3} failed {ss:>3} skipped  {took_text:>8}")
        passed, failed, skipped = passed + sp, failed + sf, skipped + ss
    print("suite                            results                       time")
    print("\n".join(lines))
    tail = f", {skipped} skipped" if skipped else ""
    print(f"{passed} passed, {failed} failed{tail}")
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
