// People commands of the music-theory core: chord, parse, key, roman, suggest, fingering, transpose.
// Readable output by default, --json for machine output (the same shapes as the batch results).

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "NoteArgument.h"
#include "UsageError.h"

#include "codec/TheoryJson.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"
#include "theory/Ukulele.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr const char* noChord = "no chord";

// Prints one compact line. Invalid UTF-8 in a name is replaced by U+FFFD, where the default
// handler would throw.
void printJson(const OrderedJson& value) {
  std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

std::string keyText(const KeyState& key) { return key.tonic + " " + std::string(toString(key.mode)); }

// Counts bytes, not characters. Text that already fills the width comes back unchanged, which also
// keeps the unsigned subtraction from wrapping round.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Gives 0 for an empty list, so callers can add their gap without a special case.
std::size_t widest(const std::vector<std::string>& texts) {
  std::size_t width = 0;
  for (const auto& text : texts) width = std::max(width, text.size());
  return width;
}

void printChord(const DetectedChord& chord) {
  std::cout << chord.name << '\n' << "tones:   ";
  for (std::size_t i = 0; i < chord.tones.size(); ++i)
    std::cout << (i ? ", " : "") << chord.tones[i].note << " (" << chord.tones[i].role << ")";
  std::cout << '\n' << "quality: " << chord.quality << '\n';
}

// What the arguments name: notes (60, C4, or names without octaves such as C E G), or chords (Cmaj7). One bare
// note name alone is a chord: a single note makes none. Throws when an argument is neither.
bool namesChords(const std::vector<std::string>& texts) {
  // Must come first: a single C would also pass the note test below and be taken for a note.
  if (texts.size() == 1 && isBareNoteName(texts[0])) return true;
  // Tries the real note parser and takes its UsageError as a no, so this test cannot drift from
  // the parsing that chordCommand does afterwards.
  auto isNote = [](const std::string& text) {
    try {
      parseNoteArguments({text});
      return true;
    } catch (const UsageError&) {
      return false;
    }
  };
  // Only whether a description exists counts here; the description itself, spelled for C, is
  // thrown away.
  auto isChordName = [](const std::string& text) { return ChordEngine::describe(text, "C").has_value(); };
  // Notes win when every text can be read as one, so C E G is three notes although each is a chord
  // name as well.
  if (std::all_of(texts.begin(), texts.end(), isNote)) return false;
  // Texts that are neither are refused first, so the message after this loop is left for real
  // mixtures. C4 Cmaj7 gets that one: each can be read, but C4 is no chord name. C Dm7 passes as
  // chords, since C is both.
  for (const std::string& text : texts)
    if (!isNote(text) && !isChordName(text))
      throw UsageError("cannot read '" + text + "' as a note (try 60, C4 or C) or a chord name (try Cmaj7)");
  if (!std::all_of(texts.begin(), texts.end(), isChordName))
    throw UsageError("give notes (C4 E4 G4, or C E G) or chord names (Cmaj7 Dm7), not both");
  return true;
}

// The chord's tones from middle C upwards, with its bass below them.
std::vector<int> chordNotes(const std::string& name) {
  // The name must be one that parse can read, because its result is dereferenced on the next line
  // without a check.
  const std::vector<int> tones = ChordEngine::midiVoicing(name, 4);
  const auto bass = ChordEngine::parse(name)->bass;
  // No extra note is needed when the name has no bass or the lowest tone already is that bass.
  if (tones.empty() || !bass || *bass == NoteNaming::pitchClassOf(tones.front())) return tones;
  // Puts the bass in the octave under the lowest tone. With 60 lowest and bass G (7), 60 - 12 +
  // pitchClassOf(-53) is 48 + 7 = 55, the G below. The offset cannot be 0, as the line above has
  // dealt with an equal pitch class, so the bass lands 1 to 11 semitones above the lower octave.
  // This relies on pitchClassOf wrapping negative numbers into 0-11.
  std::vector<int> notes = {tones.front() - 12 + NoteNaming::pitchClassOf(*bass - tones.front())};
  notes.insert(notes.end(), tones.begin(), tones.end());
  return notes;
}

// Strict: each note as the chord's tone of its pitch class is spelled (the bass too, when it is one).
std::string chordNoteName(int midi, const DetectedChord& chord, const std::string& spelling, TheoryRules rules) {
  // pitchClasses and tones are read by the same index, so they must stay parallel. A bass that is
  // not among the chord's tones finds no match and falls through to the spelling key, as every
  // note does when the rules are not strict.
  if (rules == TheoryRules::strict)
    for (std::size_t i = 0; i < chord.pitchClasses.size(); ++i)
      if (chord.pitchClasses[i] == NoteNaming::pitchClassOf(midi)) return spelledWithOctave(midi, chord.tones[i].note);
  return noteNameWithOctave(midi, spelling);
}

// Expects names that namesChords has accepted: the results of parse and describe are dereferenced
// without a check.
int showNamedChords(const CommandLine& line) {
  const TheoryRules rules = readTheoryRules(line);
  for (const std::string& name : line.positional()) {
    // Without --key each chord is spelled from its own root, so several chords on one line may use
    // different spellings.
    const std::string spelling = line.value("--key").value_or(ChordEngine::parse(name)->rootName);
    const DetectedChord chord = *ChordEngine::describe(name, spelling, rules);
    // With --json each chord is an object on its own line, not an element of an array, and the
    // voiced notes are left out.
    if (line.has("--json")) {
      printJson(toJson<OrderedJson>(chord));
      continue;
    }
    printChord(chord);
    // Every note brings its own leading space, so the first one lines up with the column of tones
    // and quality.
    std::cout << "notes:  ";
    for (int midi : chordNotes(name)) std::cout << ' ' << chordNoteName(midi, chord, spelling, rules);
    std::cout << '\n';
  }
  return 0;
}

int chordCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--key"}, {"--ignore-bass", "--json", "--strict"});
  // Checked before namesChords, which would take an empty list for notes, since all_of is true of
  // nothing.
  if (line.positional().empty()) throw UsageError("missing notes");
  // From here on the arguments are known to be notes.
  if (namesChords(line.positional())) return showNamedChords(line);
  const std::vector<int> midis = parseNoteArguments(line.positional());
  const std::string key = line.value("--key").value_or("C");
  const auto chord = ChordEngine::detect(midis, key, line.has("--ignore-bass"), readTheoryRules(line));
  if (line.has("--json")) {
    printJson(toJson<OrderedJson>(chord));
    return 0;
  }
  // Finding no chord is an answer and not an error, so the exit code is 0 either way.
  if (chord)
    printChord(*chord);
  else
    std::cout << noChord << '\n';
  return 0;
}

int parseCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {}, {"--json"});
  // Tells a missing name from too many, so that the message fits the mistake.
  if (line.positional().size() != 1)
    throw UsageError(line.positional().empty() ? "missing chord name" : "parse takes one chord name");
  const std::string& name = line.positional().front();
  const auto parsed = ChordEngine::parse(name);
  if (!parsed) throw UsageError("cannot read the chord name '" + name + "' (try C, F#m7 or Bb/D)");
  if (line.has("--json")) {
    printJson(toJson<OrderedJson>(*parsed));
    return 0;
  }
  // A null pattern means that the name could be split into root and suffix but the suffix is not
  // in the engine's table. The command still shows the parts and says so.
  const ChordPattern* pattern = ChordEngine::pattern(parsed->suffix);
  std::cout << "root:    " << parsed->rootName << " (pitch class " << parsed->root << ")\n";
  std::cout << "suffix:  " << (parsed->suffix.empty() ? "(none)" : parsed->suffix);
  if (pattern)
    std::cout << " (" << pattern->quality << ")";
  else
    std::cout << " (not a known suffix)";
  // Bass and tones are both spelled relative to the chord's root, as no key is given here.
  std::cout << '\n' << "bass:    ";
  if (parsed->bass)
    std::cout << NoteNaming::spell(*parsed->bass, parsed->rootName) << " (pitch class " << *parsed->bass << ")\n";
  else
    std::cout << "(none)\n";
  const auto pitchClasses = ChordEngine::pitchClasses(name);
  // An empty list drops the whole line, so no bare "tones:" label is printed.
  if (!pitchClasses.empty()) {
    std::cout << "tones:   ";
    for (std::size_t i = 0; i < pitchClasses.size(); ++i)
      std::cout << (i ? " " : "") << NoteNaming::spell(pitchClasses[i], parsed->rootName);
    std::cout << '\n';
  }
  return 0;
}

int keyCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {}, {"--first", "--json", "--strict"});
  const std::vector<std::string> names = readChordNames(line);
  const TheoryRules rules = readTheoryRules(line);
  // With --first only the first name counts and the rest are ignored; otherwise all of them are
  // weighed together. front() needs readChordNames to have returned at least one name.
  const KeyState key =
      line.has("--first") ? KeyEngine::infer(std::string_view(names.front()), rules) : KeyEngine::bestKey(names, rules);
  if (line.has("--json"))
    printJson(OrderedJson{{"tonic", key.tonic}, {"mode", toString(key.mode)}, {"locked", key.locked}});
  else
    std::cout << keyText(key) << '\n';
  return 0;
}

int romanCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--key", "--mode"}, {"--json", "--strict"});
  // The names are read before the key because readChordsKey takes them along with the options: the
  // key may have to be fitted to them.
  const std::vector<std::string> names = readChordNames(line);
  const TheoryRules rules = readTheoryRules(line);
  const ChordsKey chosen = readChordsKey(line, names, rules);
  // A reference into chosen, so chosen must stay in scope for as long as key is used.
  const KeyState& key = chosen.key;
  announceFittedKey(chosen, line.has("--json"));
  if (line.has("--json")) {
    OrderedJson result = OrderedJson::array();
    for (const auto& name : names) {
      // A chord without a numeral is kept with null, so the array has one entry per argument, in
      // the same order. Both branches are made OrderedJson because the conditional needs one
      // common type.
      const auto roman = SuggestionEngine::romanNumeral(name, key, rules);
      result.push_back({{"name", name}, {"roman", roman ? OrderedJson(*roman) : OrderedJson(nullptr)}});
    }
    printJson(result);
    return 0;
  }
  // The longest name plus two spaces sets the column where the numerals start.
  const std::size_t width = widest(names) + 2;
  for (const auto& name : names)
    std::cout << padded(name, width) << SuggestionEngine::romanNumeral(name, key, rules).value_or("- (outside the key)")
              << '\n';
  return 0;
}

int suggestCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--key", "--mode", "--limit"}, {"--json", "--strict"});
  // Six suggestions unless told otherwise. Zero is accepted; a negative limit is refused before
  // the chords are read.
  const int limit = line.intValue("--limit", 6);
  if (limit < 0) throw UsageError("--limit must not be negative");
  const std::vector<std::string> names = readChordNames(line);
  const TheoryRules rules = readTheoryRules(line);
  const ChordsKey chosen = readChordsKey(line, names, rules);
  const KeyState& key = chosen.key;
  announceFittedKey(chosen, line.has("--json"));
  const auto suggestions = SuggestionEngine::suggestions(names, key, limit, rules);
  if (line.has("--json")) {
    OrderedJson result = OrderedJson::array();
    for (const auto& suggestion : suggestions) result.push_back(toJson<OrderedJson>(suggestion));
    printJson(result);
    return 0;
  }
  // Collected only to measure the column; the suggestions themselves are printed from the engine's
  // list.
  std::vector<std::string> suggested;
  for (const auto& suggestion : suggestions) suggested.push_back(suggestion.name);
  const std::size_t width = widest(suggested) + 2;
  // The order is the engine's, and the numbers count from 1.
  for (std::size_t i = 0; i < suggestions.size(); ++i)
    std::cout << i + 1 << ". " << padded(suggestions[i].name, width) << suggestions[i].roman << '\n';
  return 0;
}

int fingeringCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {}, {"--json"});
  const std::vector<std::string> names = readChordNames(line);
  // JSON lists every chord, including one without a fingering, which the text form marks with
  // words.
  if (line.has("--json")) {
    OrderedJson result = OrderedJson::array();
    for (const auto& name : names)
      result.push_back({{"name", name},
                        {"frets", toJson<OrderedJson>(Ukulele::fingering(name))},
                        {"midis", Ukulele::fingeringMIDIs(name)}});
    printJson(result);
    return 0;
  }
  // The order is that of the entries of Frets, so the index of a name is the index of its fret.
  static constexpr const char* stringNames[] = {"A", "E", "C", "G"};
  const std::size_t width = widest(names) + 2;
  for (const auto& name : names) {
    const Ukulele::Frets frets = Ukulele::fingering(name);
    std::cout << padded(name, width);
    // Only the first fret is tested, yet the loop below dereferences all four. This holds as long
    // as a fingering is either complete or wholly unset.
    if (!frets[0]) {
      std::cout << "no fingering\n";
      continue;
    }
    for (std::size_t s = 0; s < 4; ++s) std::cout << stringNames[s] << ' ' << padded(std::to_string(*frets[s]), 4);
    std::cout << "notes";
    // Notes are spelled from the chord's own root, as showNamedChords does without --key.
    const std::string spellingKey = ChordEngine::parse(name)->rootName;
    for (int midi : Ukulele::fingeringMIDIs(name)) std::cout << ' ' << noteNameWithOctave(midi, spellingKey);
    std::cout << '\n';
  }
  return 0;
}

int transposeCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--by"}, {"--flats", "--sharps", "--json"});
  // --by is required, and its value must read as an integer.
  const int semitones = parseInt(line.required("--by"), "--by");
  if (line.has("--flats") && line.has("--sharps")) throw UsageError("choose one of --flats and --sharps");
  // Three states: true for flats, false for sharps, and unset when neither flag is given, which
  // leaves the choice to ChordEngine::transpose.
  std::optional<bool> preferFlats;
  if (line.has("--flats")) preferFlats = true;
  if (line.has("--sharps")) preferFlats = false;
  std::vector<std::string> result;
  for (const auto& name : readChordNames(line)) result.push_back(ChordEngine::transpose(name, semitones, preferFlats));
  if (line.has("--json")) {
    // Parentheses matter here: with nlohmann::json, braces around the list can wrap it in a second
    // array.
    printJson(OrderedJson(result));
    return 0;
  }
  // Names are separated by single spaces on one line, in the form the chord commands take as
  // arguments.
  for (std::size_t i = 0; i < result.size(); ++i) std::cout << (i ? " " : "") << result[i];
  std::cout << '\n';
  return 0;
}

} // namespace

// Each entry holds the usage line, a summary and the handler, in that order. The optional fourth
// text explains --strict, so it is there just for chord, key, roman and suggest. A handler's
// CommandLine lists and its usage line name the same options and have to be changed together.
void addTheoryCommands(CommandTable& commands) {
  commands["chord"] = {"chord [--key TONIC] [--ignore-bass] [--strict] [--json] NOTE... | CHORD...",
                       "Names the chord of notes (60, C4 or C E G) with its tones, or shows a named chord (Cmaj7).",
                       chordCommand,
                       "--strict spells as a theory textbook does: the root by the signature of the key --key names\n"
                       "(Dm for D minor; Bb, not A#), the tones from the root (E major: E G# B; C#aug: C# E# A)."};
  commands["parse"] = {"parse [--json] CHORD", "Reads a chord name: its root, suffix and bass.", parseCommand};
  commands["key"] = {"key [--first] [--strict] [--json] CHORD...",
                     "The key that best fits the chords (--first: the key the first chord suggests).", keyCommand,
                     "--strict names the key as its signature is written: the enharmonic name with fewer\n"
                     "accidentals (F# minor, Eb minor, Db major; F# major on the tie)."};
  commands["roman"] = {"roman [--key TONIC --mode major|minor] [--strict] [--json] CHORD...",
                       "Roman numerals of the chords, in the key given or the one that fits them best.", romanCommand,
                       "--strict writes each chord's own quality and extension: upper case major, lower case minor,\n"
                       "° diminished, + augmented, ø7 half-diminished (A7 in C is VI7, Bm7b5 viiø7, G7sus4 V7sus4);\n"
                       "a chord outside the key on its flat or sharp degree (Bb in C is bVII). Minor keys count\n"
                       "from the natural minor scale (III, VI, VII; the raised ones #III, #VI, #vii°)."};
  commands["suggest"] = {"suggest [--key TONIC --mode major|minor] [--limit N] [--strict] [--json] CHORD...",
                         "Ranked next chords after the progression, in the key given or the one that fits it best.",
                         suggestCommand,
                         "--strict spells them by the key's signature (Bb in D minor, not A#) and names the key\n"
                         "it fits as key --strict does."};
  commands["fingering"] = {"fingering [--json] CHORD...",
                           "Ukulele fingerings (frets of the A, E, C and G strings) and their notes.",
                           fingeringCommand};
  commands["transpose"] = {"transpose --by N [--flats|--sharps] [--json] CHORD...",
                           "The chord names moved by N semitones.", transposeCommand};
}

} // namespace zemtrio
