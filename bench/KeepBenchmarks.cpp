// "Keep that" on a full keyboard history: ten minutes, and as many messages as it keeps (1,000,000). Goals: a full
// history in some 16 MB; from "keep" to the loop, its chords named, well under 100 ms (it runs on the main thread).
//
// The phrases: a pianist's chords and melody at 120 (some 9 messages a second), alone and under a stream of channel
// pressure that fills the history, as a keyboard with aftertouch sends it; and the worst a device could send, every
// message a note (833 notes a second), in one phrase of ten minutes.

#include "loops/KeyboardHistory.h"
#include "loops/PhraseKeeping.h"
#include "loops/PhrasePlaying.h"
#include "loops/TempoEstimator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <utility>

namespace zemtrio {

namespace {

using namespace PhrasePlaying;

constexpr double tenMinutes = 600;
constexpr double start = 10'000;

KeyboardHistory historyOf(std::vector<PlayedMessage> messages) {
  std::stable_sort(messages.begin(), messages.end(),
                   [](const PlayedMessage& a, const PlayedMessage& b) { return a.seconds < b.seconds; });
  KeyboardHistory history;
  append(history, messages);
  return history;
}

// Ten minutes of C Am F G at 120, the rest of the history channel pressure spread evenly over them.
KeyboardHistory playedWithPressure() {
  std::vector<PlayedMessage> messages = performed(chordPerBar({C, Am, F, G}, 4, 300), 120, start, 0.02, 1);
  const std::size_t pressure = KeyboardHistory::mostMessages - messages.size();
  for (std::size_t i = 0; i < pressure; ++i)
    messages.push_back({start + tenMinutes * static_cast<double>(i) / static_cast<double>(pressure), 0xD0,
                        static_cast<std::uint8_t>(i % 128), 0});
  return historyOf(std::move(messages));
}

// Half a million notes of the chords' tones, one struck every 1.2 ms and held for three of them.
KeyboardHistory floodOfNotes() {
  std::vector<PlayedMessage> messages;
  const std::size_t notes = KeyboardHistory::mostMessages / 2;
  const double spacing = tenMinutes / static_cast<double>(notes);
  const std::array<Chord, 4> chords = {C, Am, F, G};
  for (std::size_t i = 0; i < notes; ++i) {
    const Chord& chord = chords[(i / 4000) % 4];
    const auto key = static_cast<std::uint8_t>(48 + chord.tones()[i % 3] + 12 * static_cast<int>(i % 4));
    const double on = start + spacing * static_cast<double>(i);
    messages.push_back({on, 0x90, key, 80});
    messages.push_back({on + 3 * spacing, 0x80, key, 0});
  }
  return historyOf(std::move(messages));
}

void fullHistoryMemory(benchmark::State& state) {
  for (auto _ : state) {
    KeyboardHistory history;
    for (std::size_t i = 0; i < KeyboardHistory::mostMessages; ++i)
      history.append({start + tenMinutes * static_cast<double>(i) / KeyboardHistory::mostMessages, 0xD0, 64, 0});
    state.counters["messages"] = static_cast<double>(history.size());
    state.counters["MB"] = static_cast<double>(history.memoryBytes()) / 1e6;
    benchmark::DoNotOptimize(history);
  }
}
BENCHMARK(fullHistoryMemory)->Unit(benchmark::kMillisecond);

// One more message into a full history, which lets the oldest go: what the main thread pays per message.
void appendToAFullHistory(benchmark::State& state) {
  KeyboardHistory history = playedWithPressure();
  double seconds = start + tenMinutes;
  for (auto _ : state) {
    seconds += 0.001;
    history.append({seconds, 0xD0, 64, 0});
  }
}
BENCHMARK(appendToAFullHistory);

void keep(benchmark::State& state, const KeyboardHistory& history, PhraseChoice choice) {
  for (auto _ : state) {
    const std::optional<KeptPhrase> kept =
        PhraseKeeping::keep(history, start + tenMinutes + 1, choice, 120, MusicalMeter::fourFour, "Kept");
    state.counters["events"] = static_cast<double>(kept->loop.layers.front().events.size());
    state.counters["bpm"] = kept->loop.bpm;
    state.counters["seconds"] = kept->loop.duration;
    benchmark::DoNotOptimize(kept);
  }
}

void keepTheLastPhraseOverPressure(benchmark::State& state) {
  static const KeyboardHistory history = playedWithPressure();
  keep(state, history, PhraseChoice::lastPhrase);
}
BENCHMARK(keepTheLastPhraseOverPressure)->Unit(benchmark::kMillisecond);

void keepTenMinutesOfPlaying(benchmark::State& state) {
  static const KeyboardHistory history = historyOf(performed(chordPerBar({C, Am, F, G}, 4, 300), 120, start, 0.02, 1));
  keep(state, history, PhraseChoice::lastPhrase);
}
BENCHMARK(keepTenMinutesOfPlaying)->Unit(benchmark::kMillisecond);

void keepTenMinutesOfNotes(benchmark::State& state) {
  static const KeyboardHistory history = floodOfNotes();
  keep(state, history, PhraseChoice::last10Minutes);
}
BENCHMARK(keepTenMinutesOfNotes)->Unit(benchmark::kMillisecond);

// The tempo alone, over ten minutes of the pianist's phrase.
void estimateTheTempo(benchmark::State& state) {
  const std::vector<TimedMIDIEvent> events = timed(performed(chordPerBar({C, Am, F, G}, 4, 300), 120, 0, 0.02, 1));
  for (auto _ : state) benchmark::DoNotOptimize(TempoEstimator::estimate(events));
}
BENCHMARK(estimateTheTempo)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace zemtrio
