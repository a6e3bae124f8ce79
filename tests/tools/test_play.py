#!/usr/bin/env python3
"""vireo-play driven through a pseudo-terminal: typed moves and refusals, fives by each rule,
the saved record, and no engine left running however the session ends.

Usage: test_play.py <path of pbrain-Vireo15> [unittest options]
"""

import os
import pty
import re
import select
import signal
import sys
import tempfile
import time
import unittest

import toolkit
from toolkit import brainlib as bl

ENGINE15 = None
ANSI = re.compile(r"\x1b\[[0-9;]*m")
TIMEOUT = 60  # generous: nothing here tests speed


class Session:
    """vireo-play in a pseudo-terminal of its own, as a person would run it."""

    def __init__(self, args, term="xterm", locale="C.UTF-8", cwd=None):
        env = dict(os.environ, TERM=term, LANG=locale, LC_ALL=locale)
        env.pop("NO_COLOR", None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execve(sys.executable, [sys.executable, toolkit.PLAY] + args, env)
            finally:
                os._exit(127)
        self.raw = ""
        self.seen = 0  # output before this point has been matched already
        self.status = None

    def _read(self, timeout):
        if self.fd is None:
            time.sleep(timeout)
            return None
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the terminal's other side has closed
            data = b""
        if not data:
            return None
        self.raw += data.decode("utf-8", "replace")
        return True

    @property
    def text(self):
        return ANSI.sub("", self.raw)

    def expect(self, pattern, timeout=TIMEOUT):
        """Waits for pattern in the output not yet matched; returns the match."""
        end = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            m = regex.search(self.text, self.seen)
            if m:
                self.seen = m.end()
                return m
            left = end - time.monotonic()
            if left <= 0 or self._read(left) is None:
                raise AssertionError("no %r in the output:\n%s" % (pattern, self.text[-3000:]))

    def hang_up(self):
        """Closes the terminal, as when its window is closed."""
        os.close(self.fd)
        self.fd = None

    def send(self, line):
        os.write(self.fd, line.encode())

    def engine_pid(self):
        pids = toolkit.children_of(self.pid)
        assert len(pids) == 1, "expected one engine process, found %s" % pids
        return pids[0]

    def wait(self, timeout=TIMEOUT):
        """Waits for the program to end, reading its output meanwhile; returns its status."""
        end = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() > end:
                raise AssertionError("vireo-play did not end:\n" + self.text[-3000:])
            self._read(0.05)
        while self._read(0.05):
            pass
        return self.status

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -signal.SIGKILL
        if self.fd is not None:
            os.close(self.fd)


class PlayTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()
        self.folder.cleanup()

    def session(self, *args, **kwargs):
        s = Session(list(args), **kwargs)
        self.sessions.append(s)
        return s

    def fake(self, name, *args):
        return toolkit.fake_wrapper(self.dir, name, "--check-path", *args)

    def saved(self, name="game.txt"):
        [record] = bl.read_records(os.path.join(self.dir, name))
        return record


class AgainstTheEngine(PlayTest):
    def test_moves_refusals_record_and_clean_end(self):
        path = os.path.join(self.dir, "game.txt")
        s = self.session("--engine", ENGINE15, "--board", "15", "--colour", "black",
                         "--seconds", "0.1", "--ascii", "--save", path)
        s.expect(r"Your move \(black\): ")
        engine = s.engine_pid()
        s.send("H8\n")
        s.expect(r"You play h8 \(7,7\)")
        reply = s.expect(r"plays ([a-o]\d+) \((\d+),(\d+)\)")
        played = [(7, 7), (int(reply.group(2)), int(reply.group(3)))]
        # The board shows both stones, the engine's marked as the last move.
        rows = s.expect(r"Your move \(black\): ").string[:s.seen].splitlines()
        x, y = played[1]
        self.assertEqual(rows[-16 + y][4 + 3 * x:7 + 3 * x], "[O]")
        self.assertEqual(rows[-16 + 7][4 + 3 * 7:7 + 3 * 7], " X ")

        refusals = [(reply.group(1), r"%s \(%d,%d\) is already taken: choose an empty cell"
                     % (reply.group(1), x, y)),
                    ("7,7", r"h8 \(7,7\) is already taken"),
                    ("p3", r"p3 is off the board: columns a\.\.o, rows 1\.\.15"),
                    ("a16", r"a16 is off the board"),
                    ("0,15", r"0,15 is off the board: x and y run from 0 to 14"),
                    ("qq", r"'qq' is not a cell")]
        for text, message in refusals:
            with self.subTest(text):
                s.send(text + "\n")
                s.expect(message)
                s.expect(r"Your move \(black\): ")
        free = next(c for c in [(8, 9), (9, 9), (10, 10)] if c not in played)
        s.send("%d,%d\n" % free)
        s.expect(r"You play %s \(%d,%d\)" % ((bl.cell_name(free),) + free))
        reply = s.expect(r"plays [a-o]\d+ \((\d+),(\d+)\)")
        played += [free, (int(reply.group(1)), int(reply.group(2)))]
        s.expect(r"Your move \(black\): ")
        s.send("quit\n")
        s.expect("Game saved to")
        self.assertEqual(s.wait(), 0)
        self.assertTrue(toolkit.process_gone(engine), "the engine outlived vireo-play")

        record = self.saved()
        self.assertEqual((record.size, record.rule, record.moves), (15, "standard", played))
        self.assertIn("result: abandoned", record.comments)
        # vireo-match takes the saved game as an opening.
        good = self.fake("good")
        done = toolkit.run_tool([toolkit.MATCH, good, good, "--size", "15", "-n", "1",
                                 "--openings", path, "--save", os.path.join(self.dir, "m.txt")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        [game] = bl.read_records(os.path.join(self.dir, "m.txt"))
        self.assertEqual(game.moves[:4], played)

    def test_closed_input_ends_the_game_and_the_engine(self):
        s = self.session("--engine", ENGINE15, "--board", "15", "--colour", "black",
                         "--seconds", "0.1", "--ascii", "--save",
                         os.path.join(self.dir, "game.txt"))
        s.expect(r"Your move \(black\): ")
        engine = s.engine_pid()
        s.send("h8\n")
        s.expect(r"plays [a-o]\d+")
        s.expect(r"Your move \(black\): ")
        s.send("\x04")  # end of input at the start of a line
        s.expect("Input closed: the game is abandoned")
        self.assertEqual(s.wait(), 0)
        self.assertTrue(toolkit.process_gone(engine))
        self.assertIn("result: abandoned (input closed)", self.saved().comments)


class Signals(PlayTest):
    def test_hangup_and_interrupt_leave_no_engine(self):
        # (how, wait for the engine to think first, exit statuses, results in the record)
        hangup = ({129}, {"abandoned (SIGHUP)"})
        interrupt = ({130}, {"abandoned (interrupted)"})
        # A closed terminal may be seen as the end of the input or as the hangup first.
        closed = ({0, 129}, {"abandoned (SIGHUP)", "abandoned (input closed)"})
        cases = [("hangup at the prompt", False) + hangup,
                 ("Ctrl-C at the prompt", False) + interrupt,
                 ("terminal closed at the prompt", False) + closed,
                 ("Ctrl-C while the engine thinks", True) + interrupt,
                 ("hangup while the engine thinks", True) + hangup,
                 ("terminal closed while the engine thinks", True) + closed]
        for name, busy, statuses, results in cases:
            with self.subTest(name):
                if busy:
                    engine_path = self.fake("slow", "--mode", "late", "--after", "2",
                                            "--delay-ms", "60000")
                else:
                    engine_path = self.fake("good")
                save = os.path.join(self.dir, "game.txt")
                s = self.session("--engine", engine_path, "-b", "15", "-c", "black",
                                 "-s", "100", "--save", save)
                s.expect(r"Your move \(black\): ")
                engine = s.engine_pid()
                s.send("h8\n")
                s.expect(r"plays a1")
                s.expect(r"Your move \(black\): ")
                if busy:
                    s.send("h9\n")
                    s.expect("is thinking")
                    time.sleep(0.3)
                if name.startswith("hangup"):
                    os.kill(s.pid, signal.SIGHUP)
                elif name.startswith("terminal closed"):
                    s.hang_up()
                else:
                    s.send("\x03")
                self.assertIn(s.wait(), statuses)
                self.assertTrue(toolkit.process_gone(engine), "the engine outlived vireo-play")
                comments = self.saved().comments
                self.assertTrue(any(c[len("result: "):] in results for c in comments
                                    if c.startswith("result: ")), comments)
                os.remove(save)


class Fives(PlayTest):
    # board, engine's scripted moves, the human's moves, messages on the way, last message,
    # result saved
    FAR = "0,14 2,14 4,14 6,14 8,14 10,14 12,14 14,14 0,12 2,12"
    CASES = [
        ("standard: a six is no win, exactly five is", 15, FAR,
         ["a1", "b1", "c1", "e1", "f1", "d1", "k4", "k5", "k6", "k7", "k8"],
         [r"Black makes a line of 6, which does not win under the standard rule"],
         r"Five in a row: you win!", "black wins with five in a row"),
        ("freestyle: a six wins", 20, FAR,
         ["a1", "b1", "c1", "e1", "f1", "d1"], [],
         r"Five in a row: you win!", "black wins with 6 in a row"),
        ("the engine's five", 15, "0,14 1,14 2,14 3,14 4,14",
         ["h8", "h10", "j12", "l8", "m3"], [],
         r"fives wins with five in a row\.", "white wins with five in a row"),
    ]

    def test_fives_by_rule(self):
        for name, size, script, moves, notes, final, result in self.CASES:
            with self.subTest(name):
                engine = self.fake("fives", "--script", script)
                save = os.path.join(self.dir, "game.txt")
                s = self.session("--engine", engine, "-b", str(size), "-c", "black",
                                 "-s", "0.05", "--ascii", "--save", save)
                for i, move in enumerate(moves):
                    s.expect(r"Your move \(black\): ")
                    if i == 0:
                        engine_pid = s.engine_pid()
                    s.send(move + "\n")
                    s.expect(r"You play %s" % move)
                text_before = s.text
                s.expect(final)
                for note in notes:
                    self.assertRegex(text_before, note)
                self.assertEqual(s.wait(), 0)
                self.assertTrue(toolkit.process_gone(engine_pid))
                record = self.saved()
                self.assertIn("result: " + result, record.comments)
                board = bl.replay(record.moves, size)
                self.assertEqual(board.outcome()[0], "five")
                os.remove(save)


class Setup(PlayTest):
    def test_prompts_choose_board_colour_and_time(self):
        engine = self.fake("good")
        s = self.session("--engine", engine, "--save", "game.txt", "--ascii", cwd=self.dir)
        s.expect(r"Board: 15 .* or 20 .*\[15\]: ")
        s.send("17\n")
        s.expect(r"Please answer one of: 15, 20")
        s.send("20\n")
        s.expect(r"Your colour \(black moves first\) \[black\]: ")
        s.send("w\n")
        s.expect(r"Seconds per engine move \[2\]: ")
        s.send("soon\n")
        s.expect(r"Please give a positive number of seconds")
        s.send("0.2\n")
        s.expect(r"on 20x20, freestyle rule; you play white \(O\)")
        s.expect(r"good plays a1 \(0,0\)")
        s.expect(r"Your move \(white\): ")
        s.send("t20\n")
        s.expect(r"You play t20 \(19,19\)")
        s.expect(r"Your move \(white\): ")
        s.send("quit\n")
        self.assertEqual(s.wait(), 0)
        record = self.saved()
        self.assertEqual((record.size, record.rule), (20, "freestyle"))
        self.assertEqual(record.moves[:3], [(0, 0), (19, 19), (1, 0)])
        self.assertIn("white: human", record.comments)

    def test_stones_follow_the_terminal(self):
        # (TERM, locale, --ascii, black stone expected, colour codes expected)
        cases = [("xterm", "C.UTF-8", False, "\u25cf", True),
                 ("xterm", "C.UTF-8", True, "X", False),
                 ("dumb", "C.UTF-8", False, "X", False),
                 ("xterm", "C", False, "X", True)]
        for term, locale, ascii_only, stone, colour in cases:
            with self.subTest(term=term, locale=locale, ascii=ascii_only):
                args = ["--engine", self.fake("good"), "-b", "15", "-c", "black", "-s", "1",
                        "--no-save"] + (["--ascii"] if ascii_only else [])
                s = self.session(*args, term=term, locale=locale)
                s.expect(r"Your move \(black\): ")
                s.send("h8\n")
                s.expect(r"plays a1")
                s.expect(r"Your move \(black\): ")
                s.send("quit\n")
                self.assertEqual(s.wait(), 0)
                row8 = [line for line in s.text.splitlines() if line.startswith("  8 ")][-1]
                self.assertEqual(row8[4 + 3 * 7:7 + 3 * 7], " %s " % stone)
                self.assertEqual("\x1b[" in s.raw, colour)


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        sys.exit("usage: test_play.py <pbrain-Vireo15> [unittest options]")
    ENGINE15 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
