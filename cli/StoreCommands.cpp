// People commands of the user's store: saved (the saved progressions and loops, as the application loads
// them), saved export (a saved loop as a Standard MIDI File) and saved import (a MIDI file made into a saved
// loop). Only import writes to the store, under the store's lock.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "SavedLoopWriter.h"
#include "TerminalText.h"
#include "UsageError.h"

#include "loops/MIDIFileExporter.h"
#include "loops/MIDIFileImport.h"
#include "midi/MIDIFileError.h"
#include "store/ExportFileName.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// A date as UTC text: ISO 8601 for machines, minutes for people; the stored number when no calendar holds it.
std::string dateText(const Date& date, bool iso) {
  // The stored date is turned into Unix seconds once, and both the range check and the calendar
  // text work from that value.
  const double seconds = date.unixSeconds();
  // Runs before the cast below, because turning a NaN, an infinity or a far too large double into
  // time_t is undefined. The limit of 1e11 seconds is about 3,169 years either side of 1970, so
  // years up to 5138 still print as dates.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) return std::to_string(date.referenceSeconds);
  // floor keeps times before 1970 in the right second: -0.5 becomes -1, which is 23:59:59 on 31
  // December 1969, where a plain cast would give 0.
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm parts{};
  gmtime_r(&whole, &parts);
  // Both formats come to 20 characters for a four-digit year, so 32 bytes leave room for a minus
  // sign and the terminator.
  char text[32];
  std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

// Names keep the order of the steps, and a chord that is repeated is listed again.
std::vector<std::string> chordNames(const SavedProgression& progression) {
  std::vector<std::string> names;
  for (const ProgressionStep& step : progression.steps) names.push_back(step.name);
  return names;
}

std::vector<std::string> chordNames(const SavedLoop& loop) {
  std::vector<std::string> names;
  for (const AnalyzedChordSegment& segment : loop.chordSegments) names.push_back(segment.name);
  return names;
}

std::vector<std::string> layerNames(const SavedLoop& loop) {
  std::vector<std::string> names;
  for (const LoopLayer& layer : loop.layers) names.push_back(layer.name);
  return names;
}

// Absent stems and an empty set of stems both count as no audio.
bool hasAudio(const SavedLoop& loop) { return loop.audioStems && !loop.audioStems->empty(); }

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // The separator depends on the text so far, so the first name gets none: C and G give "C G". An
  // empty list ends as "-", which keeps its column visible in the listing.
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "-" : text;
}

// Values go in unescaped, unlike in printSaved, since the JSON encoder does its own escaping.
Json progressionSummary(const SavedProgression& progression) {
  // nlohmann::json turns a braced list into an object when every element is a pair that starts
  // with a string. That is why "key" becomes a nested object here, while the chord names become an
  // array.
  return {{"id", progression.id.text()},
          {"name", progression.name},
          {"key", {{"tonic", progression.tonic}, {"mode", std::string(toString(progression.mode))}}},
          {"chords", chordNames(progression)},
          {"updatedAt", dateText(progression.updatedAt, true)}};
}

// Carries the layer names, where the text listing gives only their count.
Json loopSummary(const SavedLoop& loop) {
  return {{"id", loop.id.text()},
          {"name", loop.name},
          {"bpm", loop.bpm},
          {"meter", std::string(toString(loop.meter))},
          {"layers", layerNames(loop)},
          {"chords", chordNames(loop)},
          {"audio", hasAudio(loop)},
          {"updatedAt", dateText(loop.updatedAt, true)}};
}

// Names, tonics and chords come from the store's files, so they are shown escaped.
void printSaved(const std::vector<SavedProgression>& progressions, const std::vector<SavedLoop>& loops) {
  using TerminalText::escaped;
  std::cout << "Progressions (" << progressions.size() << ")\n";
  for (const SavedProgression& progression : progressions)
    std::cout << "  " << escaped(progression.name) << "  " << escaped(progression.tonic) << ' '
              << toString(progression.mode) << "  " << escaped(joined(chordNames(progression))) << "  "
              << dateText(progression.updatedAt, false) << '\n';
  // Loops are listed with their id, which is what saved export takes as its argument.
  std::cout << "Loops (" << loops.size() << ")\n";
  for (const SavedLoop& loop : loops)
    std::cout << "  " << loop.id.text() << "  " << escaped(loop.name) << "  " << loop.bpm << " bpm "
              << toString(loop.meter) << "  " << loop.layers.size() << (loop.layers.size() == 1 ? " layer" : " layers")
              << "  " << escaped(joined(chordNames(loop))) << "  " << (hasAudio(loop) ? "audio" : "MIDI only") << "  "
              << dateText(loop.updatedAt, false) << '\n';
}

// What was loaded; a damaged file is reported, since the app shows only what could be read of it.
template <typename Value> Value reported(StoreLoad<Value> loaded, const char* file) {
  // The warning goes to the error stream, so --json output on the standard output stays parseable.
  // Damage does not stop the command: the part that was read is still returned.
  if (loaded.damage)
    std::cerr << "zemtrio-cli: " << file << " could not be read whole (" << TerminalText::escaped(*loaded.damage)
              << "); it stays as it is until the next save keeps it aside\n";
  // The member of a parameter is not moved implicitly on return, so without std::move the whole
  // list would be copied.
  return std::move(loaded.value);
}

// What a file that cannot be read at all holds is unknown: it is said, and the listing goes on with the others.
template <typename Load> auto readable(Load load, const char* file, bool& unreadable) -> decltype(load().value) {
  // The load comes in as a callable so that it runs inside this try; a value loaded by the caller
  // would have thrown before the function began.
  try {
    return reported(load(), file);
  } catch (...) {
    std::cerr << "zemtrio-cli: " << file << " cannot be read ("
              << TerminalText::escaped(StoreError::fromCurrentException().localizedDescription())
              << "); it stays as it is\n";
    // Set here and never cleared, so one flag can collect the outcome of several loads.
    unreadable = true;
    return {};
  }
}

// Finds a loop by id. A malformed id is a usage error, a well-formed one that matches nothing a
// runtime error. The load is not wrapped in readable, so a file that cannot be read ends the
// command instead of passing for an empty list.
SavedLoop savedLoop(const StoreFiles& store, const std::string& idText) {
  const auto id = Uuid::parse(idText);
  if (!id) throw UsageError("'" + idText + "' is not a loop id");
  for (const SavedLoop& loop : reported(store.loadLoops(), StoreFiles::loopsFile))
    if (loop.id == *id) return loop;
  throw std::runtime_error("no saved loop with id " + id->text());
}

// What was written, and whether it went to the standard output.
struct Export {
  std::filesystem::path path;
  // The default serves an export without --out, which sets only the path.
  OutputFile::Destination destination = OutputFile::Destination::file;
};

// As the application exports: into the temporary folder under the loop's name, unless --out names a file or
// a folder.
Export exportLoop(const StoreFiles& store, const SavedLoop& loop, const std::optional<std::string>& out) {
  if (!out) return {store.exportURL(loop)};
  std::filesystem::path path = *out;
  // Only a folder that already exists gets the loop's file name appended; any other path is taken
  // as the file itself.
  if (std::filesystem::is_directory(path)) path /= ExportFileName::forLoopName(loop.name);
  return {path, OutputFile::write(path.string(), MIDIFileExporter::data(loop))};
}

int exportSaved(const CommandLine& line) {
  // The subcommand is itself a positional, so two means "export" and the id.
  if (line.positional().size() != 2) throw UsageError("name one loop id");
  const StoreFiles store;
  // Looked up outside the try, so a bad or unknown id keeps its own message and only failures of
  // the export itself get the "cannot export" prefix.
  const SavedLoop loop = savedLoop(store, line.positional()[1]);
  Export written;
  try {
    written = exportLoop(store, loop, line.value("--out"));
  } catch (...) {
    // fromCurrentException reads the exception being handled, so it has to be called inside this
    // handler.
    throw std::runtime_error("cannot export '" + TerminalText::escaped(loop.name) +
                             "': " + StoreError::fromCurrentException().what());
  }
  OutputFile::report(written.destination) << "wrote " << TerminalText::escaped(written.path.string()) << '\n';
  return 0;
}

// Builds the loop from the file and the options without touching the store.
SavedLoop importedLoop(const CommandLine& line) {
  if (line.positional().size() != 2) throw UsageError("name one MIDI file");
  const std::string& path = line.positional()[1];
  MIDIFileContents contents;
  try {
    // Only a MIDIFileError is reworded as a usage error with the path in front; other exceptions
    // pass through unchanged.
    contents = MIDIFileImport::read(readInputFile(path));
  } catch (const MIDIFileError& error) {
    throw UsageError(TerminalText::escaped(path) + ": " + error.what());
  }
  // Without --name the loop is called after the file: takes/riff.mid gives "riff".
  const std::string name = line.value("--name").value_or(std::filesystem::path(path).stem().string());
  const auto tempo = line.value("--bpm");
  try {
    // A tempo given with --bpm wins over the one read from the file. The hint about --bpm is added
    // to an error only when the option was not used.
    return MIDIFileImport::loop(contents, name, tempo ? readTempo(*tempo) : contents.bpm);
  } catch (const MIDIFileImport::ImportError& error) {
    throw UsageError(TerminalText::escaped(path) + ": " + error.what() + (tempo ? "" : " (--bpm sets the tempo)"));
  }
}

int importSaved(const CommandLine& line) {
  // The loop is complete before the writer is called, so a file that cannot be imported leaves the
  // store unchanged.
  const SavedLoop loop = importedLoop(line);
  SavedLoopWriter::add(loop);
  // The id stands alone on its line, so a script can hand it straight to saved export.
  std::cout << loop.id.text() << '\n';
  return 0;
}

int saved(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--out", "--name", "--bpm"}, {"--json"});
  // No positional at all means the plain listing.
  const std::string subcommand = line.positional().empty() ? "" : line.positional()[0];
  if (subcommand == "export") return exportSaved(line);
  if (subcommand == "import") return importSaved(line);
  if (!subcommand.empty()) throw UsageError("unexpected '" + subcommand + "'");
  if (line.has("--out")) throw UsageError("--out goes with saved export");
  if (line.has("--name") || line.has("--bpm")) throw UsageError("--name and --bpm go with saved import");
  const StoreFiles store;
  bool unreadable = false;
  // Each file is loaded through its own readable call, so one that fails leaves its list empty and
  // the other is still shown.
  const std::vector<SavedProgression> progressions =
      readable([&] { return store.loadProgressions(); }, StoreFiles::progressionsFile, unreadable);
  const std::vector<SavedLoop> loops = readable([&] { return store.loadLoops(); }, StoreFiles::loopsFile, unreadable);
  // The listing is printed even when the exit code is 1. A damaged file that could be read in part
  // does not change the code.
  const int exitCode = unreadable ? 1 : 0;
  if (!line.has("--json")) {
    printSaved(progressions, loops);
    return exitCode;
  }
  // Both lists start as arrays, so an empty store prints [] for each and not null.
  Json result = {{"progressions", Json::array()}, {"loops", Json::array()}};
  for (const SavedProgression& progression : progressions)
    result["progressions"].push_back(progressionSummary(progression));
  for (const SavedLoop& loop : loops) result["loops"].push_back(loopSummary(loop));
  // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
  // would throw on them and lose the whole output.
  std::cout << result.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  return exitCode;
}

} // namespace

void addStoreCommands(CommandTable& commands) {
  commands["saved"] = {"saved [--json] | saved export LOOP_ID [--out FILE.mid|FOLDER] | saved import FILE.mid "
                       "[--name NAME] [--bpm N]",
                       "Your saved progressions and loops; export a loop as MIDI, or import a MIDI file as a loop.",
                       saved};
}

} // namespace zemtrio
