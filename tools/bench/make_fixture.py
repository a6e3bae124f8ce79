#!/usr/bin/env python3
"""Cuts game records into positions for vireo-bench --file: the search-equality fixture.

  make_fixture.py GAMES [--count N] [--seed S] [-o POSITIONS]

GAMES holds game records as vireo-match saves them (all of one board size), each game ending
with the move that made five. Games played twice alike are taken once. A four on the board,
or a cell where one stone makes two fours, decides the root move before any search, so most
positions have neither: from every game one early position (plies 3 to 10), two from the
middle and the last one before such a threat appears (threes, the decisive attack); then a
seeded draw from the other plies without one, up to N positions. Every other game also gives
one of its two last positions (the side to move completes a four, or must block one). A
position reached twice is taken once. The choice depends only on the records, N and the seed.

Each output line is one position, its stones in the order played as x,y,p with p = 1 for the
side to move (the engine) and 2 for the other. A summary goes to standard error.
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), ".."))
import brainlib as bl  # noqa: E402

EARLY_PLIES = range(3, 11)
MIDDLE_PER_GAME = 2
ENDING_EVERY = 2  # every other game gives one of its two last positions
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


def unique_games(records):
    games = []
    for record in records:
        if record.moves not in games:
            games.append(record.moves)
    return games


def position_key(moves, plies):
    """The same stones with the same side to move count as one position."""
    return frozenset((cell, i % 2) for i, cell in enumerate(moves[:plies])), plies % 2


def position_line(moves, plies):
    mover = plies % 2  # 0: black is to move
    return " ".join("%d,%d,%d" % (x, y, 1 if i % 2 == mover else 2)
                    for i, (x, y) in enumerate(moves[:plies]))


def windows(size):
    """Every five cells in a row on the board."""
    return [[(x + j * dx, y + j * dy) for j in range(5)]
            for dx, dy in DIRECTIONS for x in range(size) for y in range(size)
            if 0 <= x + 4 * dx < size and 0 <= y + 4 * dy < size]


def has_four(board, rows):
    """Whether five cells in a row hold four stones of one side and one empty cell."""
    for row in rows:
        stones = [board.get(cell) for cell in row]
        if stones.count(None) == 1 and len(set(stones)) == 2:
            return True
    return False


def has_double_four_cell(board, rows):
    """Whether one stone could make fours in two directions for either side."""
    directions = {}
    for row in rows:
        stones = [board.get(cell) for cell in row]
        if stones.count(None) == 2 and len(set(stones)) == 2:
            side = (set(stones) - {None}).pop()
            direction = (row[1][0] - row[0][0], row[1][1] - row[0][1])
            for cell, stone in zip(row, stones):
                if stone is None:
                    directions.setdefault((side, cell), set()).add(direction)
    return any(len(found) > 1 for found in directions.values())


def decided_at_root(moves, plies, rows):
    """A four on the board, or a cell making two fours: the root answers before any search."""
    board = {cell: i % 2 for i, cell in enumerate(moves[:plies])}
    return has_four(board, rows) or has_double_four_cell(board, rows)


def choose(games, rows, count, seed):
    """(game index, plies) pairs in game order: quotas per game, then a seeded fill."""
    rng = random.Random(seed)
    chosen, keys = set(), set()

    def take(game, plies):
        key = position_key(games[game], plies)
        if key not in keys:
            keys.add(key)
            chosen.add((game, plies))

    for g, moves in enumerate(games):
        # Plies with neither a four nor a double-four cell on the board.
        quiet = [p for p in range(3, len(moves)) if not decided_at_root(moves, p, rows)]
        if not quiet:
            continue
        early = [p for p in quiet if p in EARLY_PLIES and p < quiet[-1]]
        middle = [p for p in quiet if p >= EARLY_PLIES.stop and p < quiet[-1]]
        if early:
            take(g, rng.choice(early))
        for plies in sorted(rng.sample(middle, min(MIDDLE_PER_GAME, len(middle)))):
            take(g, plies)
        take(g, quiet[-1])  # the last one before such a threat: threes, the decisive attack
        if g % ENDING_EVERY == 0:
            take(g, len(moves) - 1 - g // ENDING_EVERY % 2)
    rest = [(g, p) for g, moves in enumerate(games) for p in range(3, len(moves))
            if (g, p) not in chosen and not decided_at_root(moves, p, rows)]
    rng.shuffle(rest)
    for g, plies in rest:
        if len(chosen) >= count:
            break
        take(g, plies)
    return sorted(chosen)


def main():
    parser = argparse.ArgumentParser(description="Cut game records into bench positions.")
    parser.add_argument("games", help="game records (one board size)")
    parser.add_argument("--count", type=int, default=280, help="positions wanted (default 280)")
    parser.add_argument("--seed", type=int, default=12, help="seed of the choice (default 12)")
    parser.add_argument("-o", "--output", help="positions file (default: standard output)")
    opts = parser.parse_args()

    records = bl.read_records(opts.games)
    sizes = {record.size for record in records}
    if len(sizes) != 1:
        parser.error("%s: the records must share one board size" % opts.games)
    size = sizes.pop()
    games = unique_games(records)
    rows = windows(size)
    picked = choose(games, rows, opts.count, opts.seed)
    lines = [position_line(games[g], plies) for g, plies in picked]

    text = "".join(line + "\n" for line in lines)
    if opts.output:
        with open(opts.output, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)

    decided = sum(decided_at_root(games[g], plies, rows) for g, plies in picked)
    ending = sum(plies >= len(games[g]) - 2 for g, plies in picked)
    stones = [plies for _, plies in picked]
    print("%d positions from %d games (%d records) on %dx%d: %d with black to move, %d with a four "
          "or a double-four cell, %d of the last two before the five, %d to %d stones"
          % (len(lines), len(games), len(records), size, size,
             sum(p % 2 == 0 for p in stones), decided, ending,
             min(stones), max(stones)), file=sys.stderr)


if __name__ == "__main__":
    main()
