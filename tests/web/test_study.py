#!/usr/bin/python3
"""The page as a study tool in headless chromium: analysis with its live report, best line and
Stop, hints, going through the moves and starting new lines, free set-up, positions shared as a
link, the game kept across a reload, the page offline, the engine against itself, the chart and
the threats.

Every test starts from a fresh load of the page and ends with no console error. Run by
/usr/bin/python3 with the site built in build-wasm/."""

import re
import time

from pagetest import ENGINE_WAIT, PageTest, bl, browser, main, start, stop
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

# Black to move after a move each, in the middle of the 15x15 board: far from decided.
OPENING = "board 15\nh8 i9\n"
OPENING_MOVES = [(7, 7), (8, 8)]


def setUpModule():
    start()


def tearDownModule():
    stop()


class StudyTest(PageTest):

    def analysing(self):
        return self.driver.execute_script("return document.body.dataset.search") == "analyse"

    def best_line(self):
        text = self.text("best-line")
        m = re.match(r"^Best line: ((?:[a-o]\d+ ?)+)$", text)
        self.assertIsNotNone(m, text)
        return [bl.parse_cell(name, 15) for name in m.group(1).split()]

    def record_reports(self):
        """From now on, every report the panel shows is noted with whether a search still ran."""
        self.driver.execute_script("""
            window.reports = [];
            new MutationObserver(() => window.reports.push({depth: document.getElementById("analysis").dataset.depth,
                running: document.body.dataset.search === "analyse", at: performance.now()}))
              .observe(document.getElementById("analysis"), {attributes: true, attributeFilter: ["data-depth"]});""")

    def reports(self):
        return self.driver.execute_script("return window.reports.filter((r) => r.depth !== '')")


class Analysis(StudyTest):

    def test_live_reports_legal_best_line_and_stop(self):
        self.new_game(15, "neither")
        self.load(OPENING)
        self.record_reports()
        self.press("mode-analyse")
        self.wait(lambda: len([r for r in self.reports() if r["running"]]) >= 3, 60,
                  "three reports while the search runs")
        self.assertEqual(self.state(), "analysing")
        self.assertRegex(self.text("value"),
                         r"^Analysis: ((Black|White) (wins|loses) in \d+ moves?|(Black|White) is ahead "
                         r"\(\+\d+ for (Black|White)\)|Even \([+-]?\d+ for Black\))$")
        self.assertRegex(self.text("figures"), r"^depth \d+ · [\d,]+ nodes · [\d,]+ nodes/s · \d+\.\d\d s$")
        depths = [int(r["depth"]) for r in self.reports()]
        self.assertEqual(depths, sorted(depths))
        # The best line is legal from the position, Black first.
        line = self.best_line()
        self.assertGreaterEqual(len(line), 1)
        board = bl.replay(OPENING_MOVES, 15)
        for cell in line:
            self.assertIsNone(board.outcome())
            board.play(cell)
        # Stop keeps the last completed result, within 200 ms.
        before = self.text("value")
        self.assertTrue(self.analysing())
        self.press("stop")
        self.wait(lambda: not self.analysing(), 5, "the stop")
        self.assertLess(int(self.driver.execute_script("return document.body.dataset.stopMs")), 200)
        self.assertTrue(self.text("value"))
        self.assertEqual(self.text("value").split(":")[0], before.split(":")[0])
        self.assertEqual(self.text("status"), "Analysis stopped: Black to move.")
        self.assertEqual(self.moves(), OPENING_MOVES)
        shown = self.best_line()
        # Shown on the board as numbered stones while the pointer is over it.
        ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "best-line")).perform()
        numbered = self.driver.execute_script(
            "return [...document.querySelectorAll('.overlay .numbered')].map((g) => [g.dataset.cell, g.classList.contains('black'), g.textContent])")
        self.assertEqual([(tuple(map(int, c.split(","))), black, n) for c, black, n in numbered],
                         [(cell, i % 2 == 0, str(i + 1)) for i, cell in enumerate(shown)])
        ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "moves")).perform()
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, ".overlay .numbered"), [])
        # Space stops too.
        self.press("mode-analyse")
        self.wait(lambda: self.analysing() and self.text("figures"), 60, "the analysis again")
        self.driver.execute_script("delete document.body.dataset.stopMs")
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.wait(lambda: not self.analysing(), 5, "the stop by Space")
        self.assertLess(int(self.driver.execute_script("return document.body.dataset.stopMs")), 200)
        self.assertEqual(self.moves(), OPENING_MOVES)

    def test_progress_while_vireo_thinks_and_stop_plays_at_once(self):
        self.new_game(15, "black", seconds="60")
        self.click((7, 7))
        self.wait(lambda: self.state() == "thinking" and "searching depth" in self.text("progress"), 30,
                  "the progress of Vireo's search")
        # The search's progress line moves on inside one iteration.
        seen = set()
        end = time.monotonic() + 2
        while time.monotonic() < end:
            seen.add(self.text("progress"))
            time.sleep(0.05)
        self.assertGreaterEqual(len(seen), 4, seen)
        for text in seen:
            self.assertRegex(text, r"^searching depth \d+ at [a-o]\d+ · \d+\.\d s · [\d,]+ nodes · [\d,]+ nodes/s$")
        # Stop: Vireo plays the best move it has found, and plays on.
        self.press("stop")
        self.wait(lambda: len(self.moves()) == 2 and self.state() == "ready", 5, "Vireo's move at once")
        self.assertLess(int(self.driver.execute_script("return document.body.dataset.stopMs")), 200)
        self.assertEqual(self.driver.find_element(By.ID, "vireo-plays").get_attribute("value"), "white")
        self.assertNotIn("neither", self.text("message"))
        self.assertEqual(self.text("progress"), "")
        self.check_board(15)

    def test_progress_keeps_to_one_line(self):
        # At any width the progress line holds one line: nothing under it moves as it changes.
        self.driver.set_window_size(1366, 768)
        self.new_game(15, "neither")
        self.load(OPENING)
        self.press("mode-analyse")
        self.wait(lambda: "searching depth" in self.text("progress"), 30, "the progress")
        for width, height in ((1366, 768), (1200, 900), (390, 844)):
            with self.subTest(screen="%dx%d" % (width, height)):
                self.driver.set_window_size(width, height)
                heights = set()
                for _ in range(10):
                    heights.add(self.driver.execute_script(
                        "return document.getElementById('progress').getBoundingClientRect().height"))
                    time.sleep(0.12)
                self.assertEqual(len(heights), 1, heights)
                self.assertLess(heights.pop(), 30)
        self.press("stop")

    def test_a_plain_host_restarts_the_engine_until_the_service_worker_isolates_the_page(self):
        site = browser.Site(isolated=False)
        try:
            self.driver.get(site.url)
            self.wait(lambda: self.driver.execute_script("return document.body.dataset.offline") == "ready",
                      60, "the service worker")
            self.assertFalse(self.driver.execute_script("return crossOriginIsolated"))
            self.new_game(15, "neither")
            self.load(OPENING)
            self.press("mode-analyse")
            self.wait(lambda: self.analysing() and self.text("figures"), 60, "the analysis")
            self.press("stop")
            # The search ends first, the message follows it.
            self.wait(lambda: self.text("message") == "Stop restarted Vireo's engine: this page is "
                      "not cross-origin isolated, so a search cannot be stopped in place.", 5, "the stop")
            # The next load comes through the service worker, with the headers.
            self.driver.refresh()
            self.wait(lambda: self.state() in ("ready", "analysing"), 30, "the page again")
            self.assertTrue(self.driver.execute_script("return crossOriginIsolated"))
            self.press("mode-analyse")
            self.wait(lambda: self.analysing() and self.text("figures"), 60, "the analysis again")
            self.press("stop")
            self.wait(lambda: not self.analysing(), 5, "the stop")
            self.assertNotIn("restarted", self.text("message"))
            self.assertEqual(self.state(), "ready")
        finally:
            site.close()

    def test_moves_in_analysis_restart_it_and_take_back_one(self):
        self.new_game(15, "neither")
        self.load(OPENING)
        self.press("mode-analyse")
        self.wait(lambda: self.analysing(), 30, "the analysis")
        self.click((10, 9))
        self.assertEqual(self.moves(), OPENING_MOVES + [(10, 9)])
        self.wait(lambda: self.analysing() and self.text("value").startswith("Analysis:"), 60, "the new analysis")
        self.assertIn("White to move", self.text("status"))
        self.assertEqual(self.driver.find_element(By.ID, "take-back").text, "Take back one")
        self.press("take-back")
        self.assertEqual(self.moves(), OPENING_MOVES)
        self.press("stop")
        self.settled()

    def test_hint_marks_a_free_cell(self):
        self.new_game(15, "black", seconds="0.3")
        self.load(OPENING)
        self.press("hint")
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, ".overlay .hint"), ENGINE_WAIT, "the hint")
        hint = self.driver.find_element(By.CSS_SELECTOR, ".overlay .hint")
        cell = (int(float(hint.get_attribute("cx"))), int(float(hint.get_attribute("cy"))))
        self.assertNotIn(cell, OPENING_MOVES)
        self.assertIn("Hint for Black: %s." % bl.cell_name(cell), self.text("message"))
        self.assertEqual(self.moves(), OPENING_MOVES)


class Navigation(StudyTest):

    def test_go_through_the_moves_and_branch(self):
        self.new_game(15, "neither")
        line = [(7, 7), (8, 8), (8, 7), (6, 7), (9, 8)]
        for cell in line:
            self.click(cell)
        self.assertEqual(self.moves(), line)

        def place():
            return len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle"))
        body = self.driver.find_element(By.TAG_NAME, "body")
        steps = [(lambda: self.press("first"), 0), (lambda: self.press("forward"), 1),
                 (lambda: ActionChains(self.driver).send_keys(Keys.ARROW_RIGHT).perform(), 2),
                 (lambda: ActionChains(self.driver).send_keys(Keys.END).perform(), 5),
                 (lambda: ActionChains(self.driver).send_keys(Keys.ARROW_LEFT).perform(), 4),
                 (lambda: self.press("back"), 3),
                 (lambda: ActionChains(self.driver).send_keys(Keys.HOME).perform(), 0),
                 (lambda: self.press("last"), 5),
                 (lambda: self.driver.find_element(By.CSS_SELECTOR, '#moves [data-move="3"]').click(), 3)]
        for i, (step, shown) in enumerate(steps):
            with self.subTest(step=i):
                if i and "ARROW" not in str(step):
                    self.driver.execute_script("arguments[0].focus()", body)
                step()
                self.assertEqual(place(), shown)
                self.assertEqual(self.moves(), line)
        self.assertEqual(self.text("status"),
                         "Move 3 of 5 shown: play here to start a new line, or go to the last move.")
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector('#moves [aria-current=step]').textContent"), "3. i8 (8,7)")
        # Playing the next move of the line goes forward; another move starts a new line.
        self.click((6, 7))
        self.assertEqual(self.moves(), line)
        self.click((10, 10))
        self.assertEqual(self.moves(), line[:4] + [(10, 10)])
        self.assertEqual(self.text("message"),
                         "A new line from move 5: the old continuation (1 move) is kept aside until the next new line.")
        self.press("restore-line")
        self.assertEqual(self.moves(), line)
        self.assertEqual(place(), 5)

    def test_no_engine_move_while_looking_back_in_a_game(self):
        self.new_game(15, "black", seconds="0.3")
        moves = self.play((7, 7))
        self.press("back")
        time.sleep(1)
        self.assertEqual(self.moves(), moves)
        self.assertEqual(self.state(), "ready")
        # White's move is the engine's, also on an earlier move: the click is refused.
        self.click((5, 5))
        self.assertIn("It is Vireo's move (white) here", self.text("message"))
        self.assertEqual(self.moves(), moves)
        # A new move of the person's starts a new line, which the engine answers.
        self.press("back")
        self.click((5, 5))
        after = self.wait(lambda: self.state() == "ready" and len(self.moves()) == 2 and self.moves()[0] == (5, 5)
                          and self.moves(), ENGINE_WAIT, "the reply on the new line")
        self.assertIn("A new line from move 1: the old continuation (2 moves) is kept aside", self.text("message"))
        self.assertNotEqual(after, moves)
        self.check_board(15)


class SetUp(StudyTest):

    BLACK = [(7, 7), (8, 8), (6, 9)]
    WHITE = [(8, 7), (9, 9)]

    def set_up(self, black, white, to_move):
        self.press("mode-setup")
        self.assertEqual(self.state(), "setup")
        self.press("setup-clear")
        for colour, cells in (("black", black), ("white", white)):
            self.choose("setup-colour", colour)
            for cell in cells:
                self.click(cell)
        self.choose("setup-to-move", to_move)
        self.press("setup-done")

    def test_either_side_to_move_with_vireo_on_it(self):
        for to_move in ("white", "black"):
            with self.subTest(to_move=to_move):
                self.new_game(15, "neither")
                self.choose("vireo-plays", to_move)
                self.set_up(self.BLACK, self.WHITE, to_move)
                self.wait(lambda: len(self.moves()) == 1 and self.state() == "ready", ENGINE_WAIT,
                          "Vireo's move")
                black, white = self.shown()
                [move] = self.moves()
                self.assertNotIn(move, self.BLACK + self.WHITE)
                mine = black if to_move == "black" else white
                self.assertEqual(mine, set(self.BLACK if to_move == "black" else self.WHITE) | {move})
                self.assertIn("Your move (%s)" % ("black" if to_move == "white" else "white"), self.text("status"))
                self.choose("vireo-plays", "neither")

    def test_a_set_up_position_is_not_discarded_unasked(self):
        self.new_game(15, "neither")
        self.set_up(self.BLACK, self.WHITE, "black")
        self.press("new-game")
        self.confirm(yes=False)
        self.assertEqual(self.shown(), (set(self.BLACK), set(self.WHITE)))
        self.press("new-game")
        self.assertIn("game in progress (set up, 0 moves)", self.text("confirm-text"))
        self.confirm(yes=True)
        self.wait(lambda: self.shown() == (set(), set()), 5, "the empty board")

    def test_set_up_refuses_a_won_position_and_lifts_stones(self):
        self.new_game(15, "neither")
        self.press("mode-setup")
        for x in range(5):
            self.click((x, 0))
        self.press("setup-done")
        self.assertIn("already holds a winning line", self.text("message"))
        self.assertEqual(self.state(), "setup")
        self.click((4, 0))  # a click on a stone of the chosen colour lifts it
        self.press("setup-done")
        self.assertEqual(self.shown(), ({(x, 0) for x in range(4)}, set()))
        self.assertEqual(self.state(), "ready")


class Sharing(StudyTest):

    def test_link_round_trip_to_a_fresh_browser(self):
        self.new_game(15, "neither")
        self.press("mode-setup")
        self.choose("setup-colour", "black")
        for cell in [(7, 7), (8, 8), (6, 9)]:
            self.click(cell)
        self.choose("setup-colour", "white")
        self.click((8, 7))
        self.choose("setup-to-move", "white")
        self.press("setup-done")
        self.click((1, 1))  # White's move after the set-up
        link = self.driver.find_element(By.ID, "share-link").get_attribute("value")
        self.assertTrue(link.startswith(self.site.url + "#15:"), link)
        self.press("copy-link")
        self.wait(lambda: "link" in self.text("message"), 5, "the copy")
        shown = self.shown()
        other = browser.Browser()
        try:
            other.driver.get(link)
            other.wait_for(lambda: other.driver.execute_script("return document.body.dataset.state") == "ready",
                           30, "the shared page")
            stones = other.driver.execute_script(
                "return [...document.querySelectorAll('.stones circle')].map("
                "(c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy')), c.getAttribute('class')])")
            self.assertEqual(({(x, y) for x, y, c in stones if c == "black"},
                              {(x, y) for x, y, c in stones if c == "white"}), shown)
            self.assertIn("Your move (black)", other.driver.execute_script(
                "return document.getElementById('status').textContent"))
            self.assertEqual(other.console_errors(), [])
        finally:
            other.close()

    def test_codes_in_the_address(self):
        cases = [("#15:h8i9j10", [(7, 7), (8, 8), (9, 9)], ""),
                 ("#20:k11a1t20", [(10, 10), (0, 0), (19, 19)], ""),
                 ("#15:h8h8", [], "h8 is named twice"),
                 ("#15:h8p3", [], "p3 is not a cell of the 15x15 board"),
                 ("#12:h8", [], "Vireo plays on 15 and 20")]
        for code, moves, fault in cases:
            with self.subTest(code=code):
                self.open(self.site.url + code, fresh=True)
                self.assertEqual(self.moves(), moves)
                if fault:
                    self.assertIn("could not be opened: ", self.text("message"))
                    self.assertIn(fault, self.text("message"))


class Keeping(StudyTest):

    def test_reload_mid_game_resumes_with_the_settings(self):
        self.new_game(20, "white", seconds="0.4")
        first = self.moves()
        moves = self.play(next(c for c in [(9, 9), (11, 11)] if c not in first))
        self.assertEqual(len(moves), 3)
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(self.moves(), moves)
        for field, value in (("size", "20"), ("vireo-plays", "black"), ("seconds", "0.4")):
            self.assertEqual(self.driver.find_element(By.ID, field).get_attribute("value"), value)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".targets [data-cell]")), 400)
        self.assertIn("Your move (white)", self.text("status"))
        after = self.play(next(c for c in [(8, 8), (12, 12), (8, 12)] if c not in moves))
        self.assertEqual(after[:3], moves)
        self.assertEqual(len(after), 5)
        self.check_board(20)


class Offline(StudyTest):

    def test_after_a_first_visit_the_page_plays_offline(self):
        site = browser.Site()
        other = browser.Browser()
        driver = other.driver
        try:
            driver.get(site.url)
            other.wait_for(lambda: driver.execute_script("return document.body.dataset.offline") == "ready",
                           60, "the site kept for offline use")
            # Installable: the manifest reads without fault and the browser sees nothing missing.
            manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest["errors"], [])
            self.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
            site.close()
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
            driver.refresh()
            other.wait_for(lambda: driver.execute_script("return document.body.dataset.state") == "ready",
                           30, "the page offline")
            driver.find_element(By.CSS_SELECTOR, '.targets [data-cell="7,7"]').click()
            other.wait_for(lambda: driver.execute_script(
                "return document.querySelectorAll('#moves li').length") == 2
                and driver.execute_script("return document.body.dataset.state") == "ready",
                ENGINE_WAIT, "the engine's reply offline")
            self.assertEqual(other.console_errors(), [])
        finally:
            other.close()
            if site.process.poll() is None:
                site.close()


class SelfPlay(StudyTest):

    def test_engine_against_itself_to_the_end_and_the_chart(self):
        self.new_game(15, "neither", seconds="0.1")
        self.choose("vireo-plays", "both")
        self.wait(lambda: self.state() == "over", 600, "the end of the game")
        board = self.check_board(15)
        outcome = board.outcome()
        self.assertIsNotNone(outcome)
        if outcome[0] == "five":
            self.assertEqual(self.text("status"), "%s wins with five in a row." % bl.colour_name(outcome[1]).title())
        else:
            self.assertEqual(self.text("status"), "The board is full: a draw.")
        # Every engine move put a point on the chart; a point goes to its move.
        n = len(board.moves)
        self.assertEqual(int(self.driver.find_element(By.ID, "chart").get_attribute("data-points")), n)
        self.driver.find_element(By.CSS_SELECTOR, '#chart circle[data-move="4"]').click()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 4)
        self.assertEqual(self.text("status"),
                         "Move 4 of %d shown: play here to start a new line, or go to the last move." % n)


class Threats(StudyTest):

    def test_fours_and_threes_of_both_sides(self):
        # Black: an open three h8-j8. White: a four a1-d1 on the edge, completed at e1.
        self.new_game(15, "neither")
        self.load("board 15\nh8 a1 i8 b1 j8 c1 o15 d1\n")
        self.press("threats")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.threats"), ENGINE_WAIT,
                  "the threats")

        def cells(selector, attribute="c"):
            marks = self.driver.find_elements(By.CSS_SELECTOR, selector)
            return {(round(float(m.get_attribute(attribute + "x"))), round(float(m.get_attribute(attribute + "y"))))
                    for m in marks}
        self.assertEqual(cells(".threat.four.white .ring"), {(0, 0), (1, 0), (2, 0), (3, 0)})
        self.assertIn((4, 0), cells(".threat.four.white .complete"))
        self.assertEqual(cells(".threat.three.black .ring"), {(7, 7), (8, 7), (9, 7)})
        self.assertTrue({(6, 7), (10, 7)} <= cells(".threat.three.black .complete"))
        self.assertEqual(cells(".threat.black.four .ring"), set())
        # Off again: no marks.
        self.press("threats")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, ".threat"), [])

    def test_threats_follow_a_move_that_restarts_the_engine_twice(self):
        # In an analysis a move restarts the engine, which is asked for the threats first;
        # Play at once restarts it again before it answers. The new worker is asked again.
        self.new_game(15, "neither")
        self.load("board 15\nh8 i9 h9 a1\n")
        self.press("threats")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.threats"), ENGINE_WAIT,
                  "the threats")
        self.press("mode-analyse")
        self.wait(self.analysing, ENGINE_WAIT, "the analysis")
        self.driver.execute_script("""
          document.querySelector('.targets [data-cell="14,14"]').dispatchEvent(new MouseEvent("click", {bubbles: true}));
          document.getElementById("mode-play").click();""")
        key = lambda: self.driver.find_element(By.ID, "share-link").get_attribute("value").split("#", 1)[1]
        self.assertTrue(key().endswith("o15"), key())
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.threats") == key(),
                  ENGINE_WAIT, "the threats of the new position")


if __name__ == "__main__":
    main()
