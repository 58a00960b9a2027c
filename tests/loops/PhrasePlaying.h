#pragma once

#include "loops/KeyboardHistory.h"
#include "loops/PlayedMessage.h"
#include "loops/TimedMIDIEvent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace zemtrio {

// Phrases as a pianist plays them, for tests: a score in beats, performed at a tempo with human timing.
namespace PhrasePlaying {

// A note of a score, from beat `start` to beat `end`.
struct ScoreNote {
  double start = 0;
  double end = 0;
  int key = 60;
};

using Score = std::vector<ScoreNote>;

// A chord by its root (0-11) and its two upper tones above the root, in semitones.
struct Chord {
  int root = 0;
  int third = 4;
  int fifth = 7;

  std::array<int, 3> tones() const { return {root, root + third, root + fifth}; }
};

inline constexpr Chord C{0, 4, 7};
inline constexpr Chord Am{9, 3, 7};
inline constexpr Chord F{5, 4, 7};
inline constexpr Chord G{7, 4, 7};
inline constexpr Chord Dm{2, 3, 7};

// One chord a bar, bass and triad held through it, and a melody of its tones over each beat; every other bar one
// beat of the melody is two eighths.
inline Score chordPerBar(const std::vector<Chord>& chords, int beatsPerBar, int bars) {
  Score score;
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& chord = chords[static_cast<std::size_t>(bar) % chords.size()];
    const double first = bar * beatsPerBar;
    const double last = first + beatsPerBar - 0.1;
    score.push_back({first, last, 36 + chord.root});
    for (const int tone : chord.tones()) score.push_back({first, last, 60 + tone});
    const std::array<int, 3> tones = chord.tones();
    for (int beat = 0; beat < beatsPerBar; ++beat) {
      const int key = 72 + tones[static_cast<std::size_t>((bar + beat) % 3)];
      if (bar % 2 == 1 && beat == 2) {
        score.push_back({first + beat, first + beat + 0.45, key});
        score.push_back({first + beat + 0.5, first + beat + 0.95, 72 + tones[static_cast<std::size_t>((bar + 3) % 3)]});
      } else {
        score.push_back({first + beat, first + beat + 0.9, key});
      }
    }
  }
  return score;
}

// Bass on beats one and three, the chord on two and four, and a melody note on every beat: a fast left hand.
inline Score stride(const std::vector<Chord>& chords, int bars) {
  Score score;
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& chord = chords[static_cast<std::size_t>(bar) % chords.size()];
    const double first = bar * 4;
    for (const double beat : {0.0, 2.0}) score.push_back({first + beat, first + beat + 0.9, 36 + chord.root});
    for (const double beat : {1.0, 3.0})
      for (const int tone : chord.tones()) score.push_back({first + beat, first + beat + 0.8, 55 + tone});
    for (int beat = 0; beat < 4; ++beat)
      score.push_back({first + beat, first + beat + 0.9, 72 + chord.tones()[static_cast<std::size_t>(beat % 3)]});
  }
  return score;
}

// The score played from `start` seconds at `bpm`, each note-on and note-off up to `jitter` seconds off its beat.
inline std::vector<PlayedMessage> performed(const Score& score, double bpm, double start, double jitter,
                                            unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> off(-jitter, jitter);
  const double beat = 60 / bpm;
  std::vector<PlayedMessage> messages;
  for (const ScoreNote& note : score) {
    const double on = start + note.start * beat + off(random);
    const double release = std::max(start + note.end * beat + off(random), on + 0.02);
    messages.push_back({on, 0x90, static_cast<std::uint8_t>(note.key), 80});
    messages.push_back({release, 0x80, static_cast<std::uint8_t>(note.key), 0});
  }
  std::stable_sort(messages.begin(), messages.end(),
                   [](const PlayedMessage& a, const PlayedMessage& b) { return a.seconds < b.seconds; });
  return messages;
}

// The messages as events timed from `origin`.
inline std::vector<TimedMIDIEvent> timed(const std::vector<PlayedMessage>& messages, double origin = 0) {
  std::vector<TimedMIDIEvent> events;
  for (const PlayedMessage& message : messages)
    events.push_back({Uuid::random(), message.seconds - origin, message.status, message.data1, message.data2});
  return events;
}

inline void append(KeyboardHistory& history, const std::vector<PlayedMessage>& messages) {
  for (const PlayedMessage& message : messages) history.append(message);
}

} // namespace PhrasePlaying

} // namespace zemtrio
