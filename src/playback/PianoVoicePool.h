#pragma once

#include "playback/PianoVoice.h"

#include "platform/audio/AudioGraph.h"
#include "platform/runtime/Executor.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zemtrio {

// The 32 players that sound what is tapped on screen, attached once to a graph. A note takes the first free
// voice, else the one playing longest (its note is cut off). Main executor only; a voice whose buffer has
// played becomes free there (the graph's completions are posted to `main`).
class PianoVoicePool : public std::enable_shared_from_this<PianoVoicePool> {
public:
  static constexpr std::size_t voiceCount = 32;

  // The players are attached to `graph` in `format`, feeding `mixer`, and played.
  static std::shared_ptr<PianoVoicePool> make(AudioGraph& graph, const AudioFormat& format, MixerNode& mixer,
                                              Executor& main);
  PianoVoicePool(const PianoVoicePool&) = delete;
  PianoVoicePool& operator=(const PianoVoicePool&) = delete;

  // Plays `buffer` at `atHostTime` (0 = at once) on the chosen voice, stamped with `sequence`.
  void start(std::uint64_t sequence, std::uint8_t midi, std::shared_ptr<const PCMBuffer> buffer, float volume,
             std::uint64_t atHostTime);
  // Cuts the note stamped `sequence` at once, unless its voice has moved on to another note or is free.
  void release(std::uint64_t sequence);
  // Cuts every note.
  void silence();
  // Plays every player that is not playing (after the server came back, say).
  void playAll();

  const std::array<PianoVoice, voiceCount>& voices() const noexcept { return voices_; }

private:
  explicit PianoVoicePool(Executor& main) : main_(main) {}
  PianoVoice& choose() noexcept;
  static void cut(PianoVoice& voice);

  Executor& main_;
  std::array<PianoVoice, voiceCount> voices_{};
};

} // namespace zemtrio
