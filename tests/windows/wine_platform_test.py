#!/usr/bin/env python3
"""Checks the Windows behaviour of a Vireo program under Wine.

Usage:
    wine_platform_test.py --size 20 /abs/path/build-windows/pbrain-Vireo.exe

- Own path: the program is started through cmd.exe, which passes argv[0] as typed, by
  absolute, relative and drive-relative paths. Windows counts a path as absolute when it
  starts with a drive letter, a colon and a separator, or with two separators; a drive letter
  alone or a single leading separator is not absolute.
- Replies are flushed line by line: the manager gets each reply while the program is still
  waiting for its next command, with Windows line ends (CR LF).
- BENCH 1000 answers one move line within its budget and then waits for commands.

Prints one line per failed check and "N passed, N failed"; exit status 1 on a failure.
"""

import argparse
import os
import re
import select
import subprocess
import sys
import time

PATH_ERROR = b"ERROR Failed to parse the path, make sure you run the engine using absolute path"
START_SECONDS = 30  # a cold Wine may take a while to start a program
WINE = os.environ.get("WINE", "wine")


def windows_path(unix_path):
    """The path Wine shows for a host file: drive Z: is the host's root."""
    return "Z:" + unix_path.replace("/", "\\")


class Program:
    """A program under Wine with its output read line by line, with deadlines."""

    def __init__(self, command, cwd):
        self.process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        self.eof = False

    def send(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()

    def read_line(self, seconds):
        """The next raw line, CR LF included, or None when none came in time."""
        deadline = time.monotonic() + seconds
        while b"\n" not in self.buffer and not self.eof:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                self.buffer += chunk
                self.eof = not chunk
        if b"\n" not in self.buffer:
            return None
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line + b"\n"

    def finish(self, seconds=START_SECONDS):
        """Closes the input and waits for the exit: (status, rest of stdout, stderr). The
        status is None when the program did not end in time. Output is read with a deadline:
        a Wine service started along with the program may hold the pipes open."""
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        deadline = time.monotonic() + seconds
        streams = {self.process.stdout: [self.buffer], self.process.stderr: []}
        open_streams = [stream for stream in streams if not (stream is self.process.stdout and self.eof)]
        while open_streams:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select(open_streams, [], [], min(0.2, left))
            for stream in ready:
                chunk = os.read(stream.fileno(), 65536)
                if chunk:
                    streams[stream].append(chunk)
                else:
                    open_streams.remove(stream)
            if not ready and self.process.poll() is not None:
                break  # ended, and all it wrote has been read
        try:
            status = self.process.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        return status, b"".join(streams[self.process.stdout]), b"".join(streams[self.process.stderr])


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, ok, name, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {name}" + (f": {detail}" if detail else ""))
        return ok


def own_path_checks(checks, exe, size):
    folder = os.path.dirname(exe)
    name = os.path.basename(exe)
    absolute = windows_path(exe)
    parent = os.path.basename(folder)
    accepted = [
        ("drive, colon and backslashes", absolute),
        ("drive, colon and slashes", absolute.replace("\\", "/")),
        ("lower-case drive letter", "z" + absolute[1:]),
        ("device prefix of two separators", "\\\\.\\" + absolute),
    ]
    refused = [
        ("bare file name", name),
        ("relative to the working directory", ".\\" + name),
        ("relative with a parent step", "..\\" + parent + "\\" + name),
        ("single leading separator without a drive", absolute[2:]),
        ("drive letter without a separator", "Z:" + name),
    ]
    rule = "freestyle" if size == 20 else "standard"
    for label, argv0 in accepted + refused:
        program = Program([WINE, "cmd", "/c", argv0], folder)
        try:
            program.send(b"ABOUT\r\nEND\r\n")
        except BrokenPipeError:
            pass
        status, out, err = program.finish()
        lines = out.split(b"\r\n")
        if (label, argv0) in accepted:
            ok = status == 0 and len(lines) == 2 and lines[1] == b"" and \
                lines[0].startswith(b'name="Vireo"') and f'target-rule="{rule}"'.encode() in lines[0]
            checks.expect(ok, f"started by {argv0} ({label}) runs the protocol",
                          f"status {status}, output {out!r}")
        else:
            checks.expect(status == 0 and out == PATH_ERROR + b"\r\n",
                          f"started by {argv0} ({label}) refuses to run", f"status {status}, output {out!r}")
        checks.expect(err == b"", f"started by {argv0}: nothing on standard error", repr(err[:300]))


def session_checks(checks, exe, size):
    """One game opening: every reply arrives while the program waits for the next command."""
    program = Program([WINE, windows_path(exe)], os.path.dirname(exe))
    centre = f"{size // 2},{size // 2}".encode()
    steps = [
        (b"START %d\r\n" % size, START_SECONDS, rb"OK"),
        (b"INFO timeout_turn 300\r\nINFO time_left 100000\r\nBEGIN\r\n", 10, re.escape(centre)),
        (b"TURN %d,%d\r\n" % (size // 2 + 1, size // 2), 10, rb"\d+,\d+"),
        (b"ABOUT\r\n", 10, rb'name="Vireo".*'),
        (b"START 7\r\n", 10, rb"ERROR Parsing error! \('%d' expected, '7' loaded\)" % size),
    ]
    for command, seconds, pattern in steps:
        program.send(command)
        line = program.read_line(seconds)
        shown = command.strip().replace(b"\r\n", b" / ").decode()
        if not checks.expect(line is not None, f"reply to {shown} while the input stays open",
                             f"nothing within {seconds} s"):
            break
        checks.expect(re.fullmatch(pattern + rb"\r\n", line) is not None,
                      f"reply to {shown} is one CR LF line", repr(line))
    program.send(b"END\r\n")
    status, rest, err = program.finish()
    checks.expect(status == 0 and rest == b"" and err == b"", "END ends the program quietly",
                  f"status {status}, output {rest!r}, error {err[:300]!r}")


def bench_checks(checks, exe):
    program = Program([WINE, windows_path(exe), "BENCH", "1000"], os.path.dirname(exe))
    started = time.monotonic()
    line = program.read_line(START_SECONDS)
    elapsed = time.monotonic() - started
    checks.expect(line is not None and re.fullmatch(rb"\d+,\d+\r\n", line) is not None,
                  "BENCH 1000 writes one move line", repr(line))
    # The budget is 1000 ms; the rest is Wine starting the program and the table allocation.
    checks.expect(elapsed < 1 + START_SECONDS, "BENCH 1000 answers within its budget", f"{elapsed:.1f} s")
    checks.expect(program.read_line(0.5) is None, "BENCH writes nothing more before a command")
    program.send(b"ABOUT\r\nEND\r\n")
    status, rest, err = program.finish()
    checks.expect(status == 0 and rest.startswith(b'name="Vireo"') and rest.count(b"\r\n") == 1 and err == b"",
                  "after BENCH the program takes commands", f"status {status}, output {rest!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, choices=(20, 15), required=True, help="board size of the build")
    parser.add_argument("exe", help="the Windows program, by its host path")
    options = parser.parse_args()
    exe = os.path.abspath(options.exe)
    checks = Checks()
    own_path_checks(checks, exe, options.size)
    session_checks(checks, exe, options.size)
    bench_checks(checks, exe)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
