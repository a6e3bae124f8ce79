#!/usr/bin/python3
"""The page's engine plays the native program's moves.

Positions come from games: every position before the end of a self-play game of
tests/bench/games_<size>.txt is a case (over a thousand per board). The page's own game-move
path (EngineClient.play of web/engine.js, its worker and WebAssembly module, in headless
chromium) plays each position at 0 seconds a move (one search iteration, the same at any
speed), one after another in one engine, as a game would. The native program gets the same
command sequence: the client's start-up lines (START, INFO timeout_turn, INFO time_left
NO_CLOCK of web/engine.js, INFO rule), then for every position INFO timeout_turn 0 and the
BOARD block of its stones in the game's order. Every reply must be the page's move.

Then, at a fixed depth (EngineClient.play with { depth }), a few of the positions are played
each by a fresh engine (an empty table), and the report's node counts must equal those of
vireo-bench at that depth on the same positions.

Usage: same_engine.py NATIVE_BUILD_DIR   (the site must be built in build-wasm/)"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, os.path.join(browser.PROJECT, "tools"))
import brainlib as bl  # noqa: E402

PROGRAMS = {15: "pbrain-Vireo15", 20: "pbrain-Vireo"}
MIN_POSITIONS = 300
DEPTH_POSITIONS = 6
FIXED_DEPTH = 70  # tenths of a ply

BLANK = '<!doctype html><meta charset=utf-8><link rel=icon href="data:,"><title>same engine</title>'


def game_positions(size):
    """Every position before the end of the benchmark's self-play games (tests/bench), each
    once, as move lists."""
    path = os.path.join(browser.PROJECT, "tests", "bench", "games_%d.txt" % size)
    positions, seen = [], set()
    for record in bl.read_records(path, default_size=size):
        board = bl.replay(record.moves, size, record.rule)
        end = len(record.moves) - (1 if board.outcome() else 0)
        for n in range(1, end + 1):
            if tuple(record.moves[:n]) not in seen:
                seen.add(tuple(record.moves[:n]))
                positions.append(record.moves[:n])
    return positions


def page_position(size, moves):
    """The position as EngineClient takes it."""
    return {"size": size, "moves": [list(m) for m in moves],
            "black": [list(m) for m in moves[0::2]], "white": [list(m) for m in moves[1::2]],
            "toMove": 1 if len(moves) % 2 == 0 else 2}


def board_lines(moves):
    """The BOARD block of the stones in the game's order, 1 for the side to move."""
    mover = len(moves) % 2
    return (["BOARD"] + ["%d,%d,%d" % (x, y, 1 if i % 2 == mover else 2)
                         for i, (x, y) in enumerate(moves)] + ["DONE"])


def start_lines(size, no_clock):
    """What EngineClient sends at its start."""
    rule = 1 if bl.default_rule(size) == bl.STANDARD else 0
    return ["START %d" % size, "INFO timeout_turn 1000", "INFO time_left %d" % no_clock,
            "INFO rule %d" % rule]


def native_replies(program, size, no_clock, positions):
    brain = bl.Brain(program).start()
    try:
        brain.send(*start_lines(size, no_clock))
        line, _ = brain.read_line(30.0)
        if line != "OK":
            raise SystemExit("the native program answered START with %r" % line)
        replies = []
        for moves in positions:
            brain.send("INFO timeout_turn 0", *board_lines(moves))
            line, _ = brain.read_line(30.0)
            replies.append(bl.parse_xy(line))
        return replies
    finally:
        brain.stop()


def bench_nodes(build, size, depth, positions, workdir):
    """vireo-bench's node count per position at the depth."""
    path = os.path.join(workdir, "depth%d.txt" % size)
    with open(path, "w") as f:
        for moves in positions:
            f.write(" ".join(board_lines(moves)[1:-1]) + "\n")
    out = subprocess.run([os.path.join(build, "tools", "vireo-bench_%d" % size), "--file", path,
                          "--depth", str(depth)], check=True, capture_output=True, text=True).stdout
    return [int(n) for n in re.findall(r"nodes\s+(\d+)\s+time", out)]


# Runs an async body with `client(size)`: a fresh EngineClient made ready.
BROWSER_RUN = """
const done = arguments[arguments.length - 1];
const args = arguments[0];
const ready = async (e) => {
  const end = Date.now() + 60000;
  while (e.state === "loading" && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
  if (e.state !== "ready") throw new Error("engine " + e.state + ": " + e.failure);
  return e;
};
(async () => { %s })().then(done, (error) => done({ error: String(error.message || error) }));
"""

PLAY_GAME_MOVES = BROWSER_RUN % """
const e = await ready(new window.vireo.EngineClient(args.size));
const moves = [];
for (const position of args.positions) moves.push((await e.play(position, { seconds: 0 })).move);
e.dispose();
return { moves };"""

PLAY_FIXED_DEPTH = BROWSER_RUN % """
const e = await ready(new window.vireo.EngineClient(args.size));
const nodes = [];
for (const position of args.positions) {
  await ready(e);
  nodes.push((await e.play(position, { depth: args.depth })).report.nodes);
  e.restart();  // the next position starts from an empty table, as the benchmark's do
}
e.dispose();
return { nodes };"""


def main(argv):
    if len(argv) != 1:
        raise SystemExit(__doc__)
    build = os.path.abspath(argv[0])
    failures = 0
    with tempfile.TemporaryDirectory(prefix="vireo-same-") as workdir:
        site_copy = os.path.join(workdir, "site")
        os.mkdir(site_copy)
        for name in os.listdir(browser.SITE):
            with open(os.path.join(browser.SITE, name), "rb") as src, \
                    open(os.path.join(site_copy, name), "wb") as dst:
                dst.write(src.read())
        with open(os.path.join(site_copy, "same-engine.html"), "w") as f:
            f.write(BLANK)
        site = browser.Site(site_copy)
        chromium = browser.Browser()
        driver = chromium.driver
        try:
            driver.get(site.url + "same-engine.html")
            constants = driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                import("./engine.js").then((m) => {
                  window.vireo = m;
                  done({ noClock: m.NO_CLOCK });
                });""")
            for size in (20, 15):
                program = os.path.join(build, PROGRAMS[size])
                positions = game_positions(size)
                if len(positions) < MIN_POSITIONS:
                    raise SystemExit("only %d positions from the games on %dx%d"
                                     % (len(positions), size, size))
                expected = native_replies(program, size, constants["noClock"], positions)
                if any(r is None for r in expected):
                    raise SystemExit("the native program did not answer with moves: %s" % expected)
                got = driver.execute_async_script(
                    PLAY_GAME_MOVES, {"size": size,
                                      "positions": [page_position(size, m) for m in positions]})
                if "error" in got:
                    raise SystemExit("the page's engine failed: %s" % got["error"])
                differ = [(i, e, g) for i, (e, g) in enumerate(zip(expected, got["moves"]))
                          if list(e) != g]
                for i, e, g in differ[:5]:
                    print("%dx%d position %d (%s): native %s, page %s"
                          % (size, size, i, " ".join("%d,%d" % m for m in positions[i]), e, g))
                print("%dx%d: %d game moves at 0 s, %d differ"
                      % (size, size, len(positions), len(differ)))
                failures += 1 if differ or len(got["moves"]) != len(positions) else 0

                step = len(positions) // DEPTH_POSITIONS
                chosen = [positions[step // 2 + i * step] for i in range(DEPTH_POSITIONS)]
                bench = bench_nodes(build, size, FIXED_DEPTH, chosen, workdir)
                got = driver.execute_async_script(
                    PLAY_FIXED_DEPTH, {"size": size, "depth": FIXED_DEPTH,
                                 "positions": [page_position(size, m) for m in chosen]})
                if "error" in got:
                    raise SystemExit("the page's engine failed: %s" % got["error"])
                same = bench == got["nodes"]
                print("%dx%d: depth %d, nodes per position: benchmark %s, page %s: %s"
                      % (size, size, FIXED_DEPTH, bench, got["nodes"],
                         "equal" if same else "DIFFERENT"))
                failures += 0 if same else 1
            errors = chromium.console_errors()
            if errors:
                print("console errors: %s" % errors)
                failures += 1
        finally:
            chromium.close()
            site.close()
    print("%d passed, %d failed" % (4 - min(failures, 4), min(failures, 4)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
