#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace zemtrio {

// Where the sound goes and comes from: the names of the ports our output and input are connected to, which of
// them are playback devices (the rest are other programs', a recorder or a meter), and the keyboard's audio
// source when its ports reach our inputs.
struct AudioRoute {
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;
  std::vector<std::string> playbackDevices{};
  // The capture source's name; empty when the keyboard's audio does not reach our inputs.
  std::string keyboardAudio{};

  // The output names joined with ", "; empty without outputs.
  std::string description() const {
    std::string text;
    for (const std::string& name : outputs) text += (text.empty() ? "" : ", ") + name;
    return text;
  }

  // Whether `next` takes away what we play on or record: a playback device our outputs played on, or the
  // keyboard's audio. Connections other programs make to our ports, or take away, do not.
  bool losesWhatWePlayOn(const AudioRoute& next) const {
    const auto kept = [&](const std::string& device) {
      return std::find(next.playbackDevices.begin(), next.playbackDevices.end(), device) != next.playbackDevices.end();
    };
    return !std::all_of(playbackDevices.begin(), playbackDevices.end(), kept) ||
           (!keyboardAudio.empty() && next.keyboardAudio != keyboardAudio);
  }

  bool operator==(const AudioRoute&) const = default;
};

} // namespace zemtrio
