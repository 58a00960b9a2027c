#pragma once

#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionPosition.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// What `play` shows of each reported position: a line for people ("Bar 2/4  G  G3 B3 D4 | D5": the bar of the
// progression, its chord, the sounding notes spelled in the key, the melody after a bar), and the JSON object of
// --json.
namespace PlayStatus {

std::string line(const ProgressionPosition& position, const ProgressionPlaybackSnapshot& snapshot);

// {"time": host seconds, "barIndex": n, "chord": name, "sounding": [...], "melody": [...]}
nlohmann::ordered_json json(const ProgressionPosition& position, const ProgressionPlaybackSnapshot& snapshot,
                            double time);

// Why playback ended, in the command's words, for the reason the engine or its transport gives in the app's
// (which speak of the app's Play button); a reason it does not know is passed on as it is.
std::string endedBecause(const std::string& reason);

} // namespace PlayStatus

} // namespace zemtrio
