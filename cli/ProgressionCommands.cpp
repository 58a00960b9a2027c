// People commands of the progression engine: templates, template, melody. Readable output by default,
// --json for machine output (the same shapes as the batch results).

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "MelodyJson.h"
#include "NoteArgument.h"
#include "UsageError.h"

#include "codec/ProgressionJson.h"
#include "progression/MelodyGenerator.h"
#include "progression/ProgressionLibrary.h"

#include "theory/NoteNaming.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

void printJson(const Json& value) {
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
  // throw. The indent of -1 keeps the whole value on one line.
  std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Width on a terminal: UTF-8 continuation bytes take no column (the en dash and the degree sign are one each).
std::size_t displayWidth(const std::string& text) {
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx, which the mask 0xC0 reduces to 0x80. A
  // degree sign is the bytes C2 B0: C2 is counted and B0 is not, so it adds one column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Pads on the right by columns rather than bytes. Text already as wide as the column comes back
// whole, never cut, so callers include the gap between columns in the width they ask for.
std::string padded(const std::string& text, std::size_t width) {
  const std::size_t shown = displayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

// The shortest text that reads back as the same number (0.5, 1.8, 2).
std::string number(double value) {
  // The shortest round-trip form of a double takes at most 24 characters, so the buffer cannot run
  // out and the error code needs no check. to_chars writes no terminating zero, which is why the
  // string is built from the end pointer.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "(" + std::string.
std::string parenthesized(int number) {
  std::string text = "(";
  text += std::to_string(number);
  text += ')';
  return text;
}

std::string keyText(const std::string& tonic, KeyMode mode) { return tonic + " " + std::string(toString(mode)); }

int templatesCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {}, {"--json"});
  if (!line.positional().empty()) throw UsageError("templates takes no arguments");
  const auto& entries = ProgressionLibrary::entries();
  if (line.has("--json")) {
    Json templates = Json::array();
    for (const ProgressionTemplate& entry : entries) templates.push_back(toJson(entry));
    printJson(templates);
    return 0;
  }
  // Measured over the entire library, not per mode, so that the columns of the major and the minor
  // section line up with each other.
  std::size_t idWidth = 0, nameWidth = 0;
  for (const ProgressionTemplate& entry : entries) {
    idWidth = std::max(idWidth, displayWidth(entry.id));
    nameWidth = std::max(nameWidth, displayWidth(entry.name));
  }
  // One pass over the library per mode groups the entries under their heading and keeps the
  // library's own order within each group.
  for (KeyMode mode : {KeyMode::major, KeyMode::minor}) {
    std::cout << (mode == KeyMode::major ? "Major" : "Minor") << '\n';
    for (const ProgressionTemplate& entry : entries) {
      if (entry.mode != mode) continue;
      std::cout << "  " << padded(entry.id, idWidth + 2) << padded(entry.name, nameWidth + 2) << entry.roman << '\n';
    }
  }
  return 0;
}

int templateCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--key"}, {"--json", "--strict"});
  // Both wrong counts end here, each with its own message, so front() below has an element to
  // return.
  if (line.positional().size() != 1)
    throw UsageError(line.positional().empty() ? "missing template id" : "template takes one template id");
  const std::string& id = line.positional().front();
  const ProgressionTemplate* found = ProgressionLibrary::find(id);
  if (!found) throw UsageError("unknown template '" + id + "' (see zemtrio-cli templates)");
  // The mode comes from the template, which is why the command asks for a tonic alone.
  const KeyState key{readTonic(line.required("--key")), found->mode, false};
  const std::vector<ProgressionStep> steps = ProgressionLibrary::realize(*found, key, readTheoryRules(line));
  if (line.has("--json")) {
    Json result = Json::array();
    for (const ProgressionStep& step : steps) result.push_back(toJson(step));
    printJson(result);
    return 0;
  }
  std::cout << found->name << " in " << keyText(key.tonic, key.mode) << '\n';
  // The two labels have the same width, so the first chord stands directly above its roman
  // numeral.
  std::string chords = "chords:  ", romans = "roman:   ";
  for (const ProgressionStep& step : steps) {
    // A step without a roman numeral gets a blank cell, which keeps the later numerals under their
    // chords.
    const std::string roman = step.roman.value_or("");
    // The wider of the two texts sets the column, plus two spaces of gap: Bb over VII gives max(2,
    // 3) + 2 = 5 columns in both rows.
    const std::size_t width = std::max(displayWidth(step.name), displayWidth(roman)) + 2;
    chords += padded(step.name, width);
    romans += padded(roman, width);
  }
  // Drops the padding after the last column. For text of spaces alone find_last_not_of returns
  // npos, and npos + 1 wraps to 0, so everything would be erased.
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  std::cout << trimmed(chords) << '\n' << trimmed(romans) << '\n';
  return 0;
}

int melodyCommand(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--key", "--mode", "--difficulty", "--seed"}, {"--json"});
  const std::vector<std::string> names = readChordNames(line);
  // The names go in along with the options because the key may have to be fitted to the chords;
  // announceFittedKey is later given the same result.
  const ChordsKey chosen = readChordsKey(line, names);
  const KeyState& key = chosen.key;
  const Difficulty difficulty = readChoice("--difficulty", line.required("--difficulty"), difficultyTexts);
  const std::uint64_t seed = readSeed(line.required("--seed"));
  // Each chord name becomes one step, and so one bar of the solo. Only the name is filled in; the
  // other fields keep their defaults.
  std::vector<ProgressionStep> steps;
  for (const std::string& name : names) {
    ProgressionStep step;
    step.name = name;
    steps.push_back(std::move(step));
  }
  // The solo is made before anything is printed, so an exception from the generator leaves no
  // half-written output.
  const auto bars = MelodyGenerator::generate(steps, key, difficulty, seed);
  announceFittedKey(chosen, line.has("--json"));
  if (line.has("--json")) {
    printJson(melodyJson(bars));
    return 0;
  }
  std::cout << "Solo over " << steps.size() << (steps.size() == 1 ? " bar" : " bars") << " in "
            << keyText(key.tonic, key.mode) << ", " << label(difficulty) << ", seed " << seed << '\n';
  // Bars and steps are paired by index, which relies on the generator returning no more bars than
  // it was given steps.
  for (std::size_t b = 0; b < bars.size(); ++b) {
    std::cout << "bar " << b + 1 << "  " << steps[b].name << '\n';
    // An empty bar still gets its heading and a note of its own, so the numbering shows no gaps.
    if (bars[b].empty()) std::cout << "  (silent)\n";
    for (const MelodyNote& note : bars[b]) {
      // The padding is part of the layout: start beat 0.5 fills four columns and (60) fills six.
      // The cast of the velocity makes the stream write a number even if its type is a
      // character-sized integer.
      std::cout << "  beat " << padded(number(note.startBeat), 4) << padded(noteNameWithOctave(note.midi, key.tonic), 4)
                << padded(parenthesized(note.midi), 6) << number(note.durationBeats) << " beats  velocity "
                << static_cast<int>(note.velocity) << '\n';
    }
  }
  return 0;
}

} // namespace

// Enters the three commands under the word the user types: usage, summary, handler and, for
// template, a longer explanation. The options in a usage text are written by hand, so they must be
// kept in step with the lists its handler passes to CommandLine.
void addProgressionCommands(CommandTable& commands) {
  commands["templates"] = {"templates [--json]", "The library of well-known progressions.", templatesCommand};
  commands["template"] = {"template ID --key TONIC [--strict] [--json]",
                          "A progression of the library realised in a key.", templateCommand,
                          "--strict plays the chords its label names, spelled by the key's signature: V in a minor\n"
                          "key is major (andalusian in C: Cm Bb Ab G), every chord of the blues a dominant seventh."};
  commands["melody"] = {"melody [--key TONIC --mode major|minor] --difficulty beginner|intermediate|advanced --seed N "
                        "[--json] CHORD...",
                        "The generated solo over the chords, bar by bar.", melodyCommand};
}

} // namespace zemtrio
