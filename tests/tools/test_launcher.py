#!/usr/bin/env python3
"""The launcher lets a manager start a brain as ./<name>.sh from the brain's folder: the brain
then runs by absolute path, gets every argument, and speaks the protocol.

Usage: test_launcher.py <pbrain-Vireo> <pbrain-Vireo15> [unittest options]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import toolkit

PROGRAMS = {}  # board size -> program path
PATH_ERROR = ("ERROR Failed to parse the path, make sure you run the engine using "
              "absolute path")


def converse(command, folder, lines, timeout=60):
    done = subprocess.run(command, cwd=folder, input="".join(l + "\n" for l in lines),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout)
    return done.stdout.splitlines()


class Launcher(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        # A folder name with a blank catches missing quotes.
        self.folder = os.path.join(self.tmp.name, "my brains")
        os.mkdir(self.folder)

    def tearDown(self):
        self.tmp.cleanup()

    def install(self, program, name):
        shutil.copy2(program, os.path.join(self.folder, name))
        shutil.copy2(toolkit.LAUNCHER, os.path.join(self.folder, name + ".sh"))

    def test_programs_started_by_relative_path(self):
        for size, program in sorted(PROGRAMS.items()):
            name = os.path.basename(program)
            with self.subTest(name):
                self.install(program, name)
                self.assertEqual(converse(["./" + name], self.folder, ["START %d" % size]),
                                 [PATH_ERROR])
                self.assertEqual(converse(["./" + name + ".sh"], self.folder,
                                          ["START %d" % size, "END"]), ["OK"])
                # Through a link to the folder, and with arguments: BENCH answers one move
                # before the commands are read.
                link = os.path.join(self.tmp.name, "link%d" % size)
                os.symlink(self.folder, link)
                out = converse(["./" + name + ".sh", "BENCH", "100"], link,
                               ["START %d" % size, "END"])
                self.assertEqual(len(out), 2, out)
                self.assertRegex(out[0], r"^\d+,\d+$")
                self.assertEqual(out[1], "OK")

    def test_arguments_pass_unchanged(self):
        shutil.copy2(toolkit.FAKE, os.path.join(self.folder, "fake"))
        shutil.copy2(toolkit.LAUNCHER, os.path.join(self.folder, "fake.sh"))
        out = converse(["./fake.sh", "--check-path", "--script", "1,1  2,2"], self.folder,
                       ["ABOUT", "START 15", "END"])
        self.assertEqual(out, ['name="fake", version="1", argv="--check-path --script 1,1  2,2"',
                               "OK"])
        # The same fake refuses a relative start, so the check above is a real one.
        self.assertEqual(converse(["./fake", "--check-path"], self.folder, ["START 15"]),
                         [PATH_ERROR])


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: test_launcher.py <pbrain-Vireo> <pbrain-Vireo15> [unittest options]")
    PROGRAMS[20] = os.path.abspath(sys.argv.pop(1))
    PROGRAMS[15] = os.path.abspath(sys.argv.pop(1))
    unittest.main()
