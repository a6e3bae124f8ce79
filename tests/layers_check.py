#!/usr/bin/env python3
"""Checks that every engine folder includes only its own headers and those of the layers below
it, so that the per-folder libraries link in one order:
    config <- position <- hashing, threats <- search <- protocol <- app
Usage: layers_check.py SOURCE_ROOT. Prints each include that points the wrong way."""
import pathlib
import re
import sys

ALLOWED = {
    "config": {"config"},
    "position": {"config", "position"},
    "hashing": {"config", "position", "hashing"},
    "threats": {"config", "position", "threats"},
    "search": {"config", "position", "hashing", "threats", "search"},
    "protocol": {"config", "position", "hashing", "threats", "search", "protocol"},
    "app": {"config", "position", "hashing", "threats", "search", "protocol", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    wrong = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).glob("*.[ch]*")):
            for number, line in enumerate(path.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) not in allowed:
                    wrong.append(f"{path.relative_to(root)}:{number}: {folder}/ includes {match.group(1)}/")
    for line in wrong:
        print(line)
    print(f"layers: {len(wrong)} wrong-way includes")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
