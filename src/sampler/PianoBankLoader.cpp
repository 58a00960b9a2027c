/*
 * Decodes the piano notes on background threads and gathers them into one PianoBank. The
 * coordinator thread runs decodeAll(), whose workers fill one Outcome per note; bank() sorts these
 * into buffers and failures, and the result is posted to the executor. A stop request, which the
 * jthread's destructor makes, ends the work between notes and drops the completion. load() and
 * atRate() supply the decoders that the workers call.
 */
#include "sampler/PianoBankLoader.h"

#include "platform/audiofile/AudioFileCodecs.h"
#include "platform/audiofile/AudioFileErrorCode.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/audiofile/QuotedFileName.h"
#include "sampler/SampleResources.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Both members stay empty when the decoder returns null or a stop comes before the note; such a
// note ends up in neither map of the bank.
struct Outcome {
  std::shared_ptr<const PCMBuffer> buffer;
  std::optional<PlatformError> error;
};

PlatformError unusable(const std::filesystem::path& file, const std::string& reason) {
  return PlatformError(PlatformError::audioFileDomain, AudioFileErrorCode::invalidData,
                       "The piano sample " + quotedFileName(file) + " " + reason + ".");
}

// Stands for exceptions other than PlatformError, whose own text is not passed on.
PlatformError undecodable(int midi) {
  return PlatformError(PlatformError::audioFileDomain, AudioFileErrorCode::unknown,
                       "The piano sample of MIDI note " + std::to_string(midi) + " could not be decoded.");
}

// Background threads only. Each worker takes the next note until none is left or the loader goes away. An
// exception that left a worker would end the program: every one becomes the note's failure.
std::vector<Outcome> decodeAll(const PianoBankLoader::Decoder& decode, const std::stop_token& stop) {
  // Sized before the threads start and never resized, so each worker writes its own element
  // without a lock.
  std::vector<Outcome> outcomes(SampleResources::pianoNoteCount);
  std::atomic<int> next{0};
  const auto work = [&] {
    // The atomic increment gives each index to one worker only; index 0 is note 21 and 87 is note
    // 108. The stop is looked at before a decode, so one already begun runs to its end.
    for (int i = next++; i < SampleResources::pianoNoteCount && !stop.stop_requested(); i = next++) {
      Outcome& outcome = outcomes[static_cast<std::size_t>(i)];
      const int midi = SampleResources::lowestPianoNote + i;
      try {
        outcome.buffer = decode(midi);
      } catch (const PlatformError& error) {
        outcome.error = error;
      } catch (...) {
        outcome.error = undecodable(midi);
      }
    }
  };
  // hardware_concurrency() may return 0 when the count is not known.
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::jthread> helpers;
  // Counts from 1 because the calling thread works too: 8 threads mean 7 helpers.
  for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work);
  work();
  return outcomes;
}

PianoBank bank(const std::vector<Outcome>& outcomes) {
  PianoBank result;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const int midi = SampleResources::lowestPianoNote + static_cast<int>(i);
    if (outcomes[i].buffer) result.buffers.emplace(midi, outcomes[i].buffer);
    if (outcomes[i].error) result.failures.emplace(midi, *outcomes[i].error);
  }
  return result;
}

} // namespace

PianoBankLoader::PianoBankLoader(std::filesystem::path samples, AudioFormat format, Executor& executor,
                                 Completion completion)
    : PianoBankLoader([samples = std::move(samples), format](int midi) { return load(samples, midi, format); },
                      executor, std::move(completion)) {}

PianoBankLoader::PianoBankLoader(Decoder decode, Executor& executor, Completion completion)
    : coordinator_(
          [decode = std::move(decode), &executor, completion = std::move(completion)](const std::stop_token& stop) {
            const std::vector<Outcome> outcomes = decodeAll(decode, stop);
            // A stopped run has gaps in its outcomes, so nothing is posted. A stop after this test
            // no longer holds the completion back.
            if (stop.stop_requested()) return;
            // Captured by value, because the task may run after the loader and its coordinator are
            // gone.
            executor.post([completion, result = bank(outcomes)] { completion(result); });
          }) {}

AudioFormat PianoBankLoader::pianoFormat(const std::filesystem::path& samples) {
  try {
    return AudioFileReader(SampleResources::pianoFile(samples, 60)).processingFormat();
  } catch (const PlatformError&) {
    return {44100, 2};
  }
}

void PianoBankLoader::requireFormat(const std::filesystem::path& file, const AudioFormat& actual,
                                    const AudioFormat& format) {
  if (actual != format) throw unusable(file, "is not in the piano format");
}

PianoBankLoader::Decoder PianoBankLoader::atRate(PianoDecoder decode, double sampleRate) {
  // The reference points into the parameter `decode`, which ends with this call, so the lambda
  // keeps its own copy of the function.
  if (const auto& decodeAtRate = decode.atRate())
    return [decodeAtRate = *decodeAtRate, sampleRate](int midi) { return decodeAtRate(midi, sampleRate); };
  return [decode = std::move(decode), sampleRate](int midi) {
    std::shared_ptr<const PCMBuffer> buffer = decode(midi);
    // A null buffer is passed on as it is, and one already at the rate is shared rather than
    // copied. The comparison is exact.
    if (!buffer || buffer->format().sampleRate == sampleRate) return buffer;
    return std::make_shared<const PCMBuffer>(AudioFileCodecs::loaded().resampled(*buffer, sampleRate));
  };
}

std::shared_ptr<const PCMBuffer> PianoBankLoader::load(const std::filesystem::path& samples, int midi,
                                                       const AudioFormat& format) {
  // The format and length are checked before readAll(), so a refused file is not read in full. The
  // exceptions thrown here become the note's failure in decodeAll().
  const std::filesystem::path file = SampleResources::pianoFile(samples, midi);
  AudioFileReader reader(file);
  requireFormat(file, reader.processingFormat(), format);
  if (reader.length() == 0) throw unusable(file, "is empty");
  if (reader.length() > std::numeric_limits<std::uint32_t>::max()) throw unusable(file, "is too long");
  return std::make_shared<const PCMBuffer>(reader.readAll());
}

} // namespace zemtrio
