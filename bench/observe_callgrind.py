#!/usr/bin/env python3
"""Counts the instructions of one "observe" request in the observe benchmark under callgrind and
splits them into the simulated platform calls and the program's own share. Instruction counts
hold still on a loaded machine where times do not.

usage: observe_callgrind.py [BENCH_BINARY]   (default build/release/bench/ostrel_bench_observe)
"""
import os
import re
import subprocess
import sys
import tempfile

# Entries of the platform layer's functions (the simulated desktop behind them included). One
# function can stand under several file names (inlined parts); its largest entry is its whole.
PLATFORM = re.compile(r"^\s*([\d,]+) \([^)]*\)\s+\S*/ostrel-cu/(?:sim|platform)/[^:]*:(platform::[^(\[]+)")
TOTAL = re.compile(r"^\s*([\d,]+) \([^)]*\)\s+PROGRAM TOTALS")


def count(text):
    return int(text.replace(",", ""))


def measure(binary, elements, folder):
    out = os.path.join(folder, f"callgrind.{elements}")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--toggle-collect=*requestOnce*",
                    binary, f"--benchmark_filter=observeTree/{elements}$", "--benchmark_min_time=0.000001"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    report = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", "--auto=no", out],
                            check=True, capture_output=True, text=True).stdout
    total = 0
    platform = {}
    for line in report.splitlines():
        if m := TOTAL.match(line):
            total = count(m.group(1))
        elif m := PLATFORM.match(line):
            platform[m.group(2)] = max(platform.get(m.group(2), 0), count(m.group(1)))
    return total, sum(platform.values())


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/ostrel_bench_observe"
    with tempfile.TemporaryDirectory() as folder:
        for elements in (2500, 3000):
            total, platform = measure(binary, elements, folder)
            program = total - platform
            print(f"observe {elements} elements, one request: total {total:,} instructions, "
                  f"platform {platform:,}, program {program:,} ({program / platform:.2f} of the platform's)")


if __name__ == "__main__":
    main()
