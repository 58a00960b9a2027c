/*
 * Fetches piano notes through the sample cache: recordedFormat gives the format that sample and
 * buffer take as `recorded`. The decoder of a note is only handed over, and the cache runs it when
 * it holds no usable entry. Notes that come back are checked against the wanted format, whether
 * mapped or newly decoded.
 */
#include "sampler/CachedPianoNotes.h"

#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/PlatformError.h"
#include "sampler/PianoBankLoader.h"
#include "sampler/SampleResources.h"

#include <optional>

namespace zemtrio {

namespace CachedPianoNotes {

AudioFormat recordedFormat(const DecodedSampleCache& cache, const std::filesystem::path& samples) {
  const std::filesystem::path file = SampleResources::pianoFile(samples, 60);
  try {
    if (auto middleC = cache.sample(file, std::nullopt,
                                    [&] { return std::make_shared<const PCMBuffer>(AudioFileReader(file).readAll()); }))
      return {middleC->sampleRate(), middleC->channelCount()};
  } catch (const PlatformError&) {
  }
  // Reached when middle C comes back empty as well as when PlatformError is thrown; other
  // exceptions pass through.
  return {44100, 2};
}

// Entries at the recordings' own rate are named without one.
std::shared_ptr<const NoteSample> sample(const DecodedSampleCache& cache, const std::filesystem::path& samples,
                                         int midi, const AudioFormat& recorded, double sampleRate) {
  const std::filesystem::path file = SampleResources::pianoFile(samples, midi);
  const PianoBankLoader::Decoder decode =
      PianoBankLoader::atRate([&](int note) { return PianoBankLoader::load(samples, note, recorded); }, sampleRate);
  // For a 44100 Hz recording, 44100 asks for the entry without a rate, while 48000 goes along and
  // becomes part of the entry's name.
  const std::optional<double> converted = sampleRate == recorded.sampleRate ? std::nullopt : std::optional(sampleRate);
  std::shared_ptr<const NoteSample> note = cache.sample(file, converted, [&] { return decode(midi); });
  // The cache compares no rate for an entry asked for without one, and no channel counts, so both
  // are checked here.
  if (note)
    PianoBankLoader::requireFormat(file, {note->sampleRate(), note->channelCount()},
                                   {sampleRate, recorded.channelCount});
  return note;
}

std::shared_ptr<const PCMBuffer> buffer(const DecodedSampleCache& cache, const std::filesystem::path& samples, int midi,
                                        const AudioFormat& recorded, double sampleRate) {
  const std::shared_ptr<const NoteSample> note = sample(cache, samples, midi, recorded, sampleRate);
  return note ? note->buffer() : nullptr;
}

} // namespace CachedPianoNotes

} // namespace zemtrio
