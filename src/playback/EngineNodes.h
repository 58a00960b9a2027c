#pragma once

#include "playback/ClickSounds.h"
#include "playback/PianoVoicePool.h"

#include "platform/audio/AudioGraph.h"
#include "platform/runtime/Executor.h"

#include <array>
#include <memory>

namespace zemtrio {

// The audio engine's nodes on one graph, attached once: the instrument mixer with the progression player, the
// 32 live piano voices and the ukulele preview players; the click player on its mixer; the mixer that recorded
// stems will play through. A graph the engine moves away from (the server went) keeps them, silent.
struct EngineNodes {
  static constexpr std::size_t ukulelePreviewCount = 6;

  AudioGraph* graph = nullptr;
  MixerNode* pianoMixer = nullptr;
  MixerNode* clickMixer = nullptr;
  MixerNode* loopMixer = nullptr;
  // The progression and the previews play in the output's format: the sampler resamples from the recordings
  // to it, and nothing resamples twice.
  PlayerNode* progressionPlayer = nullptr;
  PlayerNode* clickPlayer = nullptr;
  std::array<PlayerNode*, ukulelePreviewCount> ukulelePreviewPlayers{};
  std::shared_ptr<PianoVoicePool> pianoVoices;
  ClickSounds clicks;

  // Main executor. Voices play piano notes in `pianoFormat`.
  static EngineNodes build(AudioGraph& graph, const AudioFormat& pianoFormat, Executor& main);
  // Plays every player that is not playing (the progression player is its transport's).
  void playAll() const;
};

} // namespace zemtrio
