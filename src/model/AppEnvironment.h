#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "playback/EngineSamples.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zemtrio {

// What the application model runs on: the backend (sound and MIDI), its executors, the clock, the recordings,
// and where the user's files go. The app gives thread-backed queues and the user's data folder; tests and
// headless sessions give manual executors on a virtual clock and a folder of their own. Everything given must
// outlive the model.
struct AppEnvironment {
  Backend& backend;
  EngineSamples samples;
  Executor& main;
  Executor& midiStateQueue;
  Executor& progressionQueue;
  Executor& progressionMIDIQueue;
  // Where the looper sends the loop's MIDI and the keyboard's clicks from, never waiting for `main`.
  Executor& loopMIDIQueue;
  Executor& ukulelePreviewQueue;
  // The store's own serial queue.
  Executor& storeQueue;
  const Clock& clock;
  // The data folder; none: the user's ("Zemtrio" in the XDG data home).
  std::optional<std::filesystem::path> storeRoot;
  // Where raw recordings and exported files go.
  std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path();
  // Seeds the model's random draws (melody seeds, strum variation); none: the system's random source. A session
  // replayed with the same seed draws the same values.
  std::optional<std::uint64_t> randomSeed;
};

} // namespace zemtrio
