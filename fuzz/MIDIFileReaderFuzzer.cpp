// Any bytes: the reader answers with contents or MIDIFileError, never a crash or a hang. What it reads, the
// analysis takes without hanging, and the exporter writes it back in a form the reader reads again whole.

#include "loops/ExportError.h"
#include "loops/LoopAnalyzer.h"
#include "loops/MIDIFileExporter.h"
#include "loops/MIDIFileImport.h"
#include "midi/MIDIFileError.h"

#include <cstdlib>

namespace zemtrio {

namespace {

std::size_t eventCount(const MIDIFileContents& contents) {
  std::size_t count = 0;
  for (const MIDIFileTrack& track : contents.tracks) count += track.events.size();
  return count;
}

void exportAndReadBack(const MIDIFileContents& contents) {
  SavedLoop loop;
  loop.bpm = contents.bpm;
  loop.duration = contents.duration;
  loop.layers = MIDIFileImport::layers(contents);
  std::vector<std::uint8_t> file;
  try {
    file = MIDIFileExporter::data(loop);
  } catch (const ExportError&) {
    return; // times beyond what a file can hold
  }
  const MIDIFileContents again = MIDIFileImport::read(file);
  if (again.tracks.size() != contents.tracks.size() || eventCount(again) != eventCount(contents)) std::abort();
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MIDIFileContents contents;
  try {
    contents = MIDIFileImport::read({data, size});
  } catch (const MIDIFileError&) {
    return 0;
  }
  LoopAnalyzer::analyze(MIDIFileImport::layers(contents), contents.duration, contents.bpm, std::nullopt);
  if (!contents.tracks.empty()) exportAndReadBack(contents);
  return 0;
}
