#!/usr/bin/env python3
"""Checks the release packages that tools/package.sh wrote: unpacks each into a fresh folder
and runs what it holds, as a tournament organiser or a user would.

Usage: package_test.py [--launcher CMD] [--arm64-launcher CMD] DIST
    --launcher CMD         starts the Windows programs (default: wine)
    --arm64-launcher CMD   starts the ARM64 programs (default: qemu-aarch64)

- SHA256SUMS names exactly the five packages, with their checksums.
- Each Windows zip holds one member, its program, at the root, and stays under 8 MB; the
  program, started under Wine by its absolute path, answers ABOUT with its rule, START with
  OK, BEGIN with the centre and a TURN with a move of its own.
- The Linux archive holds one folder with exactly the files listed below; both programs pass
  the same session, the launcher started as ./name (as some managers start brains) answers
  ABOUT, vireo-match plays one clean game between the packed programs, and vireo-play finds
  the engine beside itself and answers a typed move.
- The ARM64 archive holds the same files in its own folder; both programs are statically
  linked AArch64 executables and pass the same session under the emulator.
- The web zip holds the site at its root: the page, and every file its service worker keeps
  for offline use.

Prints a line per failed check and "package: N passed, N failed"; exit status 1 on a failure.
"""

import argparse
import hashlib
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(os.path.dirname(TESTS), "tools"), os.path.join(TESTS, "protocol"),
                os.path.join(TESTS, "windows")]
import brainlib as bl  # noqa: E402
from protocol_test import about_pattern  # noqa: E402
from wine_platform_test import Checks  # noqa: E402

ZIP_LIMIT = 8_000_000
WINDOWS = {"vireo-freestyle20-windows.zip": ("pbrain-Vireo.exe", 20),
           "vireo-standard15-windows.zip": ("pbrain-Vireo15.exe", 15)}
LINUX = "vireo-linux-x86_64.tar.gz"
LINUX_FOLDER = "vireo-linux-x86_64"
ARM64 = "vireo-linux-aarch64.tar.gz"
ARM64_FOLDER = "vireo-linux-aarch64"
WEB = "vireo-web.zip"
LINUX_FILES = {"pbrain-Vireo", "pbrain-Vireo15", "pbrain-Vireo.sh", "pbrain-Vireo15.sh",
               "vireo-play", "vireo-match", "brainlib.py", "README.txt"}
REPLY_SECONDS = 60  # generous: a cold Wine takes a while to start a program


def session(checks, label, path, size, launcher=()):
    """ABOUT, START, BEGIN and one TURN through pipes; every reply checked."""
    centre = size // 2
    brain = bl.Brain(path, launcher, label)
    try:
        brain.start()
        brain.send("ABOUT")
        line, _ = brain.read_line(REPLY_SECONDS)
        checks.expect(re.fullmatch(about_pattern(size), line), label + ": ABOUT", repr(line))
        brain.send("START %d" % size)
        line, _ = brain.read_line(REPLY_SECONDS)
        checks.expect(line == "OK", label + ": START %d answers OK" % size, repr(line))
        brain.send("INFO timeout_turn 300", "BEGIN")
        line, _ = brain.read_line(REPLY_SECONDS)
        checks.expect(line == "%d,%d" % (centre, centre), label + ": BEGIN plays the centre",
                      repr(line))
        brain.send("TURN %d,%d" % (centre + 1, centre))
        line, _ = brain.read_line(REPLY_SECONDS)
        cell = bl.parse_xy(line)
        checks.expect(cell is not None and all(0 <= v < size for v in cell)
                      and cell not in ((centre, centre), (centre + 1, centre)),
                      label + ": TURN answers a move on an empty cell", repr(line))
        brain.send("END")
        brain.proc.wait(timeout=REPLY_SECONDS)
        checks.expect(brain.proc.returncode == 0, label + ": END ends it with status 0",
                      brain.exit_description())
    except (bl.BrainError, OSError, subprocess.TimeoutExpired) as e:
        checks.expect(False, label + ": session", str(e))
    finally:
        brain.stop(grace=5)


def check_sums(checks, dist):
    try:
        with open(os.path.join(dist, "SHA256SUMS")) as f:
            lines = f.read().splitlines()
    except OSError as e:
        checks.expect(False, "SHA256SUMS", str(e))
        return
    listed = {}
    for line in lines:
        digest, _, name = line.partition("  ")
        listed[name] = digest
    checks.expect(set(listed) == set(WINDOWS) | {LINUX, ARM64, WEB}, "SHA256SUMS names the five packages",
                  ", ".join(sorted(listed)))
    for name, digest in sorted(listed.items()):
        try:
            with open(os.path.join(dist, name), "rb") as f:
                actual = hashlib.sha256(f.read()).hexdigest()
        except OSError as e:
            actual = str(e)
        checks.expect(actual == digest, "checksum of " + name, actual)


def check_windows(checks, dist, launcher):
    for package, (program, size) in sorted(WINDOWS.items()):
        path = os.path.join(dist, package)
        bytes_ = os.path.getsize(path) if os.path.exists(path) else -1
        if not checks.expect(0 < bytes_ < ZIP_LIMIT, "%s is under 8 MB" % package,
                             "%d bytes" % bytes_):
            continue
        with zipfile.ZipFile(path) as z, tempfile.TemporaryDirectory() as folder:
            names = z.namelist()
            if not checks.expect(names == [program], "%s holds only %s at its root"
                                 % (package, program), ", ".join(names)):
                continue
            z.extractall(folder)
            exe = os.path.join(folder, program)
            with open(exe, "rb") as f:
                checks.expect(f.read(2) == b"MZ", program + " is a Windows program")
            session(checks, package + ": " + program, exe, size, launcher)


def unpack_linux(checks, path, folder, into):
    """Unpacks the archive at `path` into `into` when it holds exactly folder/ with the
    Linux files; returns the unpacked folder, or None after a failed check."""
    name = os.path.basename(path)
    if not checks.expect(os.path.isfile(path), name + " exists"):
        return None
    with tarfile.open(path) as tar:
        names = set(tar.getnames())
        wanted = {folder} | {folder + "/" + f for f in LINUX_FILES}
        if not checks.expect(names == wanted, name + " holds %s/ with its files" % folder,
                             "extra: %s, missing: %s" % (sorted(names - wanted),
                                                         sorted(wanted - names))):
            return None
        # Only the names checked above are in it; Python's older than 3.11.4 lack filters.
        if hasattr(tarfile, "data_filter"):
            tar.extractall(into, filter="data")
        else:
            tar.extractall(into)
    return os.path.join(into, folder)


def elf_header(path):
    """(machine, whether it names a program interpreter) of an ELF executable, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:5] != b"\x7fELF\x02":  # 64-bit ELF
        return None
    machine = int.from_bytes(data[18:20], "little")
    phoff = int.from_bytes(data[32:40], "little")
    phentsize = int.from_bytes(data[54:56], "little")
    phnum = int.from_bytes(data[56:58], "little")
    types = [int.from_bytes(data[phoff + i * phentsize:phoff + i * phentsize + 4], "little")
             for i in range(phnum)]
    return machine, 3 in types  # PT_INTERP: linked dynamically


def check_arm64(checks, dist, launcher):
    with tempfile.TemporaryDirectory() as folder:
        home = unpack_linux(checks, os.path.join(dist, ARM64), ARM64_FOLDER, folder)
        if home is None:
            return
        for program, size in (("pbrain-Vireo", 20), ("pbrain-Vireo15", 15)):
            path = os.path.join(home, program)
            header = elf_header(path)
            checks.expect(header == (183, False), program + " is a static AArch64 program",
                          repr(header))  # 183: EM_AARCH64
            session(checks, ARM64 + ": " + program, path, size, launcher)


def check_web(checks, dist):
    path = os.path.join(dist, WEB)
    if not checks.expect(os.path.isfile(path), WEB + " exists"):
        return
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        if not checks.expect("sw.js" in names and "index.html" in names,
                             WEB + " holds the page and its service worker at the root",
                             ", ".join(sorted(names))):
            return
        # The worker's list of kept files, as it is written in sw.js.
        listed = re.search(r"const FILES = \[(.*?)\];", z.read("sw.js").decode(), re.S)
        kept = {f.split("?")[0] for f in re.findall(r'"([^"]+)"', listed.group(1)) if f != "./"} \
            if listed else set()
        checks.expect(kept and kept <= names, WEB + " holds every file the service worker keeps",
                      "missing: %s" % sorted(kept - names))


def check_linux(checks, dist):
    with tempfile.TemporaryDirectory() as folder:
        home = unpack_linux(checks, os.path.join(dist, LINUX), LINUX_FOLDER, folder)
        if home is None:
            return
        for program, size in (("pbrain-Vireo", 20), ("pbrain-Vireo15", 15)):
            session(checks, LINUX + ": " + program, os.path.join(home, program), size)

        run = subprocess.run(["./pbrain-Vireo15.sh"], cwd=home, input="ABOUT\nEND\n",
                             capture_output=True, text=True, timeout=REPLY_SECONDS)
        checks.expect(re.fullmatch(about_pattern(15), run.stdout.strip()),
                      LINUX + ": ./pbrain-Vireo15.sh answers ABOUT", repr(run.stdout))

        run = subprocess.run(["./vireo-match", "pbrain-Vireo15", "pbrain-Vireo15", "--size", "15",
                              "-n", "1", "--timeout-turn", "100", "--quiet"],
                             cwd=home, capture_output=True, text=True, timeout=600)
        checks.expect(run.returncode == 0 and "game 1: " in run.stdout,
                      LINUX + ": vireo-match plays a clean game", run.stdout + run.stderr)

        # No terminal: vireo-play reads the typed lines from its input.
        run = subprocess.run(["./vireo-play", "--no-prompt", "--no-save", "-s", "0.2"], cwd=home,
                             input="h8\nquit\n", capture_output=True, text=True, timeout=120)
        checks.expect(run.returncode == 0 and re.search(r"Vireo plays [a-o]\d+ ", run.stdout),
                      LINUX + ": vireo-play answers a typed move", run.stdout[-500:] + run.stderr)


def main():
    ap = argparse.ArgumentParser(description="Unpack and run the release packages.")
    ap.add_argument("dist", help="the folder tools/package.sh wrote")
    ap.add_argument("--launcher", default="wine", help="starts the Windows programs")
    ap.add_argument("--arm64-launcher", default="qemu-aarch64", help="starts the ARM64 programs")
    opts = ap.parse_args()
    checks = Checks()
    check_sums(checks, opts.dist)
    check_linux(checks, opts.dist)
    check_arm64(checks, opts.dist, bl.launcher_words(opts.arm64_launcher))
    check_web(checks, opts.dist)
    check_windows(checks, opts.dist, bl.launcher_words(opts.launcher))
    print("package: %d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
