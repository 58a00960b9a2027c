// Any text as a loops file: decoding answers with loops or DecodingError, never a crash. Decoded loops write
// back to an equal list, and the exporter, the analysis and the playback planner take them without failing.

#include "codec/DecodingError.h"
#include "codec/LoopsFile.h"
#include "loops/ExportError.h"
#include "loops/LoopAnalyzer.h"
#include "loops/LoopPlaybackPlanner.h"
#include "loops/MIDIFileExporter.h"
#include "loops/MIDIFileImport.h"

#include <cstdlib>

namespace zemtrio {

namespace {

void useLoop(const SavedLoop& loop) {
  LoopAnalyzer::analyze(loop.layers, loop.duration, loop.bpm, loop.key);
  LoopPlaybackPlanner::events(loop.layers, loop.duration, -0.000001, loop.duration);
  try {
    MIDIFileImport::read(MIDIFileExporter::data(loop));
  } catch (const ExportError&) {
  }
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  std::vector<SavedLoop> loops;
  try {
    loops = LoopsFile::fromJson(json);
  } catch (const DecodingError&) {
    return 0;
  }
  if (LoopsFile::fromJson(LoopsFile::toJson(loops)) != loops) std::abort();
  for (const SavedLoop& loop : loops) useLoop(loop);
  return 0;
}
