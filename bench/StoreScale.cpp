// The store of a musician who loops every day for years: `make` writes a loops file of LOOPS loops with EVENTS
// events each (two layers, chord segments, a key) through the store and checks that it reads back equal, `load`
// reads it as the app does at start-up, `damage` copies a store's loops file into another folder with one byte
// changed at a fraction of its length (by default in its first loop, the worst case: everything after it is read
// past the damage). Each prints its wall time and the process's peak memory, so run each in a process of its own.
//
// Usage: store_scale make FOLDER [LOOPS [EVENTS]]   (default 5000 loops of 400 events)
//        store_scale load FOLDER
//        store_scale damage FOLDER DAMAGED_FOLDER [FRACTION]   (default 0.0001)

#include "loops/SavedLoop.h"
#include "store/StoreFiles.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace zemtrio;

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

LoopLayer layer(const char* name, bool isBase, int events, double duration, std::mt19937& random) {
  LoopLayer result{Uuid::random(), name, {}, false, isBase};
  std::uniform_real_distribution<double> time(0, duration - 0.5);
  std::uniform_int_distribution<int> note(36, 96);
  for (int i = 0; i < events / 2; ++i) {
    const double start = time(random);
    const auto key = static_cast<std::uint8_t>(note(random));
    result.events.push_back({Uuid::random(), start, 0x90, key, 90});
    result.events.push_back({Uuid::random(), start + 0.25, 0x80, key, 0});
  }
  std::sort(result.events.begin(), result.events.end(),
            [](const TimedMIDIEvent& a, const TimedMIDIEvent& b) { return a.time < b.time; });
  return result;
}

SavedLoop loop(int index, int events, std::mt19937& random) {
  SavedLoop result;
  result.id = Uuid::random();
  result.name = "Loop " + std::to_string(index);
  result.createdAt = result.updatedAt = Date::now();
  result.bpm = 96;
  result.duration = 20;
  result.layers.push_back(layer("Base", true, events - events / 4, result.duration, random));
  result.layers.push_back(layer("Overdub 1", false, events / 4, result.duration, random));
  result.key = KeyState{"C", KeyMode::major, false};
  for (int bar = 0; bar < 8; ++bar)
    result.chordSegments.push_back(
        {Uuid::random(), bar * 2.5, bar * 2.5 + 2.5, bar % 2 ? "Am" : "C", std::string(bar % 2 ? "vi" : "I")});
  return result;
}

template <typename Work> void timed(const char* what, Work work) {
  const auto started = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  std::printf("%s: %.3f s, peak memory %.0f MB\n", what, elapsed.count(), peakMegabytes());
}

int make(const std::filesystem::path& folder, int loops, int events) {
  std::mt19937 random(7);
  std::vector<SavedLoop> stored;
  stored.reserve(static_cast<std::size_t>(loops));
  for (int i = 0; i < loops; ++i) stored.push_back(loop(i, events, random));
  std::printf("made %d loops of %d events: peak memory %.0f MB\n", loops, events, peakMegabytes());
  timed("save", [&] { StoreFiles(folder).saveLoops(stored); });
  std::printf("loops.json: %.1f MB\n",
              static_cast<double>(std::filesystem::file_size(folder / StoreFiles::loopsFile)) / 1e6);
  bool same = false;
  timed("load back", [&] { same = StoreFiles(folder).loadLoops().value == stored; });
  std::printf("round trip: %s\n", same ? "every loop equal" : "LOOPS DIFFER");
  return same ? 0 : 1;
}

int load(const std::filesystem::path& folder) {
  std::size_t events = 0;
  std::size_t loops = 0;
  timed("load", [&] {
    StoreLoad<std::vector<SavedLoop>> loaded = StoreFiles(folder).loadLoops();
    if (loaded.damage) std::printf("damaged: %s\n", loaded.damage->c_str());
    loops = loaded.value.size();
    for (const SavedLoop& loop : loaded.value)
      for (const LoopLayer& layer : loop.layers) events += layer.events.size();
  });
  std::printf("read %zu loops, %zu events\n", loops, events);
  return 0;
}

int damage(const std::filesystem::path& folder, const std::filesystem::path& damaged, double fraction) {
  std::ifstream in(folder / StoreFiles::loopsFile, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  std::string text = std::move(read).str();
  if (text.empty()) throw std::runtime_error("no loops file in " + folder.string());
  const auto at = static_cast<std::size_t>(static_cast<double>(text.size() - 1) * fraction);
  text[at] = '#';
  std::filesystem::create_directories(damaged);
  std::ofstream(damaged / StoreFiles::loopsFile, std::ios::binary) << text;
  std::printf("byte %zu of %zu changed\n", at, text.size());
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make") return make(argv[2], argc > 3 ? std::stoi(argv[3]) : 5000, argc > 4 ? std::stoi(argv[4]) : 400);
    if (mode == "load" && argc == 3) return load(argv[2]);
    if (mode == "damage" && argc >= 4) return damage(argv[2], argv[3], argc > 4 ? std::stod(argv[4]) : 0.0001);
    std::fprintf(stderr, "usage: store_scale make FOLDER [LOOPS [EVENTS]] | store_scale load FOLDER | store_scale "
                         "damage FOLDER DAMAGED_FOLDER [FRACTION]\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "store_scale: %s\n", error.what());
    return 1;
  }
}
