// How each kind of file the renderer writes encodes the same bounce: the time to encode it, the file's size and how
// close it decodes to the original (signal to noise, in dB). Files encoded elsewhere (FFmpeg's other AAC coder, say)
// are compared with the original as well.
//
// Usage: bounce_coders ORIGINAL.wav [ENCODED...]   (a float WAV as `zemtrio-cli render` writes; Opus needs 48 kHz)

#include "platform/audiofile/AudioFileReader.h"
#include "platform/audiofile/AudioFileWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

using namespace zemtrio;

// One format to try. The name serves both as the row's label and as part of the temporary file's
// name, and the extension carries its own dot.
struct Kind {
  AudioFileType type;
  const char* name;
  const char* extension;
};

// Sums squares over every channel of the original, up to the shorter of the two lengths, so
// decoded needs at least as many channels. Frames are compared index by index with no alignment: a
// shift in time counts as noise. An error a tenth of the signal's size gives a power ratio of 100,
// so 20 dB.
double signalToNoise(const PCMBuffer& original, const PCMBuffer& decoded) {
  double signal = 0;
  double noise = 0;
  for (std::size_t c = 0; c < original.format().channelCount; ++c)
    for (std::size_t i = 0; i < std::min(original.frameLength(), decoded.frameLength()); ++i) {
      const double difference = decoded.channel(c)[i] - original.channel(c)[i];
      signal += original.channel(c)[i] * original.channel(c)[i];
      noise += difference * difference;
    }
  // No difference at all, as from a lossless file, would divide by zero; it is reported as
  // infinity.
  return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

// Decodes the whole file again to measure it. NaN for encodingSeconds marks a file this program
// did not encode, shown as "elsewhere".
void report(const char* name, double encodingSeconds, const std::filesystem::path& file, const PCMBuffer& original) {
  const PCMBuffer decoded = AudioFileReader(file).readAll();
  const std::string encoding = std::isnan(encodingSeconds) ? "elsewhere" : std::to_string(encodingSeconds) + " s";
  std::printf("%-24s encode %-12.12s  %7.1f MB  SNR %5.1f dB  %s\n", name, encoding.c_str(),
              static_cast<double>(std::filesystem::file_size(file)) / 1e6, signalToNoise(original, decoded),
              decoded.frameLength() == original.frameLength() ? "same length" : "length differs");
}

void encode(const Kind& kind, const PCMBuffer& original, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / (std::string("bounce-") + kind.name + kind.extension);
  constexpr std::size_t chunk = 65536;
  const auto started = std::chrono::steady_clock::now();
  AudioFileWriter writer(file, kind.type, original.format());
  // The last piece takes what is left: 150,000 frames go out as 65,536, 65,536 and 18,928.
  for (std::size_t from = 0; from < original.frameLength(); from += chunk) {
    const std::size_t count = std::min(chunk, original.frameLength() - from);
    PCMBuffer piece(original.format(), count);
    piece.setFrameLength(count);
    for (std::size_t c = 0; c < original.format().channelCount; ++c)
      std::copy_n(original.channel(c).begin() + static_cast<std::ptrdiff_t>(from), count, piece.channel(c).begin());
    writer.write(piece);
  }
  // Closed before report opens the file to read it. The clock is read before report runs, so the
  // time covers writing and closing but not decoding.
  writer.close();
  report(kind.name, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), file,
         original);
  std::filesystem::remove(file);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bounce_coders ORIGINAL.wav [ENCODED...]\n");
    return 2;
  }
  try {
    // Its folder also receives the temporary bounces; a bare file name has an empty parent path,
    // which puts them in the working directory.
    const std::filesystem::path wave = argv[1];
    const PCMBuffer original = AudioFileReader(wave).readAll();
    std::printf("%s: %.0f s at %.0f Hz, %zu channels\n", wave.filename().c_str(),
                static_cast<double>(original.frameLength()) / original.format().sampleRate,
                original.format().sampleRate, original.format().channelCount);
    const Kind kinds[] = {{AudioFileType::m4a, "m4a (aac twoloop)", ".m4a"},
                          {AudioFileType::flac, "flac", ".flac"},
                          {AudioFileType::opus, "opus", ".opus"}};
    // At other sample rates Opus is passed over and the remaining kinds still run.
    for (const Kind& kind : kinds)
      if (kind.type != AudioFileType::opus || original.format().sampleRate == 48000)
        encode(kind, original, wave.parent_path());
    for (int i = 2; i < argc; ++i) report(std::filesystem::path(argv[i]).filename().c_str(), NAN, argv[i], original);
  } catch (const std::exception& error) {
    // The first failure ends the run, after the rows already printed.
    std::fprintf(stderr, "bounce_coders: %s\n", error.what());
    return 1;
  }
  return 0;
}
