// Holds zemtrio-cli's strict theory to the tonal library: the spelling of every key's notes, the key chords, the
// roman numeral and tones of every chord of the 18 qualities on every root in every major and minor key, the
// templates as labelled, and the names of keys. Every difference must be listed, with its reason, in
// differences.json beside this file; one that is not listed fails, and so does a listed one that never occurs.
//
// usage: node check-tonal.mjs PATH/TO/zemtrio-cli

import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { Chord, ChordType, Key, Note, Progression, RomanNumeral } from "tonal";

const cli = process.argv[2];
if (!cli) {
  console.error("usage: node check-tonal.mjs PATH/TO/zemtrio-cli");
  process.exit(2);
}
const listed = JSON.parse(readFileSync(join(dirname(fileURLToPath(import.meta.url)), "differences.json"), "utf8"));

// The system's 18 chord suffixes, in its pattern table's order.
const suffixes = ["maj9", "m9", "9", "6add9", "add9", "maj7", "m7b5", "dim7", "m7", "7", "6", "m6", "sus4", "sus2",
                  "dim", "aug", "m", ""];
const majorTonics = ["C", "G", "D", "A", "E", "B", "F#", "C#", "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb"];
const minorTonics = ["A", "E", "B", "F#", "C#", "G#", "D#", "A#", "D", "G", "C", "F", "Bb", "Eb", "Ab"];
const keys = [...majorTonics.map((tonic) => ({ tonic, mode: "major" })),
              ...minorTonics.map((tonic) => ({ tonic, mode: "minor" }))];
const spellingKey = (key) => key.tonic + (key.mode === "minor" ? "m" : "");
const keyState = (key) => ({ tonic: key.tonic, mode: key.mode, locked: false });
// The harmonic chromatic scale: the interval above the tonic that spells each semitone.
const harmonicChromatic = ["1P", "2m", "2M", "3m", "3M", "4P", "4A", "5P", "6m", "6M", "7m", "7M"];
const chroma = (name) => Note.chroma(name);
const doubled = (name) => Math.abs(Note.get(name).alt) > 1;

// One batch: every request with what to do with its answer.
function runBatch(requests) {
  const input = requests.map((r) => JSON.stringify(r.request)).join("\n") + "\n";
  const run = spawnSync(cli, ["batch"], { input, encoding: "utf8", maxBuffer: 1 << 28 });
  if (run.status !== 0) throw new Error(`zemtrio-cli batch exited ${run.status}: ${run.stderr}`);
  const lines = run.stdout.trimEnd().split("\n");
  if (lines.length !== requests.length) throw new Error(`${requests.length} requests, ${lines.length} answers`);
  lines.forEach((line, i) => {
    const answer = JSON.parse(line);
    if (!answer.ok) throw new Error(`${JSON.stringify(requests[i].request)}: ${answer.error}`);
    requests[i].then(answer.result);
  });
}

const differences = [];
let compared = 0;
function expectSame(kind, context, ours, tonal) {
  compared += 1;
  if (ours !== tonal) differences.push({ kind, ...context, ours, tonal });
}

// A root-position voicing of the suffix on the root pitch class, from the pitch classes of its C chord.
function voicing(root, pitchClassesOfC) {
  const notes = [];
  for (const pc of pitchClassesOfC) {
    let note = 48 + root + pc;
    while (notes.length && note <= notes[notes.length - 1]) note += 12;
    notes.push(note);
  }
  return notes;
}

// Our suffix of a tonal chord type, through its set of intervals; nothing for a type outside our 18.
const suffixBySet = new Map(suffixes.map((suffix) => [ChordType.get(suffix).setNum, suffix]));
const ourSuffix = (tonalType) => suffixBySet.get(ChordType.get(tonalType).setNum);

// A strict numeral read back to its case, degree, alteration and the suffix its quality signs stand for.
function readNumeral(numeral) {
  const read = RomanNumeral.get(String(numeral));
  if (read.empty) return undefined;
  const rest = read.chordType;
  let suffix;
  if (read.major) suffix = rest.startsWith("+") ? "aug" + rest.slice(1) : rest;
  else if (rest.startsWith("°")) suffix = "dim" + rest.slice(1);
  else if (rest.startsWith("ø7")) suffix = "m7b5" + rest.slice(2);
  else suffix = "m" + rest;
  return { step: read.step, alt: read.alt, major: read.major, suffix };
}
const degreeText = (step, alt) =>
  (alt < 0 ? "b".repeat(-alt) : "#".repeat(alt)) + ["I", "II", "III", "IV", "V", "VI", "VII"][step];

// --- First pass: the pitch classes of each suffix and the key chords as the cli names them ---
const pitchClassesOfC = new Map();
const requests = [];
for (const suffix of suffixes)
  requests.push({ request: { op: "pitchClasses", name: "C" + suffix }, then: (pcs) => pitchClassesOfC.set(suffix, pcs) });
runBatch(requests.splice(0));

// --- Scales and chromatic notes ---
for (const key of keys) {
  const tonalKey = key.mode === "major" ? Key.majorKey(key.tonic) : Key.minorKey(key.tonic);
  const scales = key.mode === "major" ? { major: tonalKey.scale }
    : { natural: tonalKey.natural.scale, harmonic: tonalKey.harmonic.scale, melodic: tonalKey.melodic.scale };
  for (const [scale, notes] of Object.entries(scales))
    for (const note of notes)
      requests.push({ request: { op: "spell", pitchClass: chroma(note), keyTonic: spellingKey(key), strict: true },
                      then: (ours) => expectSame("scale", { key: spellingKey(key), scale }, ours, note) });
  harmonicChromatic.forEach((interval, offset) => {
    const tonal = Note.transpose(key.tonic, interval);
    requests.push({ request: { op: "spell", pitchClass: (chroma(key.tonic) + offset) % 12, keyTonic: spellingKey(key),
                               strict: true },
                    then: (ours) => expectSame("chromatic", { key: spellingKey(key) }, ours, tonal) });
  });
}

// --- Key chords: the triads of the degrees, and every key chord of tonal's in our 18 qualities ---
for (const key of keys) {
  const tonalKey = key.mode === "major" ? Key.majorKey(key.tonic) : Key.minorKey(key.tonic);
  const triads = key.mode === "major" ? tonalKey.triads : tonalKey.natural.triads;
  triads.forEach((triad, degree) =>
    requests.push({ request: { op: "chordName", tonic: chroma(key.tonic), mode: key.mode, degree,
                               spellingKey: spellingKey(key), strict: true },
                    then: (ours) => expectSame("triad", { key: spellingKey(key), degree }, ours, triad) }));
  const chords = key.mode === "major" ? [...tonalKey.triads, ...tonalKey.chords]
    : ["natural", "harmonic", "melodic"].flatMap((scale) => [...tonalKey[scale].triads, ...tonalKey[scale].chords]);
  for (const name of chords) {
    const [tonic, type] = Chord.tokenize(name);
    const suffix = ourSuffix(type);
    if (suffix === undefined) continue; // AmMaj7, C+maj7: no quality of ours
    requests.push({ request: { op: "detect", midis: voicing(chroma(tonic), pitchClassesOfC.get(suffix)),
                               keyTonic: spellingKey(key), ignoreBass: false, strict: true },
                    then: (ours) => expectSame("key chord", { key: spellingKey(key) }, ours?.name, tonic + suffix) });
  }
}

// --- Every chord of the 18 qualities on every root in every key: its numeral and its tones ---
for (const key of keys) {
  for (let root = 0; root < 12; root += 1) {
    for (const suffix of suffixes) {
      requests.push({
        request: { op: "detect", midis: voicing(root, pitchClassesOfC.get(suffix)), keyTonic: spellingKey(key),
                   ignoreBass: false, strict: true },
        then: (chord) => {
          const context = { key: spellingKey(key), chord: chord.name };
          const tonalNotes = Chord.getChord(suffix, chord.tonic).notes;
          for (const tone of chord.tones) {
            const tonal = tonalNotes.find((note) => chroma(note) === chroma(tone.note));
            expectSame("tone", context, tone.note, tonal);
          }
          requests.push({
            request: { op: "romanNumeral", name: chord.name, key: keyState(key), strict: true },
            then: (numeral) => {
              const ours = numeral === null ? undefined : readNumeral(numeral);
              const tonalNumeral = RomanNumeral.get(Progression.toRomanNumerals(key.tonic, [chord.name])[0]);
              const quality = Chord.get(chord.name).quality;
              const tonalDegree = degreeText(tonalNumeral.step, tonalNumeral.alt);
              const degreeContext = { key: spellingKey(key), mode: key.mode, chord: chord.name };
              if (ours === undefined) return expectSame("roman degree", degreeContext, numeral, tonalDegree);
              expectSame("roman degree", degreeContext, degreeText(ours.step, ours.alt), tonalDegree);
              expectSame("roman case", context, ours.major, quality !== "Minor" && quality !== "Diminished");
              expectSame("roman quality", context, ChordType.get(ours.suffix).setNum,
                         ChordType.get(tonalNumeral.chordType).setNum);
            },
          });
        },
      });
    }
  }
}
runBatch(requests.splice(0));
runBatch(requests.splice(0)); // the numerals of the chords named above

// --- Templates as labelled ---
const library = [];
runBatch([{ request: { op: "library" }, then: (templates) => library.push(...templates) }]);
for (const template of library) {
  for (const key of keys.filter((k) => k.mode === template.mode)) {
    requests.push({
      request: { op: "template", id: template.id, tonic: key.tonic, strict: true },
      then: (steps) => {
        const tonalKey = key.mode === "major" ? Key.majorKey(key.tonic) : Key.minorKey(key.tonic);
        steps.forEach((step, i) => {
          const numeral = readNumeral(step.roman);
          // tonal counts every key's degrees from the major scale; ours in minor from the natural minor.
          const lowered = key.mode === "minor" && [2, 5, 6].includes(numeral.step) ? -1 : 0;
          const interval = RomanNumeral.get(degreeText(numeral.step, numeral.alt + lowered)).interval;
          let root = Note.transpose(key.tonic, interval);
          if (doubled(root)) root = Note.simplify(root);
          expectSame("template", { template: template.id, key: spellingKey(key), step: i }, step.name,
                     root + numeral.suffix);
          if (template.id === "andalusian" && i === 3)
            expectSame("template V", { key: spellingKey(key) }, step.name, tonalKey.harmonic.triads[4]);
          if (template.id === "blues")
            expectSame("template blues", { key: spellingKey(key) }, Chord.get(step.name).type, "dominant seventh");
        });
      },
    });
  }
}

// --- Names of keys: the enharmonic name with the fewest accidentals ---
const names = ["C", "B#", "C#", "Db", "D", "D#", "Eb", "E", "Fb", "E#", "F", "F#", "Gb", "G", "G#", "Ab", "A", "A#",
               "Bb", "B", "Cb"];
const alteration = (tonic, mode) => Math.abs((mode === "major" ? Key.majorKey(tonic) : Key.minorKey(tonic)).alteration);
for (const mode of ["major", "minor"]) {
  for (const written of names) {
    const spellings = names.filter((n) => chroma(n) === chroma(written));
    const fewest = Math.min(...spellings.map((n) => alteration(n, mode)));
    const best = spellings.filter((n) => alteration(n, mode) === fewest);
    const expected = best.join(" or ");
    requests.push({ request: { op: "infer", name: written + (mode === "minor" ? "m" : ""), strict: true },
                    then: (key) => expectSame("key name", { mode, from: written }, key.tonic, expected) });
  }
}
runBatch(requests.splice(0));

// --- Differences: each must be listed, and each listed kind must occur exactly as often as the list says ---
const keyTonic = (text) => (text.endsWith("m") ? text.slice(0, -1) : text);
// The rules a listed difference may name, beside the fields it matches exactly.
const rules = {
  // tonal writes a double accidental (Bbb, F##), we the one-accidental name of the same note, in a note or a root.
  doubleAccidental: (d) => {
    const [tonalRoot, tonalType] = Chord.tokenize(String(d.tonal));
    const [ourRoot, ourType] = Chord.tokenize(String(d.ours));
    return doubled(tonalRoot) && Note.simplify(tonalRoot) === ourRoot && tonalType === ourType;
  },
  // A minor key's degrees counted from the natural minor scale (ours: III, #III) or from the major scale (tonal:
  // bIII, III): the same degree one flat apart on the 3rd, 6th and 7th.
  minorScale: (d) => {
    const ours = RomanNumeral.get(d.ours);
    const tonal = RomanNumeral.get(d.tonal);
    return d.mode === "minor" && [2, 5, 6].includes(ours.step) && ours.step === tonal.step && ours.alt - 1 === tonal.alt;
  },
  // The chord's root would be spelled with a double accidental (Abb in Gb major) and is written as the plain letter
  // (G): tonal counts its degree from that letter (#I), ours from the chromatic scale's degree (bII).
  plainLetterRoot: (d) => {
    const tonic = keyTonic(d.key);
    const root = Chord.tokenize(d.chord)[0];
    return doubled(Note.transpose(tonic, harmonicChromatic[(chroma(root) - chroma(tonic) + 12) % 12]));
  },
};
const matches = (entry, difference) =>
  Object.entries(entry).every(([field, value]) => {
    if (field === "reason" || field === "count") return true;
    if (field === "rule") return rules[value](difference);
    return Array.isArray(value) ? value.includes(difference[field]) : difference[field] === value;
  });
const seen = new Array(listed.differences.length).fill(0);
const unexpected = [];
for (const difference of differences) {
  const index = listed.differences.findIndex((entry) => matches(entry, difference));
  if (index < 0) unexpected.push(difference);
  else seen[index] += 1;
}
const miscounted = listed.differences.filter((entry, i) => seen[i] !== entry.count);
listed.differences.forEach((entry, i) =>
  console.log(`${String(seen[i]).padStart(5)} x ${[entry.kind].flat().join("/")}` +
              `${entry.rule ? " (" + entry.rule + ")" : ""}: ${entry.reason}`));
for (const difference of unexpected) console.log("UNEXPECTED " + JSON.stringify(difference));
listed.differences.forEach((entry, i) => {
  if (seen[i] !== entry.count) console.log(`MISCOUNTED: listed ${entry.count}, seen ${seen[i]}: ${JSON.stringify(entry)}`);
});
console.log(`${compared} comparisons with tonal: ${differences.length - unexpected.length} differences on purpose, ` +
            `${unexpected.length} unexpected, ${miscounted.length} listed kinds miscounted`);
process.exit(unexpected.length || miscounted.length ? 1 : 0);
