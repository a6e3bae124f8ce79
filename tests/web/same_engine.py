#!/usr/bin/python3
"""The engine in the browser plays the native program's moves.

Positions come from games: vireo-match plays a few games of the native program against itself
on each board, and every position before the end of a game is a case. The native program and
the page's engine worker in headless chromium then get the same command sequence: START, INFO
timeout_turn 0 (one search iteration, the same at any speed), and every position as a BOARD
block. Their replies must be equal, line for line.

Usage: same_engine.py NATIVE_BUILD_DIR   (the site must be built in build-wasm/)"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, os.path.join(browser.PROJECT, "tools"))
import brainlib as bl  # noqa: E402

PROGRAMS = {15: "pbrain-Vireo15", 20: "pbrain-Vireo"}
MIN_POSITIONS = 50
NO_CLOCK = 2147483647


def game_positions(program, size, workdir):
    """Every position before the end of four self-play games, as move lists."""
    records = os.path.join(workdir, "games%d.txt" % size)
    subprocess.run([os.path.join(browser.PROJECT, "tools", "vireo-match"), program, program,
                    "-n", "4", "--size", str(size), "--timeout-turn", "50", "--max-moves", "60",
                    "--save", records, "--quiet"], check=True, stdout=subprocess.DEVNULL)
    positions = []
    for record in bl.read_records(records):
        board = bl.replay(record.moves, size, record.rule)
        end = len(record.moves) - (1 if board.outcome() else 0)
        positions += [record.moves[:n] for n in range(1, end + 1)]
    return positions


def command_groups(size, positions):
    """The command sequence, one group of lines per expected reply."""
    rule = 1 if bl.default_rule(size) == bl.STANDARD else 0
    groups = [["START %d" % size, "INFO timeout_turn 0", "INFO time_left %d" % NO_CLOCK,
               "INFO rule %d" % rule]]
    for moves in positions:
        board = bl.replay(moves, size)
        groups.append(["BOARD"] + ["%d,%d,%d" % s for s in board.protocol_stones(board.to_move())]
                      + ["DONE"])
    return groups


def native_replies(program, groups):
    brain = bl.Brain(program).start()
    try:
        replies = []
        for group in groups:
            brain.send(*group)
            line, _ = brain.read_line(30.0)
            replies.append([line])
        return replies
    finally:
        brain.stop()


BROWSER_RUN = """
const [size, groups, done] = arguments;
const worker = new Worker(`engine-worker.js?board=${size}`);
const replies = [];
worker.onerror = (event) => done({ error: event.message });
worker.onmessage = ({ data }) => {
  if (data.error) return done({ error: data.error });
  if (data.ready) return;
  replies.push(data.replies);
  if (replies.length === groups.length) { worker.terminate(); done({ replies }); }
};
for (const group of groups) worker.postMessage({ text: group.join("\\n") + "\\n" });
"""


def main(argv):
    if len(argv) != 1:
        raise SystemExit(__doc__)
    build = os.path.abspath(argv[0])
    failures = 0
    site = browser.Site()
    chromium = browser.Browser()
    try:
        chromium.driver.get(site.url)
        with tempfile.TemporaryDirectory(prefix="vireo-same-") as workdir:
            for size in (20, 15):
                program = os.path.join(build, PROGRAMS[size])
                positions = game_positions(program, size, workdir)
                if len(positions) < MIN_POSITIONS:
                    raise SystemExit("only %d positions from the games on %dx%d"
                                     % (len(positions), size, size))
                groups = command_groups(size, positions)
                expected = native_replies(program, groups)
                if expected[0] != ["OK"] or any(bl.parse_xy(r[0]) is None for r in expected[1:]):
                    raise SystemExit("the native program did not answer with moves: %s" % expected)
                got = chromium.driver.execute_async_script(BROWSER_RUN, size, groups)
                if "error" in got:
                    raise SystemExit("the browser engine failed: %s" % got["error"])
                differ = [(i, e, g) for i, (e, g) in enumerate(zip(expected, got["replies"]))
                          if e != g]
                for i, e, g in differ[:5]:
                    print("%dx%d position %d (%s): native %s, browser %s"
                          % (size, size, i, " ".join("%d,%d" % m for m in positions[i - 1]), e, g))
                print("%dx%d: %d positions, %d replies differ"
                      % (size, size, len(positions), len(differ)))
                failures += 1 if differ else 0
        errors = chromium.console_errors()
        if errors:
            print("console errors: %s" % errors)
            failures += 1
    finally:
        chromium.close()
        site.close()
    print("%d passed, %d failed" % (2 - min(failures, 2), min(failures, 2)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
