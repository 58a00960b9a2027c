#include "playback/PianoVoicePool.h"

#include "platform/runtime/Weakly.h"

#include <algorithm>

namespace zemtrio {

std::shared_ptr<PianoVoicePool> PianoVoicePool::make(AudioGraph& graph, const AudioFormat& format, MixerNode& mixer,
                                                     Executor& main) {
  std::shared_ptr<PianoVoicePool> pool(new PianoVoicePool(main));
  for (PianoVoice& voice : pool->voices_) {
    voice.player = &graph.attachPlayer(format, mixer);
    voice.player->play();
  }
  return pool;
}

void PianoVoicePool::start(std::uint64_t sequence, std::uint8_t midi, std::shared_ptr<const PCMBuffer> buffer,
                           float volume, std::uint64_t atHostTime) {
  PianoVoice& voice = choose();
  voice.midi = midi;
  voice.sequence = sequence;
  voice.player->setVolume(volume);
  const auto index = static_cast<std::size_t>(&voice - voices_.data());
  // The graph's executor: the voice is freed on the main one, if it still plays this note.
  auto onPlayed = [weakPool = weak_from_this(), &main = main_, index, sequence] {
    main.post(weakly(weakPool, [index, sequence](PianoVoicePool& pool) {
      PianoVoice& finished = pool.voices_[index];
      // The completion of a displaced note can arrive after its voice was taken again: if note 39
      // took the voice of note 7, 7 does not match 39 and the new note stays marked as playing.
      if (finished.sequence == sequence) finished.midi.reset();
    }));
  };
  voice.player->scheduleBuffer(std::move(buffer), {.atHostTime = atHostTime, .interrupts = true}, std::move(onPlayed));
  voice.player->play();
}

void PianoVoicePool::release(std::uint64_t sequence) {
  // A freed voice keeps its last number, so midi must be checked too.
  for (PianoVoice& voice : voices_)
    if (voice.sequence == sequence && voice.midi) cut(voice);
}

void PianoVoicePool::fadeOut(std::uint64_t sequence) {
  const auto voice = std::ranges::find_if(
      voices_, [sequence](const PianoVoice& each) { return each.sequence == sequence && each.midi; });
  if (voice == voices_.end()) return;
  voice->player->setVolume(0);
  main_.postAfter(fadeSeconds, weakly(weak_from_this(), [sequence](PianoVoicePool& pool) { pool.endFaded(sequence); }));
}

// Stopped, not played again as a cut voice is: a player that plays on at no volume would start its next note from
// silence, ramping over that note's first cycle; a stopped one starts it at its own volume.
void PianoVoicePool::endFaded(std::uint64_t sequence) {
  for (PianoVoice& voice : voices_) {
    if (voice.sequence != sequence || !voice.midi) continue;
    voice.player->stop();
    voice.midi.reset();
  }
}

void PianoVoicePool::silence() {
  for (PianoVoice& voice : voices_) cut(voice);
}

// A free voice plays when it takes its next note.
void PianoVoicePool::playAll() {
  for (PianoVoice& voice : voices_)
    if (voice.midi) voice.player->play();
}

PianoVoice& PianoVoicePool::choose() noexcept {
  const auto free = std::find_if(voices_.begin(), voices_.end(), [](const PianoVoice& voice) { return !voice.midi; });
  if (free != voices_.end()) return *free;
  // The smallest number marks the oldest note only if callers pass rising numbers: with 5 to 36
  // playing, the voice of 5 is taken.
  return *std::min_element(voices_.begin(), voices_.end(),
                           [](const PianoVoice& a, const PianoVoice& b) { return a.sequence < b.sequence; });
}

// Stopping drops the note at once; playing again readies the voice for the next.
void PianoVoicePool::cut(PianoVoice& voice) {
  voice.player->stop();
  voice.player->play();
  voice.midi.reset();
}

} // namespace zemtrio
