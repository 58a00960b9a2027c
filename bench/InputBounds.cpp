// The worst inputs of `zemtrio-cli analyze` and `saved import`: the densest file one loop may hold, files far
// denser than that (refused while they are read), endless input (a device), and an import into the largest store
// the store writes. Each command runs as a process of its own; its wall time and peak memory are printed.
//
// Usage: input_bounds [FOLDER]   (a temporary folder by default; it needs about 1.5 GB)

#include "codec/StoreEncoding.h"
#include "loops/LoopLimits.h"
#include "loops/SavedLoop.h"
#include "midi/MIDITrackWriter.h"
#include "midi/StandardMIDIFile.h"
#include "store/StoreFiles.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zemtrio;
namespace fs = std::filesystem;

constexpr std::uint16_t ticksPerQuarterNote = 480;
// 300 bpm: the analysis cuts eighth notes of a tenth of a second, the most slices a loop can have.
constexpr std::uint8_t tempo300[] = {0x03, 0x0D, 0x40};

// `events` note-ons and note-offs of two- and three-note chords that change every eighth note, so that every slice
// is a chord of its own.
void writeChordFile(const fs::path& path, std::size_t events) {
  static const int roots[] = {0, 5, 7, 9, 2, 4, 11, 3};
  MIDITrackWriter track;
  track.meta(0, 0x51, tempo300);
  std::uint64_t tick = 0;
  std::size_t written = 0;
  for (std::size_t chord = 0; written < events; ++chord, tick += ticksPerQuarterNote / 2) {
    const int root = 48 + roots[chord % 8];
    const int notes[] = {root, root + (chord % 3 == 0 ? 3 : 4), root + 7};
    const std::size_t size = chord % 2 ? 2 : 3;
    for (std::size_t n = 0; n < size && written < events; ++n, ++written)
      track.message(tick, 0x90, static_cast<std::uint8_t>(notes[n]), 90);
    for (std::size_t n = 0; n < size && written < events; ++n, ++written)
      track.message(tick + ticksPerQuarterNote / 2 - 1, 0x80, static_cast<std::uint8_t>(notes[n]), 0);
  }
  const std::vector<std::uint8_t> bytes = standardMIDIFile(1, ticksPerQuarterNote, {track.finish(tick)});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A store as near the largest the store writes as loops of `events` events come.
void writeLargestStore(const fs::path& root) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "Filler";
  loop.duration = 3600;
  LoopLayer layer{Uuid::random(), "Base", {}, false, true};
  for (int i = 0; i < 100'000; ++i)
    layer.events.push_back({Uuid::random(), i * 0.01, static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x90), 60,
                            static_cast<std::uint8_t>(i % 2 ? 0 : 90)});
  loop.layers.push_back(layer);
  std::uintmax_t one = 0;
  StoreEncoding::writeLoops({loop}, [&](std::string_view piece) { one += piece.size(); });
  std::vector<SavedLoop> loops;
  for (std::uintmax_t size = one; size <= StoreEncoding::largestLoopsFileBytes; size += one) {
    loop.id = Uuid::random();
    loops.push_back(loop);
  }
  loops.pop_back();
  StoreFiles(root).saveLoops(loops);
}

void run(const fs::path& folder, const std::string& what, const std::vector<std::string>& arguments) {
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const std::string home = "XDG_DATA_HOME=" + (folder / "data").string();
    std::vector<char*> argv = {const_cast<char*>(ZEMTRIO_CLI_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("errors.txt", "w", stderr)) _exit(127);
    putenv(const_cast<char*>(home.c_str()));
    execv(ZEMTRIO_CLI_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  std::string said;
  std::getline(std::ifstream(folder / "errors.txt"), said);
  std::printf("%-58s exit %d  %7.2f s  peak %6.0f MB  %s\n", what.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024, said.c_str());
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zemtrio-input-bounds";
  fs::create_directories(folder);
  const std::size_t most = LoopLimits::mostEvents;
  writeChordFile(folder / "densest.mid", most);
  writeChordFile(folder / "3M-notes.mid", 6'000'000);
  writeChordFile(folder / "10M-notes.mid", 20'000'000);
  writeChordFile(folder / "30M-notes.mid", 60'000'000);
  for (const char* name : {"densest.mid", "3M-notes.mid", "10M-notes.mid", "30M-notes.mid"})
    std::printf("%s: %.1f MB\n", name, static_cast<double>(fs::file_size(folder / name)) / 1e6);

  run(folder, "analyze densest.mid (1000000 events)", {"analyze", "densest.mid"});
  run(folder, "analyze 3M-notes.mid (refused)", {"analyze", "3M-notes.mid"});
  run(folder, "analyze 30M-notes.mid (refused)", {"analyze", "30M-notes.mid"});
  run(folder, "analyze /dev/zero (refused at 256 MiB)", {"analyze", "/dev/zero"});
  run(folder, "saved import densest.mid into an empty store", {"saved", "import", "densest.mid"});
  run(folder, "saved import 10M-notes.mid (refused)", {"saved", "import", "10M-notes.mid"});
  fs::remove_all(folder / "data");
  writeLargestStore(folder / "data" / "Zemtrio");
  std::printf("largest store: loops.json %.1f MB\n",
              static_cast<double>(fs::file_size(folder / "data" / "Zemtrio" / StoreFiles::loopsFile)) / 1e6);
  run(folder, "saved on the largest store", {"saved"});
  run(folder, "saved import densest.mid into the largest store (refused)", {"saved", "import", "densest.mid"});
  run(folder, "saved on the largest store, after the refusal", {"saved"});
  fs::remove_all(folder);
  return 0;
}
