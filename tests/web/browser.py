"""Shared pieces of the browser tests: the page served by tools/vireo-web and a headless
chromium driven through chromedriver.

Run by /usr/bin/python3, which sees Debian's python3-selenium."""

import os
import re
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PROJECT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync",
                  "--window-size=1200,900"]


# The site under test: the build's, or another folder (VIREO_SITE=...), say an older page.
SITE = os.environ.get("VIREO_SITE") or os.path.join(PROJECT, "build-wasm", "web", "site")
# Served cross-origin isolated, as tools/vireo-web does (the engine's memory shared with the
# page), unless VIREO_ISOLATION=off: then as a plain static host serves it.
ISOLATED = os.environ.get("VIREO_ISOLATION", "on") != "off"


class Site:
    """tools/vireo-web serving what is built (or another folder), on a free port; log: a file
    the server writes each request to, with its status."""

    def __init__(self, folder=SITE, log=None, isolated=ISOLATED):
        self.isolated = isolated
        self.process = subprocess.Popen(
            [os.path.join(PROJECT, "tools", "vireo-web"), "--no-build", "--port", "0",
             "--site", folder] + (["--log", log] if log else [])
            + ([] if isolated else ["--no-isolation"]),
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not m:
            self.process.kill()
            raise RuntimeError("vireo-web printed %r" % line)
        self.url = m.group(0)

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()


class Browser:
    """A fresh headless chromium with its own profile and download folder."""

    def __init__(self):
        self.profile = tempfile.TemporaryDirectory(prefix="vireo-chromium-")
        self.downloads = os.path.join(self.profile.name, "downloads")
        os.mkdir(self.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + os.path.join(self.profile.name, "profile"))
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(600)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def console_errors(self):
        """The console's messages of level SEVERE since the last call."""
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def wait_for(self, condition, timeout, what):
        """Polls condition() until it returns a true value, which is returned."""
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))
            time.sleep(0.05)

    def close(self):
        self.driver.quit()
        self.profile.cleanup()
