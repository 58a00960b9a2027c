#include "store/StoreFiles.h"

#include "codec/EncodingError.h"
#include "codec/JsonCoding.h"
#include "codec/LoopsFile.h"
#include "codec/SavedProgressionsFile.h"
#include "codec/StoreDecoding.h"
#include "codec/StoreEncoding.h"
#include "loops/MIDIFileExporter.h"
#include "loops/StemPath.h"
#include "store/AppSettingsJson.h"
#include "store/AsideFile.h"
#include "store/AtomicFile.h"
#include "store/ExportFileName.h"
#include "store/StoreError.h"
#include "store/StoreFileInput.h"
#include "store/StoreLocation.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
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

// Larger lists are refused rather than read: the records read from one would hold several times the file.
constexpr std::uintmax_t largestFileBytes = std::uintmax_t{1} << 30;
// A file read as one document (the settings) is a few hundred bytes: a larger one is not ours, and its document
// would hold several times it.
constexpr std::size_t largestDocumentBytes = std::size_t{1} << 20;

[[noreturn]] void failToRead(const fs::path& path, int error) {
  throw fs::filesystem_error("cannot read", path, std::error_code(error, std::generic_category()));
}

// The content of a file read as one document, or nothing when there is none; throws when it cannot be read
// (StoreFileInput). Counted as read, since the file may grow after its size is seen.
std::optional<std::string> readDocumentText(const fs::path& path) {
  const std::unique_ptr<StoreFileInput> input = StoreFileInput::open(path);
  if (!input) return std::nullopt;
  std::string text(largestDocumentBytes + 1, '\0');
  input->stream().read(text.data(), static_cast<std::streamsize>(text.size()));
  if (input->stream().bad()) failToRead(path, EIO);
  text.resize(static_cast<std::size_t>(input->stream().gcount()));
  if (text.size() > largestDocumentBytes) throw DecodingError("is larger than 1 MiB");
  return text;
}

// Nothing for a missing file; DecodingError for content that is not JSON; throws when it cannot be read.
std::optional<JsonCoding::Json> readDocument(const fs::path& path) {
  const std::optional<std::string> text = readDocumentText(path);
  if (!text) return std::nullopt;
  return JsonCoding::parse(*text);
}

// The codec's refusal to write a value, as the store's encoding error.
template <typename Encode> decltype(auto) encodedForStore(Encode encode) {
  try {
    return encode();
  } catch (const EncodingError& error) {
    throw StoreError::encodingFailed(error.what());
  }
}

// Adds the loop identifiers that the file names as quoted stored identifiers, wherever they stand, reading it a
// piece at a time: a file kept aside may be as large as the store ever grew.
void addQuotedIdentifiers(const fs::path& path, std::set<std::string>& named) {
  const std::unique_ptr<StoreFileInput> input = StoreFileInput::open(path);
  if (!input) return;
  constexpr std::size_t quotedLength = 38;
  std::string window;
  std::vector<char> piece(std::size_t{1} << 16);
  for (;;) {
    input->stream().read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (input->stream().bad()) failToRead(path, EIO);
    const auto count = static_cast<std::size_t>(input->stream().gcount());
    window.append(piece.data(), count);
    for (std::size_t at = window.find('"'); at != std::string::npos && at + quotedLength <= window.size();
         at = window.find('"', at + 1))
      if (window[at + quotedLength - 1] == '"')
        if (const std::optional<Uuid> id = Uuid::parse(std::string_view(window).substr(at + 1, quotedLength - 2)))
          named.insert(id->text());
    if (count == 0) return;
    // The starts not yet looked at: an identifier may stand across two pieces.
    if (window.size() >= quotedLength) window.erase(0, window.size() - (quotedLength - 1));
  }
}

// Moves `entry` to `target` without replacing anything; a folder whose target exists already has its entries
// moved into it one by one. What cannot be moved stays where it is. Adds where each moved entry now is.
void moveUnclaimed(const fs::path& entry, const fs::path& target, std::vector<fs::path>& moved) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return;
  if (AsideFile::moveWithoutReplacing(entry, target)) {
    moved.push_back(target);
    return;
  }
  if (errno != EEXIST || !isRealFolder(entry) || !isRealFolder(target)) return;
  for (const fs::path& inside : listFolder(entry)) moveUnclaimed(inside, target / inside.filename(), moved);
  fs::remove(entry, error);
}

// The name of a stem's file inside its loop's audio folder.
std::string stemFileName(const std::string& relativeFilename) { return fs::path(relativeFilename).filename().string(); }

// The files of the loop's audio folder that its stems name.
std::set<std::string> namedStemFiles(const SavedLoop& loop) {
  std::set<std::string> named;
  for (const AudioStemReference& stem : loop.audioStems.value_or(std::vector<AudioStemReference>{}))
    named.insert(stemFileName(stem.relativeFilename));
  return named;
}

// Removes the entries of the loop's folder under `audio` that none of its stems names and `alsoKept` does not keep;
// never inside a linked folder.
void removeUnnamedAudio(const fs::path& audio, const SavedLoop& loop,
                        const std::function<bool(const std::string& name)>& alsoKept) {
  const fs::path folder = audio / loop.id.text();
  if (!isRealFolder(audio) || !isRealFolder(folder)) return;
  const std::set<std::string> named = namedStemFiles(loop);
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
  return load<AppSettings>(settingsFile, [](const JsonCoding::Json& json) {
    return StoreDecoding::Salvaged<AppSettings>{fromJson<AppSettings>(json), 0};
  });
}

KeptAside StoreFiles::saveSettings(const AppSettings& settings) const {
  const bool storedFileDamaged = loadSettings().damage.has_value();
  return writeText(settingsFile, storedFileDamaged,
                   encodedForStore([&] { return StoreEncoding::text(toJson(settings)); }));
}

StoreLoad<std::vector<SavedProgression>> StoreFiles::loadProgressions() const {
  return readList(progressionsFile, SavedProgressionsFile::read);
}

KeptAside StoreFiles::saveProgressions(const std::vector<SavedProgression>& progressions) const {
  const bool storedFileDamaged = loadProgressions().damage.has_value();
  return writeText(progressionsFile, storedFileDamaged,
                   encodedForStore([&] { return StoreEncoding::text(SavedProgressionsFile::toJson(progressions)); }));
}

StoreLoad<std::vector<SavedLoop>> StoreFiles::loadLoops() const {
  StoreLoad<std::vector<SavedLoop>> loaded = loadLoopsAsStored();
  for (SavedLoop& loop : loaded.value) loop = normalised(std::move(loop));
  return loaded;
}

KeptAside StoreFiles::saveLoops(const std::vector<SavedLoop>& loops) const {
  return replace(loopsFile, loadLoopsAsStored().damage.has_value(),
                 [&](const auto& write) { encodedForStore([&] { StoreEncoding::writeLoops(loops, write); }); });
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

std::vector<fs::path> StoreFiles::cleanupOrphanedAudio(const std::vector<SavedLoop>& loops) const {
  const fs::path root = directory();
  removeWriteLeftovers();
  // Audio is only known to be orphaned when every stored loop could be read.
  if (loadLoopsAsStored().damage) return {};
  const fs::path audio = root / loopsFolder;
  if (!isRealFolder(audio)) return {};
  // Which files a loop named aside refers to is unknown: its record could not be read.
  const std::set<std::string> namedAside = loopIDsNamedAside(root);
  std::set<std::string> loadedIDs;
  for (const SavedLoop& loop : loops) loadedIDs.insert(loop.id.text());
  const fs::path unclaimed = audio / unclaimedFolder;
  std::vector<fs::path> moved;
  for (const fs::path& entry : listFolder(audio)) {
    const std::string name = entry.filename().string();
    if (name != unclaimedFolder && !namedAside.contains(name) && !loadedIDs.contains(name))
      moveUnclaimed(entry, unclaimed / name, moved);
  }
  for (const SavedLoop& loop : loops) {
    const fs::path folder = audio / loop.id.text();
    if (namedAside.contains(loop.id.text()) || !isRealFolder(folder)) continue;
    const std::set<std::string> named = namedStemFiles(loop);
    for (const fs::path& entry : listFolder(folder)) {
      const std::string name = entry.filename().string();
      std::error_code ignored;
      if (named.contains(name)) continue;
      if (name.starts_with('.'))
        fs::remove_all(entry, ignored);
      else
        moveUnclaimed(entry, unclaimed / loop.id.text() / name, moved);
    }
  }
  return moved;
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

// Loading gives up only on the file's own faults; anything else (no memory, no access) is thrown.
template <typename Value, typename Decode> StoreLoad<Value> StoreFiles::load(const char* name, Decode decode) const {
  StoreLoad<Value> result;
  if (!root_) return result;
  std::optional<JsonCoding::Json> json;
  try {
    json = readDocument(*root_ / name);
  } catch (const DecodingError& error) {
    result.damage = std::string("the file ") + error.what();
    return result;
  }
  if (!json) return result;
  try {
    StoreDecoding::Salvaged<Value> salvaged = decode(*json);
    result.value = std::move(salvaged.value);
    if (salvaged.skipped > 0) result.damage = StoreDecoding::unreadRecords(salvaged.skipped);
  } catch (const DecodingError& error) {
    result.damage = error.what();
  } catch (const JsonCoding::Json::exception&) {
    result.damage = "the file does not hold what the store wrote";
  }
  return result;
}

StoreLoad<std::vector<SavedLoop>> StoreFiles::loadLoopsAsStored() const { return readList(loopsFile, LoopsFile::read); }

// Streaming, whether the file is whole or damaged.
template <typename Record>
StoreLoad<std::vector<Record>> StoreFiles::readList(const char* name,
                                                    DecodedFile<std::vector<Record>> (*read)(std::istream&)) const {
  if (!root_) return {};
  const fs::path path = *root_ / name;
  const std::unique_ptr<StoreFileInput> input = StoreFileInput::open(path);
  if (!input) return {};
  if (input->size() > largestFileBytes) return {{}, "the file is larger than 1 GiB", {}};
  DecodedFile<std::vector<Record>> decoded = read(input->stream());
  if (input->stream().bad()) failToRead(path, EIO);
  return {std::move(decoded.value), std::move(decoded.damage), {}};
}

KeptAside StoreFiles::writeText(const char* name, bool storedFileDamaged, const std::string& text) const {
  return replace(name, storedFileDamaged, [&](const auto& write) { write(text); });
}

// Replaced whole and atomically; a damaged file is first kept aside.
// The damaged file keeps its own name until the new one replaces it: a write that fails or is refused leaves it
// as it was, and takes its aside name back.
KeptAside StoreFiles::replace(const char* name, bool storedFileDamaged, const Produce& produce) const {
  const fs::path root = directory();
  KeptAside keptAside;
  if (storedFileDamaged) keptAside = AsideFile::keep(root / name);
  try {
    AtomicFile::write(root / name, produce);
  } catch (...) {
    std::error_code ignored;
    if (keptAside) fs::remove(*keptAside, ignored);
    throw;
  }
  return keptAside;
}

// The loop identifiers that loops files kept aside name, read as text since such files are damaged. Throws when
// one cannot be read, so that nothing it names is moved.
std::set<std::string> StoreFiles::loopIDsNamedAside(const fs::path& root) const {
  std::set<std::string> named;
  for (const fs::path& entry : listFolder(root))
    if (AsideFile::isAsideOf(entry.filename().string(), loopsFile)) addQuotedIdentifiers(entry, named);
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
