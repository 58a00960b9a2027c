#include "store/StoreFiles.h"

#include "looper/LoopJson.h"
#include "looper/MIDIFileExporter.h"
#include "looper/StemPath.h"
#include "progression/JsonCoding.h"
#include "store/AsideFile.h"
#include "store/AtomicFile.h"
#include "store/ExportFileName.h"
#include "store/LoopsFileReader.h"
#include "store/SavedProgressionsFile.h"
#include "store/StoreDecoding.h"
#include "store/StoreEncoding.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace zemtrio {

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

// Larger files are refused rather than read: parsing holds several times the file in memory.
constexpr std::uintmax_t largestFileBytes = std::uintmax_t{1} << 30;

[[noreturn]] void failToRead(const fs::path& path, int error) {
  throw fs::filesystem_error("cannot read", path, std::error_code(error, std::generic_category()));
}

// The whole content of a file that exists; throws filesystem_error when it cannot be read.
std::string readText(const fs::path& path) {
  if (fs::is_directory(path)) failToRead(path, EISDIR);
  if (fs::file_size(path) > largestFileBytes) throw DecodingError("is larger than 1 GiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) failToRead(path, errno);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) failToRead(path, EIO);
  return std::move(text).str();
}

std::string countedRecords(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records") + " could not be read";
}

// Whether `text` holds `"<id>"` at `position`, an identifier in its stored form.
std::optional<std::string> quotedIdentifierAt(const std::string& text, std::size_t position) {
  constexpr std::size_t length = 36;
  if (text[position] != '"' || position + length + 1 >= text.size() || text[position + length + 1] != '"')
    return std::nullopt;
  const std::string candidate = text.substr(position + 1, length);
  if (!Uuid::parse(candidate)) return std::nullopt;
  return candidate;
}

// The name of a stem's file inside its loop's audio folder.
std::string stemFileName(const std::string& relativeFilename) { return fs::path(relativeFilename).filename().string(); }

// Removes the entries of the loop's folder under `audio` that none of its stems names and `alsoKept` does not keep;
// never inside a linked folder.
void removeUnnamedAudio(const fs::path& audio, const SavedLoop& loop,
                        const std::function<bool(const std::string& name)>& alsoKept) {
  const fs::path folder = audio / loop.id.text();
  if (!isRealFolder(audio) || !isRealFolder(folder)) return;
  std::set<std::string> named;
  for (const AudioStemReference& stem : loop.audioStems.value_or(std::vector<AudioStemReference>{}))
    named.insert(stemFileName(stem.relativeFilename));
  for (const fs::path& entry : listFolder(folder)) {
    const std::string name = entry.filename().string();
    std::error_code ignored;
    if (!named.contains(name) && !alsoKept(name)) fs::remove_all(entry, ignored);
  }
}

} // namespace

StoreFiles::StoreFiles(const std::optional<fs::path>& rootDirectory, fs::path temporaryDirectory)
    : root_(rootDirectory ? std::optional<fs::path>(fs::absolute(*rootDirectory)) : StoreLocation::defaultRoot()),
      temporary_(std::move(temporaryDirectory)) {}

fs::path StoreFiles::directory() const {
  if (!root_)
    throw fs::filesystem_error("no home folder for the store",
                               std::make_error_code(std::errc::no_such_file_or_directory));
  fs::create_directories(*root_);
  return *root_;
}

StoreLoad<AppSettings> StoreFiles::loadSettings() const {
  return load<AppSettings>(settingsFile, [](const nlohmann::json& json) {
    return StoreDecoding::Salvaged<AppSettings>{appSettingsFromJson(json), 0};
  });
}

KeptAside StoreFiles::saveSettings(const AppSettings& settings) const {
  return encode(appSettingsToJson(settings), settingsFile, loadSettings().damage.has_value());
}

StoreLoad<std::vector<SavedProgression>> StoreFiles::loadProgressions() const {
  return load<std::vector<SavedProgression>>(progressionsFile, StoreDecoding::progressions);
}

KeptAside StoreFiles::saveProgressions(const std::vector<SavedProgression>& progressions) const {
  return encode(SavedProgressionsFile::toJson(progressions), progressionsFile, loadProgressions().damage.has_value());
}

StoreLoad<std::vector<SavedLoop>> StoreFiles::loadLoops() const {
  StoreLoad<std::vector<SavedLoop>> loaded = loadLoopsAsStored();
  for (SavedLoop& loop : loaded.value) loop = normalised(std::move(loop));
  return loaded;
}

KeptAside StoreFiles::saveLoops(const std::vector<SavedLoop>& loops) const {
  return replace(loopsFile, loadLoopsAsStored().damage.has_value(),
                 [&](const auto& write) { StoreEncoding::writeLoops(loops, write); });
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

void StoreFiles::deleteAudio(const Uuid& loopID) const {
  const fs::path loops = directory() / loopsFolder;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(loops, error))) return;
  if (!isRealFolder(loops)) throw StoreError::audioFolderNotInStore();
  fs::remove_all(loops / loopID.text());
}

void StoreFiles::pruneAudio(const SavedLoop& loop, const std::unordered_set<Uuid>& layersBeingFinalised) const {
  std::set<std::string> finalised;
  for (const Uuid& layer : layersBeingFinalised)
    finalised.insert(stemFileName(StemPath::relativeFilename(loop.id.text(), layer.text())));
  removeUnnamedAudio(directory() / loopsFolder, loop,
                     [&](const std::string& name) { return name.starts_with('.') || finalised.contains(name); });
}

void StoreFiles::cleanupOrphanedAudio(const std::vector<SavedLoop>& loops) const {
  const fs::path root = directory();
  removeWriteLeftovers();
  // Audio is only known to be orphaned when every stored loop could be read.
  if (loadLoopsAsStored().damage) return;
  const fs::path audio = root / loopsFolder;
  if (!isRealFolder(audio)) return;
  // Which files a loop named aside refers to is unknown: its record could not be read.
  const std::set<std::string> namedAside = loopIDsNamedAside(root);
  std::set<std::string> loadedIDs;
  for (const SavedLoop& loop : loops) loadedIDs.insert(loop.id.text());
  for (const fs::path& entry : listFolder(audio)) {
    const std::string name = entry.filename().string();
    std::error_code ignored;
    if (!namedAside.contains(name) && !loadedIDs.contains(name)) fs::remove_all(entry, ignored);
  }
  for (const SavedLoop& loop : loops)
    if (!namedAside.contains(loop.id.text())) removeUnnamedAudio(audio, loop, [](const std::string&) { return false; });
}

fs::path StoreFiles::exportURL(const SavedLoop& loop) const {
  const fs::path path = temporary_ / ExportFileName::forLoopName(loop.name);
  writeMIDIFile(loop, path);
  return path;
}

void StoreFiles::writeMIDIFile(const SavedLoop& loop, const fs::path& path) {
  AtomicFile::write(path, MIDIFileExporter::data(loop));
}

fs::path StoreFiles::audioURL(const std::string& relativeFilename) const {
  std::optional<fs::path> path = StemPath::resolve(directory(), relativeFilename);
  if (!path) throw StoreError::invalidStemPath();
  return *path;
}

// Nothing for a missing file; DecodingError for content that is not JSON; filesystem_error when it cannot be read.
std::optional<nlohmann::json> StoreFiles::readJson(const char* name) const {
  if (!root_) return std::nullopt;
  const fs::path path = *root_ / name;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) failToRead(path, error.value());
  return JsonCoding::parse(readText(path));
}

// Loading gives up only on the file's own faults; anything else (no memory, no access) is thrown.
template <typename Value, typename Decode> StoreLoad<Value> StoreFiles::load(const char* name, Decode decode) const {
  StoreLoad<Value> result;
  std::optional<nlohmann::json> json;
  try {
    json = readJson(name);
  } catch (const DecodingError& error) {
    result.damage = std::string("the file ") + error.what();
    return result;
  }
  if (!json) return result;
  try {
    StoreDecoding::Salvaged<Value> salvaged = decode(*json);
    result.value = std::move(salvaged.value);
    if (salvaged.skipped > 0) result.damage = countedRecords(salvaged.skipped);
  } catch (const DecodingError& error) {
    result.damage = error.what();
  } catch (const nlohmann::json::exception&) {
    result.damage = "the file does not hold what the store wrote";
  }
  return result;
}

// A loops file that reads whole is read streaming; any other is read again record by record.
StoreLoad<std::vector<SavedLoop>> StoreFiles::loadLoopsAsStored() const {
  if (std::optional<std::vector<SavedLoop>> whole = readLoopsStreaming()) return {std::move(*whole), {}, {}};
  return load<std::vector<SavedLoop>>(loopsFile, StoreDecoding::loops);
}

// Nothing when the file is missing, too large, or cannot be opened: reading it record by record then says why.
std::optional<std::vector<SavedLoop>> StoreFiles::readLoopsStreaming() const {
  if (!root_) return std::nullopt;
  const fs::path path = *root_ / loopsFile;
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > largestFileBytes || error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return LoopsFileReader::read(in);
}

KeptAside StoreFiles::encode(const nlohmann::json& value, const char* name, bool storedFileDamaged) const {
  const std::string text = StoreEncoding::text(value);
  return replace(name, storedFileDamaged, [&](const auto& write) { write(text); });
}

// Replaced whole and atomically; a damaged file is first kept aside.
KeptAside StoreFiles::replace(const char* name, bool storedFileDamaged, const Produce& produce) const {
  const fs::path root = directory();
  KeptAside keptAside;
  if (storedFileDamaged) keptAside = AsideFile::keep(root / name);
  AtomicFile::write(root / name, produce);
  return keptAside;
}

// The loop identifiers that loops files kept aside name (as quoted stored identifiers, wherever they stand),
// read as text since such files are damaged. Throws when one cannot be read, so that nothing it names is lost.
std::set<std::string> StoreFiles::loopIDsNamedAside(const fs::path& root) const {
  std::set<std::string> named;
  for (const fs::path& entry : listFolder(root)) {
    if (!AsideFile::isAsideOf(entry.filename().string(), loopsFile)) continue;
    const std::string text = readText(entry);
    for (std::size_t position = text.find('"'); position != std::string::npos; position = text.find('"', position + 1))
      if (auto id = quotedIdentifierAt(text, position)) named.insert(*id);
  }
  return named;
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
  const std::optional<fs::path> path = StemPath::resolve(*root_, relativeFilename);
  std::error_code error;
  return path && fs::is_regular_file(*path, error);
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
void StoreFiles::removeWriteLeftovers() const {
  for (const fs::path& entry : listFolder(directory())) {
    const std::string name = entry.filename().string();
    if (!AtomicFile::isLeftover(name)) continue;
    for (const char* file : {settingsFile, progressionsFile, loopsFile}) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + std::string.
      std::string twin = ".";
      twin += file;
      twin += '.';
      std::error_code ignored;
      if (name.starts_with(twin)) fs::remove(entry, ignored);
    }
  }
}

} // namespace zemtrio
