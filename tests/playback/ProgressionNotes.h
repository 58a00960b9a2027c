#pragma once

#include "loops/MIDIFileImport.h"
#include "playback/ProgressionMIDIScheduler.h"
#include "progression/ProgressionSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zemtrio {

// The notes of a progression of block chords as `export-midi` writes them and as the MIDI transport stamps them,
// against those a device received from `zemtrio-cli play --midi-out`.
namespace ProgressionNotes {

// The note-ons and note-offs of a Standard MIDI File, every track's, by time.
inline std::vector<TimedMIDIEvent> inFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<TimedMIDIEvent> notes;
  for (const LoopLayer& layer : MIDIFileImport::layers(MIDIFileImport::read(bytes)))
    notes.insert(notes.end(), layer.events.begin(), layer.events.end());
  std::erase_if(notes, [](const TimedMIDIEvent& event) {
    return event.kind() != MIDIMessageKind::noteOn && event.kind() != MIDIMessageKind::noteOff;
  });
  std::ranges::stable_sort(notes, {}, &TimedMIDIEvent::time);
  return notes;
}

// What the transport stamps for `bars` bars of the chords at `bpm`: the scheduler's events for the same bars, in
// seconds from the start.
inline std::vector<ProgressionMIDIScheduler::Event> stamped(const std::vector<std::string>& chords, double bpm,
                                                            int bars) {
  ProgressionPlaybackSnapshot snapshot;
  for (const std::string& chord : chords) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = bpm;
  ProgressionSequence sequence(snapshot);
  ProgressionMIDIScheduler scheduler;
  while (sequence.barNumber() < bars) sequence.prepare(sequence.nextBarStart(), scheduler);
  return scheduler.take(1e9);
}

inline bool isNote(const std::array<std::uint8_t, 3>& bytes) { return (bytes[0] & 0xE0) == 0x80; }

// The notes received (their first three bytes, in the order they came) are those the file holds and the transport
// stamped: each a note-on or a note-off as written (a note-on of velocity 0 is a note-off), on its key.
inline void expectTheSameNotes(const std::vector<std::array<std::uint8_t, 3>>& received,
                               const std::vector<TimedMIDIEvent>& exported,
                               const std::vector<ProgressionMIDIScheduler::Event>& stamps) {
  const auto listed = [](const auto& notes, auto key) {
    std::string text;
    for (const auto& note : notes) text += std::to_string(key(note)) + " ";
    return text;
  };
  ASSERT_EQ(received.size(), exported.size())
      << "received " << listed(received, [](const auto& bytes) { return bytes[1]; }) << "; written "
      << listed(exported, [](const TimedMIDIEvent& event) { return event.data1; });
  ASSERT_EQ(received.size(), stamps.size());
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(i);
    const bool on = (received[i][0] & 0xF0) == 0x90 && received[i][2] > 0;
    EXPECT_EQ(on, exported[i].kind() == MIDIMessageKind::noteOn);
    EXPECT_EQ(received[i][1], exported[i].data1);
    EXPECT_EQ(received[i][1], stamps[i].midi);
  }
}

} // namespace ProgressionNotes

} // namespace zemtrio
