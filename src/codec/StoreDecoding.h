#pragma once

#include "loops/SavedLoop.h"
#include "progression/SavedProgression.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// How the store reads its lists: record by record, so that one bad record costs only itself. Each record is
// read by its own strict reader, and values that will be sent to an instrument or used as a size are checked:
// a record that fails either is skipped and counted. The envelope itself must read, or DecodingError is thrown.
namespace StoreDecoding {

template <typename Value> struct Salvaged {
  Value value{};
  std::size_t skipped = 0;
};

// The loops of a loops file. Events, layers, chord segments and stems are records of their own; a loop that
// cannot be read without its lists, or with a tempo or length out of range, is skipped whole.
Salvaged<std::vector<SavedLoop>> loops(const nlohmann::json& envelope);
// One loop record of that list, its lists read record by record; nothing when the loop is skipped whole.
std::optional<SavedLoop> loop(const nlohmann::json& record, std::size_t& skipped);
// Whether an event may be sent to an instrument: a channel message within its loop.
bool isPlayable(const TimedMIDIEvent& event, double loopDuration);

// How a load names the records it skipped: "3 records could not be read".
std::string unreadRecords(std::size_t count);

// One progression record of that list, its steps read record by record.
std::optional<SavedProgression> progression(const nlohmann::json& record, std::size_t& skipped);
// The progressions of a progressions file; a step's voicing with a note outside 0-127 is dropped (the step
// then voices its name).
Salvaged<std::vector<SavedProgression>> progressions(const nlohmann::json& envelope);

} // namespace StoreDecoding

} // namespace zemtrio
