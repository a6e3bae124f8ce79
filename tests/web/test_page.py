#!/usr/bin/python3
"""The page in headless chromium, played by clicks as a person would, the engine in its worker.

Every test starts from a fresh load of the page and ends with no console error. The games are
checked against the rules of tools/brainlib.py (those of vireo-play), not against the page's own
code. Run by /usr/bin/python3 with the site built in build-wasm/."""

import os
import re
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, os.path.join(browser.PROJECT, "tools"))
import brainlib as bl  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

ENGINE_WAIT = 120  # seconds: the first move loads the module and backs the table on a cold machine
CELL = re.compile(r"\((\d+),(\d+)\)")
SNAPSHOT = """return {state: document.body.dataset.state, status: document.getElementById("status").textContent,
  message: document.getElementById("message").textContent,
  moves: document.getElementById("moves").children.length}"""


def setUpModule():
    global site, chromium
    site = browser.Site()
    chromium = browser.Browser()


def tearDownModule():
    chromium.close()
    site.close()


class PageTest(unittest.TestCase):

    def setUp(self):
        self.driver = chromium.driver
        self.driver.set_window_size(1200, 900)
        self.driver.get(site.url)
        self.wait(lambda: self.state() == "ready", 30, "the page to show a board")

    def tearDown(self):
        self.assertEqual(chromium.console_errors(), [])

    # What the page shows.

    def state(self):
        return self.driver.execute_script("return document.body.dataset.state")

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def moves(self):
        """The move list as (x, y) cells."""
        items = self.driver.execute_script(
            "return [...document.querySelectorAll('#moves li')].map((item) => item.textContent)")
        return [tuple(int(n) for n in CELL.search(item).groups()) for item in items]

    def wait(self, condition, timeout, what):
        try:
            return chromium.wait_for(condition, timeout, what)
        except AssertionError as e:
            raise AssertionError("%s; the page shows %s" % (e, self.driver.execute_script(SNAPSHOT)))

    # What a person does.

    def new_game(self, size, colour="black", seconds="0.3"):
        Select(self.driver.find_element(By.ID, "size")).select_by_value(str(size))
        Select(self.driver.find_element(By.ID, "colour")).select_by_value(colour)
        field = self.driver.find_element(By.ID, "seconds")
        field.clear()
        field.send_keys(seconds)
        self.driver.find_element(By.ID, "new-game").click()
        self.wait(lambda: len(self.moves()) == (0 if colour == "black" else 1) and self.state() == "ready",
                  ENGINE_WAIT, "the new game")

    def click(self, cell):
        self.driver.find_element(By.CSS_SELECTOR, '[data-cell="%d,%d"]' % cell).click()

    def play(self, cell):
        """Clicks cell and waits for the engine's reply or the end of the game; returns the move
        list."""
        before = len(self.moves())
        self.click(cell)
        return self.wait(lambda: (self.state() == "over" or len(self.moves()) == before + 2)
                         and self.state() != "thinking" and self.moves(), ENGINE_WAIT,
                         "the engine's reply to %d,%d" % cell)

    def load(self, text, name="game.txt"):
        with tempfile.NamedTemporaryFile("w", suffix="-" + name, delete=False) as f:
            f.write(text)
        try:
            self.driver.find_element(By.ID, "load").send_keys(f.name)
            self.wait(lambda: os.path.basename(f.name) in self.text("message"), 10,
                      "the message on %s" % f.name)
        finally:
            os.unlink(f.name)

    def check_board(self, size):
        """The move list is a legal game under the board's rule (brainlib replays it), and the
        stones drawn are its stones."""
        moves = self.moves()
        board = bl.replay(moves, size)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), len(moves))
        return board


class Loading(PageTest):

    def test_page_loads_playable_without_console_errors(self):
        self.assertIn("Your move (black)", self.text("status"))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "[data-cell]")), 15 * 15)
        labels = [t.text for t in self.driver.find_elements(By.CSS_SELECTOR, ".labels text")]
        self.assertEqual(labels[:4], ["a", "a", "1", "1"])
        self.assertIn("o", labels)
        self.assertIn("15", labels)


class WholeGames(PageTest):

    def play_out(self, size, colour):
        """Plays the cells nearest the centre until the game ends; checks every reply and the
        end against the rules."""
        self.new_game(size, colour)
        human = bl.BLACK if colour == "black" else bl.WHITE
        centre = size // 2
        order = sorted(((x, y) for x in range(size) for y in range(size)),
                       key=lambda c: (max(abs(c[0] - centre), abs(c[1] - centre)), c))
        while self.state() != "over":
            taken = set(self.moves())
            cell = next(c for c in order if c not in taken)
            moves = self.play(cell)
            self.assertEqual(moves[:len(taken) + 1][-1], cell)
            board = self.check_board(size)
            self.assertEqual(board.outcome() is not None, self.state() == "over")
        outcome = board.outcome()
        status = self.text("status")
        if outcome[0] == "five":
            winner, line = outcome[1], outcome[2]
            self.assertEqual(status, "Five in a row: you win!" if winner == human
                             else "Vireo wins with five in a row." if len(line) == 5
                             else "Vireo wins with %d in a row." % len(line))
            rings = self.driver.find_elements(By.CSS_SELECTOR, ".marks .five-ring")
            self.assertEqual(len(rings), len(line))
        else:
            self.assertEqual(status, "The board is full: a draw.")
        # A finished game takes no more clicks.
        empty = next(c for c in order if c not in set(self.moves()))
        self.click(empty)
        time.sleep(0.3)
        self.assertEqual(len(self.moves()), len(board.moves))

    def test_standard_board_as_black(self):
        self.play_out(15, "black")

    def test_freestyle_board_as_white(self):
        self.play_out(20, "white")


class Rules(PageTest):

    # Black to move with a broken line of five on the top row: 3,0 joins it into six.
    SIX = "board %d\n0,0 10,10 1,0 10,12 2,0 12,10 4,0 12,12 5,0 8,8\n"

    def test_six_in_a_row(self):
        cases = [(15, "does not win", None), (20, "wins", "Five in a row: you win!")]
        for size, what, status in cases:
            with self.subTest(board=size, six=what):
                self.new_game(size)
                self.load(self.SIX % size)
                self.wait(lambda: self.state() == "ready", ENGINE_WAIT, "the loaded game")
                self.assertEqual(len(self.moves()), 10)
                after = self.play((3, 0))
                if status:
                    self.assertEqual(self.state(), "over")
                    self.assertEqual(self.text("status"), status)
                    self.assertEqual(len(after), 11)
                    self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".five-ring")), 6)
                else:
                    self.assertEqual(len(after), 12)
                    self.assertNotEqual(self.state(), "over")
                    self.assertIn("Black makes a line of 6, which does not win", self.text("status"))
                    self.check_board(size)

    def test_full_board_is_a_draw(self):
        # Colours in diagonal bands two cells wide hold no five anywhere: 113 black, 112 white.
        colour = {(x, y): bl.BLACK if (x + 2 * y) % 4 < 2 else bl.WHITE
                  for x in range(15) for y in range(15)}
        black = [c for c in sorted(colour) if colour[c] == bl.BLACK]
        white = [c for c in sorted(colour) if colour[c] == bl.WHITE]
        last = black.pop()
        moves = [m for pair in zip(black, white) for m in pair]
        self.load(bl.format_record(bl.Record(15, moves=moves)))
        self.wait(lambda: len(self.moves()) == 224, 10, "the loaded game")
        self.play(last)
        self.assertEqual(self.state(), "over")
        self.assertEqual(self.text("status"), "The board is full: a draw.")
        self.assertEqual(len(self.moves()), 225)

    def test_taken_cell_and_thinking_engine_ignore_clicks(self):
        self.new_game(15, seconds="3")
        self.click((7, 7))
        self.wait(lambda: self.state() == "thinking", 10, "the engine to think")
        self.click((0, 0))
        self.assertRegex(self.text("status"), r"^Vireo is thinking… \d+\.\d s$")
        moves = self.wait(lambda: self.state() == "ready" and self.moves(), ENGINE_WAIT, "the reply")
        self.assertEqual(len(moves), 2)
        self.click(moves[1])
        time.sleep(0.3)
        self.assertEqual(self.moves(), moves)


class TakeBack(PageTest):

    def test_take_back_a_pair_and_play_on(self):
        self.new_game(15)
        first = self.play((7, 7))
        second = self.play((8, 8) if (8, 8) not in first else (6, 6))
        self.assertEqual(len(second), 4)
        self.driver.find_element(By.ID, "take-back").click()
        self.assertEqual(self.moves(), first)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 2)
        self.assertIn("Your move", self.text("status"))
        # The engine gets the position back as a BOARD block and answers a legal move.
        third = self.play((6, 8) if (6, 8) not in first else (8, 6))
        self.assertEqual(third[:2], first)
        self.check_board(15)
        self.driver.find_element(By.ID, "take-back").click()
        self.driver.find_element(By.ID, "take-back").click()
        self.assertEqual(self.moves(), [])
        self.assertFalse(self.driver.find_element(By.ID, "take-back").is_enabled())


class SaveAndLoad(PageTest):

    def saved_file(self):
        def finished():
            names = [n for n in os.listdir(chromium.downloads) if n.endswith(".txt")]
            return names[0] if len(names) == 1 else None
        name = self.wait(finished, 10, "the download")
        path = os.path.join(chromium.downloads, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        os.unlink(path)
        return name, text

    def test_save_then_load_and_malformed_files(self):
        self.new_game(20)
        self.play((10, 10))
        moves = self.play((11, 11) if (11, 11) not in self.moves() else (9, 9))
        self.driver.find_element(By.ID, "save").click()
        name, text = self.saved_file()
        self.assertRegex(name, r"^vireo-game-\d{8}-\d{6}\.txt$")
        records = bl.parse_records(text)
        self.assertEqual(len(records), 1)
        self.assertEqual((records[0].size, records[0].rule, records[0].moves), (20, "freestyle", moves))
        self.assertIn("# result: unfinished", text)

        self.new_game(15)
        self.load(text)
        self.wait(lambda: self.moves() == moves, 10, "the loaded moves")
        self.assertEqual(Select(self.driver.find_element(By.ID, "size")).first_selected_option
                         .get_attribute("value"), "20")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "[data-cell]")), 400)

        malformed = [
            ("", "holds no game"),
            ("7,7 8,8\n", "moves before any 'board' header"),
            ("board 20\n10,10 11,11 x\n", "'x' is not a move"),
            ("board 20\n10,10 20,3\n", "off the 20x20 board"),
            ("board 20\n10,10 10,10\n", "played twice"),
            ("board 15 freestyle\n7,7\n", "Vireo plays 15x15 standard and 20x20 freestyle"),
            ("board 15\n0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0 4,1 5,5\n", "follows the end of the game"),
        ]
        for record, reason in malformed:
            with self.subTest(record=record):
                self.load(record, "bad.txt")
                message = self.text("message")
                self.assertIn("Could not load", message)
                self.assertIn(reason, message)
                self.assertIn("unchanged", message)
                self.assertEqual(self.moves(), moves)
                self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "[data-cell]")), 400)


class SearchReport(PageTest):

    def test_report_after_engine_moves(self):
        self.new_game(15, seconds="0.5")
        self.play((7, 7))
        self.assertRegex(self.text("report"),
                         r"^(score [+-]?\d+|Vireo (wins in \d+ moves?|loses in \d+)) · depth \d+ · "
                         r"[\d,]+ nodes · [\d,]+ nodes/s · \d+\.\d\d s$")
        # The engine's open four: it completes its five at once, without a search.
        self.new_game(15, "white")
        self.load("board 15\n7,7 0,0 7,8 14,14 7,9 0,14 7,10\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 7, 10, "the loaded game")
        self.play((3, 3))
        self.assertEqual(self.text("status"), "Vireo wins with five in a row.")
        self.assertEqual(self.text("report"), "Vireo answered at once, without a search.")

    def test_decided_value_in_moves_to_the_five(self):
        # White (the engine) to move with a won attack; black answers far away every time, so
        # the engine completes its five with exactly the number of moves it reports.
        self.new_game(15)
        self.load("board 15\n0,14 5,5 14,14 6,5 14,0 7,6 0,0 5,7 1,0\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 10, ENGINE_WAIT, "the reply")
        first = re.match(r"^Vireo wins in (\d+) moves · depth \d+ ·", self.text("report"))
        self.assertIsNotNone(first, self.text("report"))
        count = int(first.group(1))
        far = [(14, 7), (0, 7), (14, 10), (0, 10), (10, 14), (10, 0), (14, 3), (3, 14)]
        for cell in far[:count - 1]:
            self.assertNotEqual(self.state(), "over")
            self.play(cell)
        self.assertEqual(self.text("status"), "Vireo wins with five in a row.")
        self.assertEqual(len(self.moves()), 10 + 2 * (count - 1))


class KeyboardPhoneDark(PageTest):

    def test_keyboard_play(self):
        board = self.driver.find_element(By.ID, "board")
        self.driver.execute_script("arguments[0].focus()", board)
        ActionChains(self.driver).send_keys(Keys.ARROW_LEFT, Keys.ARROW_UP, Keys.ARROW_UP).perform()
        self.assertIn("cursor on g6", board.get_attribute("aria-label"))
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait(lambda: len(self.moves()) == 2 and self.state() == "ready", ENGINE_WAIT, "the reply")
        self.assertEqual(self.moves()[0], (6, 5))

    def test_phone_screen_and_dark_mode(self):
        self.driver.set_window_size(390, 844)
        width = self.driver.execute_script("return document.documentElement.clientWidth")
        scroll = self.driver.execute_script("return document.documentElement.scrollWidth")
        self.assertLessEqual(scroll, width)
        board = self.driver.find_element(By.ID, "board").rect
        self.assertGreater(board["width"], 0.8 * width)
        background = "return getComputedStyle(document.body).backgroundColor"
        light = self.driver.execute_script(background)
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        try:
            dark = self.driver.execute_script(background)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.assertNotEqual(light, dark)
        self.assertLess(sum(map(int, re.findall(r"\d+", dark))), sum(map(int, re.findall(r"\d+", light))))


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
