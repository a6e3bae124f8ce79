"""Helpers shared by the tool tests: paths, fake brain wrappers, process checks."""

import os
import shlex
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(PROJECT, "tools")
FAKE = os.path.join(HERE, "fake_brain.py")
MATCH = os.path.join(TOOLS, "vireo-match")
PLAY = os.path.join(TOOLS, "vireo-play")
LAUNCHER = os.path.join(TOOLS, "launcher", "pbrain-launcher.sh")

sys.path.insert(0, TOOLS)
import brainlib  # noqa: E402,F401


def fake_wrapper(folder, name, *args):
    """Writes an executable that runs the fake brain with the given options; returns its
    absolute path."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec %s %s %s\n" % (shlex.quote(sys.executable), shlex.quote(FAKE),
                                                " ".join(shlex.quote(a) for a in args)))
    os.chmod(path, 0o755)
    return path


def children_of(pid):
    """The pids of the living processes whose parent is pid (read from /proc)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def process_gone(pid, within=10.0):
    """True once pid no longer names a living process (zombies count as gone)."""
    end = time.monotonic() + within
    while True:
        try:
            with open("/proc/%d/stat" % pid) as f:
                stat = f.read()
            if stat[stat.rindex(")") + 2] == "Z":
                return True
        except OSError:
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.05)


def run_tool(args, timeout=120, **kwargs):
    return subprocess.run([sys.executable] + args, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, **kwargs)


def check_games_replay(test, data):
    """Every game of a vireo-match JSON result is legal move by move, and its result is what
    the rule makes of the final position."""
    for game in data["games"]:
        moves = [brainlib.parse_xy(m) for m in game["moves"]]
        board = brainlib.replay(moves, data["size"], data["rule"])
        outcome = board.outcome()
        if game["reason"] == "five" or game["reason"].startswith("line of"):
            test.assertEqual(outcome[0], "five", game)
            test.assertEqual(brainlib.colour_name(outcome[1]), game["winner"])
            test.assertEqual(game["reason"], "five" if len(outcome[2]) == 5
                             else "line of %d" % len(outcome[2]))
        elif game["reason"] == "board full":
            test.assertEqual(outcome[0], "full", game)
        else:
            test.assertIsNone(outcome, game)
