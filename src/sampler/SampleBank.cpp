/*
 * Builds the sample sets for piano and ukulele and finds the recording closest to a note. The
 * piano set tolerates gaps, which nearest() bridges with a neighbouring note, while the ukulele
 * set is complete or not made at all.
 */
#include "sampler/SampleBank.h"

#include "sampler/BufferedNoteSample.h"

#include "platform/audiofile/AudioFileReader.h"
#include "sampler/SampleResources.h"
#include "sampler/UkuleleSampleMap.h"

#include <iterator>

namespace zemtrio {

namespace {

// The audio engine's error for ukulele samples that cannot all be used.
constexpr int ukuleleUnavailable = 12;
constexpr const char* ukuleleUnavailableMessage = "Ukulele samples could not be loaded. Reopen Zemtrio and try again.";

} // namespace

// With recordings at 60 and 64, note 61 gets 60 (3 up, 1 down) and note 62 gets 64 (2 each way).
// The pointer leads into `samples` and lasts only as long as that entry.
const std::pair<const int, std::shared_ptr<const NoteSample>>* SampleBank::nearest(int midi) const {
  const auto above = samples.lower_bound(midi);
  if (above == samples.begin()) return above == samples.end() ? nullptr : &*above;
  const auto below = std::prev(above);
  if (above == samples.end()) return &*below;
  // Widened first, so that an extreme `midi` cannot overflow the subtraction.
  const long long upward = static_cast<long long>(above->first) - midi;
  const long long downward = static_cast<long long>(midi) - below->first;
  return upward <= downward ? &*above : &*below;
}

SampleBank SampleBank::piano(const PianoBank& bank) {
  SampleBank result;
  for (const auto& [midi, buffer] : bank.buffers)
    if (auto sample = BufferedNoteSample::make(buffer)) result.samples.emplace(midi, std::move(sample));
  return result;
}

SampleBank SampleBank::ukulele(const std::filesystem::path& samplesFolder) {
  SampleBank result{{}, NoteEnvelope::ukulele(), ukuleleGain};
  for (const UkuleleSampleMap::File& file : UkuleleSampleMap::files) {
    AudioFileReader reader(SampleResources::ukuleleFile(samplesFolder, file.name));
    auto sample = BufferedNoteSample::make(std::make_shared<const PCMBuffer>(reader.readAll()));
    // Errors from the reader pass through unchanged; this one covers a file that was read but gave
    // no sample.
    if (!sample) throw PlatformError(PlatformError::audioDomain, ukuleleUnavailable, ukuleleUnavailableMessage);
    result.samples.emplace(file.midi, std::move(sample));
  }
  return result;
}

} // namespace zemtrio
