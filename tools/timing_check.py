#!/usr/bin/env python3
"""Reply times of a brain program on the benchmark suite.

For every position of the suite (read from `vireo-bench --print-suite`, or a file) the program
gets START, INFO timeout_turn <budget>, INFO time_left <large>, and the position as a BOARD
block; the time from sending DONE to reading the reply is measured. Prints per-budget the mean
and worst reply time and the worst overrun past the budget, and the program's peak resident
memory. Exit status 1 when an overrun exceeds --max-overrun or a reply is not a legal cell.

usage: timing_check.py --program /abs/pbrain-Vireo --size 20 --suite FILE [--budget 200 ...]
"""
import argparse
import os
import resource
import select
import subprocess
import sys
import time


def read_line(proc, deadline):
    buf = b""
    fd = proc.stdout.fileno()
    while not buf.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no reply")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 1)
            if not chunk:
                raise EOFError("program closed its output")
            buf += chunk
    return buf.decode().rstrip("\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--size", type=int, required=True)
    parser.add_argument("--suite", required=True, help="positions file (x,y,p stones per line)")
    parser.add_argument("--budget", type=int, action="append", help="timeout_turn in ms (repeatable)")
    parser.add_argument("--limit", type=int, default=0, help="use only the first N positions")
    parser.add_argument("--max-overrun", type=float, default=20.0, help="ms")
    parser.add_argument("--verbose", action="store_true", help="print every reply time")
    args = parser.parse_args()
    budgets = args.budget or [1000, 200]
    positions = [l.split() for l in open(args.suite) if l.strip() and not l.startswith("#")]
    if args.limit:
        positions = positions[: args.limit]

    proc = subprocess.Popen([os.path.abspath(args.program)], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, bufsize=0)
    failed = False

    def send(line):
        proc.stdin.write((line + "\n").encode())
        proc.stdin.flush()

    try:
        send(f"START {args.size}")
        if read_line(proc, time.monotonic() + 30) != "OK":
            print("START not answered with OK")
            return 1
        send("INFO time_left 1000000000")
        for budget in budgets:
            send(f"INFO timeout_turn {budget}")
            times = []
            for stones in positions:
                send("BOARD")
                for s in stones:
                    send(s)
                start = time.monotonic()
                send("DONE")
                reply = read_line(proc, start + budget / 1000 + 10)
                elapsed = (time.monotonic() - start) * 1000
                times.append(elapsed)
                if args.verbose:
                    print(f"  {budget:5d} ms  position {len(times):3d}  reply {reply:7s}  {elapsed:8.1f} ms")
                taken = {tuple(map(int, s.split(",")[:2])) for s in stones}
                try:
                    x, y = map(int, reply.split(","))
                    legal = 0 <= x < args.size and 0 <= y < args.size and (x, y) not in taken
                except ValueError:
                    legal = False
                if not legal:
                    print(f"illegal reply {reply!r} to {' '.join(stones)}")
                    failed = True
            overrun = max(times) - budget
            print(f"timeout_turn {budget:5d} ms: {len(times)} replies, mean {sum(times)/len(times):7.1f} ms, "
                  f"worst {max(times):7.1f} ms, worst overrun {overrun:6.1f} ms")
            if overrun > args.max_overrun:
                failed = True
        send("END")
        proc.wait(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"peak resident memory {peak_kib / 1024:.1f} MiB")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
