// make-samples SOUNDFONT OUTPUT: renders the sample resources into OUTPUT at build time. The piano: General
// MIDI program 0 at every note 21-108, AAC in "Piano88/MIDI-<note>.m4a". The ukulele: program 24 (nylon
// guitar) at the notes of UkuleleSampleMap, WAV in "Ukulele/<name>.wav".

#include "SampleRenderer.h"

#include "platform/audiofile/AudioFileType.h"
#include "platform/audiofile/AudioFileWriter.h"
#include "sampler/SampleResources.h"
#include "sampler/UkuleleSampleMap.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr double sampleRate = 44100;
constexpr int velocity = 100;
constexpr int pianoProgram = 0;
constexpr int nylonGuitarProgram = 24;
// A previewed ukulele note holds 1.6 s and then releases for 0.4 s; the string is let go just after that.
constexpr SampleRenderer::Timing ukuleleTiming{2.5, 2.0, 0.02};

struct Job {
  int program;
  int midi;
  SampleRenderer::Timing timing;
  std::filesystem::path file;
  AudioFileType type;
};

// Low strings ring longest: 4 s at the bottom down to 1.2 s at the top keeps the decoded bank near 80 MB.
// The key goes up 0.5 s before the end so that the damper's release is in the file.
SampleRenderer::Timing pianoTiming(int midi) {
  const double position = static_cast<double>(midi - SampleResources::lowestPianoNote) /
                          (SampleResources::highestPianoNote - SampleResources::lowestPianoNote);
  const double length = 4.0 - 2.8 * position;
  return {length, length - 0.5, 0.02};
}

std::vector<Job> jobs(const std::filesystem::path& output) {
  std::vector<Job> result;
  for (int midi = SampleResources::lowestPianoNote; midi <= SampleResources::highestPianoNote; ++midi)
    result.push_back(
        {pianoProgram, midi, pianoTiming(midi), SampleResources::pianoFile(output, midi), AudioFileType::m4a});
  for (const UkuleleSampleMap::File& file : UkuleleSampleMap::files)
    result.push_back({nylonGuitarProgram, file.midi, ukuleleTiming, SampleResources::ukuleleFile(output, file.name),
                      AudioFileType::wav});
  return result;
}

// One renderer per thread, made one after the other because FluidSynth's set-up is not thread-safe; each
// thread takes the next job until none is left or one has failed.
void renderAll(const std::filesystem::path& soundFont, const std::vector<Job>& work) {
  std::vector<std::unique_ptr<SampleRenderer>> renderers;
  for (unsigned k = 0; k < std::max(1U, std::thread::hardware_concurrency()); ++k)
    renderers.push_back(std::make_unique<SampleRenderer>(soundFont, sampleRate));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto worker = [&](SampleRenderer& renderer) {
    try {
      for (std::size_t i = next++; i < work.size() && !failed; i = next++) {
        const Job& job = work[i];
        const PCMBuffer buffer = renderer.render(job.program, job.midi, velocity, job.timing);
        AudioFileWriter writer(job.file, job.type, buffer.format());
        writer.write(buffer);
        writer.close();
      }
    } catch (const std::exception& error) {
      if (!failed.exchange(true)) std::cerr << "make-samples: " << error.what() << '\n';
    }
  };
  std::vector<std::jthread> threads;
  for (const auto& renderer : renderers) threads.emplace_back(worker, std::ref(*renderer));
  threads.clear();
  if (failed) throw std::runtime_error("rendering failed");
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-samples SOUNDFONT OUTPUT\n";
    return 2;
  }
  const std::filesystem::path output = argv[2];
  try {
    std::filesystem::create_directories(output / "Piano88");
    std::filesystem::create_directories(output / "Ukulele");
    renderAll(argv[1], jobs(output));
  } catch (const std::exception& error) {
    std::cerr << "make-samples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
