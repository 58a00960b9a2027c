#pragma once

#include "playback/PianoVoice.h"

#include "platform/audio/AudioGraph.h"
#include "platform/runtime/Executor.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zemtrio {

// The 32 players that sound what is tapped on screen and held on the computer's keys, attached once to a graph. A
// note takes the first free voice, else the one playing longest (its note is cut off). Main executor only; a voice
// whose buffer has played becomes free there (the graph's completions are posted to `main`).
class PianoVoicePool : public std::enable_shared_from_this<PianoVoicePool> {
public:
  static constexpr std::size_t voiceCount = 32;
  // A note let go keeps its voice this long after its fade: longer than any server's cycle (8192 frames at 22.05 kHz
  // last 0.37 s), so that the fade has played before the voice is cut.
  static constexpr double fadeSeconds = 0.5;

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
  // Lets the note stamped `sequence` go without a click: its gain falls to silence over the graph's next cycle (a
  // player ramps every change of its volume) and its voice is stopped and freed after `fadeSeconds`; the same
  // exceptions.
  void fadeOut(std::uint64_t sequence);
  // Cuts every note.
  void silence();
  // Plays every voice holding a note that is not playing (after the server came back, say).
  void playAll();

  const std::array<PianoVoice, voiceCount>& voices() const noexcept { return voices_; }

private:
  explicit PianoVoicePool(Executor& main) : main_(main) {}
  PianoVoice& choose() noexcept;
  void endFaded(std::uint64_t sequence);
  static void cut(PianoVoice& voice);

  Executor& main_;
  std::array<PianoVoice, voiceCount> voices_{};
};

} // namespace zemtrio
