#!/usr/bin/python3
"""The page's engine client (web/engine.js) in headless chromium, with the worker and the
WebAssembly module as built: analysis reports while the search runs, a legal best line, Stop
within 200 ms, a Stop that keeps the engine (cross-origin isolated) or restarts it (not), a
stopped game move answered with the best move so far, progress while an iteration runs, a START
that does not write the table through, forced moves with their outcome, the threat view,
levels, and a missing module that leaves the client failed until a restart finds the file again.

The built site is served from a copy of its own (so that one file can go missing) with a blank
page to import the client from, cross-origin isolated unless VIREO_ISOLATION=off (CI runs
both). Every test ends with no console error. Run by /usr/bin/python3 with the site built in
build-wasm/."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, os.path.join(browser.PROJECT, "tools"))
import brainlib as bl  # noqa: E402

BLANK = '<!doctype html><meta charset=utf-8><link rel=icon href="data:,"><title>engine client test</title>'
STOP_LIMIT_MS = 200
# With the shared memory: a search ends this soon after stop(), and an analysis asked for
# right after it reports its first iteration this soon.
STOP_IN_PLACE_MS = 50
READY_AGAIN_MS = 100

# The first position of the benchmark (20x20, white to move): undecided for seconds.
OPENING_20 = {"size": 20, "toMove": 2, "black": [[12, 8], [12, 7]], "white": [[8, 10]]}
# The second position of the benchmark (20x20, black to move).
OPEN_20 = {"size": 20, "toMove": 1,
           "black": [[12, 8], [12, 7], [11, 6], [10, 8], [10, 9]],
           "white": [[8, 10], [11, 7], [12, 6], [13, 8], [10, 10]]}
# Black's open four in row 5 against a white three: white to move has lost.
OPEN_FOUR_15 = {"size": 15, "toMove": 2,
                "black": [[4, 5], [5, 5], [6, 5], [7, 5]],
                "white": [[4, 9], [5, 9], [6, 9]]}


def setUpModule():
    global root, site, chromium, base
    root = tempfile.TemporaryDirectory(prefix="vireo-engine-site-")
    for name in os.listdir(browser.SITE):
        shutil.copy(os.path.join(browser.SITE, name), root.name)
    with open(os.path.join(root.name, "engine-test.html"), "w") as f:
        f.write(BLANK)
    site = browser.Site(root.name)
    base = site.url
    chromium = browser.Browser()


def tearDownModule():
    chromium.close()
    site.close()
    root.cleanup()


def legal_line(position, line):
    """The line's moves lie on the board, on empty cells, alternately from the side to move,
    and none follows a five (the rules of tools/brainlib.py)."""
    board = bl.Board(position["size"], bl.default_rule(position["size"]))
    for colour, cells in ((bl.BLACK, position["black"]), (bl.WHITE, position["white"])):
        for x, y in cells:
            board.cells[y][x] = colour
    mover = position["toMove"]
    for x, y in line:
        if board.refusal((x, y)) or (board.moves and board.five_at(board.moves[-1])):
            return False
        board.cells[y][x] = mover
        board.moves.append((x, y))
        mover = 3 - mover
    return True


class EngineClientTest(unittest.TestCase):

    def setUp(self):
        self.driver = chromium.driver
        self.driver.get(base + "engine-test.html")
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            import("./engine.js").then((m) => { window.vireo = m; window.engines = {}; done(); });""")

    def tearDown(self):
        self.driver.execute_script("for (const e of Object.values(window.engines)) e.dispose();")
        self.assertEqual(chromium.console_errors(), [])

    def run_js(self, body, *args):
        """Runs an async function body with `engine(size)` (a client made ready) and `args`."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const args = arguments[0];
            const engine = async (size) => {
              const e = window.engines[size] || (window.engines[size] = new window.vireo.EngineClient(size));
              const end = Date.now() + 60000;
              while (e.state === "loading" && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
              return e;
            };
            (async () => { %s })().then(done, (error) => done({ thrown: String(error.message || error) }));
            """ % body, list(args))

    def test_analysis_reports_while_searching_then_stop_keeps_the_last(self):
        out = self.run_js("""
            const e = await engine(20);
            const reports = [];
            let settled = false;
            const analysis = e.analyse(args[0], (r) => reports.push({ ...r, pending: !settled }));
            analysis.then(() => { settled = true; });
            // Stop inside a long iteration, a second into the search.
            const started = Date.now(), end = started + 60000;
            while ((reports.length < 4 || Date.now() < started + 1000) && Date.now() < end)
              await new Promise((r) => setTimeout(r, 5));
            const stateWhileSearching = e.state;
            const t0 = performance.now();
            await e.stop();
            const last = await analysis;
            const stopMs = performance.now() - t0;
            const after = await e.play(args[0], { seconds: 0.2 });
            return { reports, last, stopMs, stateWhileSearching, settledBeforeStop: reports.some((r) => !r.pending),
                     after, state: e.state };""", OPENING_20)
        self.assertNotIn("thrown", out)
        reports = out["reports"]
        self.assertGreaterEqual(len(reports), 4)
        self.assertEqual(out["stateWhileSearching"], "busy")
        self.assertFalse(out["settledBeforeStop"], "every report arrived while the analysis ran")
        depths = [r["depth"] for r in reports]
        self.assertEqual(depths, sorted(set(depths)), "one report per iteration, deeper each time")
        for r in reports:
            self.assertEqual(r["side"], 2)
            self.assertEqual(r["forced"], None)
            self.assertTrue(r["pv"] and r["pv"][0] == r["move"], r)
            self.assertTrue(legal_line(OPENING_20, r["pv"]), r["pv"])
            for key in ("value", "movesToEnd", "nodes", "nps", "ms"):
                self.assertIsInstance(r[key], (int, float), key)
        # Stop: the last completed report, at once.
        print("\n  stop after %d iterations: %.1f ms" % (len(reports), out["stopMs"]), file=sys.stderr)
        self.assertLess(out["stopMs"], STOP_LIMIT_MS)
        self.assertEqual(out["last"]["depth"], reports[-1]["depth"])
        self.assertEqual(out["last"]["pv"], reports[-1]["pv"])
        # The fresh engine plays on.
        move = out["after"]["move"]
        self.assertTrue(legal_line(OPENING_20, [move]), move)
        self.assertEqual(out["state"], "ready")

    def test_stop_keeps_the_engine_where_the_memory_is_shared(self):
        # Five analyses stopped in a long iteration, each followed at once by another one.
        out = self.run_js("""
            const e = await engine(20);
            const worker = e.worker, runs = [];
            const until = async (test) => {
              const end = Date.now() + 60000;
              while (!test() && Date.now() < end) await new Promise((r) => setTimeout(r, 5));
            };
            for (let i = 0; i < 5; i++) {
              let reports = 0;
              const analysis = e.analyse(args[0], () => { reports++; });
              const begun = Date.now();
              await until(() => reports >= 5 && Date.now() > begun + 400);
              const t0 = performance.now();
              let ended = null;
              analysis.then(() => { ended = performance.now() - t0; });
              await e.stop();
              const stopMs = performance.now() - t0, state = e.state;
              await analysis;
              let first = null;
              const t1 = performance.now();
              const again = e.analyse(args[0], () => { if (first === null) first = performance.now() - t1; });
              await until(() => first !== null);
              await e.stop();
              await again;
              runs.push({ stopMs, ended, state, first });
            }
            return { runs, stopsInPlace: e.stopsInPlace, sameWorker: e.worker === worker, state: e.state };""",
                          OPENING_20)
        self.assertNotIn("thrown", out)
        if not site.isolated:
            # A plain static host: the worker is ended and a new one loads.
            self.assertFalse(out["stopsInPlace"])
            self.assertFalse(out["sameWorker"])
            return
        self.assertTrue(out["stopsInPlace"])
        self.assertTrue(out["sameWorker"], "the engine's worker was not restarted")
        runs = out["runs"]
        for run in runs:
            self.assertEqual(run["state"], "ready", run)
        ended = sorted(run["ended"] for run in runs)
        first = sorted(run["first"] for run in runs)
        print("\n  stop to the search's end, median %.1f ms (%s); stop to the next analysis's first "
              "report, median %.1f ms (%s)" % (ended[2], ", ".join("%.1f" % x for x in ended),
                                               first[2], ", ".join("%.1f" % x for x in first)),
              file=sys.stderr)
        self.assertLess(ended[2], STOP_IN_PLACE_MS)
        self.assertLess(first[2], READY_AGAIN_MS)
        self.assertEqual(out["state"], "ready")

    def test_stopped_game_move_plays_the_best_move_so_far(self):
        out = self.run_js("""
            const e = await engine(20);
            const progress = [];
            const move = e.play(args[0], { seconds: 120, onProgress: (p) => progress.push({ ...p, at: performance.now() }) });
            const hint = e.hint(args[0], { seconds: 120 });
            const begun = performance.now();
            await new Promise((r) => setTimeout(r, 1500));
            const t0 = performance.now();
            await e.stop();
            const answers = (await Promise.allSettled([move, hint]))
              .map((a) => a.status === "fulfilled" ? a.value : { stopped: a.reason.stopped });
            return { answers, stopMs: performance.now() - t0, progress, begun, state: e.state };""",
                          OPENING_20)
        self.assertNotIn("thrown", out)
        # The move being searched was answered with the best move of the iterations so far; the
        # hint queued behind it at once where the search stops in place, else it is dropped
        # with the worker.
        played, hinted = out["answers"]
        self.assertIn("report", played, played)
        report = played["report"]
        self.assertTrue(report["stopped"])
        self.assertEqual(played["move"], report["move"])
        self.assertTrue(legal_line(OPENING_20, [played["move"]]), played)
        self.assertGreaterEqual(report["depth"], 5, report)
        self.assertTrue(report["pv"] and report["pv"][0] == report["move"], report)
        if site.isolated:
            self.assertTrue(hinted["report"]["stopped"])
            self.assertTrue(legal_line(OPENING_20, [hinted["move"]]), hinted)
            self.assertLess(out["stopMs"], STOP_LIMIT_MS)
            self.assertEqual(out["state"], "ready")
        else:
            self.assertEqual(hinted, {"stopped": True})
            self.assertEqual(out["state"], "loading")
        self.assertTrue(out["progress"], "progress while the move was searched")

    def test_progress_while_an_iteration_runs(self):
        # Three seconds of an analysis of an opening, whose iterations from depth 11 on take
        # a second or more each.
        out = self.run_js("""
            const e = await engine(20);
            const progress = [], iterations = [];
            const analysis = e.analyse(args[0], (r) => iterations.push({ depth: r.depth, at: performance.now() }),
                                       { onProgress: (p) => progress.push({ ...p, at: performance.now() }) });
            const begun = performance.now();
            await new Promise((r) => setTimeout(r, 3000));
            await e.stop();
            await analysis;
            return { progress, iterations, begun };""", OPENING_20)
        self.assertNotIn("thrown", out)
        progress = out["progress"]
        self.assertTrue(progress)
        occupied = {tuple(c) for c in OPENING_20["black"] + OPENING_20["white"]}
        for earlier, later in zip(progress, progress[1:]):
            self.assertLessEqual(earlier["nodes"], later["nodes"])
            self.assertLess(earlier["ms"], later["ms"])
        for p in progress:
            self.assertGreaterEqual(p["depth"], 3, p)
            self.assertIsNotNone(p["move"], p)
            self.assertNotIn(tuple(p["move"]), occupied, p)
            self.assertTrue(0 <= p["move"][0] < 20 and 0 <= p["move"][1] < 20, p)
        if site.isolated:
            # At least four a second all the time, also inside one root move's search.
            times = [p["at"] for p in progress]
            late = [p for p in progress if p["at"] > out["begun"] + 1000]
            gap = max(b - a for a, b in zip(times, times[1:]))
            print("\n  %d progress reports in 3 s, the first after %.0f ms, the longest gap %.0f ms"
                  % (len(progress), times[0] - out["begun"], gap), file=sys.stderr)
            self.assertGreaterEqual(len(late), 8)
            self.assertLess(gap, 250)

    def test_start_does_not_write_the_table_through(self):
        # START takes the 256 MiB table zero-filled from the memory's growth: far quicker than
        # backing 256 MiB page by page, which a worker does here for comparison.
        out = self.run_js("""
            const answer = (worker) => new Promise((resolve) => { worker.onmessage = ({ data }) => resolve(data); });
            const touch = new Worker(URL.createObjectURL(new Blob([`onmessage = () => {
              const t = performance.now(), bytes = new Uint8Array(256 * 2 ** 20);
              for (let i = 0; i < bytes.length; i += 4096) bytes[i] = 1;
              postMessage(performance.now() - t); }`], { type: "text/javascript" })));
            const touchMs = [], startMs = [];
            for (let i = 0; i < 3; i++) {
              const reply = answer(touch);
              touch.postMessage(0);
              touchMs.push(await reply);
              const worker = new Worker("engine-worker.js?board=20");
              await answer(worker);
              const t0 = performance.now(), started = answer(worker);
              worker.postMessage({ id: 1, text: "START 20\\n" });
              const replies = (await started).replies;
              startMs.push(performance.now() - t0);
              worker.terminate();
              if (replies[0] !== "OK") return { replies };
            }
            touch.terminate();
            return { touchMs, startMs };""")
        self.assertNotIn("thrown", out)
        self.assertIn("startMs", out, out)
        touch, start = sorted(out["touchMs"])[1], sorted(out["startMs"])[1]
        print("\n  START %.1f ms, backing 256 MiB %.1f ms (medians of 3)" % (start, touch),
              file=sys.stderr)
        self.assertLess(start, touch / 4)

    def test_forced_moves_tell_the_outcome(self):
        out = self.run_js("""
            const e = await engine(15);
            const block = await e.play(args[0], { seconds: 0.5 });
            const five = await e.play({ ...args[0], toMove: 1 }, { seconds: 0.5 });
            const over = await e.play({ ...args[0], black: [...args[0].black, [8, 5]] }, { seconds: 0.5 });
            return { block, five, over };""", OPEN_FOUR_15)
        self.assertNotIn("thrown", out)
        block = out["block"]["report"]
        self.assertEqual(block["forced"], "block")
        self.assertIn(out["block"]["move"], ([3, 5], [8, 5]))
        self.assertEqual(block["movesToEnd"], -1)
        self.assertLessEqual(block["value"], -29000)
        self.assertEqual(len(block["pv"]), 2)
        five = out["five"]["report"]
        self.assertEqual((five["forced"], five["movesToEnd"]), ("five", 1))
        self.assertIn(out["five"]["move"], ([3, 5], [8, 5]))
        over = out["over"]
        self.assertEqual((over["move"], over["report"]["forced"]), (None, "game-over"))

    def test_threat_view_of_both_sides(self):
        position = {"size": 20, "toMove": 2,
                    "black": [[5, 5], [6, 5], [7, 5]],
                    "white": [[5, 6], [6, 6], [7, 6], [8, 6], [12, 12]]}
        out = self.run_js("const e = await engine(20); return await e.threats(args[0]);", position)
        self.assertNotIn("thrown", out)
        black, white = out["black"], out["white"]
        self.assertEqual(black["fours"], [])
        self.assertEqual(black["threes"], [{"stones": [[5, 5], [6, 5], [7, 5]],
                                            "complete": [[3, 5], [4, 5], [8, 5], [9, 5]],
                                            "answer": [[4, 5], [8, 5]], "open": True}])
        self.assertEqual(black["doubleFours"], [[4, 5], [8, 5]])
        # White's open four: two cells make five, and Black cannot take both.
        self.assertEqual(white["fours"], [{"stones": [[5, 6], [6, 6], [7, 6], [8, 6]],
                                           "complete": [[4, 6], [9, 6]], "answer": [[4, 6], [9, 6]],
                                           "open": False}])
        self.assertEqual(white["threes"], [])

    def test_levels_and_fixed_depths(self):
        # Every level plays a legal move after a shallow search (Club, the strongest, five
        # plies) or none at all (a slip); a fixed depth searches exactly that deep.
        out = self.run_js("""
            const e = await engine(20);
            const results = [];
            for (let level = 0; level < window.vireo.LEVELS.length; level++)
              for (let i = 0; i < 4; i++) results.push((await e.play(args[0], { level })).report);
            const fixed = (await e.play(args[0], { depth: 50 })).report;
            let refused = null;
            try { await e.play(args[0], { level: 99 }); } catch (error) { refused = error.message; }
            return { results, levels: window.vireo.LEVELS, fixed, refused };""", OPEN_20)
        self.assertNotIn("thrown", out)
        self.assertEqual([level["name"] for level in out["levels"]], ["Beginner", "Casual", "Club"])
        for report in out["results"]:
            self.assertLessEqual(report["depth"], 5, report)
            self.assertTrue(legal_line(OPEN_20, [report["move"]]))
        self.assertEqual(out["fixed"]["depth"], 5)
        self.assertTrue(legal_line(OPEN_20, [out["fixed"]["move"]]))
        self.assertIn("no level", out["refused"])

    def test_missing_module_fails_plainly_and_restart_recovers(self):
        wasm = os.path.join(root.name, "vireo15%s.wasm" % ("-shared" if site.isolated else ""))
        hidden = wasm + ".hidden"
        os.rename(wasm, hidden)
        try:
            out = self.run_js("""
                const states = [];
                const e = new window.vireo.EngineClient(15, { onStateChange: (s) => states.push(s) });
                window.engines.failing = e;
                const end = Date.now() + 60000;
                while (e.state !== "failed" && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
                let refused = null;
                try { await e.play(args[0], { seconds: 0.1 }); } catch (error) { refused = error.message; }
                return { states, failure: e.failure, refused };""", OPEN_FOUR_15)
        finally:
            os.rename(hidden, wasm)
        self.assertEqual(out["states"][-1], "failed")
        failure = out["failure"]
        self.assertIn("could not be loaded", failure)
        for raw in ("WebAssembly", "CompileError", "404", "wasm", "Aborted"):
            self.assertNotIn(raw, failure)
        self.assertEqual(out["refused"], failure)
        self.assertEqual(chromium.console_errors(), [])
        out = self.run_js("""
            const e = window.engines.failing;
            e.restart();
            const end = Date.now() + 60000;
            while (e.state === "loading" && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
            const state = e.state;
            return { state, played: await e.play(args[0], { seconds: 0.1 }) };""", OPEN_FOUR_15)
        self.assertEqual(out["state"], "ready")
        self.assertEqual(out["played"]["report"]["forced"], "block")

    def test_crashed_worker_fails_plainly_and_restart_recovers(self):
        # A worker that dies (out of memory on a phone, say) reaches the client as an error
        # event of the worker.
        out = self.run_js("""
            const e = await engine(20);
            const analysis = e.analyse(args[0], () => {});
            e.worker.dispatchEvent(new ErrorEvent("error", { cancelable: true, message: "RuntimeError: unreachable" }));
            const last = await analysis;
            const failed = { state: e.state, failure: e.failure };
            e.restart();
            const played = await e.play(args[0], { seconds: 0.1 });
            return { failed, last, played, state: e.state };""", OPENING_20)
        self.assertNotIn("thrown", out)
        self.assertEqual(out["failed"]["state"], "failed")
        self.assertIn("stopped working", out["failed"]["failure"])
        self.assertNotIn("RuntimeError", out["failed"]["failure"])
        self.assertTrue(legal_line(OPENING_20, [out["played"]["move"]]))
        self.assertEqual(out["state"], "ready")


if __name__ == "__main__":
    unittest.main(verbosity=2)
