#!/usr/bin/env python3
"""Drives a program through a long forced line: a ladder of fours, each one forcing a block,
that ends in a double four.

Usage:
    long_forced_line.py --size 20 -- /abs/path/pbrain-Vireo
    long_forced_line.py --size 15 -- wine 'Z:\\abs\\path\\pbrain-Vireo15.exe'

In the position, the Opponent has two live threes far apart on the bottom row, so the Engine
loses unless it keeps making fours. Its only fours form a ladder: each four it makes is
blocked, and the stone it made the four with is one of three of the next four (the other
four-making cell of every rung leads nowhere). After the last rung the Engine has a double
four. The first move request therefore has to search the whole ladder, 2 x rungs + 1 plies
deep, every node on the way a forced block or an Engine node whose candidates were cut down
to the fours; every later request searches the rest of it. The program must follow the
ladder move by move and finish with the double four.

On a native Linux program the test also reads how much of the search thread's stack the
first request touched (the stack mapping's resident size before and after), and checks that
it is at least half a KiB per ply of the line: the line was searched to its end, a frame per ply.
(The per-node records live on the search's own heap stack; the frames hold the rest.)

Prints one line per failed check and "N passed, N failed"; exit status 1 on a failure.
"""

import argparse
import os
import re
import select
import subprocess
import sys
import time

START_SECONDS = 60  # a cold Wine may take a while to start the program
MOVE_SECONDS = 30   # each request has 20 s and ends as soon as the line is searched to its end
STACK_KIB = 64 * 1024  # the search thread's stack, as the program reserves it


class Line:
    def __init__(self, board, fours, blocks, double_fours):
        self.board = board          # rows from y = 0; X the Engine's stones, O the Opponent's
        self.fours = fours          # the Engine's ladder moves, in order
        self.blocks = blocks        # the Opponent's block of each
        self.double_fours = double_fours  # the Engine's final move: either of these cells

    def stones(self):
        for y, row in enumerate(self.board):
            for x, mark in enumerate(row):
                if mark != ".":
                    yield x, y, 1 if mark == "X" else 2


LINES = {
    20: Line(
        board=[
            "X.XX.OO..X......X..X",
            ".O...........X......",
            "O.X...O..X..........",
            "OXXOOO..X......X....",
            "..O...............XX",
            ".OOXX...X..X.......X",
            "XOXO..X...X.O.X.....",
            "X.OOXO.....XO.......",
            ".......X...O..XX.OO.",
            "O..........OX.......",
            "O.X......XO.X.....O.",
            "OX......OO...O..XO..",
            "......O...OO.XX..OX.",
            "..X....X....O..X....",
            "X..X..X.X.....X.O...",
            "X.......XO..........",
            "..XX.OOO..XX.OO....X",
            "O..O....O..O...X....",
            "O.......O...........",
            "...OOO.......OOO....",
        ],
        fours=[(4, 0), (0, 4), (0, 8), (4, 4), (4, 8), (0, 12), (0, 16), (4, 16), (8, 12), (8, 16), (12, 16),
               (16, 12), (12, 12), (12, 8)],
        blocks=[(1, 0), (3, 1), (0, 5), (1, 7), (4, 6), (3, 9), (0, 13), (1, 16), (5, 15), (8, 13), (9, 16),
                (13, 15), (15, 12), (12, 11)],
        double_fours=[(9, 5), (13, 9)],
    ),
    15: Line(
        board=[
            "X.XX.OOO.XX....",
            ".O.......OO.X..",
            "..X...O.XO..XX.",
            "OX.O.O.OX....O.",
            "...O..XX.OO...X",
            ".O.X....O......",
            "X.X.......X....",
            "X..O.O...X..X..",
            "..OO.XX..O....X",
            "O...X..O....X..",
            "O.X.X.O..X.X...",
            ".X.............",
            "..............X",
            "...............",
            "...OOO...OOO...",
        ],
        fours=[(4, 0), (0, 4), (0, 8), (4, 4), (8, 4), (8, 0), (12, 0), (12, 4), (8, 8), (4, 8)],
        blocks=[(1, 0), (3, 1), (0, 5), (1, 7), (5, 4), (8, 1), (11, 0), (12, 3), (11, 5), (7, 8)],
        double_fours=[(4, 7), (4, 11)],
    ),
}


class Program:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())
        self.process.stdin.flush()

    def read_line(self, seconds):
        deadline = time.monotonic() + seconds
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    return None
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.rstrip(b"\r").decode("latin-1")

    def stop(self):
        try:
            self.send("END")
            self.process.stdin.close()
            return self.process.wait(timeout=START_SECONDS)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
            return None


def stack_resident_kib(pid):
    """Resident KiB of the search thread's stack mapping, or None when there is none."""
    try:
        with open(f"/proc/{pid}/smaps") as smaps:
            text = smaps.read()
    except OSError:
        return None
    found = None
    for block in re.split(r"\n(?=[0-9a-f]+-[0-9a-f]+ )", text):
        size = re.search(r"^Size:\s+(\d+) kB", block, re.M)
        rss = re.search(r"^Rss:\s+(\d+) kB", block, re.M)
        if size and rss and STACK_KIB <= int(size.group(1)) <= STACK_KIB + 1024:
            found = int(rss.group(1))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, choices=sorted(LINES), required=True, help="board size of the build")
    parser.add_argument("command", nargs="+", help="the program, started by its absolute path")
    options = parser.parse_args()
    line = LINES[options.size]
    native = len(options.command) == 1
    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print(f"FAIL {what}")
        return ok

    program = Program(options.command)
    program.send(f"START {options.size}")
    if not check(program.read_line(START_SECONDS) == "OK", "START answered OK"):
        program.stop()
        print(f"{passed} passed, {failed} failed")
        return 1
    before = stack_resident_kib(program.process.pid) if native else None

    program.send("INFO timeout_turn 20000", "INFO time_left 1000000", "BOARD",
                 *(f"{x},{y},{who}" for x, y, who in line.stones()), "DONE")
    plies = 2 * len(line.fours) + 1
    requests = [("BOARD", {line.fours[0]})]
    requests += [(f"TURN {x},{y}", {line.fours[i + 1]}) for i, (x, y) in enumerate(line.blocks[:-1])]
    requests += [(f"TURN {line.blocks[-1][0]},{line.blocks[-1][1]}", set(line.double_fours))]
    for index, (request, expected) in enumerate(requests):
        if index > 0:
            program.send(request)
        started = time.monotonic()
        reply = program.read_line(MOVE_SECONDS)
        elapsed = time.monotonic() - started
        wanted = " or ".join(f"{x},{y}" for x, y in sorted(expected))
        if not check(reply is not None and re.fullmatch(r"\d+,\d+", reply) is not None
                     and tuple(map(int, reply.split(","))) in expected,
                     f"move {index + 1} of the ladder ({request}): got {reply!r} after {elapsed:.1f} s, "
                     f"expected {wanted}"):
            break
        if index == 0 and before is not None:
            after = stack_resident_kib(program.process.pid)
            print(f"first request: {plies} plies to the double four, search stack {after - before} KiB "
                  f"deeper than before the search ({after} KiB touched)")
            check(2 * (after - before) >= plies, f"the search stack grew by at least {plies / 2:.1f} KiB")
    status = program.stop()
    check(status == 0, f"END: exit status {status}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
