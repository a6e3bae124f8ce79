#!/usr/bin/env python3
"""The shared tool module: winning rules, cell notation, game records and brain processes."""

import os
import signal
import sys
import tempfile
import time
import unittest

import toolkit
from toolkit import brainlib as bl


def board_with(size, rule, black, white=()):
    """A board holding the given stones (no move order needed for the line tests)."""
    board = bl.Board(size, rule)
    for cells, colour in ((black, bl.BLACK), (white, bl.WHITE)):
        for x, y in cells:
            board.cells[y][x] = colour
    return board


def run(start, step, count):
    (x, y), (dx, dy) = start, step
    return [(x + i * dx, y + i * dy) for i in range(count)]


class WinningRules(unittest.TestCase):
    # name, size, black stones, white stones, last stone, winning length or None for
    # (freestyle, standard)
    CASES = [
        ("five across", 15, run((3, 7), (1, 0), 5), [], (5, 7), (5, 5)),
        ("six across", 15, run((3, 7), (1, 0), 6), [], (8, 7), (6, None)),
        ("seven across, last stone inside", 20, run((3, 7), (1, 0), 7), [], (6, 7), (7, None)),
        ("five down", 15, run((4, 2), (0, 1), 5), [], (4, 2), (5, 5)),
        ("six down", 20, run((4, 2), (0, 1), 6), [], (4, 4), (6, None)),
        ("five on the diagonal", 15, run((2, 3), (1, 1), 5), [], (6, 7), (5, 5)),
        ("six on the diagonal", 15, run((2, 3), (1, 1), 6), [], (4, 5), (6, None)),
        ("five on the anti-diagonal", 20, run((9, 1), (-1, 1), 5), [], (7, 3), (5, 5)),
        ("six on the anti-diagonal", 15, run((9, 1), (-1, 1), 6), [], (9, 1), (6, None)),
        ("four is no win", 15, run((3, 7), (1, 0), 4), [], (6, 7), (None, None)),
        ("five broken by a stone of the other colour", 15,
         run((3, 7), (1, 0), 2) + run((6, 7), (1, 0), 3), [(5, 7)], (7, 7), (None, None)),
        ("five with both ends blocked", 15, run((3, 7), (1, 0), 5), [(2, 7), (8, 7)], (3, 7),
         (5, 5)),
        ("five and one more after a gap", 15, run((3, 7), (1, 0), 5) + [(9, 7)], [], (7, 7),
         (5, 5)),
        ("five in the top left corner", 15, run((0, 0), (1, 0), 5), [], (0, 0), (5, 5)),
        ("five down the right edge", 15, run((14, 10), (0, 1), 5), [], (14, 14), (5, 5)),
        ("six along the bottom edge", 20, run((14, 19), (1, 0), 6), [], (19, 19), (6, None)),
        ("diagonal into the far corner", 20, run((15, 15), (1, 1), 5), [], (19, 19), (5, 5)),
        ("anti-diagonal from the top right corner", 15, run((14, 0), (-1, 1), 5), [],
         (10, 4), (5, 5)),
    ]

    def test_lines_by_rule(self):
        for name, size, black, white, last, expected in self.CASES:
            for rule, want in zip((bl.FREESTYLE, bl.STANDARD), expected):
                with self.subTest(name, rule=rule):
                    line = board_with(size, rule, black, white).five_at(last)
                    self.assertEqual(len(line) if line else None, want)
                    if line:
                        self.assertIn(last, line)

    def test_standard_six_beside_a_crossing_five(self):
        # The stone at 5,7 makes a six across and a five down: the five wins.
        black = run((0, 7), (1, 0), 6) + run((5, 3), (0, 1), 4)
        line = board_with(15, bl.STANDARD, black).five_at((5, 7))
        self.assertEqual(line, run((5, 3), (0, 1), 5))

    def test_outcome_of_played_games(self):
        # Black builds a six in standard: no result; the same moves in freestyle win.
        black = [(0, 0), (1, 0), (2, 0), (3, 0), (5, 0), (4, 0)]
        white = [(0, 5), (2, 5), (4, 5), (6, 5), (8, 5)]
        moves = [m for pair in zip(black, white) for m in pair] + [black[-1]]
        self.assertIsNone(bl.replay(moves, 15, bl.STANDARD).outcome())
        kind, colour, line = bl.replay(moves, 15, bl.FREESTYLE).outcome()
        self.assertEqual((kind, colour, len(line)), ("five", bl.BLACK, 6))

    def test_full_board_without_five_is_a_draw(self):
        rows = ["XXOOX", "OOXXO", "XXOOX", "OOXXO", "XXOOX"]
        black = [(x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c == "X"]
        white = [(x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c == "O"]
        moves = [m for pair in zip(black, white) for m in pair] + black[len(white):]
        board = bl.replay(moves, 5)
        self.assertEqual(board.outcome(), ("full", None, None))

    def test_replay_refuses_faulty_games(self):
        with self.assertRaisesRegex(ValueError, "move 3: 7,7 is already taken"):
            bl.replay([(7, 7), (8, 8), (7, 7)], 15)
        with self.assertRaisesRegex(ValueError, "move 2: 15,0 is off the 15x15 board"):
            bl.replay([(7, 7), (15, 0)], 15)
        five = [(x, 0) for x in range(5)]
        moves = [m for pair in zip(five, [(x, 3) for x in range(5)]) for m in pair]
        with self.assertRaisesRegex(ValueError, "move 10 .* follows the end of the game"):
            bl.replay(moves, 15)

    def test_protocol_stones_are_relative_to_the_receiver(self):
        board = bl.replay([(7, 7), (8, 8), (9, 9)], 15)
        self.assertEqual(board.protocol_stones(bl.WHITE),
                         [(7, 7, 2), (8, 8, 1), (9, 9, 2)])
        self.assertEqual(board.protocol_stones(bl.BLACK),
                         [(7, 7, 1), (8, 8, 2), (9, 9, 1)])


class CellNotation(unittest.TestCase):
    GOOD = [("h8", 15, (7, 7)), ("A1", 15, (0, 0)), ("o15", 15, (14, 14)),
            ("t20", 20, (19, 19)), ("i9", 20, (8, 8)), (" j 10 ", 20, (9, 9)),
            ("7,8", 15, (7, 8)), (" 7 , 8 ", 15, (7, 8)), ("0,14", 15, (0, 14)),
            ("19,0", 20, (19, 0))]
    OFF_BOARD = [("p1", 15), ("a16", 15), ("a0", 15), ("u3", 20), ("15,0", 15), ("0,20", 20)]
    NOT_CELLS = ["", "zz", "h", "8", "-1,3", "7;8", "7,8,1", "h8h", "+7,8"]

    def test_typed_cells(self):
        for text, size, cell in self.GOOD:
            with self.subTest(text):
                self.assertEqual(bl.parse_cell(text, size), cell)
        for text, size in self.OFF_BOARD:
            with self.subTest(text), self.assertRaisesRegex(ValueError, "off the board"):
                bl.parse_cell(text, size)
        for text in self.NOT_CELLS:
            with self.subTest(text), self.assertRaisesRegex(ValueError, "is not a cell"):
                bl.parse_cell(text, 15)

    def test_protocol_replies(self):
        self.assertEqual(bl.parse_xy("10,9"), (10, 9))
        self.assertEqual(bl.parse_xy("  3 ,4 "), (3, 4))
        for text in ("", "10", "10,", ",9", "1,2,3", "-1,2", "a,b", "OK", "10.9"):
            with self.subTest(text):
                self.assertIsNone(bl.parse_xy(text))

    def test_names_and_cells_agree_on_every_cell(self):
        for size in (15, 20):
            for y in range(size):
                for x in range(size):
                    self.assertEqual(bl.parse_cell(bl.cell_name((x, y)), size), (x, y))
        self.assertEqual(bl.cell_name((7, 7)), "h8")


class GameRecords(unittest.TestCase):
    def test_round_trip(self):
        moves = bl.replay([(7, 7), (8, 7), (8, 8), (6, 6), (9, 9), (0, 14), (14, 0),
                           (1, 2), (3, 4), (5, 6), (10, 11), (12, 13)], 15).moves
        for size, rule in ((15, bl.STANDARD), (20, bl.FREESTYLE), (15, bl.FREESTYLE)):
            with self.subTest(size=size, rule=rule):
                text = bl.format_record(bl.Record(size, rule, moves, ["result: none", ""]))
                [back] = bl.parse_records(text)
                self.assertEqual((back.size, back.rule, back.moves, back.comments),
                                 (size, rule, moves, ["result: none", ""]))

    def test_several_records_and_forms_of_writing(self):
        text = ("# first\nboard 15\n7,7 8,8\n\n9,9   # inline note\n"
                "board 20 FREESTYLE\n10,10\n# second ends\n")
        first, second = bl.parse_records(text)
        self.assertEqual((first.size, first.rule, first.moves, first.comments),
                         (15, bl.STANDARD, [(7, 7), (8, 8), (9, 9)], ["first"]))
        self.assertEqual((second.size, second.rule, second.moves), (20, bl.FREESTYLE,
                                                                   [(10, 10)]))
        [plain] = bl.parse_records("7,7 8,8 9,9\n", default_size=15)
        self.assertEqual((plain.size, plain.moves), (15, [(7, 7), (8, 8), (9, 9)]))
        self.assertEqual(bl.parse_records("# nothing\n"), [])

    def test_cell_names_and_blanks_beside_commas(self):
        # What the page writes and what people type: names as the page shows them (column
        # letter, row from 1), "x, y" with blanks after or before the comma, in any mix.
        cases = [("board 15\nh8 i9 j10\n", [(7, 7), (8, 8), (9, 9)]),
                 ("board 15\nH8 a1 o15\n", [(7, 7), (0, 0), (14, 14)]),
                 ("board 15\n7, 7 8 ,8   9 , 9\n", [(7, 7), (8, 8), (9, 9)]),
                 ("board 20\nt20 0, 0 k11\n", [(19, 19), (0, 0), (10, 10)])]
        for text, moves in cases:
            with self.subTest(text):
                [record] = bl.parse_records(text)
                self.assertEqual(record.moves, moves)

    def test_faults_name_the_line(self):
        cases = [("board 15\n7,7 h\n", "x:2: 'h' is not a move"),
                 ("board 15\n7,7 h0\n", "x:2: 'h0' is not a move"),
                 ("board 15\n7,7 8,8,\n", "x:2: '8,8,' is not a move"),
                 ("board 15\n7,7 p3\n", "x:2: p3 is off the 15x15 board"),
                 ("board 15\n7,7 a16\n", "x:2: a16 is off the 15x15 board"),
                 ("board 15\nh8 7,7\n", "x:2: 7,7 is played twice"),
                 ("board 15\n7,7\n15,3\n", "x:3: 15,3 is off the 15x15 board"),
                 ("board 15\n7,7 8,8 7,7\n", "x:2: 7,7 is played twice"),
                 ("7,7\n", "x:1: moves before any 'board' header"),
                 ("board 15 renju\n", "x:1: unknown rule 'renju'"),
                 ("board 4\n", "x:1: board size 4 is outside"),
                 ("board fifteen\n", "x:1: the header is")]
        for text, message in cases:
            with self.subTest(text), self.assertRaisesRegex(bl.RecordError, message):
                bl.parse_records(text, source="x")

    def test_set_up_records(self):
        # The page saves set-up positions with a 'setup' line after the header; records
        # without one read as before (no set-up).
        setup = bl.Setup([(7, 7), (8, 8)], [(8, 7)], bl.WHITE)
        text = bl.format_record(bl.Record(15, None, [(1, 1), (2, 2)], ["study"], setup))
        self.assertIn("\nsetup black 7,7 8,8 white 8,7 next white\n", text)
        [back] = bl.parse_records(text)
        self.assertEqual((back.setup, back.moves, back.comments), (setup, [(1, 1), (2, 2)], ["study"]))
        [empty] = bl.parse_records("board 20\nsetup black white next black\n")
        self.assertEqual((empty.setup, empty.moves), (bl.Setup(), []))
        self.assertIsNone(bl.parse_records("board 15\n7,7\n")[0].setup)
        cases = [("board 15\nsetup black 7,7 white 7,7 next white\n", "x:2: 7,7 is played twice"),
                 ("board 15\nsetup black 7,7 white 8,8 next white\n7,7\n", "x:3: 7,7 is played twice"),
                 ("board 15\n7,7\nsetup black white next black\n", "x:3: a set-up comes once"),
                 ("board 15\nsetup black 1,1 white\n", "x:2: the set-up is 'setup black"),
                 ("board 15\nsetup white 1,1 black next white\n", "x:2: the set-up is"),
                 ("board 15\nsetup black white next red\n", "x:2: the set-up is")]
        for text, message in cases:
            with self.subTest(text), self.assertRaisesRegex(bl.RecordError, message):
                bl.parse_records(text, source="x")

    def test_records_with_variations_read_as_their_line(self):
        # The page writes the other lines of a studied game as comment lines after the moves:
        # the tools read the game's line, a set-up too, as from a record without them.
        for setup, head in ((None, ""), (bl.Setup([(1, 1)], [(2, 2)], bl.WHITE),
                                         "setup black 1,1 white 2,2 next white\n")):
            text = ("# vireo web 2027-01-05 03:30:00\nboard 15 standard\n%s7,7 8,8 8,7\n"
                    "# variation 7,7 8,8 10,10 11,11 2,2\n# variation 7,7 8,8 10,10 11,11 12,12\n"
                    % head)
            with self.subTest(setup=setup):
                [record] = bl.parse_records(text)
                self.assertEqual((record.size, record.setup, record.moves),
                                 (15, setup, [(7, 7), (8, 8), (8, 7)]))

    def test_written_file_reads_back(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "game.txt")
            bl.write_record(path, bl.Record(20, None, [(10, 10), (11, 11)], ["c"]))
            self.assertEqual(os.listdir(folder), ["game.txt"])
            [record] = bl.read_records(path)
            self.assertEqual((record.size, record.rule, record.moves),
                             (20, bl.FREESTYLE, [(10, 10), (11, 11)]))


class BrainProcesses(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.brains = []

    def tearDown(self):
        for brain in self.brains:
            brain.stop(grace=0.2)
            self.assertIsNotNone(brain.proc.returncode)
        self.folder.cleanup()

    def brain(self, *args, **kwargs):
        path = toolkit.fake_wrapper(self.folder.name, "fake", *args)
        brain = bl.Brain(path, **kwargs).start()
        self.brains.append(brain)
        return brain

    def test_conversation_and_clean_end(self):
        brain = self.brain()
        brain.send("START 15", "BEGIN")
        self.assertEqual(brain.read_line(10)[0], "OK")
        self.assertEqual(brain.read_line(10)[0], "0,0")
        self.assertEqual(brain.pending_output(wait=0.1), [])
        brain.stop(grace=10)
        self.assertEqual(brain.proc.returncode, 0)

    def test_relative_path_and_launcher_prefix_start_by_absolute_path(self):
        here = os.getcwd()
        os.chdir(toolkit.HERE)
        try:
            brain = bl.Brain("fake_brain.py", launcher=[sys.executable]).start()
        finally:
            os.chdir(here)
        self.brains.append(brain)
        self.assertEqual(brain.proc.args, [sys.executable, toolkit.FAKE])
        brain.send("START 20")
        self.assertEqual(brain.read_line(10)[0], "OK")

    def test_time_out_is_measured_from_the_request(self):
        brain = self.brain("--mode", "late", "--delay-ms", "1500")
        brain.send("START 15", "BEGIN")
        self.assertEqual(brain.read_line(10)[0], "OK")
        start = time.monotonic()
        with self.assertRaises(bl.BrainError) as caught:
            brain.read_line(0.3)
        self.assertEqual(caught.exception.kind, "timeout")
        self.assertGreaterEqual(time.monotonic() - start, 0.3)
        line, waited = brain.read_line(10)
        self.assertEqual(line, "0,0")
        self.assertGreater(waited, 0.5)

    def test_second_line_and_crash_are_seen(self):
        brain = self.brain("--mode", "twolines")
        brain.send("START 15", "BEGIN")
        brain.read_line(10)
        self.assertEqual(brain.read_line(10)[0], "0,0")
        self.assertEqual(brain.pending_output(wait=1), ["MESSAGE one line too many"])

        brain = self.brain("--mode", "crash")
        brain.send("START 15", "BEGIN")
        brain.read_line(10)
        with self.assertRaises(bl.BrainError) as caught:
            brain.read_line(10)
        self.assertEqual(caught.exception.kind, "crash")
        self.assertIn("exit status 3", str(caught.exception))
        with self.assertRaises(bl.BrainError) as caught:
            brain.send("TURN 1,1")
        self.assertEqual(caught.exception.kind, "crash")

    def test_stop_kills_a_brain_that_ignores_end_and_sigterm(self):
        brain = self.brain("--mode", "stubborn")
        brain.send("START 15")
        self.assertEqual(brain.read_line(10)[0], "OK")
        start = time.monotonic()
        brain.stop(grace=0.3)
        self.assertEqual(brain.proc.returncode, -signal.SIGKILL)
        self.assertGreaterEqual(time.monotonic() - start, 0.6)
        self.assertTrue(toolkit.process_gone(brain.pid))


if __name__ == "__main__":
    unittest.main()
