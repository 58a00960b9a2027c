// People commands of the user's store: saved (the saved progressions and loops, as the application loads
// them) and saved export (a saved loop as a Standard MIDI File). Both read the store and never write to it.

#include "CommandLine.h"
#include "Groups.h"
#include "UsageError.h"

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

namespace {

using Json = nlohmann::json;

// A date as UTC text: ISO 8601 for machines, minutes for people; the stored number when no calendar holds it.
std::string dateText(const Date& date, bool iso) {
  const double seconds = date.unixSeconds();
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) return std::to_string(date.referenceSeconds);
  const auto whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm parts{};
  gmtime_r(&whole, &parts);
  char text[32];
  std::strftime(text, sizeof text, iso ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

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

bool hasAudio(const SavedLoop& loop) { return loop.audioStems && !loop.audioStems->empty(); }

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "-" : text;
}

Json progressionSummary(const SavedProgression& progression) {
  return {{"id", progression.id.text()},
          {"name", progression.name},
          {"key", {{"tonic", progression.tonic}, {"mode", std::string(toString(progression.mode))}}},
          {"chords", chordNames(progression)},
          {"updatedAt", dateText(progression.updatedAt, true)}};
}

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

void printSaved(const std::vector<SavedProgression>& progressions, const std::vector<SavedLoop>& loops) {
  std::cout << "Progressions (" << progressions.size() << ")\n";
  for (const SavedProgression& progression : progressions)
    std::cout << "  " << progression.name << "  " << progression.tonic << ' ' << toString(progression.mode) << "  "
              << joined(chordNames(progression)) << "  " << dateText(progression.updatedAt, false) << '\n';
  std::cout << "Loops (" << loops.size() << ")\n";
  for (const SavedLoop& loop : loops)
    std::cout << "  " << loop.id.text() << "  " << loop.name << "  " << loop.bpm << " bpm " << toString(loop.meter)
              << "  " << loop.layers.size() << (loop.layers.size() == 1 ? " layer" : " layers") << "  "
              << joined(chordNames(loop)) << "  " << (hasAudio(loop) ? "audio" : "MIDI only") << "  "
              << dateText(loop.updatedAt, false) << '\n';
}

SavedLoop savedLoop(const StoreFiles& store, const std::string& idText) {
  const auto id = Uuid::parse(idText);
  if (!id) throw UsageError("'" + idText + "' is not a loop id");
  for (const SavedLoop& loop : store.loadLoops())
    if (loop.id == *id) return loop;
  throw std::runtime_error("no saved loop with id " + id->text());
}

// As the application exports: into the temporary folder under the loop's name, unless --out names a file or
// a folder.
std::filesystem::path exportLoop(const StoreFiles& store, const SavedLoop& loop,
                                 const std::optional<std::string>& out) {
  if (!out) return store.exportURL(loop);
  std::filesystem::path path = *out;
  if (std::filesystem::is_directory(path)) path /= ExportFileName::forLoopName(loop.name);
  StoreFiles::writeMIDIFile(loop, path);
  return path;
}

int exportSaved(const CommandLine& line) {
  if (line.positional().size() != 2) throw UsageError("name one loop id");
  const StoreFiles store;
  const SavedLoop loop = savedLoop(store, line.positional()[1]);
  std::filesystem::path written;
  try {
    written = exportLoop(store, loop, line.value("--out"));
  } catch (...) {
    throw std::runtime_error("cannot export '" + loop.name + "': " + StoreError::fromCurrentException().what());
  }
  std::cout << "wrote " << written.string() << '\n';
  return 0;
}

int saved(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--out"}, {"--json"});
  if (!line.positional().empty() && line.positional()[0] == "export") return exportSaved(line);
  if (!line.positional().empty()) throw UsageError("unexpected '" + line.positional()[0] + "'");
  if (line.has("--out")) throw UsageError("--out goes with saved export");
  const StoreFiles store;
  const std::vector<SavedProgression> progressions = store.loadProgressions();
  const std::vector<SavedLoop> loops = store.loadLoops();
  if (!line.has("--json")) {
    printSaved(progressions, loops);
    return 0;
  }
  Json result = {{"progressions", Json::array()}, {"loops", Json::array()}};
  for (const SavedProgression& progression : progressions)
    result["progressions"].push_back(progressionSummary(progression));
  for (const SavedLoop& loop : loops) result["loops"].push_back(loopSummary(loop));
  std::cout << result.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  return 0;
}

} // namespace

void addStoreCommands(CommandTable& commands) {
  commands["saved"] = {"saved [--json] | saved export LOOP_ID [--out FILE.mid|FOLDER]", saved};
}
