/*
 * Turns command-line text into the typed values the commands work with: chord names, keys, tempos,
 * seeds, devices and a whole playback snapshot. The readers check the text and throw UsageError
 * when they refuse it, while the two find functions report no match as an empty optional. Chord
 * names come first, because a key that is not named on the line is worked out from them. The code
 * keeps no state; each result depends on the arguments alone.
 */
#include "Arguments.h"

#include "UsageError.h"

#include "keyboard/DeviceName.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>

namespace zemtrio {

namespace {

// The tempos the sequencer plays; it would play any other at the nearer of the two.
constexpr double slowestPlaybackBPM = 50;
// Both ends are accepted. The error text in readPlaybackTempo spells the two numbers out, so a
// change here needs one there too.
constexpr double fastestPlaybackBPM = 220;

double readPlaybackTempo(const std::string& text) {
  double bpm = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, bpm);
  // The whole text has to be the number: "120bpm" stops at the b, so ptr is not end. from_chars
  // also reads "nan", for which both comparisons are false; the negated range test is what turns
  // it away.
  if (error != std::errc() || ptr != end || !(bpm >= slowestPlaybackBPM && bpm <= fastestPlaybackBPM))
    throw UsageError("--bpm must be a tempo from 50 to 220, not '" + text + "'");
  return bpm;
}

template <typename Enum, std::size_t Count>
Enum choice(const CommandLine& line, const std::string& flag, Enum fallback, const EnumTable<Enum, Count>& table) {
  const auto text = line.value(flag);
  return text ? readChoice(flag, *text, table) : fallback;
}

// The key named on the line, if any.
std::optional<KeyState> namedKey(const CommandLine& line) {
  const auto tonic = line.value("--key");
  const auto mode = line.value("--mode");
  // One without the other is refused rather than completed with a guess; with neither, the caller
  // picks the key.
  if (tonic.has_value() != mode.has_value()) throw UsageError("--key and --mode go together");
  if (!tonic) return std::nullopt;
  return KeyState{readTonic(*tonic), readMode(*mode), false};
}

// The key named on the line, or the one the app finds while the chords are added.
KeyState readPlaybackKey(const CommandLine& line, const std::vector<std::string>& names) {
  if (const auto key = namedKey(line)) return *key;
  // A single chord goes through infer, two or more through bestKey. readChordsKey differs: it uses
  // bestKey even for one chord.
  return names.size() == 1 ? KeyEngine::infer(names[0]) : KeyEngine::bestKey(names);
}

} // namespace

// Returns the tonic as typed, so its spelling (F# or Gb) reaches the KeyState.
std::string readTonic(const std::string& text) {
  if (!NoteNaming::pitchClass(text)) throw UsageError("cannot read the key tonic '" + text + "' (try C, F# or Bb)");
  return text;
}

KeyMode readMode(const std::string& text) { return readChoice("--mode", text, keyModeTexts); }

// Anything outside the grammar is unreadable input (exit 2), not a question without an answer.
std::string readChordName(const std::string& text) {
  const auto parsed = ChordEngine::parse(text);
  if (!parsed) throw UsageError("cannot read the chord name '" + text + "' (try C, F#m7 or Bb/D)");
  if (!ChordEngine::pattern(parsed->suffix))
    throw UsageError("unknown chord suffix '" + parsed->suffix + "' in '" + text + "'");
  // The parse can succeed and still leave the bass empty; without this test such a name would pass
  // as the plain chord and the part after the slash would be lost.
  if (text.find('/') != std::string::npos && !parsed->bass)
    throw UsageError("cannot read the bass note of '" + text + "'");
  return text;
}

// Order and repeats are kept, since the names form a progression. The first unreadable name ends
// the reading.
std::vector<std::string> readChordNames(const CommandLine& line) {
  if (line.positional().empty()) throw UsageError("missing chord names");
  std::vector<std::string> names;
  for (const std::string& text : line.positional()) names.push_back(readChordName(text));
  return names;
}

TheoryRules readTheoryRules(const CommandLine& line) {
  return line.has("--strict") ? TheoryRules::strict : TheoryRules::standard;
}

// The second field records whether the key was fitted, which is what announceFittedKey goes by.
ChordsKey readChordsKey(const CommandLine& line, const std::vector<std::string>& names, TheoryRules rules) {
  if (const auto key = namedKey(line)) return {*key, false};
  return {KeyEngine::bestKey(names, rules), true};
}

void announceFittedKey(const ChordsKey& chosen, bool json) {
  if (!chosen.fitted) return;
  const std::string key = chosen.key.tonic + " " + std::string(toString(chosen.key.mode));
  // With JSON the note goes to standard error, so that standard output holds nothing a JSON reader
  // would trip over.
  if (json)
    std::cerr << "zemtrio-cli: in " << key << ", the key that best fits the chords (--key and --mode choose another)\n";
  else
    std::cout << "key " << key << " (the best fit of the chords; --key and --mode choose another)\n";
}

std::uint64_t readSeed(const std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, seed);
  // from_chars takes no minus sign for an unsigned type and reports a number past 64 bits as an
  // error, so neither "-1" nor 18446744073709551616 wraps round to another seed.
  if (text.empty() || error != std::errc() || ptr != end)
    throw UsageError("--seed must be a whole number 0-18446744073709551615, not '" + text + "'");
  return seed;
}

double readTempo(const std::string& text) {
  double bpm = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, bpm);
  // A wider range than readPlaybackTempo allows: 0 is refused, 1000 accepted. !(bpm > 0) also
  // catches NaN, and the upper limit catches infinity.
  if (error != std::errc() || ptr != end || !(bpm > 0) || bpm > 1000)
    throw UsageError("--bpm must be a tempo above 0 and at most 1000, not '" + text + "'");
  return bpm;
}

double readSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // The same tests as in readTempo, with 1e6 as the highest value accepted.
  if (error != std::errc() || ptr != end || !(value > 0) || value > 1e6)
    throw UsageError("--seconds must be a positive number of seconds, not '" + text + "'");
  return value;
}

// Id and name are tried together in one pass, so the first device in the list that matches either
// way is taken. The result is a copy and does not depend on the list staying alive.
std::optional<MIDIDevice> findDevice(const std::vector<MIDIDevice>& devices, const std::string& text) {
  const auto named = std::find_if(devices.begin(), devices.end(), [&](const MIDIDevice& device) {
    return std::to_string(device.id) == text || DeviceName::containsIgnoringCase(device.name, text);
  });
  return named == devices.end() ? std::nullopt : std::optional<MIDIDevice>(*named);
}

std::optional<CaptureSource> findCaptureSource(const std::vector<CaptureSource>& sources, const std::string& text) {
  // An exact name goes first, so that a name contained in another can still be chosen: with "Piano
  // 10" listed before "Piano 1", the text "Piano 1" finds the second, where the search by part
  // alone would stop at the first.
  auto named = std::find_if(sources.begin(), sources.end(),
                            [&](const CaptureSource& source) { return source.name == text; });
  if (named == sources.end())
    named = std::find_if(sources.begin(), sources.end(), [&](const CaptureSource& source) {
      return DeviceName::containsIgnoringCase(source.name, text);
    });
  return named == sources.end() ? std::nullopt : std::optional<CaptureSource>(*named);
}

// Accompaniment without melody is the app's "chords" mode, melody with accompaniment its "solo over chords".
ProgressionPlaybackSnapshot readPlaybackSnapshot(const CommandLine& line) {
  ProgressionPlaybackSnapshot snapshot;
  const std::vector<std::string> names = readChordNames(line);
  // The key must be set before the loop below, which writes each step's roman numeral in it.
  snapshot.key = readPlaybackKey(line, names);
  for (const std::string& name : names) {
    ProgressionStep step;
    step.name = name;
    step.roman = SuggestionEngine::romanNumeral(name, snapshot.key);
    snapshot.steps.push_back(std::move(step));
  }
  // Without the flag the snapshot keeps its own default tempo; the seed below works the same way.
  if (const auto bpm = line.value("--bpm")) snapshot.bpm = readPlaybackTempo(*bpm);
  snapshot.instrument = choice(line, "--instrument", Instrument::piano, instrumentTexts);
  snapshot.style = choice(line, "--style", PianoPlayStyle::block, pianoPlayStyleTexts);
  snapshot.ukuleleStyle = choice(line, "--ukulele-style", UkuleleStyle::island, ukuleleStyleTexts);
  snapshot.difficulty = choice(line, "--difficulty", Difficulty::intermediate, difficultyTexts);
  snapshot.soloLoop = choice(line, "--solo-loop", SoloLoop::once, soloLoopTexts);
  snapshot.melody = line.has("--melody");
  snapshot.accompaniment = !line.has("--no-accompaniment");
  // With both parts off there would be nothing to play.
  if (!snapshot.melody && !snapshot.accompaniment) throw UsageError("--no-accompaniment needs --melody");
  if (const auto seed = line.value("--seed")) snapshot.seed = readSeed(*seed);
  return snapshot;
}

// The names are matched exactly, in lower case. The automatic choice is reached by leaving the
// flag out, not by a word.
AudioServer readServer(const CommandLine& line) {
  const std::optional<std::string> server = line.value("--server");
  if (!server) return AudioServer::automatic;
  if (*server == "jack") return AudioServer::jack;
  if (*server == "pipewire") return AudioServer::pipewire;
  throw UsageError("--server must be jack or pipewire, not '" + *server + "'");
}

} // namespace zemtrio
