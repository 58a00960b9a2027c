#pragma once

// What the MIDI stamp benchmarks share, whatever the server: the progression they play, and how they reach the
// MIDI input they play to.

#include "platform/WaitUntil.h"
#include "platform/midi/MIDIPlatform.h"
#include "progression/ProgressionPlaybackSnapshot.h"

namespace zemtrio {

inline constexpr double stampRunBpm = 120;

inline ProgressionPlaybackSnapshot stampRunProgression() {
  ProgressionPlaybackSnapshot snapshot;
  for (const char* chord : {"C", "Am", "F", "G"}) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = stampRunBpm;
  snapshot.style = PianoPlayStyle::blockArpeggio;
  snapshot.melody = true;
  snapshot.seed = 7;
  return snapshot;
}

// The first destination `isTarget` takes, joined to our output port by an all-notes-off (as `play` does with its
// panic), so that the first notes do not wait for the connection; 0 if none appears.
template <typename IsTarget> MIDIEndpointRef joinStampTarget(MIDIPlatform& midi, IsTarget&& isTarget) {
  MIDIEndpointRef destination = 0;
  waitUntil([&] {
    for (const MIDIEndpoint& endpoint : midi.destinations())
      if (isTarget(endpoint)) destination = endpoint.ref;
    return destination != 0;
  });
  if (destination != 0) {
    midi.send(destination, {{0, {0xB0, 123, 0}}});
    waitUntil([&] { return midi.isDrained(); });
  }
  return destination;
}

} // namespace zemtrio
