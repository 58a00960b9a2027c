#pragma once

#include <set>

namespace zemtrio {

// What a transport reports to the application model about the moment being heard.
struct ProgressionPosition {
  // Index into the snapshot's steps of the bar being heard.
  int barIndex = 0;
  // MIDI notes whose key is down (accompaniment and melody).
  std::set<int> sounding;
  // The melody notes among them (always empty for MIDI output).
  std::set<int> melody;

  bool operator==(const ProgressionPosition&) const = default;
};

} // namespace zemtrio
