#include "store/StoreFiles.h"

#include "looper/LoopJson.h"
#include "looper/MIDIFileExporter.h"
#include "store/AtomicFile.h"
#include "store/ExportFileName.h"
#include "store/ProgressionEnvelope.h"
#include "store/StemPath.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A folder of the store that is not a symbolic link, so that removing inside it stays inside the store.
bool isRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// The entries of a folder; an unreadable folder has none.
std::vector<fs::path> listFolder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  return entries;
}

// nlohmann writes a number that is not finite as null, which would make the whole file unreadable.
void requireFiniteNumbers(const nlohmann::json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    throw StoreError::encodingFailed("A number to store is not finite.");
  if (value.is_structured())
    for (const nlohmann::json& element : value) requireFiniteNumbers(element);
}

// Loading never fails: anything unreadable gives the fallback.
template <typename Value, typename Decode>
Value decodedOr(const std::optional<nlohmann::json>& json, Decode decode, Value fallback) {
  if (!json) return fallback;
  try {
    return decode(*json);
  } catch (const std::exception&) {
    return fallback;
  }
}

} // namespace

StoreFiles::StoreFiles(const std::optional<fs::path>& rootDirectory)
    : root_(rootDirectory ? std::optional<fs::path>(fs::absolute(*rootDirectory)) : StoreLocation::defaultRoot()) {}

fs::path StoreFiles::directory() const {
  if (!root_)
    throw fs::filesystem_error("no home folder for the store",
                               std::make_error_code(std::errc::no_such_file_or_directory));
  fs::create_directories(*root_);
  return *root_;
}

AppSettings StoreFiles::loadSettings() const {
  return decodedOr<AppSettings>(readJson(settingsFile), appSettingsFromJson, AppSettings{});
}

void StoreFiles::saveSettings(const AppSettings& settings) const { encode(appSettingsToJson(settings), settingsFile); }

std::vector<SavedProgression> StoreFiles::loadProgressions() const {
  return decodedOr<std::vector<SavedProgression>>(readJson(progressionsFile), ProgressionEnvelope::fromJson, {});
}

void StoreFiles::saveProgressions(const std::vector<SavedProgression>& progressions) const {
  encode(ProgressionEnvelope::toJson(progressions), progressionsFile);
}

std::vector<SavedLoop> StoreFiles::loadLoops() const {
  std::vector<SavedLoop> loops =
      decodedOr<std::vector<SavedLoop>>(readJson(loopsFile), LoopJson::loopsFromEnvelope, {});
  for (SavedLoop& loop : loops) loop = normalised(std::move(loop));
  return loops;
}

void StoreFiles::saveLoops(const std::vector<SavedLoop>& loops) const {
  encode(LoopJson::envelopeToJson(loops), loopsFile);
}

SavedLoop StoreFiles::duplicateLoop(const SavedLoop& loop) const {
  SavedLoop copy = loop;
  copy.schemaVersion = 2;
  copy.id = Uuid::random();
  copy.name += " copy";
  copy.createdAt = copy.updatedAt = Date::now();
  std::unordered_map<Uuid, Uuid> newLayerIDs;
  for (LoopLayer& layer : copy.layers) {
    const Uuid fresh = Uuid::random();
    newLayerIDs[layer.id] = fresh;
    layer.id = fresh;
    for (TimedMIDIEvent& event : layer.events) event.id = Uuid::random();
  }
  if (loop.audioStems && !loop.audioStems->empty())
    copy.audioStems = copiedStems(*loop.audioStems, copy.id, newLayerIDs);
  return copy;
}

void StoreFiles::deleteAudio(const Uuid& loopID) const { fs::remove_all(directory() / loopsFolder / loopID.text()); }

void StoreFiles::pruneAudio(const SavedLoop& loop) const {
  const fs::path folder = directory() / loopsFolder / loop.id.text();
  if (!isRealFolder(fs::path(folder).parent_path()) || !isRealFolder(folder)) return;
  std::set<std::string> kept;
  for (const AudioStemReference& stem : loop.audioStems.value_or(std::vector<AudioStemReference>{}))
    kept.insert(fs::path(stem.relativeFilename).filename().string());
  for (const fs::path& entry : listFolder(folder)) {
    std::error_code ignored;
    if (!kept.contains(entry.filename().string())) fs::remove_all(entry, ignored);
  }
}

void StoreFiles::cleanupOrphanedAudio(const std::unordered_set<Uuid>& validLoopIDs) const {
  const fs::path root = directory();
  removeWriteLeftovers(root);
  const fs::path loops = root / loopsFolder;
  if (!isRealFolder(loops)) return;
  std::set<std::string> validNames;
  for (const Uuid& id : validLoopIDs) validNames.insert(id.text());
  for (const fs::path& entry : listFolder(loops)) {
    std::error_code ignored;
    if (!validNames.contains(entry.filename().string())) {
      fs::remove_all(entry, ignored);
      continue;
    }
    if (!isRealFolder(entry)) continue;
    for (const fs::path& inner : listFolder(entry))
      if (inner.filename().string().starts_with('.')) fs::remove_all(inner, ignored);
  }
}

fs::path StoreFiles::exportURL(const SavedLoop& loop) const {
  const fs::path path = fs::temp_directory_path() / ExportFileName::forLoopName(loop.name);
  writeMIDIFile(loop, path);
  return path;
}

void StoreFiles::writeMIDIFile(const SavedLoop& loop, const fs::path& path) {
  AtomicFile::write(path, MIDIFileExporter::data(loop));
}

fs::path StoreFiles::audioURL(const std::string& relativeFilename) const {
  return StemPath::resolve(directory(), relativeFilename);
}

std::optional<nlohmann::json> StoreFiles::readJson(const char* name) const {
  if (!root_) return std::nullopt;
  std::ifstream in(*root_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  nlohmann::json json = nlohmann::json::parse(text.view(), nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

// Pretty-printed, keys sorted (nlohmann's objects are ordered maps), replaced whole and atomically.
void StoreFiles::encode(const nlohmann::json& value, const char* name) const {
  requireFiniteNumbers(value);
  const std::string text = value.dump(2);
  const fs::path root = directory();
  AtomicFile::write(root / name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SavedLoop StoreFiles::normalised(SavedLoop loop) const {
  loop.schemaVersion = 2;
  if (!loop.audioStems) return loop;
  std::vector<AudioStemReference> kept;
  for (const AudioStemReference& stem : *loop.audioStems)
    if (stemFileExists(stem.relativeFilename)) kept.push_back(stem);
  if (kept.empty()) {
    loop.audioStems.reset();
    loop.playbackSource = LoopPlaybackSource::midi;
  } else {
    loop.audioStems = std::move(kept);
  }
  return loop;
}

// Looks without creating: loading writes nothing.
bool StoreFiles::stemFileExists(const std::string& relativeFilename) const {
  if (!root_) return false;
  try {
    std::error_code error;
    return fs::is_regular_file(StemPath::resolve(*root_, relativeFilename), error);
  } catch (const PlatformError&) {
    return false;
  }
}

std::vector<AudioStemReference> StoreFiles::copiedStems(const std::vector<AudioStemReference>& stems,
                                                        const Uuid& newLoopID,
                                                        const std::unordered_map<Uuid, Uuid>& newLayerIDs) const {
  const fs::path folder = directory() / loopsFolder / newLoopID.text();
  fs::create_directories(folder);
  std::vector<AudioStemReference> copies;
  for (const AudioStemReference& stem : stems) {
    auto newLayerID = newLayerIDs.find(stem.layerID);
    if (newLayerID == newLayerIDs.end()) continue;
    AudioStemReference copy = stem;
    copy.id = Uuid::random();
    copy.layerID = newLayerID->second;
    copy.relativeFilename = StemPath::relativeFilename(newLoopID.text(), newLayerID->second.text());
    fs::copy_file(audioURL(stem.relativeFilename), folder / (newLayerID->second.text() + ".m4a"),
                  fs::copy_options::overwrite_existing);
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Only the temporary twins of the store's own three files.
void StoreFiles::removeWriteLeftovers(const fs::path& root) const {
  for (const fs::path& entry : listFolder(root)) {
    const std::string name = entry.filename().string();
    if (!AtomicFile::isLeftover(name)) continue;
    for (const char* file : {settingsFile, progressionsFile, loopsFile}) {
      std::error_code ignored;
      if (name.starts_with("." + std::string(file) + ".")) fs::remove(entry, ignored);
    }
  }
}
