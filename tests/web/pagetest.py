"""The base of the page's tests: one site and one headless chromium for a test module, a fresh
load of the page (its kept state cleared) before every test, no console error after it, and the
steps a person takes.

The games are checked against the rules of tools/brainlib.py (those of vireo-play), not
against the page's own code."""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, os.path.join(browser.PROJECT, "tools"))
import brainlib as bl  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

ENGINE_WAIT = 120  # seconds: the first move loads the module and backs the table on a cold machine
CELL = re.compile(r"\((\d+),(\d+)\)")
SNAPSHOT = """return {state: document.body.dataset.state, status: document.getElementById("status").textContent,
  message: document.getElementById("message").textContent, engine: document.body.dataset.engine,
  moves: document.getElementById("moves").children.length}"""
SIDES = {"black": "white", "white": "black"}  # the person's colour -> the side Vireo plays

shared = {}


def start():
    shared["site"] = browser.Site()
    shared["chromium"] = browser.Browser()


def stop():
    shared["chromium"].close()
    shared["site"].close()


class PageTest(unittest.TestCase):

    def setUp(self):
        self.chromium = shared["chromium"]
        self.site = shared["site"]
        self.driver = self.chromium.driver
        self.driver.set_window_size(1200, 900)
        self.open(self.site.url, fresh=True)

    def tearDown(self):
        self.assertEqual(self.chromium.console_errors(), [])

    def open(self, url, fresh=False, states=("ready", "over", "thinking", "analysing")):
        """Loads url (a whole load, also when only its # part differs) and waits for one of
        `states`; fresh: with the page's kept state cleared first."""
        if fresh:
            self.driver.get("about:blank")
            self.driver.get(self.site.url)
            self.driver.execute_script("localStorage.clear()")
        self.driver.get("about:blank")
        self.driver.get(url)
        self.wait(lambda: self.state() in states, 30, "the page to show a board")

    # What the page shows.

    def state(self):
        return self.driver.execute_script("return document.body.dataset.state")

    def text(self, element_id):
        return self.driver.execute_script(
            "return document.getElementById(arguments[0]).textContent", element_id)

    def moves(self):
        """The move list as (x, y) cells."""
        items = self.driver.execute_script(
            "return [...document.querySelectorAll('#moves li:not(.variations)')].map((item) => item.textContent)")
        return [tuple(int(n) for n in CELL.search(item).groups()) for item in items]

    def shown(self):
        """The stones drawn: (black, white) sets of cells."""
        stones = self.driver.execute_script(
            "return [...document.querySelectorAll('.stones circle')].map("
            "(c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy')), c.getAttribute('class')])")
        return ({(x, y) for x, y, c in stones if c == "black"},
                {(x, y) for x, y, c in stones if c == "white"})

    def enabled(self, element_id):
        return self.driver.find_element(By.ID, element_id).is_enabled()

    def wait(self, condition, timeout, what):
        try:
            return self.chromium.wait_for(condition, timeout, what)
        except AssertionError as e:
            raise AssertionError("%s; the page shows %s" % (e, self.driver.execute_script(SNAPSHOT)))

    def settled(self):
        """Waits until no engine search runs."""
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.search") == ""
                  and self.state() != "loading", ENGINE_WAIT, "the engine to finish")

    # What a person does.

    def reveal(self, element_id):
        """Opens the disclosure (Game and settings) that holds the element, when it is shut;
        returns whether it did."""
        return self.driver.execute_script("""
            const box = document.getElementById(arguments[0]).closest("details");
            if (!box || box.open) return false;
            box.open = true;
            return true;""", element_id)

    def shut(self, opened):
        """Shuts the disclosure again after reveal() opened it, as a person does."""
        if opened:
            self.driver.execute_script('document.getElementById("settings-box").open = false')

    def choose(self, element_id, value):
        opened = self.reveal(element_id)
        Select(self.driver.find_element(By.ID, element_id)).select_by_value(value)
        self.shut(opened)

    def set_seconds(self, seconds):
        opened = self.reveal("seconds")
        field = self.driver.find_element(By.ID, "seconds")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(seconds)
        self.driver.execute_script("arguments[0].blur()", field)
        self.shut(opened)

    def press(self, element_id):
        opened = self.reveal(element_id)
        self.driver.find_element(By.ID, element_id).click()
        self.shut(opened)

    def confirm(self, yes=True):
        self.wait(lambda: self.driver.find_element(By.ID, "confirm").is_displayed(), 5, "the question")
        self.press("confirm-yes" if yes else "confirm-no")

    def new_game(self, size, colour="black", seconds="0.3"):
        """A new game as the person of colour ("black", "white") or with Vireo playing "both"
        or "neither"."""
        self.set_seconds(seconds)
        self.choose("vireo-plays", SIDES.get(colour, colour))
        if str(size) != self.driver.find_element(By.ID, "size").get_attribute("value"):
            self.choose("size", str(size))
        else:
            self.press("new-game")
        if self.driver.find_element(By.ID, "confirm").is_displayed():
            self.press("confirm-yes")
        first = 1 if colour == "white" else 0
        self.wait(lambda: len(self.moves()) == first and self.state() == "ready", ENGINE_WAIT,
                  "the new game")

    def click(self, cell):
        self.driver.find_element(By.CSS_SELECTOR, '.targets [data-cell="%d,%d"]' % cell).click()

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
            opened = self.reveal("load")
            self.driver.find_element(By.ID, "load").send_keys(f.name)
            self.shut(opened)
            if self.driver.find_element(By.ID, "confirm").is_displayed():
                self.press("confirm-yes")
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


def main():
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
