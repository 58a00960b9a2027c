#pragma once

#include "keyboard/ListenEngine.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// What `listen` shows of the listener: a line for people ("C major  C4 E4 G4": the candidate, then the held
// notes, spelled in the key; empty when there is neither), and the JSON object of --json.
namespace ListenStatus {

// A triad as a musician says it ("C major", "A minor"); every other chord by its name ("G7", "C/E").
std::string spokenName(const DetectedChord& chord);

std::string line(const ListenEngine& listener);

// {"time": seconds, "held": [...], "candidate": DetectedChord or null, "candidateMIDIs": [...]}
nlohmann::ordered_json json(const ListenEngine& listener, double time);

} // namespace ListenStatus

} // namespace zemtrio
