// People command "render": bounces a progression through the sample renderer, as the app plays it,
// into a WAV (32-bit float or 16-bit), m4a, FLAC or Opus file, with the release of the last notes.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "UsageError.h"

#include "sampler/PCM16WaveWriter.h"
#include "sampler/ProgressionPCMRenderer.h"

#include "platform/audiofile/AudioFileReader.h"
#include "platform/audiofile/AudioFileWriter.h"
#include "progression/ProgressionSequence.h"
#include "sampler/CachedPianoNotes.h"
#include "sampler/DecodedSampleCache.h"
#include "sampler/PianoBankLoader.h"
#include "sampler/SampleResources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace zemtrio {

namespace {

// About 1.5 s of audio at a time.
constexpr std::size_t chunkFrames = 65536;
// Bars are handed to the renderer this far ahead of the chunk being rendered; a humanised note may start 6 ms
// before its bar.
constexpr double lookAhead = 0.1;
constexpr int maximumBars = 10'000;
// Sample rates a file may have (as a sound card's).
constexpr int lowestRate = 8'000;
constexpr int highestRate = 192'000;
// The one rate of an .opus file.
constexpr int opusRate = 48'000;
// Renders of more audio than this show a progress bar on a terminal.
constexpr double longRenderSeconds = 60;

struct RenderJob {
  enum class Encoding { floatWave, sixteenBitWave, aac, flac, opus };

  ProgressionPlaybackSnapshot snapshot;
  int bars = 0;
  std::filesystem::path out;
  Encoding encoding = Encoding::floatWave;
  // The file's sample rate; none: the recordings' own.
  std::optional<double> rate;
};

RenderJob readJob(const std::vector<std::string>& args) {
  const CommandLine line(args,
                         {"--instrument", "--style", "--ukulele-style", "--bpm", "--bars", "--difficulty",
                          "--solo-loop", "--seed", "--key", "--mode", "--format", "--rate", "--out"},
                         {"--melody", "--no-accompaniment"});
  RenderJob job;
  job.snapshot = readPlaybackSnapshot(line);
  job.bars = line.intValue("--bars", static_cast<int>(job.snapshot.steps.size()));
  if (job.bars < 1 || job.bars > maximumBars)
    throw UsageError("--bars must be 1-" + std::to_string(maximumBars) + ", not " + std::to_string(job.bars));
  if (line.value("--rate")) {
    const int rate = line.intValue("--rate", 0);
    if (rate < lowestRate || rate > highestRate)
      throw UsageError("--rate must be " + std::to_string(lowestRate) + "-" + std::to_string(highestRate) +
                       " Hz, not " + std::to_string(rate));
    job.rate = rate;
  }
  job.out = line.required("--out");
  std::string extension = job.out.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const std::map<std::string, RenderJob::Encoding> encodings{{".wav", RenderJob::Encoding::floatWave},
                                                             {".m4a", RenderJob::Encoding::aac},
                                                             {".flac", RenderJob::Encoding::flac},
                                                             {".opus", RenderJob::Encoding::opus}};
  const auto encoding = encodings.find(extension);
  if (encoding == encodings.end()) throw UsageError("--out must name a .wav, .m4a, .flac or .opus file");
  const auto format = line.value("--format");
  if (format && extension != ".wav") throw UsageError("--format applies to WAV files only");
  if (format && *format != "float" && *format != "16")
    throw UsageError("--format must be float or 16, not '" + *format + "'");
  job.encoding = format == "16" ? RenderJob::Encoding::sixteenBitWave : encoding->second;
  if (job.encoding == RenderJob::Encoding::opus) {
    if (job.rate && *job.rate != opusRate)
      throw UsageError("--rate must be " + std::to_string(opusRate) + " for an .opus file (Opus runs at 48 kHz), not " +
                       std::to_string(static_cast<int>(*job.rate)));
    job.rate = opusRate;
  }
  return job;
}

// The piano keys whose samples the render plays: the nearest recorded key (21-108) of every note planned.
// Bars are planned twice, here and while rendering; planning is cheap next to decoding samples.
std::set<int> pianoKeysPlayed(const RenderJob& job) {
  struct Keys final : ProgressionNoteSink {
    std::set<int> played;
    void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double) override {
      for (const ProgressionPlaybackNotePlan& plan : plans)
        played.insert(std::clamp(plan.midi, SampleResources::lowestPianoNote, SampleResources::highestPianoNote));
    }
  } keys;
  ProgressionSequence sequence(job.snapshot);
  while (sequence.barNumber() < job.bars) sequence.prepare(sequence.nextBarStart(), keys);
  return keys.played;
}

// Only the samples the render plays are loaded, each on its own thread: every note finds the same nearest key as in
// the app's full bank of 88, so the audio is the same; C, G, Am, F with a melody plays 18 of the 88. They come from
// the decoded sample cache once a render has decoded them.
SampleBank loadPianoBank(const DecodedSampleCache& cache, const std::filesystem::path& samples,
                                    const AudioFormat& recorded, double rate, const std::set<int>& keys) {
  std::map<int, std::future<std::shared_ptr<const NoteSample>>> loads;
  for (int key : keys)
    loads.emplace(key, std::async(std::launch::async, [&, key] {
                    return CachedPianoNotes::sample(cache, samples, key, recorded, rate);
                  }));
  SampleBank bank;
  for (auto& [key, load] : loads)
    if (std::shared_ptr<const NoteSample> sample = load.get()) bank.samples.emplace(key, std::move(sample));
  return bank;
}

SampleBank loadBank(const RenderJob& job, const DecodedSampleCache& cache,
                               const std::filesystem::path& samples, const AudioFormat& recorded, double rate) {
  if (job.snapshot.instrument == Instrument::ukulele) return SampleBank::ukulele(samples);
  return loadPianoBank(cache, samples, recorded, rate, pianoKeysPlayed(job));
}

// The file being written, whichever its kind.
class Output {
public:
  Output(const RenderJob& job, const AudioFormat& format) : writer_(open(job, format)) {}

  void write(const PCMBuffer& buffer) {
    std::visit([&](auto& writer) { writer.write(buffer); }, writer_);
  }
  void close() {
    std::visit([](auto& writer) { writer.close(); }, writer_);
  }

private:
  using Writer = std::variant<AudioFileWriter, PCM16WaveWriter>;

  static Writer open(const RenderJob& job, const AudioFormat& format) {
    switch (job.encoding) {
    case RenderJob::Encoding::sixteenBitWave:
      return Writer(std::in_place_type<PCM16WaveWriter>, job.out, format);
    case RenderJob::Encoding::aac:
      return Writer(std::in_place_type<AudioFileWriter>, job.out, AudioFileType::m4a, format);
    case RenderJob::Encoding::flac:
      return Writer(std::in_place_type<AudioFileWriter>, job.out, AudioFileType::flac, format);
    case RenderJob::Encoding::opus:
      return Writer(std::in_place_type<AudioFileWriter>, job.out, AudioFileType::opus, format);
    case RenderJob::Encoding::floatWave:
      break;
    }
    return Writer(std::in_place_type<AudioFileWriter>, job.out, AudioFileType::wav, format);
  }

  Writer writer_;
};

// A bar on stderr that fills as frames are rendered; shown only on a terminal and for long renders.
class Progress {
public:
  Progress(std::int64_t expectedFrames, double sampleRate)
      : expected_(expectedFrames),
        shown_(isatty(STDERR_FILENO) != 0 && static_cast<double>(expectedFrames) > longRenderSeconds * sampleRate) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() {
    if (shown_) std::cerr << "\r\033[K" << std::flush;
  }

  void update(std::int64_t frame) {
    const auto percent =
        static_cast<int>(std::min<std::int64_t>(100, frame * 100 / std::max<std::int64_t>(1, expected_)));
    if (!shown_ || percent == percent_) return;
    percent_ = percent;
    const std::size_t filled = static_cast<std::size_t>(percent) * width / 100;
    std::cerr << "\rrendering [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << percent
              << "%" << std::flush;
  }

private:
  static constexpr std::size_t width = 40;
  std::int64_t expected_;
  bool shown_;
  int percent_ = -1;
};

// Pulls the bars from the sequence one at a time, just ahead of the rendering, and stops after the last bar's
// releases: the file is `bars` bars long, or longer by the tail of the notes still sounding. The file takes one
// chunk on another thread while the next is rendered.
void bounce(const RenderJob& job, ProgressionPCMRenderer& renderer, Output& output) {
  ProgressionSequence sequence(job.snapshot);
  const double rate = renderer.sampleRate();
  const double barLength = ProgressionSequence::barDuration(job.snapshot.bpm);
  Progress progress(std::llround(job.bars * barLength * rate), rate);
  std::array<PCMBuffer, 2> chunks{PCMBuffer({rate, renderer.channels()}, chunkFrames),
                                  PCMBuffer({rate, renderer.channels()}, chunkFrames)};
  std::future<void> writing;
  std::optional<std::int64_t> total;
  for (std::size_t next = 0; !total || renderer.frame() < *total; next = 1 - next) {
    const double horizon = static_cast<double>(renderer.frame() + std::int64_t{chunkFrames}) / rate + lookAhead;
    while (sequence.barNumber() < job.bars && sequence.nextBarStart() < horizon)
      sequence.prepare(sequence.nextBarStart(), renderer);
    if (!total && sequence.barNumber() == job.bars)
      total = std::max<std::int64_t>(std::llround(sequence.nextBarStart() * rate), renderer.lastEnd());
    const std::int64_t left = total ? *total - renderer.frame() : std::int64_t{chunkFrames};
    renderer.render(chunks[next], static_cast<std::size_t>(std::min<std::int64_t>(left, chunkFrames)));
    if (writing.valid()) writing.get();
    writing = std::async(std::launch::async, [&output, &chunk = chunks[next]] { output.write(chunk); });
    progress.update(renderer.frame());
  }
  writing.get();
  output.close();
}

int renderCommand(const std::vector<std::string>& args) {
  const RenderJob job = readJob(args);
  const std::filesystem::path samples = SampleResources::directory();
  const DecodedSampleCache cache;
  const AudioFormat recorded = CachedPianoNotes::recordedFormat(cache, samples);
  const AudioFormat format{job.rate.value_or(recorded.sampleRate), recorded.channelCount};
  // Opened first, so that an unwritable path fails before the samples load; once opened, a failure removes
  // the unfinished file.
  std::optional<Output> output(std::in_place, job, format);
  try {
    ProgressionPCMRenderer renderer(format.sampleRate, format.channelCount,
                                    loadBank(job, cache, samples, recorded, format.sampleRate));
    bounce(job, renderer, *output);
  } catch (...) {
    output.reset();
    // Only a regular file is ours to remove: a device, a FIFO or a link named by --out stays.
    std::error_code ignored;
    if (std::filesystem::symlink_status(job.out, ignored).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(job.out, ignored);
    throw;
  }
  return 0;
}

} // namespace

void addSoundCommands(CommandTable& commands) {
  commands["render"] = {"render [--instrument piano|ukulele] [--style S] [--ukulele-style S] [--bpm N] [--bars N] "
                        "[--melody] [--no-accompaniment] [--difficulty D] [--solo-loop L] [--seed N] "
                        "[--key TONIC --mode major|minor] [--format float|16] [--rate HZ] "
                        "--out FILE.wav|FILE.m4a|FILE.flac|FILE.opus CHORD...",
                        "Renders the progression as it plays to an audio file (WAV, m4a, FLAC or Opus at 48 kHz).",
                        renderCommand};
}

} // namespace zemtrio
