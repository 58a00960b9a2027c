// Any bytes as the store's three files: loading never throws or crashes, a loaded loop keeps only stems whose
// files are inside the store, and loaded settings and progressions write back to equal records.

#include "looper/LoopJson.h"
#include "store/ProgressionEnvelope.h"
#include "store/StemPath.h"
#include "store/StoreFiles.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
  if (!loop.audioStems) return;
  if (loop.audioStems->empty()) std::abort();
  for (const AudioStemReference& stem : *loop.audioStems)
    if (!fs::is_regular_file(StemPath::resolve(storeRoot(), stem.relativeFilename))) std::abort();
}

bool finite(const AppSettings& settings) {
  return std::isfinite(settings.quantizationStrength) &&
         std::isfinite(settings.audioLatencyFineAdjustmentMilliseconds.value_or(0));
}

bool finite(const std::vector<SavedProgression>& progressions) {
  for (const SavedProgression& progression : progressions)
    if (!std::isfinite(progression.updatedAt.referenceSeconds)) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {StoreFiles::settingsFile, StoreFiles::progressionsFile, StoreFiles::loopsFile})
    writeFile(name, data, size);
  const StoreFiles store(storeRoot());
  const AppSettings settings = store.loadSettings();
  const std::vector<SavedProgression> progressions = store.loadProgressions();
  for (const SavedLoop& loop : store.loadLoops()) checkLoop(loop);
  // Numbers beyond a double's range read as infinite, which the store refuses to write.
  if (finite(settings)) requireRoundTrip(settings, appSettingsToJson, appSettingsFromJson);
  if (finite(progressions)) requireRoundTrip(progressions, ProgressionEnvelope::toJson, ProgressionEnvelope::fromJson);
  return 0;
}
