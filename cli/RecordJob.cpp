/*
 * Turns the arguments of `record` into a checked RecordJob, throwing UsageError at the first thing
 * it refuses. RecordJob::read starts from the struct's defaults, which stand where an option is
 * absent, and fills in the rest option by option. Tempo and meter are read before the length,
 * because readLength() converts bars to seconds through the job it is handed.
 */
#include "RecordJob.h"

#include "Arguments.h"
#include "CommandLine.h"
#include "UsageError.h"

#include "loops/LoopLimits.h"
#include "looper/MIDILooper.h"

#include <map>

namespace zemtrio {

namespace {

constexpr int mostBars = 10'000;

// Grid names and their points per quarter note.
const std::map<std::string, int> quantizeGrids = {{"1/4", 1},  {"1/8", 2},   {"1/8t", 3},
                                                  {"1/16", 4}, {"1/16t", 6}, {"1/32", 8}};

// Stays empty when neither option is given, so the job then carries no set length.
std::optional<double> readLength(const CommandLine& line, const RecordJob& job) {
  const auto bars = line.value("--bars");
  const auto seconds = line.value("--seconds");
  if (bars && seconds) throw UsageError("give --bars or --seconds, not both");
  std::optional<double> length;
  if (bars) {
    const int count = parseInt(*bars, "--bars");
    if (count < 1 || count > mostBars) throw UsageError("--bars must be 1-" + std::to_string(mostBars));
    // In 4/4 at 120 a bar lasts 4 * 60 / 120 = 2 seconds, so 8 bars give 16.
    length = count * job.barSeconds();
  }
  if (seconds) length = readSeconds(*seconds);
  // By now both forms are in seconds, so one limit covers bars and seconds alike.
  if (length && *length > LoopLimits::longestLoopSeconds) throw UsageError("a loop lasts at most 24 hours");
  return length;
}

} // namespace

RecordJob RecordJob::read(const std::vector<std::string>& args) {
  const CommandLine line(
      args, {"--bpm", "--meter", "--bars", "--seconds", "--quantize", "--save", "--out", "--server", "--audio-source"},
      {"--no-count-in", "--no-connect", "--json", "--audio"});
  if (!line.positional().empty()) throw UsageError("record takes no arguments");
  RecordJob job;
  if (const auto bpm = line.value("--bpm")) {
    job.bpm = readTempo(*bpm);
    // barSeconds() divides by the tempo, so the range is settled before readLength() uses it. The
    // message repeats the two limits by hand and has to change with them.
    if (job.bpm < MIDILooper::slowestTempo || job.bpm > MIDILooper::fastestTempo)
      throw UsageError("--bpm must be 30-260");
  }
  if (const auto meter = line.value("--meter")) {
    const auto parsed = musicalMeterFromString(*meter);
    if (!parsed) throw UsageError("--meter must be 3/4, 4/4 or 6/8");
    job.meter = *parsed;
  }
  job.countIn = !line.has("--no-count-in");
  job.length = readLength(line, job);
  if (const auto grid = line.value("--quantize")) {
    const auto found = quantizeGrids.find(*grid);
    if (found == quantizeGrids.end()) throw UsageError("--quantize must be 1/4, 1/8, 1/8t, 1/16, 1/16t or 1/32");
    job.quantizeDivision = found->second;
  }
  job.saveName = line.value("--save");
  // npos comes back for an empty name as well as for one of spaces and tabs alone.
  if (job.saveName && job.saveName->find_first_not_of(" \t") == std::string::npos)
    throw UsageError("--save needs a name");
  if (const auto out = line.value("--out")) {
    job.out = *out;
    // A bare file name has an empty parent path and lands in the current folder, so there is no
    // folder to look for.
    const std::filesystem::path folder = job.out->parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder))
      throw UsageError("--out: there is no folder " + folder.string());
  }
  job.json = line.has("--json");
  job.connectPorts = !line.has("--no-connect");
  job.server = readServer(line);
  job.audio = line.has("--audio");
  job.audioSource = line.value("--audio-source");
  if (job.audioSource && !job.audio) throw UsageError("--audio-source names the sound --audio records: give --audio");
  if (job.audioSource && job.audioSource->empty()) throw UsageError("--audio-source needs a capture source's name");
  // A stem lives in the store beside its loop: without the loop saved it would be lost.
  if (job.audio && !job.saveName)
    throw UsageError("--audio keeps the keyboard's sound with the loop: give --save NAME");
  return job;
}

} // namespace zemtrio
