#!/usr/bin/env python3
"""A few fast games of a real build against itself under vireo-match: no illegal move, no
time-out, no crash, no stray output, and every result agrees with the rule.

Usage: test_match_engines.py <program> <board size> [unittest options]
"""

import json
import os
import sys
import tempfile
import unittest

import toolkit

PROGRAM = None
SIZE = None
TIMEOUT_TURN = 100


class SelfPlay(unittest.TestCase):
    def test_fast_games_are_clean(self):
        with tempfile.TemporaryDirectory() as folder:
            results = os.path.join(folder, "results.json")
            # The 15x15 games start from a three-stone opening sent by BOARD, the 20x20 games
            # from the empty board with BEGIN; both go on by TURN.
            first = "1" if SIZE == 15 else "2"
            done = toolkit.run_tool(
                [toolkit.MATCH, PROGRAM, PROGRAM, "--size", str(SIZE), "-n", "2",
                 "--timeout-turn", str(TIMEOUT_TURN), "--tolerance", "2000",
                 "--max-moves", "120", "--first-opening", first, "--json", results],
                timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            with open(results) as f:
                data = json.load(f)
        self.assertEqual(data["faults"], 0)
        for engine in data["engines"]:
            self.assertEqual(engine["games"], 2)
            self.assertLessEqual(engine["max_ms"], TIMEOUT_TURN + 2000)
        self.assertEqual([(g["black"], g["white"]) for g in data["games"]], [(1, 2), (2, 1)])
        for game in data["games"]:
            self.assertGreater(len(game["moves"]), game["opening_moves"])
            if SIZE == 20:
                # BEGIN on an empty board is answered with the centre.
                self.assertEqual(game["moves"][0], "10,10")
        toolkit.check_games_replay(self, data)
        print(done.stdout)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: test_match_engines.py <program> <board size> [unittest options]")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    SIZE = int(sys.argv.pop(1))
    unittest.main()
