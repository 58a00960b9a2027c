#pragma once

#include "loops/MusicalMeter.h"
#include "platform/backend/BackendOptions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// What `record` was asked to do, read from its command line.
struct RecordJob {
  double bpm = 120;
  MusicalMeter meter = MusicalMeter::fourFour;
  bool countIn = true;
  std::optional<double> length;
  std::optional<int> quantizeDivision;
  std::optional<std::string> saveName;
  std::optional<std::filesystem::path> out;
  bool json = false;
  bool connectPorts = true;
  AudioServer server = AudioServer::automatic;
  // The keyboard's sound is recorded too: its own capture source, or the one named (--audio-source, a part of its
  // name).
  bool audio = false;
  std::optional<std::string> audioSource;

  double barSeconds() const { return quarterNotesPerBar(meter) * 60 / bpm; }

  // Throws UsageError for a line that asks for nothing it can do.
  static RecordJob read(const std::vector<std::string>& args);
};

} // namespace zemtrio
