"""Shared code of the Vireo tools: driving a brain program over its line protocol, the board
model with the winning rules, cell notation and the plain game-record format.

Standard library only, so that the tools run wherever python3 does.

Coordinates
    A cell is (x, y): x the column, y the row, both from 0, as the protocol writes them ("7,8").
    The human notation is a column letter and a row number: "a1" is 0,0, "h8" is 7,7. Letters
    run a, b, c, ... without gaps (i is not skipped), so the letter's place in the alphabet is
    x + 1; rows are numbered 1..N for y = 0..N-1, row 1 being the top row on screen.

Colours
    BLACK (1) makes the first move of a game, WHITE (2) the second. On the protocol every brain
    sees its own stones as 1 and its opponent's as 2; Board.protocol_stones() converts.

Game record format (plain text, one game per record)
    # comment lines start with '#', anywhere; blank lines are ignored
    board 15 standard
    7,7 8,7 8,8 6,6 9,9
    The header line "board <size> [<rule>]" opens a record; the rule is "freestyle" (five or
    more in a row win) or "standard" (exactly five win) and defaults to standard on 15x15 and
    to freestyle otherwise. Then come the moves as protocol cells "x,y" (blanks after or before
    the comma allowed: "7, 7") or as cell names "h8", separated by blanks or line ends, in the
    order they were played; the first is Black's. A file may hold several
    records, each opened by its own header; moves written before any header form one record
    whose size is the reader's default. Any record can be used as an opening by vireo-match.
"""

import os
import re
import select
import shlex
import signal
import subprocess
import time

FREESTYLE = "freestyle"
STANDARD = "standard"
RULES = (FREESTYLE, STANDARD)

EMPTY, BLACK, WHITE = 0, 1, 2
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))
MAX_SIZE = 26  # one letter per column
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def default_rule(size):
    """The rule a board size implies for our two programs: 15x15 standard, otherwise freestyle."""
    return STANDARD if size == 15 else FREESTYLE


def other(colour):
    return WHITE if colour == BLACK else BLACK


def colour_name(colour):
    return "black" if colour == BLACK else "white"


# ---------------------------------------------------------------------------------------------
# Cells and their notations

_XY = re.compile(r"^\s*(\d{1,5})\s*,\s*(\d{1,5})\s*$")
_LETTER_NUMBER = re.compile(r"^\s*([A-Za-z])\s*(\d{1,5})\s*$")


def parse_xy(text):
    """Parses a protocol cell "x,y" (blanks around the numbers allowed, no signs). Returns
    (x, y), or None when the text is not of that form. The board bounds are not checked."""
    m = _XY.match(text)
    if not m:
        return None
    return int(m.group(1)), int(m.group(2))


def parse_record_cell(word):
    """A move word of a record: the protocol's "x,y" or a cell name such as "h8". Returns (x, y)
    or None; the board bounds are not checked."""
    xy = parse_xy(word)
    if xy is not None:
        return xy
    m = _LETTER_NUMBER.match(word)
    if not m or int(m.group(2)) == 0:
        return None
    return LETTERS.index(m.group(1).lower()), int(m.group(2)) - 1


def format_xy(cell):
    return "%d,%d" % cell


def cell_name(cell):
    """The human name of a cell: column letter and row number, e.g. (7, 7) -> 'h8'."""
    x, y = cell
    return "%s%d" % (LETTERS[x], y + 1) if 0 <= x < MAX_SIZE else format_xy(cell)


def parse_cell(text, size):
    """Parses a move typed by a person: 'h8' (letter and row number) or '7,8' (protocol x,y).
    Returns (x, y) on the board, or raises ValueError with a message fit to show."""
    text = text.strip()
    xy = parse_xy(text)
    if xy is None:
        m = _LETTER_NUMBER.match(text)
        if not m:
            raise ValueError("'%s' is not a cell: type a letter and a row number such as h8, "
                             "or the protocol's x,y such as 7,8" % text)
        xy = (LETTERS.index(m.group(1).lower()), int(m.group(2)) - 1)
        if not (0 <= xy[0] < size and 0 <= xy[1] < size):
            raise ValueError("%s is off the board: columns a..%s, rows 1..%d"
                             % (text, LETTERS[size - 1], size))
    elif not (0 <= xy[0] < size and 0 <= xy[1] < size):
        raise ValueError("%s is off the board: x and y run from 0 to %d" % (text, size - 1))
    return xy


# ---------------------------------------------------------------------------------------------
# Board and rules

class Board:
    """A square board with the moves in the order played; Black moves first."""

    def __init__(self, size, rule=None):
        if not 5 <= size <= MAX_SIZE:
            raise ValueError("board size must be between 5 and %d" % MAX_SIZE)
        rule = rule or default_rule(size)
        if rule not in RULES:
            raise ValueError("unknown rule '%s' (freestyle or standard)" % rule)
        self.size = size
        self.rule = rule
        self.cells = [[EMPTY] * size for _ in range(size)]  # cells[y][x]
        self.moves = []

    def on_board(self, cell):
        x, y = cell
        return 0 <= x < self.size and 0 <= y < self.size

    def at(self, cell):
        return self.cells[cell[1]][cell[0]]

    def to_move(self):
        return BLACK if len(self.moves) % 2 == 0 else WHITE

    def is_full(self):
        return len(self.moves) == self.size * self.size

    def refusal(self, cell):
        """Why the side to move may not play cell, or None when it may."""
        if not self.on_board(cell):
            return "%s is off the %dx%d board" % (format_xy(cell), self.size, self.size)
        if self.at(cell) != EMPTY:
            return "%s is already taken" % format_xy(cell)
        return None

    def play(self, cell):
        """Places the stone of the side to move; raises ValueError for a refused cell."""
        why = self.refusal(cell)
        if why:
            raise ValueError(why)
        self.cells[cell[1]][cell[0]] = self.to_move()
        self.moves.append(tuple(cell))

    def line_through(self, cell, dx, dy):
        """The unbroken line of the stone on cell in direction (dx, dy), as a list of cells."""
        x, y = cell
        colour = self.at(cell)
        line = [cell]
        for sign in (1, -1):
            cx, cy = x + sign * dx, y + sign * dy
            while self.on_board((cx, cy)) and self.cells[cy][cx] == colour:
                line.append((cx, cy))
                cx, cy = cx + sign * dx, cy + sign * dy
        return sorted(line)

    def five_at(self, cell):
        """The winning line that the stone on cell belongs to, or None. Freestyle: five or more
        stones in a row. Standard: exactly five; a line of six or more does not win."""
        if self.at(cell) == EMPTY:
            return None
        for dx, dy in DIRECTIONS:
            line = self.line_through(cell, dx, dy)
            if len(line) == 5 or (len(line) > 5 and self.rule == FREESTYLE):
                return line
        return None

    def outcome(self):
        """After the last move: ('five', colour, line), ('full', None, None) or None."""
        if not self.moves:
            return None
        last = self.moves[-1]
        line = self.five_at(last)
        if line:
            return ("five", self.at(last), line)
        if self.is_full():
            return ("full", None, None)
        return None

    def protocol_stones(self, colour):
        """The stones as the protocol's BOARD block shows them to the player of colour:
        (x, y, 1) for its own stones and (x, y, 2) for its opponent's, in the order played."""
        return [(x, y, 1 if self.at((x, y)) == colour else 2) for x, y in self.moves]


def replay(moves, size, rule=None):
    """Plays moves on a new board and checks them: every move legal and no game decided before
    the last move. Returns the board; raises ValueError naming the first faulty move."""
    board = Board(size, rule)
    for i, cell in enumerate(moves):
        if board.outcome():
            raise ValueError("move %d (%s) follows the end of the game"
                             % (i + 1, format_xy(cell)))
        try:
            board.play(cell)
        except ValueError as e:
            raise ValueError("move %d: %s" % (i + 1, e)) from None
    return board


# ---------------------------------------------------------------------------------------------
# Game records

class RecordError(ValueError):
    pass


class Setup:
    """The stones of a set-up position and its side to move (BLACK or WHITE)."""

    def __init__(self, black=(), white=(), to_move=BLACK):
        self.black = [tuple(c) for c in black]
        self.white = [tuple(c) for c in white]
        self.to_move = to_move

    def __eq__(self, other):
        return isinstance(other, Setup) and (self.black, self.white, self.to_move) == (
            other.black, other.white, other.to_move)

    def __repr__(self):
        return "Setup(%r, %r, %d)" % (self.black, self.white, self.to_move)


class Record:
    """A game: its board, rule and moves; setup: None for a game from the empty board, else
    the Setup its moves are played from (the page writes such records)."""

    def __init__(self, size, rule=None, moves=(), comments=(), setup=None):
        self.size = size
        self.rule = rule or default_rule(size)
        self.moves = [tuple(m) for m in moves]
        self.comments = list(comments)
        self.setup = setup

    def __repr__(self):
        return "Record(%d, %r, %r)" % (self.size, self.rule, self.moves)


def format_record(record, per_line=10):
    """The record as text: comment lines, the header line, then the moves."""
    lines = ["# " + c if c else "#" for c in record.comments]
    lines.append("board %d %s" % (record.size, record.rule))
    if record.setup is not None:
        setup = record.setup
        lines.append("setup black%s white%s next %s" % (
            "".join(" " + format_xy(c) for c in setup.black),
            "".join(" " + format_xy(c) for c in setup.white), colour_name(setup.to_move)))
    for i in range(0, len(record.moves), per_line):
        lines.append(" ".join(format_xy(m) for m in record.moves[i:i + per_line]))
    return "\n".join(lines) + "\n"


_COMMA = re.compile(r"\s*,\s*")


def _record_cell(word, record, where, taken):
    cell = parse_record_cell(word)
    if cell is None:
        raise RecordError("%s: '%s' is not a move (x,y or a cell name such as h8)"
                          % (where, word))
    if not (cell[0] < record.size and cell[1] < record.size):
        raise RecordError("%s: %s is off the %dx%d board"
                          % (where, word, record.size, record.size))
    if cell in taken:
        raise RecordError("%s: %s is played twice" % (where, word))
    taken.add(cell)
    return cell


def _parse_setup(words, record, where, taken):
    """The Setup of a line 'setup black <cells> white <cells> next black|white' (its first
    word left out)."""
    form = RecordError("%s: the set-up is 'setup black <cells> white <cells> next black|white'"
                       % where)
    if not words or words[0].lower() != "black":
        raise form
    setup = Setup()
    cells = setup.black
    i = 1
    while i < len(words):
        word = words[i].lower()
        if word == "white" and cells is setup.black:
            cells = setup.white
        elif word == "next" and cells is setup.white:
            if i + 2 != len(words) or words[i + 1].lower() not in ("black", "white"):
                raise form
            setup.to_move = BLACK if words[i + 1].lower() == "black" else WHITE
            return setup
        else:
            cells.append(_record_cell(words[i], record, where, taken))
        i += 1
    raise form


def parse_records(text, default_size=None, source="record"):
    """Reads every record of a text. Comments go with the record whose header follows them.
    A 'setup' line right after a header gives the record a set-up position. Raises
    RecordError naming the source and line of the first fault."""
    records = []
    current = None
    pending_comments = []
    for number, raw in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (source, number)
        line, _, comment = raw.partition("#")
        if raw.lstrip().startswith("#"):
            pending_comments.append(comment.strip())
        words = _COMMA.sub(",", line).split()
        if not words:
            continue
        if words[0].lower() == "board":
            if len(words) not in (2, 3) or not words[1].isdigit():
                raise RecordError("%s: the header is 'board <size> [freestyle|standard]'"
                                  % where)
            size = int(words[1])
            if not 5 <= size <= MAX_SIZE:
                raise RecordError("%s: board size %d is outside 5..%d" % (where, size, MAX_SIZE))
            rule = words[2].lower() if len(words) == 3 else default_rule(size)
            if rule not in RULES:
                raise RecordError("%s: unknown rule '%s' (freestyle or standard)"
                                  % (where, words[2]))
            current = Record(size, rule, comments=pending_comments)
            pending_comments = []
            records.append(current)
            taken = set()
            continue
        if current is None:
            if default_size is None:
                raise RecordError("%s: moves before any 'board' header" % where)
            current = Record(default_size, comments=pending_comments)
            pending_comments = []
            records.append(current)
            taken = set()
        if words[0].lower() == "setup":
            if current.setup is not None or current.moves:
                raise RecordError("%s: a set-up comes once, right after its 'board' header"
                                  % where)
            current.setup = _parse_setup(words[1:], current, where, taken)
            continue
        for word in words:
            current.moves.append(_record_cell(word, current, where, taken))
    return records


def read_records(path, default_size=None):
    with open(path, encoding="utf-8") as f:
        return parse_records(f.read(), default_size, source=path)


def write_record(path, record):
    """Writes a record through a temporary file, so that a reader never sees half a game."""
    tmp = "%s.tmp%d" % (path, os.getpid())
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(format_record(record))
    os.replace(tmp, path)


# ---------------------------------------------------------------------------------------------
# Brain processes

# The time_left the tools send when a game has no match clock: the largest signed 32-bit
# value, so that a move's budget is timeout_turn alone.
NO_CLOCK = 2147483647

class BrainError(Exception):
    """A brain failed to answer: kind is 'timeout', 'crash' or 'protocol'."""

    def __init__(self, kind, message):
        super().__init__(message)
        self.kind = kind


def launcher_words(text):
    """A launcher prefix given as one shell-like string ('wine', 'taskset -c 1')."""
    return shlex.split(text) if text else []


class Brain:
    """One brain program run as a child process, talking the line protocol over pipes.

    The program is always started by its absolute path, optionally behind a launcher prefix
    (for example ['wine'] for a Windows program). It gets a session of its own, so that a
    terminal's Ctrl-C reaches only the tool, and stop() can end the launcher's children too.
    """

    MAX_LINE = 65536

    def __init__(self, path, launcher=(), name=None, stderr=subprocess.DEVNULL, cwd=None):
        self.path = os.path.abspath(path)
        self.launcher = list(launcher)
        self.name = name or os.path.basename(self.path)
        self._stderr = stderr
        self._cwd = cwd
        self.proc = None
        self._buffer = b""
        self._eof = False

    @property
    def pid(self):
        return self.proc.pid if self.proc else None

    def start(self):
        if not os.path.isfile(self.path):
            raise FileNotFoundError("no brain program at %s" % self.path)
        self.proc = subprocess.Popen(self.launcher + [self.path], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._stderr,
                                     cwd=self._cwd or os.path.dirname(self.path),
                                     bufsize=0, start_new_session=True)
        return self

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def exit_description(self):
        """How the process ended, e.g. 'exit status 3' or 'signal SIGSEGV'."""
        if self.proc is None:
            return "not started"
        code = self.proc.poll()
        if code is None:
            return "still running"
        if code < 0:
            try:
                return "signal " + signal.Signals(-code).name
            except ValueError:
                return "signal %d" % -code
        return "exit status %d" % code

    def send(self, *lines):
        """Writes lines to the brain; raises BrainError('crash') when its input is closed."""
        data = "".join(line + "\n" for line in lines).encode("ascii")
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
        except (BrokenPipeError, ConnectionResetError, ValueError, OSError):
            self._reap_briefly()
            raise BrainError("crash", "%s closed its input (%s)"
                             % (self.name, self.exit_description())) from None

    def _reap_briefly(self):
        try:
            self.proc.wait(timeout=0.5)
        except subprocess.TimeoutExpired:
            pass

    def _fill(self, timeout):
        """Waits up to timeout seconds for output and appends it to the buffer. Returns False
        when nothing came."""
        if self._eof:
            return False
        fd = self.proc.stdout.fileno()
        ready, _, _ = select.select([fd], [], [], max(0.0, timeout))
        if not ready:
            return False
        chunk = os.read(fd, 65536)
        if not chunk:
            self._eof = True
            return False
        self._buffer += chunk
        return True

    def _take_line(self):
        if b"\n" not in self._buffer:
            return None
        raw, self._buffer = self._buffer.split(b"\n", 1)
        return raw.rstrip(b"\r").decode("utf-8", "replace")

    def read_line(self, timeout):
        """Reads one reply line within timeout seconds. Returns (line, seconds waited); raises
        BrainError 'timeout', or 'crash' when the output ends first."""
        start = time.monotonic()
        deadline = start + timeout
        while True:
            line = self._take_line()
            if line is not None:
                return line, time.monotonic() - start
            if len(self._buffer) > self.MAX_LINE:
                raise BrainError("protocol", "%s wrote a line longer than %d bytes"
                                 % (self.name, self.MAX_LINE))
            if self._eof:
                self._reap_briefly()
                raise BrainError("crash", "%s ended its output (%s)"
                                 % (self.name, self.exit_description()))
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrainError("timeout", "%s gave no reply within %d ms"
                                 % (self.name, round(timeout * 1000)))
            self._fill(left)

    def pending_output(self, wait=0.0):
        """Whatever the brain wrote that nobody asked for, complete lines and a partial one,
        after waiting up to wait seconds for it. Empty when it kept quiet."""
        end = time.monotonic() + wait
        while self._fill(max(0.0, end - time.monotonic())):
            pass
        lines = []
        while True:
            line = self._take_line()
            if line is None:
                break
            lines.append(line)
        if self._buffer:
            lines.append(self._buffer.decode("utf-8", "replace"))
            self._buffer = b""
        return lines

    def stop(self, grace=2.0):
        """Ends the brain: END and a closed input first, then SIGTERM and at last SIGKILL to
        its process group, each after grace seconds. Always reaps the process."""
        if self.proc is None:
            return
        proc = self.proc
        if proc.poll() is None:
            try:
                proc.stdin.write(b"END\n")
                proc.stdin.flush()
            except (OSError, ValueError):
                pass
        for stream in (proc.stdin, proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        for sig in (None, signal.SIGTERM, signal.SIGKILL):
            if sig is not None:
                try:
                    os.killpg(proc.pid, sig)
                except (ProcessLookupError, PermissionError):
                    pass
            try:
                proc.wait(timeout=grace if sig != signal.SIGKILL else None)
                break
            except subprocess.TimeoutExpired:
                continue
        # The launcher may have left children in the group; they get the same end.
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
