#!/usr/bin/env python3
"""A small brain that speaks the manager protocol, for testing the tools.

It plays the first empty cell in row order, or the next free cell of --script, and can be told
to misbehave from its --after-th move request on (1 = the first):

  legal      always play a legal move (the default)
  occupied   answer a cell that already holds a stone
  offboard   answer a cell just off the board
  garbage    answer a line that is no move
  error      answer an ERROR line
  twolines   answer the move followed by a second line in the same write
  late       answer a legal move after --delay-ms milliseconds
  budget     answer a legal move after the timeout_turn of the last INFO (default 5000 ms)
  crash      exit with status 3 without answering
  stubborn   ignore END and SIGTERM (only SIGKILL ends it)

With --check-path it refuses to run when started by a relative path, as our programs do.
"""

import argparse
import os
import re
import signal
import sys
import time

PATH_ERROR = ("ERROR Failed to parse the path, make sure you run the engine using "
              "absolute path")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="legal")
    ap.add_argument("--after", type=int, default=1)
    ap.add_argument("--delay-ms", type=int, default=30000)
    ap.add_argument("--script", default="", help="moves to prefer, 'x,y x,y ...'")
    ap.add_argument("--size", type=int, default=0, help="the only size START accepts")
    ap.add_argument("--check-path", action="store_true")
    args = ap.parse_args()

    def say(line):
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    if args.check_path and not os.path.isabs(os.path.dirname(sys.argv[0])):
        say(PATH_ERROR)
        return
    if args.mode == "stubborn":
        signal.signal(signal.SIGTERM, signal.SIG_IGN)

    script = [tuple(int(v) for v in m.split(",")) for m in args.script.split()]
    size = 0
    timeout_turn = 5000
    board = {}  # (x, y) -> 1 own, 2 opponent
    requests = 0

    def free(cell):
        return 0 <= cell[0] < size and 0 <= cell[1] < size and cell not in board

    def choose():
        for cell in script:
            if free(cell):
                return cell
        for y in range(size):
            for x in range(size):
                if (x, y) not in board:
                    return (x, y)
        return (0, 0)

    def request_move():
        nonlocal requests
        requests += 1
        mode = args.mode if requests >= args.after else "legal"
        if mode == "crash":
            os._exit(3)
        if mode == "late":
            time.sleep(args.delay_ms / 1000)
        if mode == "budget":
            time.sleep(timeout_turn / 1000)
        if mode == "occupied" and board:
            say("%d,%d" % next(iter(board)))
            return
        if mode in ("offboard", "occupied"):
            say("%d,0" % size)
            return
        if mode == "garbage":
            say("hello there")
            return
        if mode == "error":
            say("ERROR fake failure")
            return
        cell = choose()
        board[cell] = 1
        if mode == "twolines":
            sys.stdout.write("%d,%d\nMESSAGE one line too many\n" % cell)
            sys.stdout.flush()
        else:
            say("%d,%d" % cell)

    xy = re.compile(r"^\s*(-?\d+)\s*,\s*(-?\d+)\s*(?:,\s*(-?\d+)\s*)?$")
    for raw in sys.stdin:
        line = raw.rstrip("\r\n")
        words = line.split()
        command = words[0].upper() if words else ""
        if command == "START":
            wanted = args.size or (int(words[1]) if len(words) > 1 and words[1].isdigit() else 0)
            if len(words) != 2 or not words[1].isdigit() or int(words[1]) != wanted \
                    or not 5 <= wanted <= 26:
                say("ERROR unsupported size")
                continue
            size = wanted
            board.clear()
            say("OK")
        elif command == "INFO" or command == "CONFIG":
            if words[1:2] == ["timeout_turn"] and len(words) == 3 and words[2].isdigit():
                timeout_turn = int(words[2])
        elif command == "ABOUT":
            say('name="fake", version="1", argv="%s"' % " ".join(sys.argv[1:]))
        elif command == "BEGIN":
            board.clear()
            request_move()
        elif command == "TURN":
            m = xy.match(line[4:])
            cell = (int(m.group(1)), int(m.group(2))) if m and m.group(3) is None else None
            if cell is None or not free(cell):
                say("ERROR Invalid coordinates")
                continue
            board[cell] = 2
            request_move()
        elif command == "BOARD":
            board.clear()
            bad = False
            for raw_stone in sys.stdin:
                stone = raw_stone.rstrip("\r\n")
                if stone.upper() == "DONE":
                    break
                m = xy.match(stone)
                cell = (int(m.group(1)), int(m.group(2))) if m and m.group(3) else None
                if cell is None or not free(cell) or m.group(3) not in ("1", "2"):
                    bad = True
                    continue
                board[cell] = int(m.group(3))
            if bad:
                say("ERROR bad BOARD block")
                continue
            request_move()
        elif command == "END":
            if args.mode == "stubborn":
                continue
            return
        else:
            say("UNKNOWN command " + command)
    if args.mode == "stubborn":
        while True:
            time.sleep(1)


if __name__ == "__main__":
    main()
