#!/usr/bin/env python3
"""Drives a Vireo program through pipes and compares its replies line by line.

Usage:
    protocol_test.py --size 20 -- /abs/path/pbrain-Vireo
    protocol_test.py --size 15 --crlf --program-dir /abs/dir -- wine 'Z:\\abs\\pbrain-Vireo15.exe'
    protocol_test.py --size 20 --part bench -- /abs/path/pbrain-Vireo
    protocol_test.py --size 20 --part session --shard 2/3 -- /abs/path/pbrain-Vireo

Everything after "--" is the command that starts the program by its absolute path; its last
element is the program itself. Each case starts a fresh process, writes its input lines,
closes standard input and reads everything the program writes until it exits.

Expected lines are exact texts (with {N} the board size, {C} the centre cell, {O} the other
build's board size), or:
    Re(pattern)  the whole line matches the regular expression
    About()      the ABOUT line of this build, build-date checked for its format
    Move(cells)  a cell x,y on the board, empty: not among the given cells (the stones the
                 case has placed) nor among the engine's earlier moves in the same case
"""

import argparse
import os
import queue
import re
import resource
import signal
import subprocess
import sys
import threading
import time

TIMEOUT_SECONDS = 60
# A program that ends with an error status this soon, having written nothing on its output,
# may never have started: an emulator or its shell can fail to launch it. Seen under Wine:
# once in 5 ms without a word, once in 0.1 s with cmd's "Can't recognize ..." on standard
# error and status 9009 (49 to us). A fault of the program itself fails again when relaunched.
STILLBORN_SECONDS = 0.5
MEGABYTE = 1 << 20


class Re:
    def __init__(self, pattern):
        self.pattern = pattern


class About:
    pass


class Move:
    def __init__(self, *occupied):
        self.occupied = occupied


class Turn:
    """In a dialogue: TURN to an empty cell (the first free one from the last corner back), or
    with engine=True to the engine's latest move."""

    def __init__(self, engine=False):
        self.engine = engine


class Case:
    """input: lines (str or bytes, each ended by a line feed unless raw=True, in which case
    input is one bytes object written as it stands). expected: the output lines, or a dict
    from board size to output lines. args: arguments after the program path. path: how the
    program is named in argv[0] ("absolute", "relative", "bare"). unread: the program must
    not read a single byte of its input. memory_limit: the address space is too small for the
    transposition table. part: "bench" for the cases that take seconds, else "session"."""

    def __init__(self, name, input, expected, args=(), path="absolute", raw=False, memory_limit=False,
                 part="session", unread=False):
        self.name = name
        self.unread = unread
        self.part = part
        self.input = input
        self.expected = expected
        self.args = list(args)
        self.path = path
        self.raw = raw
        self.memory_limit = memory_limit


class Dialogue:
    """A session written one line at a time: each step is an input line (a text or a Turn)
    and the reply lines that must follow it before the next line is written."""

    def __init__(self, name, steps, args=()):
        self.name = name
        self.steps = steps
        self.args = list(args)
        self.path = "absolute"
        self.memory_limit = False
        self.part = "session"
        self.unread = False


FAST = "INFO timeout_turn 50"  # keeps the engine's searches short
NOT_AVAILABLE = "ERROR Command not available in this state"
TOKEN = "ERROR Parsing error! (token expected)"
EOL = "ERROR Parsing error! (end of line expected)"
PARSE = "ERROR Parsing error!"
COMMA = "ERROR Parsing error! (',' expected)"
INVALID = "ERROR Invalid coordinates"
ILLEGAL = "ERROR Ilegal position"
PATH_ERROR = "ERROR Failed to parse the path, make sure you run the engine using absolute path"
TABLE_ERROR = "ERROR Failed to allocate the transposition table"

CASES = [
    # --- Command loop: dispatch, case folding, END, end of input ---
    Case("END in any case ends the program", ["eNd", "ABOUT"], []),
    Case("END upper case", ["END", "ABOUT"], []),
    Case("end lower case", ["end"], []),
    Case("near misses of END are unknown",
         ["ENDS", "EN", "ends x", "END"],
         ["UNKNOWN command ENDS", "UNKNOWN command EN", "UNKNOWN command ENDS"]),
    Case("blanks before the command word are skipped", ["   about", "\t\vABOUT", "END"], [About(), About()]),
    Case("unknown words are upper-cased, whatever their length",
         ["configure", "foo bar baz", "x", "abcdefghijklmnopqrstuvwxyz", "Turn2 1,1", "END"],
         ["UNKNOWN command CONFIGURE", "UNKNOWN command FOO", "UNKNOWN command X",
          "UNKNOWN command ABCDEFGHIJKLMNOPQRSTUVWXYZ", "UNKNOWN command TURN2"]),
    Case("a line without a token", ["", "   ", "\t \f", "END"], [TOKEN, TOKEN, TOKEN]),
    Case("END with more on the line stays in the loop",
         ["END now", "END ", "ABOUT", "END"], [EOL, EOL, About()]),
    Case("end of input without END", ["ABOUT"], [About()]),
    Case("end of input in the middle of the last line", [b"ABOUT"], [About()], raw=True),
    Case("no input at all", [], []),
    Case("end of input after START", ["START {N}"], ["OK"]),
    Case("end of input inside a BOARD block", ["START {N}", "BOARD", "1,1,1"], ["OK"]),

    # --- Carriage returns ---
    Case("CR LF line ends", [b"START {N}\r\n" + FAST.encode() + b"\r\nBOARD\r\n1,1,2\r\ndone\r\nABOUT\r\nEND\r\n"],
         ["OK", Move("1,1"), About()], raw=True),
    Case("only one CR before LF is dropped", [b"END\r\r\n"], [EOL], raw=True),
    Case("a CR inside a line is a blank", [b"ABOUT\rEND\r\n", b"END\n"], [EOL], raw=True),

    # --- State rules ---
    Case("game commands before START",
         ["TURN 10,10", "BEGIN", "BOARD", "1,1,1", "DONE", "turn", "END"],
         [NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE, "UNKNOWN command 1,1,1", "UNKNOWN command DONE",
          NOT_AVAILABLE]),
    Case("a refused START leaves the program idle",
         ["START 19", "START", "START {N}x", "START {N} ", "START {N},", "TURN 1,1", "END"],
         {20: ["ERROR Parsing error! ('20' expected, '19' loaded)", "ERROR Parsing error! ('20' expected)",
               EOL, EOL, EOL, NOT_AVAILABLE],
          15: ["ERROR Parsing error! ('15' expected, '19' loaded)", "ERROR Parsing error! ('15' expected)",
               EOL, EOL, EOL, NOT_AVAILABLE]}),
    Case("START with the other build's size", ["START {O}", "START -{N}", "START x", "END"],
         ["ERROR Parsing error! ('{N}' expected, '{O}' loaded)",
          "ERROR Parsing error! ('{N}' expected, '-{N}' loaded)",
          "ERROR Parsing error! ('{N}' expected)"]),
    Case("START twice, a sign and leading zeros", ["start +{N}", "START 000{N}", "Start\t{N}", "END"],
         ["OK", "OK", "OK"]),
    Case("INFO, ABOUT and CONFIG before START",
         ["INFO timeout_turn 1000", "CONFIG", "ABOUT", "config", "END"], [About()]),

    # --- Channel messages through TURN ---
    Case("blanks around the comma",
         ["START {N}", FAST, "TURN 10 , 10", "TURN\t3,\t4", "END"],
         ["OK", Move("10,10"), Move("10,10", "3,4")]),
    Case("a blank after the last digit", ["START {N}", "TURN 10,10 ", "BEGIN", "END"], ["OK", EOL, "{C}"]),
    Case("signs, leading zeros and range",
         ["START {N}", FAST, "TURN +3,+4", "TURN 0012,013", "TURN 40000,1", "TURN 1,-40000", "END"],
         ["OK", Move("3,4"), Move("3,4", "12,13"), PARSE, PARSE]),
    Case("malformed TURN lines",
         ["START {N}", "TURN", "TURN 3", "TURN 3;4", "TURN 3,", "TURN x,1", "TURN 3,y", "TURN 3,4,5",
          "TURN 3 4", "TURN -,1", "TURN +", "TURN 1.5,1", "END"],
         ["OK", PARSE, COMMA, "ERROR Parsing error! (',' expected, ';' loaded)", PARSE, PARSE, PARSE, EOL,
          "ERROR Parsing error! (',' expected, '4' loaded)", PARSE, PARSE,
          "ERROR Parsing error! (',' expected, '.' loaded)"]),
    Case("off-board coordinates", [
        "START {N}", "TURN -1,0", "TURN 0,-1", "TURN {N},0", "TURN 0,{N}", "TURN 32767,32767",
        "TURN -32768,-32768", "TURN 5,-1", "TURN {N},{N}", "BEGIN", "END"],
        ["OK", INVALID, INVALID, INVALID, INVALID, INVALID, INVALID, INVALID, INVALID, "{C}"]),
    Case("TURN on an occupied cell", ["START {N}", FAST, "TURN 0,0", "TURN 0,0", "END"],
         ["OK", Move("0,0"), INVALID]),
    Case("TURN on the engine's stone", ["START {N}", FAST, "BEGIN", "TURN {C}", "END"], ["OK", "{C}", INVALID]),
    Case("the last corner is on the board", ["START {N}", FAST, "TURN {M},{M}", "END"], ["OK", Move("{M},{M}")]),

    # --- BEGIN ---
    Case("BEGIN on a fresh program plays the centre", ["START {N}", "BEGIN", "END"], ["OK", "{C}"]),
    Case("BEGIN with more on the line", ["START {N}", "BEGIN now", "BEGIN ", "END"], ["OK", EOL, EOL]),
    Case("START does not clear the record",
         ["START {N}", "BEGIN", "START {N}", "BEGIN", "END"], ["OK", "{C}", "OK", "ERROR The board is not empty"]),
    Dialogue("a game: the engine's stones are recorded and its cells refused",
             [("START {N}", ["OK"]), (FAST, []), ("BEGIN", ["{C}"]), (Turn(), [Move()]), (Turn(), [Move()]),
              (Turn(engine=True), [INVALID]), (Turn(), [Move()]), ("END", [])]),

    # --- BOARD ---
    Case("BOARD with no stones", ["START {N}", "BOARD", "DONE", "END"], ["OK", "{C}"]),
    Case("BOARD: the engine began", ["START {N}", FAST, "BOARD", "9,9,1", "9,10,2", "DONE", "END"],
         ["OK", Move("9,9", "9,10")]),
    Dialogue("BOARD: the opponent began, then TURN continues the game",
             [("START {N}", ["OK"]), (FAST, []), ("BOARD", []), ("9,9,2", []), ("DONE", [Move("9,9")]),
              (Turn(), [Move("9,9")]), (Turn(engine=True), [INVALID]), ("END", [])]),
    Case("BOARD replaces the whole record",
         ["START {N}", FAST, "BEGIN", "BOARD", "DONE", "END"], ["OK", "{C}", "{C}"]),
    Case("DONE in any case", ["START {N}", "BOARD", "done", "BOARD", "Done", "BOARD", "dOnE", "END"],
         ["OK", "{C}", "{C}", "{C}"]),
    Case("DONE with blanks is a malformed stone line",
         ["START {N}", "BOARD", " DONE", "BOARD", "DONE ", "END"],
         ["OK", PARSE, PARSE]),
    Case("BOARD with more on its line clears nothing",
         ["START {N}", "BEGIN", "BOARD x", "DONE", "BOARD ", "DONE", "BEGIN", "END"],
         ["OK", "{C}", EOL, "UNKNOWN command DONE", EOL, "UNKNOWN command DONE", "ERROR The board is not empty"]),
    Case("BOARD: an invalid player skips its line",
         ["START {N}", FAST, "BOARD", "1,1,3", "1,1,0", "1,1,-1", "2,2,2", "DONE", "END"],
         ["OK", "ERROR Invalid player", "ERROR Invalid player", "ERROR Invalid player", Move("2,2")]),
    Case("BOARD: player fields beyond 32 bits and beyond 2",
         ["START {N}", "BOARD", "1,1,4294967297", "BOARD", "1,1,2147483647", "DONE", "END"],
         ["OK", PARSE, "ERROR Invalid player", "{C}"]),
    Case("BOARD: a letter as player ends the block early",
         ["START {N}", "BOARD", "1,1,1", "2,2,x", "3,3,2", "DONE", "BEGIN", "END"],
         ["OK", PARSE, "UNKNOWN command 3,3,2", "UNKNOWN command DONE", "ERROR The board is not empty"]),
    Case("BOARD: malformed stone lines",
         ["START {N}", "BOARD", "1,1", "BOARD", "1;1,1", "BOARD", "1,1,1 ", "BOARD", "1,1,", "BOARD", "", "END"],
         ["OK", COMMA, "ERROR Parsing error! (',' expected, ';' loaded)", EOL, PARSE, PARSE]),
    Case("BOARD: off-board and occupied cells end the block",
         ["START {N}", "BOARD", "{N},1,1", "DONE", "BOARD", "1,1,1", "1,1,2", "DONE",
          "BOARD", "-1,-1,3", "DONE", "END"],
         ["OK", INVALID, "UNKNOWN command DONE", INVALID, "UNKNOWN command DONE", INVALID,
          "UNKNOWN command DONE"]),
    Case("BOARD: illegal stone counts keep the stones and make no move",
         ["START {N}", "BOARD", "1,1,1", "DONE", "BEGIN", "BOARD", "1,1,2", "2,2,2", "DONE", "TURN 3,3",
          "TURN 3,3", "END"],
         ["OK", ILLEGAL, "ERROR The board is not empty", ILLEGAL, ILLEGAL, ILLEGAL]),
    Case("BOARD: blanks inside stone lines",
         ["START {N}", FAST, "BOARD", " 1 , 1 , 2", "\t2,2,1", "3,3,+2", "DONE", "END"],
         ["OK", Move("1,1", "2,2", "3,3")]),

    # --- INFO, ABOUT, CONFIG ---
    Case("INFO error sequences",
         ["INFO", "INFO ", "INFO timeout_turn", "INFO timeout_turn ", "INFO timeout_turn 1 2", "END"],
         [TOKEN, TOKEN, EOL, TOKEN, TOKEN, EOL, TOKEN, EOL, TOKEN, EOL, EOL]),
    Case("INFO accepts any key and value silently",
         ["INFO timeout_turn 1000", "INFO TIMEOUT_TURN 1000", "INFO time_left 1500abc", "INFO time_left abc",
          "INFO folder /tmp/a b", "INFO folder /tmp/ab", "INFO rule 1", "INFO game_type 1",
          "INFO max_memory 99999999999", "INFO nothing 5", "info\ttimeout_match\t0", "END"],
         [EOL]),
    Case("a move after INFO time_left 0", ["START {N}", "INFO time_left 0", "TURN 4,4", "END"],
         ["OK", Move("4,4")]),
    Case("a move after a negative budget", ["START {N}", "INFO timeout_turn -9223372036854775808", "TURN 4,4", "END"],
         ["OK", Move("4,4")]),
    Case("huge settings on an empty board",
         ["START {N}", "INFO timeout_turn 9223372036854775807", "INFO time_left 9223372036854775807",
          "INFO timeout_turn 99999999999999999999999", "BEGIN", "END"],
         ["OK", "{C}"]),
    Case("ABOUT", ["ABOUT", "about", "ABOUT x", "ABOUT ", "END"], [About(), About(), EOL, EOL]),
    Case("CONFIG", ["CONFIG", "CONFIG x", "Config ", "END"], [EOL, EOL]),

    # --- Robustness: long lines, odd bytes, huge numbers ---
    Case("a 1 MB command word", ["x" * MEGABYTE, "END"], ["UNKNOWN command " + "X" * MEGABYTE]),
    Case("a 1 MB line of blanks", [" " * MEGABYTE, "END"], [TOKEN]),
    Case("a 1 MB number", ["START {N}", "TURN " + "9" * MEGABYTE + ",1", "START " + "0" * MEGABYTE + "{N}", "END"],
         ["OK", PARSE, "OK"]),
    Case("a 1 MB INFO value", ["INFO folder " + "/" * MEGABYTE, "INFO timeout_turn " + "7" * MEGABYTE, "ABOUT"],
         [About()]),
    Case("a 1 MB BOARD line", ["START {N}", "BOARD", "1,1," + "1" * MEGABYTE, "DONE", "END"],
         ["OK", PARSE, "UNKNOWN command DONE"]),
    Case("NUL bytes",
         [b"AB\x00OUT\nTURN\x00\n\x00\nSTART {N}\nTURN 1\x002\nEND\n"],
         ["UNKNOWN command AB\x00OUT", "UNKNOWN command TURN\x00", "UNKNOWN command \x00", "OK",
          "ERROR Parsing error! (',' expected, '\x00' loaded)"], raw=True),
    Case("bytes outside ASCII",
         [b"\xc3\xa9bout\n\xff\xfe\nSTART {N}\nTURN 1\xe2\x80\x9a2\nINFO \xc3\xa9 \xc3\xa9\nEND\n"],
         ["UNKNOWN command \xc3\xa9BOUT", "UNKNOWN command \xff\xfe", "OK",
          "ERROR Parsing error! (',' expected, '\xe2' loaded)"], raw=True),
    Case("huge and negative numbers",
         ["START {N}", FAST, "TURN 99999999999999999999999,1", "TURN -99999999999999999999999,1", "TURN 32768,0",
          "TURN -32769,0", "TURN 1,-0", "END"],
         ["OK", PARSE, PARSE, PARSE, PARSE, Move("1,0")]),
    Case("a thousand empty lines", [""] * 1000 + ["END"], [TOKEN] * 1000),

    # --- Own path ---
    Case("started by a relative path", ["ABOUT", "END"], [PATH_ERROR], path="relative", unread=True),
    Case("started by a bare name", ["ABOUT", "END"], [PATH_ERROR], path="bare", unread=True),
    Case("started by a relative path with BENCH", ["ABOUT"], [PATH_ERROR], args=["BENCH"], path="relative",
         unread=True),
    Case("other second arguments are ignored", ["ABOUT", "END"], [About()], args=["foo", "BENCH"]),

    # --- BENCH ---
    # With the search in place these three take their whole budget: 5, 1 and 6 seconds.
    Case("BENCH", ["END"], [Move("{C}")], args=["BENCH"], part="bench"),
    Case("BENCH 1000", ["END"], [Move("{C}")], args=["BENCH", "1000"], part="bench"),
    Case("BENCH 10000 120000", ["END"], [Move("{C}")], args=["BENCH", "10000", "120000"], part="bench"),
    Case("BENCH leaves the program idle with both stones recorded",
         ["TURN 1,1", "START {N}", "BEGIN", FAST, "TURN {C}", "TURN {M},{M}", "END"],
         [Move("{C}"), NOT_AVAILABLE, "OK", "ERROR The board is not empty", INVALID, Move("{C}", "{M},{M}")],
         args=["BENCH", "50", "abc", "ignored"]),
    Case("bench in lower case", ["ABOUT", "END"], [About()], args=["bench"]),
    Case("BENCH with a blank", ["ABOUT", "END"], [About()], args=["BENCH "]),

    # --- The transposition table cannot be allocated ---
    Case("START without memory for the table", ["START {N}", "TURN 1,1", "ABOUT", "END"],
         [TABLE_ERROR, NOT_AVAILABLE, About()], memory_limit=True),
    Case("BENCH without memory for the table", ["START {N}", "END"], [TABLE_ERROR, TABLE_ERROR],
         args=["BENCH"], memory_limit=True),
]

MONTHS = "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec"


class Program:
    """How to start the program under test: the one place that builds its command line."""

    def __init__(self, command, program_dir):
        self.command = command
        self.binary = command[-1]
        self.windows_path = "\\" in self.binary
        self.program_dir = program_dir or os.path.dirname(self.binary)

    def launch(self, args, path_form, memory_limit, stdin=subprocess.PIPE):
        executable = None
        cwd = None
        command = list(self.command)
        if path_form != "absolute":
            name = re.split(r"[\\/]", self.binary)[-1]
            separator = "\\" if self.windows_path else "/"
            relative = name if path_form == "bare" else "." + separator + name
            command[-1] = relative
            if len(command) == 1:
                executable = self.binary  # argv[0] relative, the file itself by absolute path
            else:
                cwd = self.program_dir  # a wrapper (an emulator) resolves the relative name
        limit = None
        if memory_limit:
            def limit():
                # Room for the program, none for a table of 256 MiB.
                resource.setrlimit(resource.RLIMIT_AS, (128 * MEGABYTE, 128 * MEGABYTE))
        return subprocess.Popen(command + args, executable=executable, cwd=cwd, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limit)


def substitute(text, size):
    centre = size // 2
    other = 15 if size == 20 else 20
    for key, value in (("{N}", str(size)), ("{C}", f"{centre},{centre}"), ("{O}", str(other)),
                       ("{M}", str(size - 1))):
        text = text.replace(key, value)
    return text


def encode_input(case, size):
    if case.raw:
        return b"".join(substitute(part.decode("latin-1"), size).encode("latin-1") for part in case.input)
    lines = []
    for line in case.input:
        if isinstance(line, bytes):
            line = line.decode("latin-1")
        lines.append(substitute(line, size).encode("latin-1") + b"\n")
    return b"".join(lines)


def about_pattern(size):
    rule = "freestyle" if size == 20 else "standard"
    return (r'name="Vireo", author="Ferrowan", country="Czech Republic", email="[^"]+", version="8", '
            r'build-date="(' + MONTHS + r') [ 123]\d \d{4} [0-2]\d:[0-5]\d:[0-6]\d", target-rule="' + rule + '"')


def check_line(expected, actual, size, engine_moves, opponent_moves=()):
    """None when the line is as expected, else a description of the difference. A move is
    appended to engine_moves."""
    if isinstance(expected, str):
        want = substitute(expected, size)
        return None if actual == want else f"expected {shorten(want)!r}"
    if isinstance(expected, Re):
        return None if re.fullmatch(substitute(expected.pattern, size), actual) else f"expected /{expected.pattern}/"
    if isinstance(expected, About):
        return None if re.fullmatch(about_pattern(size), actual) else "expected the ABOUT line"
    if isinstance(expected, Move):
        match = re.fullmatch(r"(\d+),(\d+)", actual)
        if not match:
            return "expected a move x,y"
        x, y = int(match.group(1)), int(match.group(2))
        if x >= size or y >= size:
            return "expected a move on the board"
        occupied = {substitute(cell, size) for cell in expected.occupied} | set(engine_moves) | set(opponent_moves)
        if f"{x},{y}" in occupied:
            return "expected a move to an empty cell"
        engine_moves.append(f"{x},{y}")
        return None
    raise TypeError(expected)


def shorten(text, limit=200):
    return text if len(text) <= limit else text[:limit] + f"... ({len(text)} characters)"


def run_case(program, case, size, crlf):
    data = encode_input(case, size)
    problems = []
    started = time.monotonic()
    if case.unread:
        # The whole input waits in a pipe whose read end the test keeps: whatever the
        # program did not read is still there after it has ended.
        read_end, write_end = os.pipe()
        os.write(write_end, data)
        os.close(write_end)
        process = program.launch(case.args, case.path, case.memory_limit, stdin=read_end)
        data = None
    else:
        process = program.launch(case.args, case.path, case.memory_limit)
    try:
        out, err = process.communicate(data, timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return [f"no exit within {TIMEOUT_SECONDS} s"]
    except BrokenPipeError:
        out, err = process.stdout.read(), process.stderr.read()
        process.wait()
    elapsed = time.monotonic() - started
    if case.unread:
        left = b""
        while chunk := os.read(read_end, 65536):
            left += chunk
        os.close(read_end)
        if left != encode_input(case, size):
            problems.append(f"the program read {len(encode_input(case, size)) - len(left)} bytes of its input")
    if process.returncode != 0 and not out and elapsed < STILLBORN_SECONDS:
        return [stillborn(process.returncode, err)]
    if process.returncode != 0:
        problems.append(f"exit status {process.returncode}")
    if err:
        problems.append(f"standard error not empty: {shorten(err.decode('latin-1'))!r}")
    text = out.decode("latin-1")
    line_end = "\r\n" if crlf else "\n"
    if text and not text.endswith(line_end):
        problems.append("the last line is not ended")
    lines = text.split(line_end)[:-1] if text else []
    if not crlf and any("\r" in line for line in lines):
        problems.append("a carriage return in the output")
    expected = case.expected[size] if isinstance(case.expected, dict) else case.expected
    engine_moves = []
    for index in range(max(len(lines), len(expected))):
        got = lines[index] if index < len(lines) else None
        if index >= len(expected):
            problems.append(f"line {index + 1}: unexpected {shorten(got)!r}")
            continue
        if got is None:
            problems.append(f"line {index + 1}: missing, {describe(expected[index], size)}")
            continue
        difference = check_line(expected[index], got, size, engine_moves)
        if difference:
            problems.append(f"line {index + 1}: got {shorten(got)!r}, {difference}")
    if elapsed > TIMEOUT_SECONDS / 2:
        problems.append(f"took {elapsed:.1f} s")
    return problems


def run_dialogue(program, case, size, crlf):
    started = time.monotonic()
    process = program.launch(case.args, case.path, case.memory_limit)
    replies = queue.Queue()

    def read_replies():
        for line in process.stdout:
            replies.put(line)
        replies.put(None)

    threading.Thread(target=read_replies, daemon=True).start()
    line_end = b"\r\n" if crlf else b"\n"
    problems = []
    engine_moves, opponent_moves = [], []
    replied = False
    try:
        for step, (sent, expected_lines) in enumerate(case.steps, 1):
            if isinstance(sent, Turn):
                cell = engine_moves[-1] if sent.engine else free_cell(size, engine_moves + opponent_moves)
                if not sent.engine:
                    opponent_moves.append(cell)
                sent = "TURN " + cell
            sent = substitute(sent, size)
            process.stdin.write(sent.encode("latin-1") + b"\n")
            process.stdin.flush()
            for expected in expected_lines:
                try:
                    raw = replies.get(timeout=TIMEOUT_SECONDS)
                except queue.Empty:
                    raise DialogueError(f"step {step} ({sent!r}): no reply within {TIMEOUT_SECONDS} s")
                if raw is None:
                    raise DialogueError(f"step {step} ({sent!r}): output ended, {describe(expected, size)}")
                replied = True
                if not raw.endswith(line_end):
                    problems.append(f"step {step}: reply line not ended")
                got = raw[: -len(line_end)].decode("latin-1")
                difference = check_line(expected, got, size, engine_moves, opponent_moves)
                if difference:
                    problems.append(f"step {step} ({sent!r}): got {shorten(got)!r}, {difference}")
        process.stdin.close()
        process.wait(timeout=TIMEOUT_SECONDS)
        rest = replies.get(timeout=TIMEOUT_SECONDS)
        if rest is not None:
            problems.append(f"unexpected {rest!r}")
        if process.returncode != 0:
            problems.append(f"exit status {process.returncode}")
    except (DialogueError, subprocess.TimeoutExpired, BrokenPipeError) as error:
        problems.append(str(error) or type(error).__name__)
        process.kill()
        process.wait()
    err = process.stderr.read()
    if not replied and process.returncode not in (0, -signal.SIGKILL) \
            and time.monotonic() - started < STILLBORN_SECONDS:
        return [stillborn(process.returncode, err)]
    if err:
        problems.append("standard error not empty")
    return problems


class Stillborn(str):
    """The problem of a case whose program ended at once with nothing on its output (see
    STILLBORN_SECONDS)."""


def stillborn(status, err):
    said = f", standard error {shorten(err.decode('latin-1'))!r}" if err else ""
    return Stillborn(f"exit status {status} at once, no output{said}")


class DialogueError(Exception):
    pass


def free_cell(size, taken):
    """The first cell not in taken, scanning back from the last corner."""
    for index in range(size * size - 1, -1, -1):
        cell = f"{index % size},{index // size}"
        if cell not in taken:
            return cell
    raise DialogueError("the board is full")


def describe(expected, size):
    if isinstance(expected, str):
        return f"expected {shorten(substitute(expected, size))!r}"
    return f"expected {type(expected).__name__}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, choices=(20, 15), required=True, help="board size of the build")
    parser.add_argument("--crlf", action="store_true", help="replies end with CR LF (a Windows build)")
    parser.add_argument("--program-dir", help="working directory for the relative-path cases under a wrapper")
    parser.add_argument("--skip-memory-limit", action="store_true",
                        help="skip the cases that limit the address space (sanitizers, emulators)")
    parser.add_argument("--part", choices=("all", "session", "bench"), default="all",
                        help="bench: only the timed benchmark starts; session: all other cases")
    parser.add_argument("--shard", default="1/1", help="K/N: run every N-th selected case, starting with the K-th")
    parser.add_argument("--verbose", action="store_true", help="print the time of every case")
    parser.add_argument("--relaunch", action="store_true",
                        help="run a case again, once, when its program ended at once with nothing on its output "
                             "(an emulator or its shell that failed to start it); a fault of the program "
                             "fails again")
    parser.add_argument("--only", help="run only the cases whose name contains this text")
    parser.add_argument("command", nargs="+", help="the program, started by its absolute path")
    options = parser.parse_args()

    program = Program(options.command, options.program_dir)
    shard, shards = (int(n) for n in options.shard.split("/"))
    selected = [case for case in CASES
                if (not options.only or options.only in case.name) and options.part in ("all", case.part)]
    passed = failed = skipped = 0
    for case in selected[shard - 1::shards]:
        if case.memory_limit and options.skip_memory_limit:
            skipped += 1
            continue
        run = run_dialogue if isinstance(case, Dialogue) else run_case
        started = time.monotonic()
        problems = run(program, case, options.size, options.crlf)
        if options.relaunch and problems and isinstance(problems[0], Stillborn):
            print(f"relaunched {case.name}: {problems[0]}")
            problems = run(program, case, options.size, options.crlf)
        if options.verbose:
            print(f"{time.monotonic() - started:6.2f} s  {case.name}")
        if problems:
            failed += 1
            print(f"FAIL {case.name}")
            for problem in problems:
                print(f"    {problem}")
        else:
            passed += 1
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
