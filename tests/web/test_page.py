#!/usr/bin/python3
"""The page in headless chromium, played by clicks as a person would, the engine in its worker:
whole games, the rules, records, the search report, the layout, and the faults a new user met.

Every test starts from a fresh load of the page and ends with no console error. Run by
/usr/bin/python3 with the site built in build-wasm/."""

import os
import re
import shutil
import sys
import tempfile
import time

from pagetest import ENGINE_WAIT, PageTest, bl, browser, main, start, stop
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

REPORT_VALUE = (r"(Black|White) (wins|loses) in \d+ moves?|(Black|White) is ahead \(\+\d+ for (Black|White)\)"
                r"|Even \([+-]?\d+ for (Black|White)\)")
FIGURES = r"^depth \d+ · [\d,]+ nodes · [\d,]+ nodes/s · \d+\.\d\d s$"


def setUpModule():
    start()


def tearDownModule():
    stop()


def banded(size):
    """The cells of a board in an order of play that makes no five anywhere: colours in
    diagonal bands two cells wide (black first)."""
    colour = {(x, y): bl.BLACK if (x + 2 * y) % 4 < 2 else bl.WHITE
              for x in range(size) for y in range(size)}
    black = [c for c in sorted(colour) if colour[c] == bl.BLACK]
    white = [c for c in sorted(colour) if colour[c] == bl.WHITE]
    return black, white


class Loading(PageTest):

    def test_page_loads_playable_without_console_errors(self):
        self.assertIn("Your move (black)", self.text("status"))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".targets [data-cell]")), 15 * 15)
        labels = [t.text for t in self.driver.find_elements(By.CSS_SELECTOR, ".labels text")]
        self.assertEqual(labels[:4], ["a", "a", "1", "1"])
        self.assertIn("o", labels)
        self.assertIn("15", labels)
        # Star points: the centre and the four crossings of the fourth lines.
        stars = {(int(float(c.get_attribute("cx"))), int(float(c.get_attribute("cy"))))
                 for c in self.driver.find_elements(By.CSS_SELECTOR, ".grid .star")}
        self.assertEqual(stars, {(3, 3), (11, 3), (3, 11), (11, 11), (7, 7)})

    def test_engine_ready_soon_after_the_board_shows(self):
        # START no longer backs the 256 MiB table before it answers (which took 0.85-1.05 s on
        # a slow machine); the page's worker backs it afterwards.
        self.wait(lambda: self.driver.execute_script(
            "return performance.getEntriesByName('vireo-engine-ready').length"), ENGINE_WAIT, "the engine")
        shown, ready = self.driver.execute_script(
            "return ['vireo-board-shown', 'vireo-engine-ready']"
            ".map((name) => performance.getEntriesByName(name)[0].startTime)")
        print("\n  board shown at %.0f ms, engine ready %.0f ms later" % (shown, ready - shown),
              file=sys.stderr)
        self.assertLess(ready - shown, 500)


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
            row = {5: "five", 6: "six", 7: "seven"}.get(len(line), str(len(line)))
            self.assertEqual(status, "You win with %s in a row!" % row if winner == human
                             else "Vireo wins with %s in a row." % row)
            rings = self.driver.find_elements(By.CSS_SELECTOR, ".marks .five-ring")
            self.assertEqual(len(rings), len(line))
        else:
            self.assertEqual(status, "The board is full: a draw.")
        # A finished game takes no more clicks, and says why.
        empty = next(c for c in order if c not in set(self.moves()))
        self.click(empty)
        time.sleep(0.3)
        self.assertEqual(len(self.moves()), len(board.moves))
        self.assertIn("The game is over", self.text("message"))

    def test_standard_board_as_black(self):
        self.play_out(15, "black")

    def test_freestyle_board_as_white(self):
        self.play_out(20, "white")


class Rules(PageTest):

    # Black to move with a broken line of five on the top row: 3,0 joins it into six.
    SIX = "board %d\n0,0 10,10 1,0 10,12 2,0 12,10 4,0 12,12 5,0 8,8\n"

    def test_six_in_a_row(self):
        # Freestyle: the six wins and is called six, not five.
        cases = [(15, "does not win", None), (20, "wins", "You win with six in a row!")]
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
        black, white = banded(15)
        last = black.pop()
        moves = [m for pair in zip(black, white) for m in pair]
        self.load(bl.format_record(bl.Record(15, moves=moves)))
        self.wait(lambda: len(self.moves()) == 224, 10, "the loaded game")
        self.play(last)
        self.assertEqual(self.state(), "over")
        self.assertEqual(self.text("status"), "The board is full: a draw.")
        self.assertEqual(len(self.moves()), 225)

    def test_refused_clicks_say_why_and_change_nothing(self):
        self.new_game(15, seconds="3")
        self.click((7, 7))
        self.wait(lambda: self.state() == "thinking", 10, "the engine to think")
        self.assertFalse(self.driver.find_element(By.ID, "load").is_enabled())
        self.assertIn("disabled", self.driver.find_element(By.ID, "load-button").get_attribute("class"))
        self.click((0, 0))
        self.assertEqual(self.text("status"), "Vireo (White) is thinking…")
        self.assertIn("Vireo is thinking: wait for its move", self.text("message"))
        moves = self.wait(lambda: self.state() == "ready" and self.moves(), ENGINE_WAIT, "the reply")
        self.assertEqual(len(moves), 2)
        self.assertTrue(self.driver.find_element(By.ID, "load").is_enabled())
        self.click(moves[1])
        time.sleep(0.3)
        self.assertEqual(self.moves(), moves)
        self.assertIn("%s is already taken" % bl.cell_name(moves[1]), self.text("message"))


class TakeBack(PageTest):

    def test_take_back_a_pair_and_play_on(self):
        self.new_game(15)
        first = self.play((7, 7))
        second = self.play((8, 8) if (8, 8) not in first else (6, 6))
        self.assertEqual(len(second), 4)
        self.press("take-back")
        self.assertEqual(self.moves(), first)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 2)
        self.assertIn("Your move", self.text("status"))
        # The engine gets the position back and answers a legal move.
        third = self.play((6, 8) if (6, 8) not in first else (8, 6))
        self.assertEqual(third[:2], first)
        self.check_board(15)
        self.press("take-back")
        self.press("take-back")
        self.assertEqual(self.moves(), [])
        self.assertFalse(self.enabled("take-back"))


class SaveAndLoad(PageTest):

    def saved_file(self):
        def finished():
            names = [n for n in os.listdir(self.chromium.downloads) if n.endswith(".txt")]
            return names[0] if len(names) == 1 else None
        name = self.wait(finished, 10, "the download")
        path = os.path.join(self.chromium.downloads, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        os.unlink(path)
        return name, text

    def test_save_then_load_and_malformed_files(self):
        self.new_game(20)
        self.play((10, 10))
        moves = self.play((11, 11) if (11, 11) not in self.moves() else (9, 9))
        self.press("save")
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
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".targets [data-cell]")), 400)

        malformed = [
            ("", "holds no game"),
            ("7,7 8,8\n", "moves before any 'board' header"),
            ("board 20\n10,10 11,11 x\n", "'x' is not a move"),
            ("board 20\n10,10 20,3\n", "off the 20x20 board"),
            ("board 20\n10,10 u3\n", "off the 20x20 board"),
            ("board 20\n10,10 10,10\n", "played twice"),
            ("board 20\nk11 10, 10\n", "played twice"),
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
                self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".targets [data-cell]")), 400)

    def test_records_in_the_page_notation_and_finished_games(self):
        # Cell names as the page shows them and blanks after commas read as moves.
        self.new_game(15, "neither")
        self.load("board 15\nh8 i9 7, 8 8 ,9\n")
        self.assertEqual(self.moves(), [(7, 7), (8, 8), (7, 8), (8, 9)])
        # A finished record names the winner's colour: it was not this person's win, even when
        # the chosen colour is the winner's.
        for vireo, person in (("white", "black"), ("black", "white")):
            with self.subTest(person=person):
                self.choose("vireo-plays", vireo)
                self.load("board 15\n0,0 0,1 1,0 1,1 2,0 2,1 3,0 3,1 4,0\n", "won.txt")
                self.wait(lambda: self.state() == "over", 10, "the finished game")
                self.assertEqual(self.text("status"), "Black wins with five in a row.")


class SearchReport(PageTest):

    def test_report_in_words_after_engine_moves(self):
        self.new_game(15, seconds="0.5")
        self.play((7, 7))
        self.assertRegex(self.text("value"), r"^Vireo \(White\): (%s)$" % REPORT_VALUE)
        self.assertRegex(self.text("figures"), FIGURES)
        # The engine's open four: it completes its five at once, without a search.
        self.new_game(15, "white")
        self.load("board 15\n7,7 0,0 7,8 14,14 7,9 0,14 7,10\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 7, 10, "the loaded game")
        self.play((3, 3))
        self.assertEqual(self.text("status"), "Vireo wins with five in a row.")
        self.assertEqual(self.text("figures"), "answered at once, without a search")

    def test_decided_value_in_moves_to_the_five(self):
        # White (the engine) to move with a won attack; black answers far away every time, so
        # the engine completes its five with exactly the number of moves it reports.
        self.new_game(15)
        self.load("board 15\n0,14 5,5 14,14 6,5 14,0 7,6 0,0 5,7 1,0\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 10, ENGINE_WAIT, "the reply")
        first = re.match(r"^Vireo \(White\): White wins in (\d+) moves?$", self.text("value"))
        self.assertIsNotNone(first, self.text("value"))
        count = int(first.group(1))
        far = [(14, 7), (0, 7), (14, 10), (0, 10), (10, 14), (10, 0), (14, 3), (3, 14)]
        for cell in far[:count - 1]:
            self.assertNotEqual(self.state(), "over")
            self.play(cell)
        self.assertEqual(self.text("status"), "Vireo wins with five in a row.")
        self.assertEqual(len(self.moves()), 10 + 2 * (count - 1))

    def test_a_lost_position_is_told_when_the_engine_answers(self):
        # White (the engine) to move can make two fours at once (f8 joins c8-e8 and f5-f7):
        # whatever it plays, the report says White wins, in moves; it never hides the verdict.
        self.new_game(15)
        self.load("board 15\n14,14 2,7 0,14 3,7 14,0 4,7 11,13 5,4 13,11 5,5 0,10 5,6 10,0\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 14, ENGINE_WAIT, "the reply")
        self.assertRegex(self.text("value"), r"^Vireo \(White\): White wins in \d+ moves?$")

    def test_live_region_announces_the_thinking_once(self):
        self.new_game(15, seconds="1.5")
        self.driver.execute_script("""
            window.statusChanges = 0;
            new MutationObserver((records) => { window.statusChanges += records.length; })
              .observe(document.getElementById("status"), {childList: true, characterData: true, subtree: true});""")
        self.click((7, 7))
        self.wait(lambda: self.state() == "thinking", 10, "the engine to think")
        ticks = self.wait(lambda: re.match(r"^\d+\.\d s$", self.text("clock")) and self.text("clock"), 5, "the clock")
        time.sleep(0.5)
        self.assertNotEqual(self.text("clock"), ticks)
        self.assertIsNone(self.driver.find_element(By.ID, "clock").get_attribute("aria-live"))
        self.assertEqual(self.driver.find_element(By.ID, "clock").get_attribute("aria-hidden"), "true")
        self.wait(lambda: self.state() == "ready", ENGINE_WAIT, "the reply")
        # "thinking" once, "your move" once; each a replaced text node.
        changes = self.driver.execute_script("return window.statusChanges")
        self.assertLessEqual(changes, 4)


class Settings(PageTest):

    def engine_ms(self):
        figures = self.text("figures")
        m = re.search(r"(\d+\.\d\d) s$", figures)
        self.assertIsNotNone(m, figures)
        return float(m.group(1)) * 1000

    def test_seconds_apply_from_the_next_engine_move(self):
        self.new_game(15, seconds="2")
        moves = self.play((7, 7))
        self.assertGreater(self.engine_ms(), 500)
        self.set_seconds("0.2")
        self.assertIn("0.2 s per move from Vireo's next move", self.text("message"))
        self.play(next(c for c in [(8, 8), (6, 6), (8, 6)] if c not in moves))
        self.assertLess(self.engine_ms(), 450)
        self.assertEqual(len(self.moves()), 4)

    def test_board_change_asks_and_enter_never_discards(self):
        self.new_game(15)
        moves = self.play((7, 7))
        # Enter in the seconds field applies the seconds and keeps the game.
        self.reveal("seconds")
        field = self.driver.find_element(By.ID, "seconds")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("0.4", Keys.ENTER)
        time.sleep(0.3)
        self.assertFalse(self.driver.find_element(By.ID, "confirm").is_displayed())
        self.assertEqual(self.moves(), moves)
        # Another board asks; keeping the game puts the choice back.
        self.choose("size", "20")
        self.assertIn("discards the 15 × 15 game in progress (2 moves)", self.text("confirm-text"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "confirm-no")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.assertFalse(self.driver.find_element(By.ID, "confirm").is_displayed())
        self.assertEqual(self.moves(), moves)
        self.assertEqual(self.driver.find_element(By.ID, "size").get_attribute("value"), "15")
        # New game asks too; yes discards.
        self.press("new-game")
        self.confirm(yes=False)
        self.assertEqual(self.moves(), moves)
        self.choose("size", "20")
        self.confirm(yes=True)
        self.wait(lambda: len(self.driver.find_elements(By.CSS_SELECTOR, ".targets [data-cell]")) == 400,
                  10, "the 20x20 board")
        self.assertEqual(self.moves(), [])

    def test_levels_search_to_their_depth_and_survive_a_reload(self):
        options = self.driver.execute_script(
            "return [...document.getElementById('level').options].map((o) => o.textContent)")
        self.assertEqual(options[0], "full strength (seconds per move)")
        self.assertGreater(len(options), 1)
        self.new_game(15, seconds="5")
        self.choose("level", "0")
        moves = self.play((7, 7))
        # The weakest level searches its fixed depth (3 plies), not the five seconds.
        depth = re.match(r"^depth (\d+) ·", self.text("figures"))
        self.assertIsNotNone(depth, self.text("figures"))
        self.assertLessEqual(int(depth.group(1)), 4)
        # The level is said beside the status, and after the move instead of a value.
        self.assertIn("Vireo plays at Beginner strength.", self.text("status"))
        self.assertIn("at Beginner strength", self.text("value"))
        self.check_board(15)
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(self.driver.find_element(By.ID, "level").get_attribute("value"), "0")
        self.assertEqual(self.moves(), moves)

    def test_space_on_the_board_while_vireo_thinks_keeps_the_game(self):
        # The board's label says Enter or Space plays: during Vireo's reply Space on the board
        # says whose move it is, and neither stops Vireo nor takes its side away.
        self.new_game(15, seconds="10")
        self.click((7, 7))
        self.wait(lambda: self.state() == "thinking", 5, "Vireo thinking")
        board = self.driver.find_element(By.ID, "board")
        board.send_keys(Keys.ARROW_RIGHT, Keys.SPACE)
        self.assertEqual(self.state(), "thinking")
        self.assertIn("Vireo is thinking", self.text("message"))
        self.wait(lambda: len(self.moves()) == 2 and self.state() == "ready", ENGINE_WAIT, "the reply")
        self.assertEqual(self.driver.find_element(By.ID, "vireo-plays").get_attribute("value"), "white")
        self.assertNotIn("neither", self.text("status"))

    def test_side_change_takes_effect_in_the_game(self):
        self.new_game(15, "neither")
        self.click((7, 7))
        self.assertEqual(self.moves(), [(7, 7)])
        self.assertIn("White to move; Vireo plays neither side", self.text("status"))
        self.choose("vireo-plays", "white")
        self.wait(lambda: len(self.moves()) == 2 and self.state() == "ready", ENGINE_WAIT, "Vireo's move")
        self.check_board(15)


class EngineFailure(PageTest):

    def test_missing_engine_file_disables_play_and_restart_recovers(self):
        folder = tempfile.mkdtemp(prefix="vireo-site-")
        # The module the page loads: the shared-memory one where the page is cross-origin isolated.
        missing = "vireo15-shared.wasm" if browser.ISOLATED else "vireo15.wasm"
        try:
            for name in os.listdir(browser.SITE):
                if name != missing:
                    shutil.copy(os.path.join(browser.SITE, name), folder)
            site = browser.Site(folder)
            try:
                # The failure may come before the first look at the page.
                self.open(site.url, fresh=True, states=("ready", "failed"))
                self.wait(lambda: self.state() == "failed", ENGINE_WAIT, "the failure")
                status = self.text("status")
                self.assertIn("could not be loaded", status)
                self.assertIn("reload the page", status.lower())
                for raw in ("CompileError", "WebAssembly", "wasm", "new game", "New game"):
                    self.assertNotIn(raw, status)
                for control in ("take-back", "hint", "mode-analyse", "stop"):
                    self.assertFalse(self.enabled(control), control)
                self.click((7, 7))
                time.sleep(0.3)
                self.assertEqual(self.moves(), [])
                self.assertNotIn("thinking", self.text("status"))
                self.assertIn("Restart the engine", self.text("message"))
                # With the file back, the restart gives a working engine.
                shutil.copy(os.path.join(browser.SITE, missing), folder)
                self.press("restart")
                self.wait(lambda: self.state() == "ready", ENGINE_WAIT, "the restarted engine")
                self.set_seconds("0.3")
                self.assertEqual(len(self.play((7, 7))), 2)
                self.check_board(15)
            finally:
                site.close()
                self.chromium.console_errors()  # the failed load's 404 is expected here
        finally:
            shutil.rmtree(folder)


class Layout(PageTest):

    def test_report_beside_the_board_above_the_fold(self):
        for width, height in ((1366, 768), (1280, 800), (1280, 900)):
            with self.subTest(screen="%dx%d" % (width, height)):
                self.driver.set_window_size(width, height)
                self.new_game(15, seconds="0.3")
                self.play((7, 7))
                inner = self.driver.execute_script("return window.innerHeight")
                report = self.driver.find_element(By.ID, "analysis").rect
                board = self.driver.find_element(By.ID, "board").rect
                self.assertTrue(self.text("value"))
                self.assertLessEqual(report["y"] + report["height"], inner)
                self.assertLessEqual(board["y"] + board["height"], inner + 1)
                self.assertGreaterEqual(report["x"], board["x"] + board["width"])
                # The board select's text is not cut.
                cut = self.driver.execute_script("""
                    const select = document.getElementById("size");
                    const style = getComputedStyle(select);
                    const context = document.createElement("canvas").getContext("2d");
                    context.font = style.font;
                    const text = context.measureText(select.selectedOptions[0].text).width;
                    return text + parseFloat(style.paddingLeft) + 24 > select.clientWidth;""")
                self.assertFalse(cut)

    def set_viewport(self, width, height):
        """The page's own size (inside the browser's window) set to width x height."""
        self.driver.set_window_size(width, height)
        extra = self.driver.execute_script("return [outerWidth - innerWidth, outerHeight - innerHeight]")
        self.driver.set_window_size(width + extra[0], height + extra[1])
        self.wait(lambda: self.driver.execute_script("return [innerWidth, innerHeight]") == [width, height], 5,
                  "the window's size")

    def test_panel_fits_and_nothing_jumps(self):
        # The screens of the review with a browser's bars: 1366x768 and 1280x800 leave the page
        # 702 and 734 pixels. The panel never scrolls inside itself, holds the report beside
        # the board, and the buttons stay where they are whatever the report, the message or
        # the question above them say.
        places = """return ["mode-analyse", "stop", "take-back", "moves", "settings"].map(
            (id) => Math.round(document.getElementById(id).getBoundingClientRect().top))"""
        fits = """const side = document.querySelector(".side"), box = side.getBoundingClientRect();
            return [side.scrollHeight <= side.clientHeight + 1, box.bottom <= innerHeight + 1,
                    document.getElementById("status").getBoundingClientRect().top >= 0]"""
        for width, height in ((1366, 702), (1280, 734)):
            with self.subTest(screen="%dx%d" % (width, height)):
                self.set_viewport(width, height)
                self.new_game(15, seconds="0.3")
                before = self.driver.execute_script(places)
                self.assertEqual(self.driver.execute_script(fits), [True, True, True])
                moves = self.play((7, 7))
                self.assertTrue(self.text("value"))
                self.assertEqual(self.driver.execute_script(places), before)
                self.assertEqual(self.driver.execute_script(fits), [True, True, True])
                # A new line: a message and the button that brings the old line back.
                self.press("back")
                self.press("back")
                self.click((3, 3))
                self.wait(lambda: self.state() == "ready" and len(self.moves()) == 2, ENGINE_WAIT, "the reply")
                self.assertTrue(self.driver.find_element(By.ID, "restore-line").is_displayed())
                self.assertEqual(self.driver.execute_script(places), before)
                # The question of a new game, and the settings opened, the seconds field focused.
                self.press("new-game")
                self.wait(lambda: self.driver.find_element(By.ID, "confirm").is_displayed(), 5, "the question")
                self.assertEqual(self.driver.execute_script(places), before)
                self.assertEqual(self.driver.execute_script(fits), [True, True, True])
                self.press("confirm-no")
                self.driver.execute_script('document.getElementById("settings-box").open = true')
                self.driver.execute_script('document.getElementById("seconds").focus()')
                self.assertEqual(self.driver.execute_script(fits), [True, True, True])
                self.assertEqual(self.driver.execute_script(places)[:3], before[:3])
                self.assertTrue(self.driver.find_element(By.ID, "level").is_displayed())
                self.driver.execute_script('document.getElementById("settings-box").open = false')
                self.assertNotEqual(moves, [])

    def test_chart_axes_and_scale(self):
        self.new_game(15, seconds="0.3")
        self.play((7, 7))
        chart = self.driver.find_element(By.ID, "chart")
        labels = [t.text for t in chart.find_elements(By.CSS_SELECTOR, ".value-label")]
        scale = int(chart.get_attribute("data-scale"))
        self.assertEqual(labels, ["+%d" % scale, "0", "−%d" % scale])
        self.assertEqual([t.text for t in chart.find_elements(By.CSS_SELECTOR, ".move-label")], ["0", "1", "2"])
        # The scale holds the value, and the point stands off the middle by its share of it.
        value = re.search(r"\(\+(\d+) for (Black|White)\)|wins|loses", self.text("value"))
        self.assertIsNotNone(value, self.text("value"))
        if value.group(1):
            points = int(value.group(1)) * (1 if value.group(2) == "Black" else -1)
            self.assertLessEqual(abs(points), scale)
            self.assertLessEqual(scale, max(100, abs(points) * 5))
            middle, top, low, y = self.driver.execute_script("""
                const chart = document.getElementById("chart");
                const ticks = [...chart.querySelectorAll(".value-label")].map((t) => Number(t.getAttribute("y")));
                const point = chart.querySelector('circle[data-move="2"]');
                return [ticks[1], ticks[0], ticks[2], Number(point.getAttribute("cy"))];""")
            self.assertAlmostEqual(middle - y, points / scale * (middle - top), delta=1.5)
            self.assertAlmostEqual(low - middle, middle - top, delta=0.5)
        self.assertIn("scale ±%d" % scale, chart.get_attribute("aria-label"))

    def test_coordinates_clear_of_the_stones(self):
        # Stones on every edge line; the labels outside the stones, inside the picture, and
        # whole (the 20x20 board's row 10 reads "10").
        for code, size in (("#15:a1b1a15o15o1n1h1a8o8g15", 15), ("#20:a10t10a1t20k1k20", 20)):
            with self.subTest(board=size):
                self.open(self.site.url + code, fresh=True)
                boxes = self.driver.execute_script("""
                    const svg = document.getElementById("board"), view = svg.viewBox.baseVal;
                    return [[view.x, view.y, view.width, view.height],
                      [...svg.querySelectorAll(".labels text")].map((t) => {
                        const b = t.getBBox(); return [t.textContent, b.x, b.y, b.width, b.height]; }),
                      [...svg.querySelectorAll(".stones circle")].map((c) => [Number(c.getAttribute("cx")),
                        Number(c.getAttribute("cy")), Number(c.getAttribute("r"))])]""")
                (vx, vy, vw, vh), labels, stones = boxes
                self.assertEqual(len(stones), 10 if size == 15 else 6)
                self.assertEqual(sorted(t for t, *_ in labels if t.isdigit()),
                                 sorted([str(n) for n in range(1, size + 1)] * 2))
                for text, x, y, w, h in labels:
                    self.assertTrue(vx <= x and x + w <= vx + vw and vy <= y and y + h <= vy + vh, (text, x, y))
                    for cx, cy, r in stones:
                        apart = x > cx + r or x + w < cx - r or y > cy + r or y + h < cy - r
                        self.assertTrue(apart, "%s over the stone at %s,%s" % (text, cx, cy))

    def test_phone_cells_labels_and_tap_to_confirm(self):
        self.driver.set_window_size(390, 844)
        self.new_game(20, "neither")
        width = self.driver.execute_script("return document.documentElement.clientWidth")
        scroll = self.driver.execute_script("return document.documentElement.scrollWidth")
        self.assertLessEqual(scroll, width)
        board = self.driver.find_element(By.ID, "board").rect
        self.assertGreaterEqual(board["width"] / 20.9, 17.5)
        label = self.driver.execute_script(
            "return document.querySelector('.labels text').getBoundingClientRect().height")
        self.assertGreaterEqual(label, 9)
        # A finger hides the cell it taps: the first tap shows the stone, a second plays it.
        x, y = self.driver.execute_script("""
            const cell = document.querySelector('.targets [data-cell="9,9"]');
            cell.scrollIntoView({block: "center"});
            const box = cell.getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""")

        def tap():
            for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
                self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
            time.sleep(0.3)
        tap()
        self.assertEqual(self.moves(), [])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".overlay .preview")), 1)
        tap()
        self.assertEqual(self.moves(), [(9, 9)])

    def test_portrait_tablet_gets_a_wide_board(self):
        self.driver.set_window_size(768, 1024)
        board = self.driver.find_element(By.ID, "board").rect
        side = self.driver.find_element(By.CSS_SELECTOR, ".side").rect
        self.assertGreaterEqual(board["width"], 700)
        self.assertGreaterEqual(side["y"], board["y"] + board["height"])

    def test_move_list_shows_the_newest_move(self):
        black, white = banded(15)
        moves = [m for pair in zip(black, white) for m in pair][:72]
        self.new_game(15, "neither")
        self.load(bl.format_record(bl.Record(15, moves=moves)))
        self.wait(lambda: len(self.moves()) == 72, 10, "the loaded game")
        visible = """
            const list = document.getElementById("moves"), box = list.getBoundingClientRect();
            const item = list.querySelector(arguments[0]).getBoundingClientRect();
            return [item.top >= box.top - 1 && item.bottom <= box.bottom + 1 && item.left >= box.left - 1
                    && item.right <= box.right + 1, list.scrollWidth <= list.clientWidth];"""
        self.assertEqual(self.driver.execute_script(visible, "li:last-child"), [True, True])
        self.click(next(c for c in black + white if c not in set(moves)))
        self.assertEqual(len(self.moves()), 73)
        self.assertEqual(self.driver.execute_script(visible, "li:last-child"), [True, True])
        # Going to the first move shows it; the last comes back into view at End.
        self.press("first")
        self.press("forward")
        self.assertEqual(self.driver.execute_script(visible, "li:first-child"), [True, True])
        ActionChains(self.driver).send_keys(Keys.END).perform()
        self.assertEqual(self.driver.execute_script(visible, "li:last-child"), [True, True])

    def test_keyboard_play(self):
        board = self.driver.find_element(By.ID, "board")
        self.driver.execute_script("arguments[0].focus()", board)
        ActionChains(self.driver).send_keys(Keys.ARROW_LEFT, Keys.ARROW_UP, Keys.ARROW_UP).perform()
        self.assertIn("cursor on g6", board.get_attribute("aria-label"))
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait(lambda: len(self.moves()) == 2 and self.state() == "ready", ENGINE_WAIT, "the reply")
        self.assertEqual(self.moves()[0], (6, 5))

    def test_what_assistive_technology_is_told(self):
        self.new_game(15, seconds="0.3")
        moves = self.play((7, 7))
        board = self.driver.find_element(By.ID, "board")
        self.driver.execute_script("arguments[0].focus()", board)
        ActionChains(self.driver).send_keys(Keys.ARROW_RIGHT, Keys.ARROW_LEFT).perform()  # the cursor on h8
        self.assertIn("cursor on h8, black stone", board.get_attribute("aria-label"))
        ActionChains(self.driver).send_keys(Keys.ARROW_UP).perform()
        self.assertIn("cursor on h7, empty", board.get_attribute("aria-label"))
        # The move list names each move's colour.
        labels = self.driver.execute_script(
            "return [...document.querySelectorAll('#moves button')].map((b) => b.getAttribute('aria-label'))")
        self.assertEqual(labels, ["Move 1, black h8", "Move 2, white %s" % bl.cell_name(moves[1])])
        # The chart and the board's marks in words.
        self.assertRegex(self.driver.find_element(By.ID, "chart").get_attribute("aria-label"),
                         r"^Value chart, Black's view up, scale ±\d+: 1 position searched; the shown position ")
        self.press("hint")
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, ".overlay .hint"), ENGINE_WAIT, "the hint")
        notes = self.driver.execute_script("return document.getElementById('board-notes').textContent")
        self.assertRegex(notes, r"^Hint: [a-o]\d+\.")
        self.assertIn("board-notes", board.get_attribute("aria-describedby"))
        # The question holds the focus; Escape answers "keep playing".
        self.press("new-game")
        self.wait(lambda: self.driver.find_element(By.ID, "confirm").is_displayed(), 5, "the question")
        focus = lambda: self.driver.switch_to.active_element.get_attribute("id")
        self.assertEqual(focus(), "confirm-no")
        for expected in ("confirm-yes", "confirm-no", "confirm-yes"):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            self.assertEqual(focus(), expected)
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(focus(), "confirm-no")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(self.driver.find_element(By.ID, "confirm").is_displayed())
        self.assertEqual(self.moves(), moves)
        self.assertEqual(self.text("message"), "The game goes on.")

    def test_dark_mode(self):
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
    main()
