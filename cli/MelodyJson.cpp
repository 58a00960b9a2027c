/*
 * Builds the JSON of a solo as nested arrays; a bar without notes stays in place as an empty
 * array, so an index still names the same bar.
 */
#include "MelodyJson.h"

namespace zemtrio {

using Json = nlohmann::json;

Json melodyJson(const std::vector<std::vector<MelodyNote>>& bars) {
  Json result = Json::array();
  for (const auto& bar : bars) {
    Json notes = Json::array();
    for (const MelodyNote& note : bar)
      notes.push_back({{"midi", note.midi},
                       {"startBeat", note.startBeat},
                       {"durationBeats", note.durationBeats},
                       {"velocity", note.velocity}});
    result.push_back(std::move(notes));
  }
  return result;
}

} // namespace zemtrio
