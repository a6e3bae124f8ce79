// The page's readers of outside text under node, fed random and mutated inputs: link codes,
// record files (with variations now and then), and set-up positions in both. Every input is either refused with a plain
// sentence (an Error of the page's own, never a fault of the reader such as a TypeError) or
// opens a position that the page writes back to a code or record which reads back as the same
// position and writes the same text again.
//
//   node tests/web/fuzz_readers.mjs [inputs per reader, default 100000] [seed]
import assert from "node:assert/strict";
import { BLACK, WHITE, cellName, defaultRule, replay } from "../../web/game.js";
import { positionOfCode, positionOfRecord, recordOf } from "../../web/readers.js";
import { positionCode } from "../../web/storage.js";

const COUNT = Number(process.argv[2] || 100000);
let seed = Number(process.argv[3] || 29) >>> 0;

/** A small fast generator (mulberry32), the same inputs on every run. */
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

/** A position the page can open: a game from the empty board or from a set-up. */
function randomPosition(withSetup) {
  const size = pick([15, 20]);
  const rule = defaultRule(size);
  let setup = null;
  if (withSetup) {
    for (;;) {
      setup = { black: [], white: [], toMove: pick([BLACK, WHITE]) };
      const taken = new Set();
      const stones = below(size === 15 ? 30 : 40);
      for (let i = 0; i < stones; i++) {
        const cell = [below(size), below(size)];
        if (taken.has(String(cell))) continue;
        taken.add(String(cell));
        (random() < 0.5 ? setup.black : setup.white).push(cell);
      }
      if (!replay([], size, rule, setup).anyFive()) break;
    }
  }
  const board = replay([], size, rule, setup);
  const moves = [];
  const length = below(40);
  // Near the last stones now and then, so that some games end in a five.
  while (moves.length < length && !board.outcome()) {
    const last = moves[moves.length - 1];
    const cell = last && random() < 0.7
      ? [Math.min(size - 1, Math.max(0, last[0] + below(3) - 1)), Math.min(size - 1, Math.max(0, last[1] + below(3) - 1))]
      : [below(size), below(size)];
    if (board.refusal(cell)) continue;
    board.play(cell);
    moves.push(cell);
  }
  return { size, setup, moves };
}

/** A position with variations: each leaves the game's line or an earlier variation at a
 *  random place and goes on with random moves of its own. */
function withVariations(position) {
  const { size, setup } = position;
  const lines = [position.moves];
  const variations = [];
  for (let count = below(4); variations.length < count;) {
    const from = pick(lines);
    const kept = from.slice(0, below(from.length + 1));
    const board = replay(kept, size, defaultRule(size), setup);
    const moves = [...kept];
    for (let tries = 0, extra = 1 + below(8); tries < 40 && moves.length < kept.length + extra && !board.outcome(); tries++) {
      const last = moves[moves.length - 1];
      const cell = last && random() < 0.7
        ? [Math.min(size - 1, Math.max(0, last[0] + below(5) - 2)), Math.min(size - 1, Math.max(0, last[1] + below(5) - 2))]
        : [below(size), below(size)];
      if (board.refusal(cell)) continue;
      board.play(cell);
      moves.push(cell);
    }
    lines.push(moves);
    variations.push(moves);
  }
  return { ...position, variations };
}

const CODE_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789:BWbw#% -_.,;/\u00e9\u4e2d\ud83d\udc22\u0000\n";
const RECORD_WORDS = ["board", "setup", "black", "white", "next", "15", "20", "12", "standard", "freestyle",
  "renju", "#", "7,7", "h8", "0,0", "14,14", "19,19", "20,20", "a0", "z9", ",", "\n", "\r\n", " ", "\t", "x",
  "# variation", "variation", "\n# variation"];

/** The text %-escaped as an address carries it (a broken surrogate is escaped by hand). */
function encoded(text) {
  try {
    return encodeURIComponent(text);
  } catch {
    return text.replace(/[\ud800-\udfff]/g, "%ED%A0%80");
  }
}

function mutateText(text, chars) {
  let out = text;
  const steps = 1 + below(4);
  for (let i = 0; i < steps; i++) {
    const at = below(out.length + 1);
    switch (below(6)) {
      case 0: out = out.slice(0, at) + out.slice(at + 1 + below(3)); break;                 // delete
      case 1: out = out.slice(0, at) + pick(chars) + out.slice(at); break;                  // insert
      case 2: out = out.slice(0, at) + pick(chars) + out.slice(at + 1); break;              // replace
      case 3: out = out.slice(0, at); break;                                                // cut
      case 4: { const from = below(out.length + 1); out = out.slice(0, at) + out.slice(from, from + 1 + below(6)) + out.slice(at); break; }
      default: out = random() < 0.5 ? out.toUpperCase() : encoded(out);
    }
  }
  return out;
}

function randomText(chars, length) {
  let out = "";
  for (let i = 0; i < length; i++) out += pick(chars);
  return out;
}

/** A code for the reader: a written one, mutated, or random. */
function codeInput(withSetup) {
  const kind = below(10);
  if (kind === 0) return randomText(CODE_CHARS, below(30));
  const code = positionCode(randomPosition(withSetup));
  const written = random() < 0.5 ? `#${code}` : code;
  return kind < 3 ? written : mutateText(written, CODE_CHARS);
}

function mutateRecord(text) {
  const words = text.split(/( |\n)/);
  const steps = 1 + below(3);
  for (let i = 0; i < steps; i++) {
    const at = below(words.length + 1);
    switch (below(4)) {
      case 0: words.splice(at, 1); break;
      case 1: words.splice(at, 0, pick(RECORD_WORDS), " "); break;
      case 2: words[at] = pick(RECORD_WORDS); break;
      default: return mutateText(words.join(""), CODE_CHARS);
    }
  }
  return words.join("");
}

/** A record for the reader: a written one (in x,y or cell names, with comments), mutated, or
 *  random words. */
function recordInput(withSetup) {
  const kind = below(10);
  if (kind === 0) return Array.from({ length: below(20) }, () => pick(RECORD_WORDS)).join(pick([" ", "\n"]));
  const position = randomPosition(withSetup);
  let text = recordOf(random() < 0.4 ? withVariations(position) : position,
    random() < 0.5 ? ["a comment", "result: unfinished"] : []);
  if (random() < 0.3) text = text.replace(/\b(\d+),(\d+)\b/g, (all, x, y) => cellName([Number(x), Number(y)]));
  if (random() < 0.2) text = `${text}board 20\n10,10\n`;
  return kind < 3 ? text : mutateRecord(text);
}

const tally = { opened: 0, refused: 0, variations: 0 };
const sentences = new Map();

/** A refusal is an Error of the page's own with a sentence for people; its fallback (a fault
 *  of the reader caught) never shows. */
function checkRefusal(error, input) {
  const show = JSON.stringify(input);
  assert.equal(error?.constructor, Error, `${show}: threw ${error}`);
  const message = error.message;
  assert.equal(typeof message, "string", show);
  assert.match(message, /^[^\n]{3,300}$/, `${show}: '${message}'`);
  assert.doesNotMatch(message, /undefined|NaN|\[object|is not a function|Cannot read|null/, `${show}: '${message}'`);
  assert.doesNotMatch(message, /is not a readable/, `${show}: a fault of the reader: '${message}'`);
  tally.refused++;
  const kind = message.replace(/'[^']*'|\d+|[a-z]\d+/g, "_");
  sentences.set(kind, (sentences.get(kind) || 0) + 1);
}

/** The same position; `variations`: with the same variations too. */
function same(a, b, input, variations = false) {
  const kept = (p) => ({ size: p.size, setup: p.setup, moves: p.moves, ...(variations ? { variations: p.variations } : {}) });
  assert.deepEqual(kept(a), kept(b), JSON.stringify(input));
}

function fuzzCodes(withSetup) {
  for (let i = 0; i < COUNT; i++) {
    const input = codeInput(withSetup);
    let position;
    try {
      position = positionOfCode(input);
    } catch (error) {
      checkRefusal(error, input);
      continue;
    }
    tally.opened++;
    const code = positionCode(position);
    const back = positionOfCode(code);
    same(back, position, input);
    assert.equal(positionCode(back), code, JSON.stringify(input));
    assert.equal(positionOfCode(`#${encodeURIComponent(code)}`).moves.length, position.moves.length);
  }
}

function fuzzRecords(withSetup) {
  for (let i = 0; i < COUNT; i++) {
    const input = recordInput(withSetup);
    let position;
    try {
      position = positionOfRecord(input);
    } catch (error) {
      checkRefusal(error, input);
      continue;
    }
    tally.opened++;
    if (position.variations.length) tally.variations++;
    const text = recordOf(position);
    const back = positionOfRecord(text);
    same(back, position, input, true);
    assert.equal(recordOf(back), text, JSON.stringify(input));
    // The record and the code of a position are one position.
    same(positionOfCode(positionCode(position)), position, input);
  }
}

const started = Date.now();
for (const [name, run] of [["link codes", () => fuzzCodes(false)], ["records", () => fuzzRecords(false)],
  ["set-up codes", () => fuzzCodes(true)], ["set-up records", () => fuzzRecords(true)]]) {
  const before = { ...tally };
  run();
  const variations = tally.variations - before.variations;
  console.log(`${name}: ${COUNT} inputs, ${tally.opened - before.opened} opened and written back` +
    `${variations ? ` (${variations} with variations)` : ""}, ${tally.refused - before.refused} refused with a sentence`);
}
console.log(`${sentences.size} kinds of refusal; ${((Date.now() - started) / 1000).toFixed(1)} s`);
if (process.env.VIREO_FUZZ_VERBOSE)
  for (const [kind, n] of [...sentences].sort((a, b) => b[1] - a[1])) console.log(`${n}\t${kind}`);
