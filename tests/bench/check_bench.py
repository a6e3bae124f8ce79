#!/usr/bin/env python3
"""Runs vireo-bench on a positions file at one depth and compares every position's move, value,
depth and node count with the expected file; the times are not compared.

  check_bench.py BENCH POSITIONS DEPTH EXPECTED           compare, exit 1 on a difference
  check_bench.py BENCH POSITIONS DEPTH EXPECTED --update  write EXPECTED from this BENCH

--launcher CMD starts BENCH behind a prefix (an emulator: --launcher qemu-aarch64).

A difference prints the first positions that differ: the stones, the expected line and the
line found.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys

RESULT = re.compile(r"^\s*(\d+)\s+move\s+(none|\d+,\d+)\s+value\s+(-?\d+)\s+depth\s+(\d+)"
                    r"\s+nodes\s+(\d+)\s+time\s")
SHOWN = 8


def result_line(match):
    number, move, value, depth, nodes = match.groups()
    return "%3d  move %-5s  value %6d  depth %3d  nodes %d" % (
        int(number), move, int(value), int(depth), int(nodes))


def run_bench(launcher, bench, positions, depth):
    proc = subprocess.run(launcher + [bench, "--file", positions, "--depth", str(depth)],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit("%s exited with %d:\n%s%s" % (bench, proc.returncode, proc.stdout, proc.stderr))
    return [result_line(m) for m in map(RESULT.match, proc.stdout.splitlines()) if m]


def read_lines(path):
    """The lines vireo-bench reads as positions: neither blank nor a '#' comment."""
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bench")
    parser.add_argument("positions")
    parser.add_argument("depth", type=int)
    parser.add_argument("expected")
    parser.add_argument("--update", action="store_true", help="write the expected file")
    parser.add_argument("--launcher", default="", help="prefix that starts BENCH (an emulator)")
    opts = parser.parse_args()

    positions = read_lines(opts.positions)
    found = run_bench(shlex.split(opts.launcher), opts.bench, opts.positions, opts.depth)
    if len(found) != len(positions):
        sys.exit("%d results for %d positions in %s" % (len(found), len(positions), opts.positions))

    if opts.update:
        with open(opts.expected, "w", encoding="utf-8") as f:
            f.write("# %s --file %s --depth %d: move, value, depth, nodes per position\n"
                    % (os.path.basename(opts.bench), os.path.basename(opts.positions), opts.depth))
            f.write("".join(line + "\n" for line in found))
        print("wrote %d results to %s" % (len(found), opts.expected))
        return 0

    expected = read_lines(opts.expected)
    if len(expected) != len(positions):
        sys.exit("%s has %d results for %d positions" % (opts.expected, len(expected), len(positions)))
    differing = [i for i, (e, f) in enumerate(zip(expected, found)) if e != f]
    for i in differing[:SHOWN]:
        print("position %d: %s" % (i + 1, positions[i]))
        print("  expected %s" % expected[i].strip())
        print("  found    %s" % found[i].strip())
    if differing:
        print("%d of %d positions differ at depth %d" % (len(differing), len(positions), opts.depth))
        return 1
    print("%d positions alike at depth %d" % (len(positions), opts.depth))
    return 0


if __name__ == "__main__":
    sys.exit(main())
