#!/usr/bin/env python3
"""Generates the benchmark suite: positions from seeded games of a small greedy player that
extends its own lines and blocks the other side's, cut at various move numbers so the suite
runs from early openings to sharp middle games with threes and fours. No position holds a
five. Prints one position per line (x,y,p stones, p = 1 for the side to move)."""
import random
import sys

DIRS = ((1, 0), (0, 1), (1, -1), (1, 1))


def run_length(board, n, x, y, dx, dy, who):
    length, open_ends = 1, 0
    for sign in (1, -1):
        cx, cy = x + sign * dx, y + sign * dy
        while 0 <= cx < n and 0 <= cy < n and board.get((cx, cy)) == who:
            length += 1
            cx, cy = cx + sign * dx, cy + sign * dy
        if 0 <= cx < n and 0 <= cy < n and (cx, cy) not in board:
            open_ends += 1
    return length, open_ends


def makes_five(board, n, x, y, who):
    return any(run_length(board, n, x, y, dx, dy, who)[0] >= 5 for dx, dy in DIRS)


def cell_score(board, n, x, y, who):
    score = 0
    for dx, dy in DIRS:
        length, open_ends = run_length(board, n, x, y, dx, dy, who)
        if open_ends:
            score += (8 ** min(length, 5)) * open_ends
    return score


def candidates(board, n):
    cells = set()
    for (sx, sy) in board:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                c = (sx + dx, sy + dy)
                if 0 <= c[0] < n and 0 <= c[1] < n and c not in board:
                    cells.add(c)
    return sorted(cells)


def play_game(n, rng, plies):
    board = {}
    moves = []
    who = 1
    c = n // 2
    first = (c + rng.randint(-2, 2), c + rng.randint(-2, 2))
    board[first] = who
    moves.append((first, who))
    while len(moves) < plies:
        who = 3 - who
        best, best_score = None, -1
        for (x, y) in candidates(board, n):
            s = cell_score(board, n, x, y, who) + 0.9 * cell_score(board, n, x, y, 3 - who)
            s *= rng.uniform(0.6, 1.4)
            if s > best_score:
                best, best_score = (x, y), s
        if best is None or makes_five(board, n, best[0], best[1], who):
            return None
        board[best] = who
        moves.append((best, who))
    return moves


def position_line(moves):
    # The side to move after the last stone is the engine (p = 1).
    to_move = 3 - moves[-1][1]
    return " ".join(f"{x},{y},{1 if w == to_move else 2}" for (x, y), w in moves)


def main():
    n = int(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    rng = random.Random(1000 + n)
    lengths = [3, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 36, 40, 44, 48, 52]
    out = []
    while len(out) < count:
        plies = lengths[len(out) % len(lengths)] + rng.randint(0, 2)
        moves = play_game(n, rng, plies)
        if moves:
            out.append(position_line(moves))
    print("\n".join(out))


if __name__ == "__main__":
    main()
