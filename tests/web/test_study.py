#!/usr/bin/python3
"""The page as a study tool in headless chromium: analysis with its live report, best line and
Stop, hints, going through the moves and starting new lines, free set-up, positions shared as a
link, the game kept across a reload, the page offline, the engine against itself, the chart and
the threats.

Every test starts from a fresh load of the page and ends with no console error. Run by
/usr/bin/python3 with the site built in build-wasm/."""

import gzip
import os
import re
import shutil
import struct
import tempfile
import time
import urllib.request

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


def stones_board(size, black, white):
    """A brainlib board holding these stones (no order of play)."""
    board = bl.Board(size)
    for colour, cells in ((bl.BLACK, black), (bl.WHITE, white)):
        for x, y in cells:
            board.cells[y][x] = colour
    return board


def live_three(board, stones):
    """Whether the three of these stones of one colour is live under the board's rule: one
    stone beside it makes a four with two cells that complete a five holding all of them
    (an open four, or two fours at once)."""
    colour = board.at(stones[0])
    stones = sorted(stones)
    sign = lambda n: (n > 0) - (n < 0)
    dx, dy = sign(stones[1][0] - stones[0][0]), sign(stones[1][1] - stones[0][1])
    first = stones[0]
    line = [(first[0] + k * dx, first[1] + k * dy) for k in range(-4, 9)]
    line = [c for c in line if board.on_board(c)]
    for extra in (c for c in line if board.at(c) == bl.EMPTY):
        board.cells[extra[1]][extra[0]] = colour
        wins = 0
        for cell in (c for c in line if board.at(c) == bl.EMPTY):
            board.cells[cell[1]][cell[0]] = colour
            five = board.five_at(cell)
            if five and all(s in five for s in stones) and extra in five:
                wins += 1
            board.cells[cell[1]][cell[0]] = bl.EMPTY
        board.cells[extra[1]][extra[0]] = bl.EMPTY
        if wins >= 2:
            return True
    return False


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

    def set_up(self, black, white, to_move):
        """Sets up a position of these stones with to_move ("black", "white") to move."""
        self.press("mode-setup")
        self.assertEqual(self.state(), "setup")
        self.press("setup-clear")
        for colour, cells in (("black", black), ("white", white)):
            self.choose("setup-colour", colour)
            for cell in cells:
                self.click(cell)
        self.choose("setup-to-move", to_move)
        self.press("setup-done")

    def numbered(self):
        """The numbered stones on the board: (cell, number) in order."""
        return [(tuple(map(int, c.split(","))), int(n)) for c, n in self.driver.execute_script(
            "return [...document.querySelectorAll('.overlay .numbered')].map((g) => [g.dataset.cell, g.textContent])")]

    def downloaded(self, suffix):
        """The one file with this suffix in the download folder, read and removed."""
        def finished():
            names = [n for n in os.listdir(self.chromium.downloads) if n.endswith(suffix)]
            return names[0] if len(names) == 1 else None
        name = self.wait(finished, 10, "the download")
        path = os.path.join(self.chromium.downloads, name)
        with open(path, "rb") as f:
            data = f.read()
        os.unlink(path)
        return name, data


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

    def candidates(self):
        """The candidates drawn on the board: (cell, label) best first."""
        return [(tuple(map(int, c.split(","))), label) for c, label in self.driver.execute_script(
            "return [...document.querySelectorAll('.overlay .candidate')].map((g) => [g.dataset.cell, g.textContent])")]

    def test_candidates_with_their_values_on_the_board(self):
        # Three candidates by default on either board: distinct empty cells, each with its
        # value for the side to move, the best first and the best one the report's move.
        for size, opening, moves in ((15, OPENING, OPENING_MOVES),
                                     (20, "board 20\n10,10 11,11\n", [(10, 10), (11, 11)])):
            with self.subTest(size=size):
                self.new_game(size, "neither")
                self.load(opening)
                self.press("mode-analyse")
                self.wait(lambda: len(self.candidates()) == 3, 60, "three candidates")
                self.press("stop")
                self.wait(lambda: not self.analysing(), 5, "the stop")
                shown = self.candidates()
                self.assertEqual(len(shown), 3)
                cells = [cell for cell, _ in shown]
                self.assertEqual(len(set(cells)), 3)
                self.assertFalse(set(cells) & set(moves))
                for _, label in shown:
                    self.assertRegex(label, r"^([+-]?\d+|[WL]\d+)$")
                values = [int(label) for _, label in shown if label[0] not in "WL"]
                self.assertEqual(values, sorted(values, reverse=True))
                self.assertIn("Candidates: ", self.text("board-notes"))
                # The best line drawn over the board hides them; leaving it shows them again.
                ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "best-line")).perform()
                self.assertEqual(self.candidates(), [])
                self.assertEqual(self.numbered()[0][0], cells[0])
                ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "moves")).perform()
                self.assertEqual(self.candidates(), shown)
        # One candidate: none drawn; a move ends what the board showed.
        self.choose("candidates", "1")
        self.press("mode-analyse")
        self.wait(lambda: self.text("figures"), 60, "a report")
        self.press("stop")
        self.wait(lambda: not self.analysing(), 5, "the stop")
        self.assertEqual(self.candidates(), [])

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

    def test_hint_is_full_strength_at_any_level(self):
        # Beginner searches three plies at most; the hint searches for the seconds per move.
        self.new_game(15, "black", seconds="2")
        self.choose("level", "0")
        self.load(OPENING)
        self.press("hint")
        self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, ".overlay .hint"), ENGINE_WAIT, "the hint")
        depth = re.match(r"^depth (\d+) ·", self.text("figures"))
        self.assertIsNotNone(depth, self.text("figures"))
        self.assertGreater(int(depth.group(1)), 5)
        self.assertTrue(self.text("value").startswith("Hint: "), self.text("value"))


    def test_resting_pointer_follows_every_new_line(self):
        # The pointer rests on the best line while the analysis goes deeper: the numbered
        # stones are the line of the text at every report, not the first line shown.
        self.open(self.site.url + "#15:h8i9j10", fresh=True)
        self.choose("vireo-plays", "neither")
        self.driver.execute_script("""
            window.lines = [];
            const text = document.getElementById("best-line");
            new MutationObserver(() => window.lines.push({text: text.textContent,
                cells: [...document.querySelectorAll('.overlay .numbered')].map((g) => g.dataset.cell)}))
              .observe(text, {childList: true, characterData: true, subtree: true});""")
        self.press("mode-analyse")
        self.wait(lambda: self.text("best-line"), 60, "a first line")
        ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "best-line")).perform()
        self.driver.execute_script("window.lines = []")
        self.wait(lambda: len({line["text"] for line in self.driver.execute_script("return window.lines")}) >= 2,
                  ENGINE_WAIT, "two new lines under the pointer")
        self.press("stop")
        self.settled()
        lines = [line for line in self.driver.execute_script("return window.lines") if line["text"]]
        names = lambda cells: [bl.cell_name(tuple(map(int, c.split(",")))) for c in cells]
        seen = [line for line in lines if line["cells"]]
        self.assertGreaterEqual(len({line["text"] for line in seen}), 2)
        for line in seen:
            self.assertEqual("Best line: " + " ".join(names(line["cells"])), line["text"])


class ReportDetails(StudyTest):

    def test_line_after_a_move_starts_with_the_reply(self):
        self.new_game(15, seconds="0.5")
        moves = self.play((7, 7))
        line = self.best_line()
        self.assertTrue(line)
        self.assertNotIn(line[0], moves)
        ActionChains(self.driver).move_to_element(self.driver.find_element(By.ID, "best-line")).perform()
        numbered = self.numbered()
        self.assertEqual([c for c, _ in numbered], line)
        # Black (the person) plays first on the line: the numbered stones say so.
        self.assertTrue(self.driver.execute_script(
            "return document.querySelector('.overlay .numbered').classList.contains('black')"))
        for cell, _ in numbered:
            self.assertNotIn(cell, moves)

    def test_a_finished_game_is_told_as_finished(self):
        # Vireo (Black) completes its five: the report says the game is won, not "wins in 1".
        self.new_game(15, "white")
        self.load("board 15\n7,7 0,0 7,8 14,14 7,9 0,14 7,10\n")
        self.wait(lambda: self.state() == "ready" and len(self.moves()) == 7, 10, "the loaded game")
        self.play((3, 3))
        self.assertEqual(self.state(), "over")
        self.assertEqual(self.text("value"), "Vireo (Black): Black has won with five in a row")
        self.assertNotIn("wins in", self.text("value"))
        self.assertEqual(self.text("best-line"), "")

    def test_a_decided_line_is_as_long_as_its_win(self):
        # Positions of the bench fixture where the line stopped with the loser to move (a node
        # where every move loses records none): two moves of a loss in 3, the first move of a
        # win in 3. The line now goes on with the loser's longest defence to the winner's five.
        fixture = os.path.join(browser.PROJECT, "tests", "bench", "positions_%d.txt")
        for size, number in ((15, 10), (15, 38), (20, 23)):
            with open(fixture % size) as f:
                stones = f.read().splitlines()[number - 1].split()
            record = "board %d\n%s\n" % (size, " ".join(s.rsplit(",", 1)[0] for s in stones))
            with self.subTest(size=size, position=number):
                self.new_game(size, "neither")
                self.load(record)
                self.press("mode-analyse")
                value = self.wait(lambda: not self.analysing() and re.match(
                    r"^Analysis: (Black|White) (wins|loses) in (\d+) moves?$", self.text("value")),
                    ENGINE_WAIT, "the decided value")
                moves = int(value.group(3))
                text = self.text("best-line")
                m = re.match(r"^Best line: ((?:[a-t]\d+ ?)+)$", text)
                self.assertIsNotNone(m, text)
                line = [bl.parse_cell(name, size) for name in m.group(1).split()]
                self.assertEqual(len(line), 2 * moves - (1 if value.group(2) == "wins" else 0), text)
                # Played out under the board's rule, it ends with the winner's five.
                board = bl.replay(self.moves() + line, size)
                side = bl.BLACK if value.group(1) == "Black" else bl.WHITE
                winner = side if value.group(2) == "wins" else bl.other(side)
                self.assertEqual(board.outcome()[:2], ("five", winner))

    def test_set_up_starts_clean_and_leaving_it_brings_the_game_back(self):
        self.new_game(15, seconds="0.3")
        moves = self.play((7, 7))
        value = self.text("value")
        self.press("mode-setup")
        self.assertEqual((self.text("value"), self.text("figures"), self.text("best-line")), ("", "", ""))
        self.assertEqual(self.moves(), [])
        self.assertEqual(self.driver.find_element(By.ID, "chart").get_attribute("data-points"), "0")
        self.press("mode-play")
        self.assertEqual(self.moves(), moves)
        self.assertEqual(self.driver.find_element(By.ID, "chart").get_attribute("data-points"), "1")
        self.assertTrue(self.text("value"))
        self.assertNotEqual(value, "")

    def test_stepping_back_shows_what_the_chart_knows(self):
        self.new_game(15, seconds="0.3")
        self.play((7, 7))
        moves = self.play((6, 6) if (6, 6) not in self.moves() else (8, 6))
        points = lambda: int(self.driver.find_element(By.ID, "chart").get_attribute("data-points"))
        self.assertEqual(points(), 2)
        for step, place in (("back", 3), ("back", 2), ("first", 0), ("forward", 1), ("forward", 2), ("last", 4)):
            with self.subTest(step=step, place=place):
                self.press(step)
                known = self.driver.execute_script(
                    "return !!document.querySelector('#chart circle[data-move=\"%d\"]')" % place)
                if known:
                    self.assertRegex(self.text("value"), r"^(Earlier search|Vireo \(White\)): ")
                    self.assertTrue(self.text("figures"))
                else:
                    self.assertEqual(self.text("value"), "")
        self.assertEqual(self.moves(), moves)


class Review(StudyTest):

    def marks(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#moves li:not(.variations)')].map((li) => li.dataset.mark || null)")

    def test_review_marks_every_move_and_resumes_after_a_stop(self):
        # White leaves Black's stones on row 8 unanswered: the review marks the fault and shows
        # the move that was to be played.
        self.new_game(15, "neither", seconds="0.3")
        self.load("board 15\nh8 a1 i8 o15 j8 o1\n")
        self.press("review")
        self.wait(lambda: self.state() == "analysing", 10, "the review")
        self.assertRegex(self.text("status"), r"^Reviewing the game: position \d of 7…$")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.search") == "review"
                  and self.marks()[0] is not None, ENGINE_WAIT, "a first mark")
        self.press("stop")
        self.settled()
        self.assertEqual(self.text("message"), "The review is stopped: Review goes on from where it stopped.")
        done = [m for m in self.marks() if m]
        self.assertLess(len(done), 6)
        # Review again goes on from the first position not yet searched.
        self.press("review")
        self.assertGreater(int(self.driver.execute_script("return document.body.dataset.reviewFrom")), 0)
        self.settled()
        marks = self.marks()
        self.assertTrue(all(m in ("best", "good", "inaccuracy", "mistake", "blunder") for m in marks), marks)
        # The first blunder is White's: o15 (move 4) lets h8 i8 grow into a winning open
        # three, which the engine sees within the seconds on a quick machine; o1 (move 6)
        # leaves the open three unanswered in any case.
        first = marks.index("blunder")
        self.assertIn(first, (3, 5))
        blunder = self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-mark="blunder"] button')
        best = re.search(r"^(4\. o15 \(14,14\)|6\. o1 \(14,0\))\?\? best ([a-o]\d+)$", blunder.text)
        self.assertIsNotNone(best, blunder.text)
        self.assertNotIn(best.group(2), ("o15", "o1"))
        self.assertIn("blunder; best was %s" % best.group(2), blunder.get_attribute("aria-label"))
        self.assertRegex(self.text("message"), r"^Review: 6 moves: \d+ best, \d+ good, \d+ inaccurac(y|ies), \d+ mistakes?, [1-6] blunders?\.$")
        # The shown position's value is told; every position has a value on the chart, the
        # blunder's point marked.
        self.assertRegex(self.text("value"), r"^Earlier search: Black wins in \d+ moves?$")
        chart = self.driver.find_element(By.ID, "chart")
        self.assertEqual(chart.get_attribute("data-points"), "7")
        self.assertEqual(len(chart.find_elements(By.CSS_SELECTOR, 'circle.blunder[data-move="%d"]' % (first + 1))), 1)
        # Kept over a reload.
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(self.marks(), marks)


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
                         "A new line from move 5: the old continuation (1 move) stays as a variation.")
        self.press("restore-line")
        self.assertEqual(self.moves(), line)
        self.assertEqual(place(), 5)

    def variations(self):
        """The variations the move list shows: (move number, [(cell, length)...]) per row."""
        rows = self.driver.execute_script("""
            return [...document.querySelectorAll('#moves li.variations')].map((row) =>
              [...row.querySelectorAll('[data-branch]')].map((b) => [b.dataset.branch, b.textContent]))""")
        out = []
        for row in rows:
            n = int(row[0][0].split(":")[0]) + 1
            out.append((n, [(bl.parse_cell(text.split()[0], 15), int(text.split()[1].strip("()"))) for _, text in row]))
        return out

    MAIN = [(7, 7), (8, 8), (8, 7), (6, 7), (9, 8)]

    def play_main_and_show_two_moves(self):
        """Plays MAIN on a 15x15 board with Vireo on neither side, then shows its first two moves."""
        self.new_game(15, "neither")
        for cell in self.MAIN:
            self.click(cell)
        self.press("first")
        self.press("forward")
        self.press("forward")
        return self.MAIN

    def test_every_variation_is_kept_and_chosen_by_click(self):
        main = self.play_main_and_show_two_moves()
        # Two more lines from move 3, and one from move 5 of the second.
        self.click((10, 10))
        self.click((11, 11))
        self.assertEqual(self.moves(), main[:2] + [(10, 10), (11, 11)])
        self.assertEqual(self.variations(), [(3, [((8, 7), 3)])])
        self.press("back")
        self.press("back")
        self.click((2, 2))
        self.assertEqual(self.variations(), [(3, [((8, 7), 3), ((10, 10), 2)])])
        # Chosen by a click on the move list: the variation's first move is shown.
        self.driver.find_element(By.CSS_SELECTOR, '#moves [data-branch="2:0"]').click()
        self.assertEqual(self.moves(), main)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 3)
        self.assertEqual(self.text("message"), "The variation from move 3 is on the board.")
        self.assertEqual(self.variations(), [(3, [((10, 10), 2), ((2, 2), 1)])])
        self.press("last")
        self.click((12, 12))  # a move after the end adds to this line only
        self.assertEqual(self.variations(), [(3, [((10, 10), 2), ((2, 2), 1)])])
        # The tree survives a reload, and the variation's own variations are kept.
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(self.moves(), main + [(12, 12)])
        self.driver.find_element(By.CSS_SELECTOR, '#moves [data-branch="2:1"]').click()
        self.assertEqual(self.moves(), main[:2] + [(10, 10), (11, 11)])
        # Take back lifts the moves for good, with the variations after them.
        self.press("last")
        self.press("take-back")
        self.assertEqual(self.moves(), main[:2] + [(10, 10)])
        self.assertEqual(self.variations(), [(3, [((8, 7), 4), ((2, 2), 1)])])

    def test_a_game_saved_with_its_variations_loads_with_them(self):
        main = self.play_main_and_show_two_moves()
        # A line from move 3, and from its fifth move a line of its own; then the game's line.
        for cell in ((10, 10), (11, 11), (12, 12)):
            self.click(cell)
        self.press("back")
        self.click((2, 2))
        branch = main[:2] + [(10, 10), (11, 11), (2, 2)]
        self.assertEqual(self.moves(), branch)
        self.driver.find_element(By.CSS_SELECTOR, '#moves [data-branch="2:0"]').click()
        self.press("last")
        self.assertEqual(self.moves(), main)
        self.assertEqual(self.variations(), [(3, [((10, 10), 3)])])
        self.press("save")
        _, data = self.downloaded(".txt")
        text = data.decode()
        # The tools read the game's line.
        [record] = bl.parse_records(text)
        self.assertEqual(record.moves, main)
        self.press("new-game")
        self.confirm(yes=True)
        self.assertEqual(self.moves(), [])
        self.load(text, "study.txt")
        self.assertIn(": 5 moves and 2 variations.", self.text("message"))
        self.assertEqual(self.moves(), main)
        self.assertEqual(self.variations(), [(3, [((10, 10), 3)])])
        # Both lines are there, each as it was followed.
        self.driver.find_element(By.CSS_SELECTOR, '#moves [data-branch="2:1"]').click()
        self.assertEqual(self.moves(), branch)
        self.assertEqual(self.variations(), [(3, [((8, 7), 3)]), (5, [((12, 12), 1)])])
        self.driver.find_element(By.CSS_SELECTOR, '#moves [data-branch="4:1"]').click()
        self.assertEqual(self.moves(), branch[:4] + [(12, 12)])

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
        self.assertIn("A new line from move 1: the old continuation (2 moves) stays as a variation", self.text("message"))
        self.assertNotEqual(after, moves)
        self.check_board(15)


class SetUp(StudyTest):

    BLACK = [(7, 7), (8, 8), (6, 9)]
    WHITE = [(8, 7), (9, 9)]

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


    def test_a_set_up_position_saved_as_a_record_and_loaded_back(self):
        self.new_game(15, "neither")
        self.set_up(self.BLACK, self.WHITE, "white")
        self.click((1, 1))
        self.assertEqual(self.text("save"), "Save position")
        self.press("save")
        name, data = self.downloaded(".txt")
        self.assertRegex(name, r"^vireo-position-\d{8}-\d{6}\.txt$")
        text = data.decode()
        # The tools read it: brainlib gives its set-up; an old record still reads without one.
        [record] = bl.parse_records(text)
        self.assertEqual(record.setup, bl.Setup(self.BLACK, self.WHITE, bl.WHITE))
        self.assertEqual(record.moves, [(1, 1)])
        shown = self.shown()
        self.press("new-game")
        self.confirm(yes=True)
        self.load(text, "position.txt")
        self.assertIn("a set-up position and 1 moves", self.text("message"))
        self.assertEqual(self.shown(), shown)
        self.assertEqual(self.moves(), [(1, 1)])
        self.assertIn("Black to move", self.text("status"))


class Transforms(StudyTest):

    def test_rotate_and_flip_the_board_with_its_line(self):
        self.new_game(15, "neither")
        line = [(7, 7), (8, 7), (9, 5), (2, 13)]
        for cell in line:
            self.click(cell)
        self.press("back")
        self.press("rotate")
        turned = [(14 - y, x) for x, y in line]
        self.assertEqual(self.moves(), turned)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 3)
        self.assertEqual(self.text("message"), "The board is turned a quarter to the right.")
        for _ in range(3):
            self.press("rotate")
        self.assertEqual(self.moves(), line)
        self.press("flip")
        self.assertEqual(self.moves(), [(14 - x, y) for x, y in line])
        self.assertEqual(self.shown()[0], {(14 - x, y) for x, y in line[0:3:2]})
        self.press("flip")
        self.assertEqual(self.moves(), line)
        self.press("last")
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".stones circle")), 4)

    def test_move_numbers_on_the_stones(self):
        self.new_game(15, "neither")
        self.set_up([(0, 0)], [(14, 14)], "white")
        for cell in [(7, 7), (8, 8), (9, 9)]:
            self.click(cell)
        numbers = "return [...document.querySelectorAll('.stones .number')].map((t) => [t.getAttribute('x'), t.getAttribute('y'), t.textContent, t.classList.contains('newest')])"
        self.assertEqual(self.driver.execute_script(numbers), [])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, ".marks .last")), 1)
        self.reveal("numbers")
        self.driver.find_element(By.ID, "numbers").click()
        # The moves only (not the set-up's stones), the newest in the accent instead of its dot.
        self.assertEqual(self.driver.execute_script(numbers),
                         [["7", "7", "1", False], ["8", "8", "2", False], ["9", "9", "3", True]])
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, ".marks .last"), [])
        self.press("back")
        self.assertEqual([n for _, _, n, _ in self.driver.execute_script(numbers)], ["1", "2"])
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(len(self.driver.execute_script(numbers)), 2)

    def test_a_picture_of_the_board(self):
        self.new_game(15, "neither")
        for cell in [(7, 7), (8, 8), (0, 0)]:
            self.click(cell)
        self.press("picture")
        name, data = self.downloaded(".png")
        self.assertRegex(name, r"^vireo-board-\d{8}-\d{6}\.png$")
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (1200, 1200))
        self.assertGreater(len(data), 20000)  # wood, lines, labels and stones, not a blank
        self.assertIn("picture of the board is saved", self.text("message"))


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


    def test_a_link_in_a_new_visit_asks_before_replacing_the_kept_game(self):
        self.new_game(15, "neither")
        for cell in [(3, 3), (4, 4), (5, 3)]:
            self.click(cell)
        kept = self.moves()
        # A new visit (the page loaded afresh, its state kept) with a link: the kept game is
        # on the board and the question asks; keeping it keeps it, for good.
        self.open(self.site.url + "#15:h8i9j10")
        self.wait(lambda: self.driver.find_element(By.ID, "confirm").is_displayed(), 5, "the question")
        self.assertIn("Open the position of the link? This discards the 15 × 15 game in progress (3 moves)",
                      self.text("confirm-text"))
        self.assertEqual(self.moves(), kept)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "confirm-no")
        self.press("confirm-no")
        self.assertEqual(self.moves(), kept)
        self.assertIn("The link was not opened", self.text("message"))
        self.driver.refresh()
        self.wait(lambda: self.state() == "ready", 30, "the page again")
        self.assertEqual(self.moves(), kept)
        self.assertFalse(self.driver.find_element(By.ID, "confirm").is_displayed())
        # Asked again and answered yes: the link's position.
        self.open(self.site.url + "#15:h8i9j10")
        self.confirm(yes=True)
        self.wait(lambda: self.moves() == [(7, 7), (8, 8), (9, 9)], 5, "the link's position")
        # An empty kept board is replaced without a question.
        self.press("new-game")
        self.confirm(yes=True)
        self.open(self.site.url + "#20:k11")
        self.wait(lambda: self.moves() == [(10, 10)], 5, "the second link")
        self.assertFalse(self.driver.find_element(By.ID, "confirm").is_displayed())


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


    def test_files_come_down_once_compressed_and_a_new_engine_is_told(self):
        folder = tempfile.mkdtemp(prefix="vireo-site-")
        log = os.path.join(folder, "requests.log")
        for name in os.listdir(browser.SITE):
            shutil.copy(os.path.join(browser.SITE, name), folder)
        site = browser.Site(folder, log=log)
        other = browser.Browser()
        driver = other.driver

        def requests():
            with open(log, encoding="utf-8") as f:
                return [line.split() for line in f if line.strip()]

        def ready():
            return driver.execute_script("return document.body.dataset.state") == "ready" and \
                driver.execute_script("return document.body.dataset.engine") == "ready"
        try:
            # The first visit: the page, its engine and the offline copy of everything, each
            # file downloaded once (the other board's engine by the offline copy only).
            driver.get(site.url)
            other.wait_for(lambda: driver.execute_script("return document.body.dataset.offline") == "ready",
                           60, "the site kept for offline use")
            other.wait_for(ready, ENGINE_WAIT, "the engine")
            # (The browser's own fetch of the icon for the tab is its own affair.)
            first = [path for _, path, _, status in requests() if status == "200" and path.endswith((".js", ".wasm", ".css"))]
            for path in set(first):
                self.assertEqual(first.count(path), 1, path)
            for engine in ("/vireo15.wasm", "/vireo20.wasm", "/vireo15.js", "/vireo20.js"):
                self.assertIn(engine, first)
            # The next visit online: the engine from the kept copy, at most asked whether changed.
            seen = len(requests())
            driver.refresh()
            other.wait_for(ready, ENGINE_WAIT, "the engine again")
            time.sleep(1)
            again = [(path, status) for _, path, _, status in requests()[seen:]]
            self.assertEqual([(p, st) for p, st in again if p.startswith("/vireo") and st == "200"], [])
            # Compressed for a browser that takes it, plain for one that does not.
            path = os.path.join(folder, "vireo15.wasm")
            with open(path, "rb") as f:
                plain = f.read()
            request = urllib.request.Request(site.url + "vireo15.wasm", headers={"Accept-Encoding": "gzip"})
            with urllib.request.urlopen(request) as response:
                self.assertEqual(response.headers["Content-Encoding"], "gzip")
                packed = response.read()
            self.assertEqual(gzip.decompress(packed), plain)
            self.assertLess(len(packed), len(plain) * 0.8)
            with urllib.request.urlopen(site.url + "vireo15.wasm") as response:
                self.assertIsNone(response.headers["Content-Encoding"])
                self.assertEqual(response.read(), plain)
            # A new engine on the server: the page says so after the kept one has loaded.
            module = "vireo15-shared.js" if driver.execute_script("return crossOriginIsolated") else "vireo15.js"
            with open(os.path.join(folder, module), "a", encoding="utf-8") as f:
                f.write("\n// rebuilt\n")
            driver.refresh()
            other.wait_for(lambda: driver.execute_script("return document.body.dataset.update") == "ready",
                           30, "the update notice")
            self.assertIn("A new version of Vireo is downloaded: reload the page to use it.",
                          driver.execute_script("return document.getElementById('message').textContent"))
            self.assertEqual(other.console_errors(), [])
        finally:
            other.close()
            site.close()
            shutil.rmtree(folder)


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

    def show_threats(self, code, closed=False):
        self.open(self.site.url + "#" + code, fresh=True)
        self.choose("vireo-plays", "neither")
        self.press("threats")
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.threats"), ENGINE_WAIT,
                  "the threats")
        if closed:
            self.driver.find_element(By.ID, "threats-closed").click()

    def marks(self, selector, attribute="c"):
        marks = self.driver.find_elements(By.CSS_SELECTOR, selector)
        if attribute == "r":  # squares: their middles
            return {(round(float(m.get_attribute("x")) + 0.22), round(float(m.get_attribute("y")) + 0.22)) for m in marks}
        return {(round(float(m.get_attribute(attribute + "x"))), round(float(m.get_attribute(attribute + "y"))) )
                for m in marks}

    def cells(self, names):
        return {bl.parse_cell(name, 15) for name in names.split()}

    def test_dead_shapes_apart_and_a_legend(self):
        # The review's position: a live three c3 d3 e3, a closed three c6 d6 e6 (blocked at
        # b6), a live split three c9 d9 f9 and a four c12 d12 f12 g12 of Black's; White's
        # alternate stones on m and o make closed threes only, and cells where one stone makes
        # two fours (m4 joins m1-m5 and m3-m7).
        self.show_threats("15:Bc3d3e3c6d6e6c9d9f9c12d12f12g12:Wb6m1o1m3o3m5o5m7o7m9o9m11o11:w:")
        self.assertEqual(self.marks(".threat.three.black .ring"), self.cells("c3 d3 e3 c9 d9 f9"))
        self.assertEqual(self.marks(".threat.three.white .ring"), set())
        self.assertEqual(self.marks(".threat.four.black .ring"), self.cells("c12 d12 f12 g12"))
        self.assertEqual(self.marks(".threat.four.black .complete"), self.cells("e12"))
        self.assertEqual(self.marks(".threat.closed"), set())
        self.assertEqual(self.marks(".threat.double-four.white .square", "r"), self.cells("m4 o4 m6 o6 m8 o8"))
        self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, ".threat.three.black .answer")), 0)
        legend = self.driver.find_element(By.ID, "threat-legend")
        self.assertTrue(legend.is_displayed())
        for words in ("four: five at the dot", "live three", "the answers", "two fours in one stone", "Black's", "White's"):
            self.assertIn(words, legend.text)
        words = self.text("threat-words")
        self.assertIn("Black: four c12 d12 f12 g12 (five at e12); live three c3 d3 e3", words)
        self.assertNotIn("c6", words)
        self.assertIn("White: two fours at once at m4 o4 m6 o6 m8 o8.", words)
        self.assertIn("live three c3 d3 e3", self.driver.execute_script(
            "return document.getElementById('board-notes').textContent"))
        # Closed threes on their own toggle, dashed; kept over a reload.
        self.driver.find_element(By.ID, "threats-closed").click()
        self.assertEqual(self.marks(".threat.closed.black .ring"), self.cells("c6 d6 e6"))
        self.assertEqual(self.marks(".threat.closed.white .ring"),
                         self.cells("m1 m3 m5 m7 m9 m11 o1 o3 o5 o7 o9 o11"))
        self.assertIn("closed three c6 d6 e6", self.text("threat-words"))
        self.driver.refresh()
        self.wait(lambda: self.driver.execute_script("return document.body.dataset.threats"), ENGINE_WAIT,
                  "the threats again")
        self.assertEqual(self.marks(".threat.closed.black .ring"), self.cells("c6 d6 e6"))

    def test_each_shape_of_three(self):
        # Black's three on row 8 of the 15x15 board (standard rule), White's stones where
        # they block it, and whether it is live: the page's marks agree with the rule played
        # out stone by stone (brainlib). Closed threes are drawn on their toggle, dead ones
        # (no room for a five) never.
        cases = [("open", "f8 g8 h8", "a1 o1", True),
                 ("closed", "f8 g8 h8", "e8", False),
                 ("dead", "f8 g8 h8", "e8 j8", None),
                 ("split", "f8 g8 i8", "a1", True),
                 ("split closed", "f8 g8 i8", "e8", False),
                 ("edge", "b8 c8 d8", "o1", True),
                 ("edge-blocked", "a8 b8 c8", "o1", False),
                 ("overline-blocked", "b8 e8 f8 g8", "i8", False),
                 ("diagonal open", "f6 g7 h8", "a15", True),
                 ("diagonal edge-blocked", "a1 b2 c3", "o1", False)]
        for name, black, white, live in cases:
            with self.subTest(shape=name):
                code = "15:B%s:W%s:b:" % (black.replace(" ", ""), white.replace(" ", ""))
                self.show_threats(code, closed=True)
                three = [bl.parse_cell(n, 15) for n in black.split()]
                if name == "overline-blocked":
                    three = three[1:]  # b8 is the stone that would make six
                board = stones_board(15, [bl.parse_cell(n, 15) for n in black.split()],
                                     [bl.parse_cell(n, 15) for n in white.split()])
                self.assertEqual(live_three(board, sorted(three)), bool(live))
                drawn_live = self.marks(".threat.three.black .ring")
                drawn_closed = self.marks(".threat.closed.black .ring")
                if live:
                    self.assertEqual(drawn_live, set(three))
                    self.assertGreater(len(self.driver.find_elements(By.CSS_SELECTOR, ".threat.three.black .answer")), 0)
                else:
                    self.assertEqual(drawn_live, set())
                    if live is None:
                        self.assertEqual(drawn_closed, set())
                    else:
                        self.assertTrue(set(three) <= drawn_closed, drawn_closed)
        # The same shape as "overline-blocked" is live on the freestyle board, where six wins.
        board = stones_board(20, [bl.parse_cell(n, 20) for n in "b8 e8 f8 g8".split()], [bl.parse_cell("i8", 20)])
        self.assertTrue(live_three(board, sorted(bl.parse_cell(n, 20) for n in "e8 f8 g8".split())))
        self.show_threats("20:Bb8e8f8g8:Wi8:b:")
        self.assertEqual(self.marks(".threat.three.black .ring"), {bl.parse_cell(n, 20) for n in "e8 f8 g8".split()})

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
