#!/usr/bin/python3
"""Figures of the browser build, measured on this machine and printed (nothing is asserted):
the WebAssembly benchmark's nodes per second as a share of the native benchmark's on each board
at two depths (the two run in turn, five times each, and the medians compared); the page's load
to a playable board and to a ready engine; the first engine move's time at 2 s per move; and the
size of the files a visitor downloads.

Usage: figures.py NATIVE_BUILD_DIR   (the site and the WebAssembly tools built in build-wasm/)"""

import gzip
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import browser  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402

WASM = os.path.join(browser.PROJECT, "build-wasm", "web")
BENCH_DEPTHS = ("90", "110")
BENCH_RUNS = 5


def nodes_per_second(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return float(re.search(r"nodes/s\s+(\d+)", out).group(1))


def speed():
    # The machine's speed drifts: the two programs run in turn, and each pair gives a ratio.
    for size in (20, 15):
        for depth in BENCH_DEPTHS:
            native_runs, wasm_runs = [], []
            for _ in range(BENCH_RUNS):
                native_runs.append(nodes_per_second(
                    [os.path.join(sys.argv[1], "tools", "vireo-bench_%d" % size),
                     "--quiet", "--depth", depth]))
                wasm_runs.append(nodes_per_second(
                    ["node", "--no-experimental-fetch",
                     os.path.join(WASM, "vireo-bench_%d.js" % size), "--quiet", "--depth", depth]))
            native, wasm = statistics.median(native_runs), statistics.median(wasm_runs)
            pairs = [w / n for w, n in zip(wasm_runs, native_runs)]
            print("%dx%d benchmark at depth %s, medians of %d alternated runs: "
                  "native %.0f nodes/s, WebAssembly %.0f nodes/s (%.1f%%; pairs %.1f%% to %.1f%%)"
                  % (size, size, depth, BENCH_RUNS, native, wasm, 100 * wasm / native,
                     100 * min(pairs), 100 * max(pairs)))
        # The shared-memory module (cross-origin isolated pages) against the plain one.
        plain_runs, shared_runs = [], []
        for _ in range(BENCH_RUNS):
            for runs, name in ((plain_runs, "vireo-bench_%d.js"), (shared_runs, "vireo-bench-shared_%d.js")):
                runs.append(nodes_per_second(
                    ["node", "--no-experimental-fetch", os.path.join(WASM, name % size), "--quiet",
                     "--depth", BENCH_DEPTHS[-1]]))
        pairs = sorted(s / p for s, p in zip(shared_runs, plain_runs))
        print("%dx%d benchmark at depth %s: the shared-memory module at %.1f%% of the plain one "
              "(median of %d alternated pairs, %.1f%% to %.1f%%)"
              % (size, size, BENCH_DEPTHS[-1], 100 * statistics.median(pairs), BENCH_RUNS,
                 100 * pairs[0], 100 * pairs[-1]))


def page():
    site = browser.Site()
    chromium = browser.Browser()
    driver = chromium.driver
    try:
        driver.get(site.url)
        chromium.wait_for(lambda: driver.execute_script(
            "return performance.getEntriesByName('vireo-engine-ready').length"), 60, "the engine")
        shown, ready = driver.execute_script(
            "return ['vireo-board-shown', 'vireo-engine-ready']"
            ".map((name) => performance.getEntriesByName(name)[0].startTime)")
        print("page load to a playable board %.0f ms, to the engine ready %.0f ms" % (shown, ready))
        driver.find_element(By.CSS_SELECTOR, '.targets [data-cell="7,7"]').click()
        clicked = driver.execute_script("return performance.now()")
        chromium.wait_for(lambda: driver.execute_script(
            "return document.querySelectorAll('#moves li').length === 2"), 60, "the first move")
        answered = driver.execute_script("return performance.now()")
        print("first engine move at 2 s per move: %.2f s after the click, report: %s"
              % ((answered - clicked) / 1000, driver.find_element(By.ID, "analysis").text.replace("\n", " · ")))
    finally:
        chromium.close()
        site.close()


def sizes():
    site = os.path.join(WASM, "site")
    total = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        total += len(data)
        packed += len(gzip.compress(data, 9))
    # A game needs one board's module; the service worker then fetches the rest for offline
    # use, so a first visit downloads every file where it runs (HTTPS, localhost).
    one = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site)
              if "15" not in n and "shared" not in n)
    print("site files %d KiB (%d KiB gzip-compressed); the page and one board's engine, what a "
          "first game waits for, %d KiB" % (total // 1024, packed // 1024, one // 1024))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    speed()
    page()
    sizes()
