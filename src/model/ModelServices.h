#pragma once

#include "model/AppEnvironment.h"

#include "keyboard/ListenEngine.h"
#include "keyboard/MIDIService.h"
#include "playback/NativeAudioEngine.h"
#include "store/LocalStore.h"

#include <memory>

namespace zemtrio {

// The services the model runs on its environment, made in this order: the keyboard's MIDI, the listener that names
// what the keyboard holds, the sound, and the store. The parts of the model use them; none owns them.
struct ModelServices {
  // How long the listener keeps showing a chord after the hands left the keys: long enough to read its name.
  static constexpr double candidateLifetime = 3;

  explicit ModelServices(const AppEnvironment& environment);
  ModelServices(const ModelServices&) = delete;
  ModelServices& operator=(const ModelServices&) = delete;

  std::shared_ptr<MIDIService> midi;
  std::unique_ptr<ListenEngine> listen;
  std::shared_ptr<NativeAudioEngine> audio;
  std::unique_ptr<LocalStore> store;
};

} // namespace zemtrio
