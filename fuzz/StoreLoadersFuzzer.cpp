// Any bytes as the store's three files: loading never throws or crashes, a loaded loop keeps only stems whose
// files are inside the store and only events an instrument can take, within the loop, and loaded records
// write back to equal records. The streaming loops reader reads a text that is JSON as the record-by-record reader
// reads its document, and says that any other is damaged.

#include "codec/JsonCoding.h"
#include "codec/LoopsFile.h"
#include "codec/SavedProgressionsFile.h"
#include "codec/StoreDecoding.h"
#include "loops/StemPath.h"
#include "store/AppSettingsJson.h"
#include "store/StoreFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

// The store the inputs are written into, with one stem file that seeds can name. One folder for every run (libFuzzer
// ends without exit handlers); parallel workers may share it, since the checks hold for any content.
const fs::path& storeRoot() {
  static const fs::path root = [] {
    const fs::path path = fs::temp_directory_path() / "zemtrio-fuzz-store";
    const fs::path loop = path / "Loops" / "0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90";
    fs::create_directories(loop);
    std::ofstream(loop / "11111111-2222-4333-8444-555555555555.m4a") << "audio";
    return path;
  }();
  return root;
}

void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(storeRoot() / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

template <typename Record, typename Write, typename Read>
void requireRoundTrip(const Record& record, Write write, Read read) {
  if (read(nlohmann::json::parse(write(record).dump())) != record) std::abort();
}

void checkLoop(const SavedLoop& loop) {
  if (loop.schemaVersion != 2) std::abort();
  if (!(loop.duration > 0) || !(loop.bpm > 0)) std::abort();
  for (const LoopLayer& layer : loop.layers)
    for (const TimedMIDIEvent& event : layer.events)
      if (event.status < 0x80 || event.status > 0xEF || event.data1 > 127 || event.data2 > 127 || !(event.time >= 0) ||
          !(event.time <= loop.duration + 1e-6))
        std::abort();
  if (!loop.audioStems) return;
  if (loop.audioStems->empty()) std::abort();
  for (const AudioStemReference& stem : *loop.audioStems) {
    const std::optional<fs::path> file = StemPath::resolve(storeRoot(), stem.relativeFilename);
    if (!file || !fs::is_regular_file(*file)) std::abort();
  }
}

void checkStreamingAgrees(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  const DecodedFile<std::vector<SavedLoop>> streamed = LoopsFile::read(in);
  nlohmann::json document;
  try {
    document = JsonCoding::parse(text);
  } catch (const DecodingError&) {
    if (!streamed.damage) std::abort();
    return;
  }
  try {
    const StoreDecoding::Salvaged<std::vector<SavedLoop>> whole = StoreDecoding::loops(document);
    if (whole.value != streamed.value || (whole.skipped > 0) != streamed.damage.has_value()) std::abort();
  } catch (const DecodingError&) {
    if (!streamed.damage || !streamed.value.empty()) std::abort();
  }
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {StoreFiles::settingsFile, StoreFiles::progressionsFile, StoreFiles::loopsFile})
    writeFile(name, data, size);
  const StoreFiles store(storeRoot());
  const AppSettings settings = store.loadSettings().value;
  const std::vector<SavedProgression> progressions = store.loadProgressions().value;
  const std::vector<SavedLoop> loops = store.loadLoops().value;
  for (const SavedLoop& loop : loops) checkLoop(loop);
  checkStreamingAgrees(data, size);
  // What loads can always be written back: no number out of a double's range survives loading.
  requireRoundTrip(settings, [](const AppSettings& read) { return toJson(read); }, fromJson<AppSettings>);
  requireRoundTrip(progressions, SavedProgressionsFile::toJson, SavedProgressionsFile::fromJson);
  requireRoundTrip(loops, LoopsFile::toJson, LoopsFile::fromJson);
  return 0;
}
