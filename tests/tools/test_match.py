#!/usr/bin/env python3
"""vireo-match against the fake brain: every kind of fault is caught and counted, normal games
are adjudicated by the rule, openings reach both brains."""

import json
import os
import tempfile
import time
import unittest

import toolkit
from toolkit import brainlib as bl


class MatchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.good = toolkit.fake_wrapper(self.dir, "good", "--check-path")

    def tearDown(self):
        self.folder.cleanup()

    def match(self, engine1, engine2, *options, expect_status=None):
        """Runs vireo-match and returns (exit status, JSON results, standard output)."""
        results = os.path.join(self.dir, "results.json")
        if os.path.exists(results):
            os.remove(results)
        done = toolkit.run_tool([toolkit.MATCH, engine1, engine2, "--json", results]
                                + list(options), cwd=self.dir)
        if expect_status is not None:
            self.assertEqual(done.returncode, expect_status, done.stdout + done.stderr)
        data = None
        if os.path.exists(results):
            with open(results) as f:
                data = json.load(f)
        return done.returncode, data, done.stdout

    def check_games_replay(self, data):
        toolkit.check_games_replay(self, data)


class Faults(MatchTest):
    # The fake misbehaves from its third move request on; in both games (one per colour) the
    # fault must be counted under its kind and cost the game.
    CASES = [("occupied", "illegal", "is already taken"),
             ("offboard", "illegal", "is off the 15x15 board"),
             ("garbage", "illegal", "which is not a move"),
             ("error", "protocol", "answered 'ERROR fake failure'"),
             ("twolines", "protocol", "and then 'MESSAGE one line too many'"),
             ("late", "timeout", "gave no reply within 400 ms"),
             ("crash", "crash", "exit status 3")]

    def test_each_fault_is_detected_and_counted(self):
        for mode, kind, message in self.CASES:
            with self.subTest(mode):
                bad = toolkit.fake_wrapper(self.dir, mode, "--mode", mode, "--after", "3",
                                           "--delay-ms", "20000")
                start = time.monotonic()
                status, data, out = self.match(self.good, bad, "--size", "15",
                                               "--timeout-turn", "100", "--tolerance", "300",
                                               "--grace", "500", expect_status=1)
                # A late brain is given up on at once, not waited for.
                self.assertLess(time.monotonic() - start, 15)
                good, faulty = data["engines"]
                self.assertEqual(faulty[kind], 2)
                self.assertEqual(sum(faulty[k] for k in ("illegal", "timeout", "crash",
                                                         "protocol")), 2)
                self.assertEqual((faulty["losses"], good["wins"]), (2, 2))
                self.assertEqual(sum(good[k] for k in ("illegal", "timeout", "crash",
                                                       "protocol")), 0)
                for game in data["games"]:
                    [fault] = game["faults"]
                    self.assertEqual((fault["engine"], fault["kind"]), (2, kind))
                    self.assertIn(message, fault["message"])
                    self.assertEqual(game["reason"], "%s by %s" % (
                        kind, "white" if game["white"] == 2 else "black"))
                self.assertIn("%s: " % kind, out)
                self.check_games_replay(data)

    def test_allow_faults_and_start_failures(self):
        bad = toolkit.fake_wrapper(self.dir, "crash", "--mode", "crash")
        status, data, _ = self.match(self.good, bad, "--size", "15", "-n", "1",
                                     "--allow-faults", expect_status=0)
        self.assertEqual(data["engines"][1]["crash"], 1)
        # A brain that refuses the board size loses without a move being played; one that
        # refuses to run from a relative path never gets there.
        picky = toolkit.fake_wrapper(self.dir, "picky", "--size", "20")
        status, data, _ = self.match(picky, self.good, "--size", "15", "-n", "1",
                                     expect_status=1)
        [game] = data["games"]
        self.assertEqual((game["winner"], game["moves"]), ("white", ["7,7", "8,7", "8,8"]))
        self.assertIn("answered START with 'ERROR unsupported size'",
                      game["faults"][0]["message"])
        self.assertEqual(data["engines"][0]["protocol"], 1)

    def test_output_nobody_asked_for_is_a_fault(self):
        # The second line comes 100 ms after the move, while the opponent thinks for 1.5 s;
        # it is found before the brain's next request.
        slow_second = os.path.join(self.dir, "chatty")
        with open(slow_second, "w") as f:
            f.write("#!/bin/sh\n"
                    "while read -r line; do\n"
                    "  case $line in\n"
                    "    START*) echo OK ;;\n"
                    "    TURN*|BEGIN|DONE) n=$((n + 1)); echo \"$n,14\"; sleep 0.1; "
                    "echo MESSAGE late ;;\n"
                    "    END) exit 0 ;;\n"
                    "  esac\n"
                    "done\n")
        os.chmod(slow_second, 0o755)
        thinker = toolkit.fake_wrapper(self.dir, "thinker", "--mode", "late",
                                       "--delay-ms", "1500")
        status, data, _ = self.match(thinker, slow_second, "--size", "15", "-n", "1",
                                     "--timeout-turn", "5000",
                                     "--openings", self.opening_file("7,7"),
                                     expect_status=1)
        [fault] = data["games"][0]["faults"]
        self.assertEqual((fault["engine"], fault["kind"]), (2, "protocol"))
        self.assertIn("wrote 'MESSAGE late' without being asked", fault["message"])

    def opening_file(self, *records):
        path = os.path.join(self.dir, "openings.txt")
        with open(path, "w") as f:
            for moves in records:
                f.write("board 15 standard\n%s\n" % moves)
        return path


class Games(MatchTest):
    def test_normal_games_alternate_colours_and_end_by_the_rule(self):
        for size in (15, 20):
            with self.subTest(size=size):
                status, data, out = self.match(self.good, self.good, "--size", str(size),
                                               "-n", "4", expect_status=0)
                self.assertEqual(data["rule"], bl.default_rule(size))
                games = data["games"]
                self.assertEqual([(g["black"], g["white"]) for g in games],
                                 [(1, 2), (2, 1), (1, 2), (2, 1)])
                self.assertEqual([g["opening"] for g in games], [1, 1, 2, 2])
                self.assertEqual(games[2]["opening_moves"], 0)  # BEGIN
                centre = size // 2
                self.assertEqual(games[0]["moves"][:3],
                                 ["%d,%d" % (centre, centre), "%d,%d" % (centre + 1, centre),
                                  "%d,%d" % (centre + 1, centre + 1)])
                self.assertTrue(all(g["reason"] == "five" for g in games))
                self.check_games_replay(data)
                first = data["engines"][0]
                self.assertEqual(first["wins"] + first["losses"] + first["draws"], 4)
                # The printed records are the same games, readable as openings.
                records = bl.parse_records(out[out.index("\n# game 1"):])
                self.assertEqual([[bl.format_xy(m) for m in r.moves] for r in records],
                                 [g["moves"] for g in games])

    def test_standard_six_plays_on_where_freestyle_wins(self):
        # Black to move with 0,0..3,0 and 5,0: the fake's first empty cell, 4,0, makes six.
        path = os.path.join(self.dir, "six.txt")
        with open(path, "w") as f:
            f.write("board 15\n0,0 0,10 1,0 2,10 2,0 4,10 3,0 6,10 5,0 8,10\n")
        _, data, _ = self.match(self.good, self.good, "--size", "15", "--rule", "freestyle",
                                "-n", "1", "--openings", path, expect_status=0)
        [game] = data["games"]
        self.assertEqual((len(game["moves"]), game["moves"][-1], game["winner"],
                          game["reason"]), (11, "4,0", "black", "line of 6"))
        _, data, _ = self.match(self.good, self.good, "--size", "15", "-n", "1",
                                "--openings", path, expect_status=0)
        [game] = data["games"]
        self.assertEqual(game["moves"][10], "4,0")
        self.assertGreater(len(game["moves"]), 11)
        self.assertEqual(game["reason"], "five")
        self.check_games_replay(data)

    def test_openings_from_files(self):
        path = os.path.join(self.dir, "saved.txt")
        bl.write_record(path, bl.Record(15, None, [(7, 7), (7, 8), (9, 9), (6, 6)],
                                        ["a saved game"]))
        # Cells as the page names them and blanks after commas, as people write them.
        other = os.path.join(self.dir, "more.txt")
        with open(other, "w") as f:
            f.write("board 15\nd4 4, 4 f6\nboard 15\nk11\n")
        _, data, _ = self.match(self.good, self.good, "--size", "15", "-n", "6",
                                "--openings", path, "--openings", other,
                                "--opening-plies", "3", expect_status=0)
        starts = [g["moves"][:g["opening_moves"]] for g in data["games"]]
        self.assertEqual(starts, [["7,7", "7,8", "9,9"]] * 2 + [["3,3", "4,4", "5,5"]] * 2
                         + [["10,10"]] * 2)
        self.check_games_replay(data)

    def test_unusable_openings_are_refused(self):
        finished = os.path.join(self.dir, "won.txt")
        with open(finished, "w") as f:
            f.write("board 15\n0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0\n")
        wrong_size = os.path.join(self.dir, "big.txt")
        with open(wrong_size, "w") as f:
            f.write("board 20\n10,10\n")
        broken = os.path.join(self.dir, "broken.txt")
        with open(broken, "w") as f:
            f.write("board 15\n7,7 7,7\n")
        position = os.path.join(self.dir, "position.txt")  # a set-up, as the page saves it
        with open(position, "w") as f:
            f.write("board 15\nsetup black 7,7 white 8,8 next black\n6,6\n")
        for path, message in ((finished, "is a finished game; use --opening-plies"),
                              (wrong_size, "is for the 20x20 board, the match is on 15x15"),
                              (broken, "7,7 is played twice"),
                              (position, "is a set-up position; openings are games from the empty board")):
            with self.subTest(path):
                done = toolkit.run_tool([toolkit.MATCH, self.good, self.good, "--size", "15",
                                         "--openings", path])
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr)
        done = toolkit.run_tool([toolkit.MATCH, self.good, self.good, "--size", "15",
                                 "--openings", finished, "--opening-plies", "8", "-n", "1"])
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_clock_is_sent_and_spent(self):
        # With a per-game clock the fake that takes 300 ms a move runs out of 1000 ms.
        slow = toolkit.fake_wrapper(self.dir, "slow", "--mode", "late", "--delay-ms", "300")
        _, data, _ = self.match(self.good, slow, "--size", "15", "-n", "1",
                                "--time-left", "1000", "--tolerance", "100",
                                expect_status=1)
        [game] = data["games"]
        self.assertEqual(game["faults"][0]["kind"], "timeout")
        self.assertIn(len(game["moves"]), range(7, 12))

    def test_each_program_gets_its_own_time_per_move(self):
        # Fakes that take their whole timeout_turn: the first gets 600 ms, the second 100 ms,
        # and each is held to its own limit (a shared 100 ms limit would time the first out).
        first = toolkit.fake_wrapper(self.dir, "first", "--mode", "budget")
        second = toolkit.fake_wrapper(self.dir, "second", "--mode", "budget")
        status, data, out = self.match(first, second, "--size", "15", "-n", "2",
                                       "--max-moves", "8", "--timeout-turn1", "600",
                                       "--timeout-turn2", "100", "--tolerance", "300")
        self.assertEqual(status, 0, out)
        self.assertIn("timeout_turn 600 / 100 ms", out)
        one, two = data["engines"]
        self.assertEqual((one["timeout_turn"], two["timeout_turn"]), (600, 100))
        self.assertGreaterEqual(one["avg_ms"], 550)
        self.assertLess(two["avg_ms"], 400)


if __name__ == "__main__":
    unittest.main()
