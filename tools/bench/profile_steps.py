#!/usr/bin/env python3
"""Splits the search's instructions into the steps of a node, from a callgrind profile.

  profile_steps.py PROFILE BENCH [--nodes N]

PROFILE is callgrind's output for BENCH (a vireo-bench built with -g, the Release flags
otherwise), recorded with --dump-instr=yes, for example:

  cmake -S . -B build-prof -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DVIREO_TESTS=OFF
  cmake --build build-prof --target vireo-bench_20
  valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file=prof20.cg \\
      build-prof/tools/vireo-bench_20 --depth 70 --quiet

Each instruction of BENCH is given to the first step below whose function names (the
function it lies in, or any function inlined at its place, as addr2line -i tells them)
include one of the step's names; the table shows each step's instructions, its share of
those of searchRoot (inclusive) and, with --nodes, its instructions per searched node.
"""

import argparse
import collections
import re
import subprocess

STEPS = [
    ('gain table copies', ['copyGainTable', 'copyGainBytes']),
    ('threat map copies', ['copyThreatMap', 'copyLinkBytes']),
    ('child move list', ['childMoveList', 'enteringCells']),
    ('horizon: one gain after the move', ['opponentGainAfterHorizon', 'deltaAt']),
    ('horizon: gains after the move', ['applyOpponentGainDeltasHorizon',
                                       'StoneCodes{(vireo::Player)1, true}']),
    ('gain updates', ['applyDeltas', 'slideRun', 'applyGainDeltas']),
    ('four-threat search', ['answerFour', 'nextFour', 'blockFour', 'followUpPossible',
                            'blockedLinks']),
    ('horizon: double-four groups', ['engineGroupsAfter', 'groupsOfMadeLinks',
                                     'updateEngineThreatMapHorizon']),
    ('horizon node, the rest', ['opponentLeaf']),
    ('threat map updates', ['updateOwnThreatMap', 'withOwnStone', 'withoutCell',
                            'unlinkLinkedCell', 'unlinkOwner', 'linkPartnered', 'linkGrouped',
                            'removePartner', 'removeFromGroup', 'linkCells', 'unlinkPair',
                            'ownStoneThrees', 'hitsThrough']),
    ('selection order: first scan', ['SelectionOrder::SelectionOrder', 'keysAndRanks']),
    ('selection order: picks', ['SelectionOrder::pick']),
    ('selection order: sort', ['SelectionOrder::sort', 'sortByRanks', 'rankSorts', 'sortFewByRanks',
                               'sortByKeys', 'sortPacked', 'rankAgain']),
    ('defence filter', ['keepDefences', 'defusesEveryGroup', 'defusesGroupsFrom']),
    ('stone codes (place, lift)', ['placeStone', 'liftStone']),
    ('table slots', ['claimScoutSlot', 'claimFullSlot', 'restoreSlot', 'prefetchSlot',
                     'prefetchChildSlots']),
    ('move-count limits', ['limitScoutMoves', 'limitFullMoves', 'moveLimit']),
    ('move picker', ['MovePicker', 'pickMove', 'tryPickMove', 'nextMove']),
    ('hand-down to a child', ['handDown', 'childValue']),
    ('node, the rest', ['searchNode', 'searchMove', 'deriveRecords']),
]


def instruction_costs(path, binary_name):
    """Self cost per instruction address of the benchmark's own object."""
    costs = collections.Counter()
    objects, positions, last = {}, None, []
    current_object, in_call = None, False
    for raw in open(path):
        line = raw.rstrip('\n')
        if not line:
            continue
        if line.startswith('positions:'):
            positions = line.split()[1:]
            last = [0] * len(positions)
            continue
        match = re.match(r'^(ob|cob|calls|fl|fi|fe|fn|cfn|cfl|cfi)=(.*)', line)
        if match:
            key, rest = match.groups()
            named = re.match(r'\((\d+)\)(?: (.*))?', rest)
            if key in ('ob', 'cob') and named and named.group(2):
                objects[named.group(1)] = named.group(2)
            if key == 'ob':
                current_object = objects.get(named.group(1)) if named else rest
            in_call = in_call or key == 'calls'
            continue
        if not (line[0].isdigit() or line[0] in '+-*'):
            continue
        parts = line.split()
        for i, part in enumerate(parts[:len(positions)]):
            if part == '*':
                continue
            if part[0] in '+-':
                last[i] += int(part, 0)
            else:
                last[i] = int(part, 0)
        if in_call:  # the cost line of a call: inclusive, not this instruction's own
            in_call = False
            continue
        if current_object and current_object.endswith(binary_name) and len(parts) > len(positions):
            costs[last[0]] += int(parts[len(positions)])
    return costs


def function_names(binary, addresses):
    """Per address, the names of the function and of every function inlined there."""
    process = subprocess.run(['addr2line', '-i', '-f', '-C', '-a', '-e', binary],
                             input='\n'.join('%x' % a for a in addresses) + '\n',
                             capture_output=True, text=True, check=True)
    names, current, expect_name = {}, None, False
    for line in process.stdout.split('\n'):
        if line.startswith('0x'):
            current = int(line, 16)
            names[current] = []
            expect_name = True
        elif current is not None:
            if expect_name:
                names[current].append(line)
            expect_name = not expect_name
    return names


def search_root_instructions(path):
    out = subprocess.run(['callgrind_annotate', '--inclusive=yes', path],
                         capture_output=True, text=True, check=True).stdout
    for line in out.split('\n'):
        if 'searchRoot' in line:
            return int(line.split()[0].replace(',', ''))
    raise SystemExit('no searchRoot in the profile')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('profile')
    parser.add_argument('bench')
    parser.add_argument('--nodes', type=int, default=0)
    args = parser.parse_args()
    costs = instruction_costs(args.profile, args.bench.split('/')[-1])
    names = function_names(args.bench, sorted(costs))
    total = search_root_instructions(args.profile)
    steps = collections.Counter()
    for address, cost in costs.items():
        frames = names.get(address, [])
        for label, keys in STEPS:
            if any(key in frame for key in keys for frame in frames):
                steps[label] += cost
                break
        else:
            steps['outside the steps (root, start-up)'] += cost
    print(f"{'step':40s} {'instructions':>14s} {'share':>7s}" +
          (f" {'per node':>9s}" if args.nodes else ''))
    for label in [s[0] for s in STEPS] + ['outside the steps (root, start-up)']:
        line = f'{label:40s} {steps[label]:>14,} {steps[label] / total * 100:6.1f}%'
        if args.nodes:
            line += f' {steps[label] / args.nodes:9.0f}'
        print(line)
    print(f"{'searchRoot, inclusive':40s} {total:>14,}")


if __name__ == '__main__':
    main()
