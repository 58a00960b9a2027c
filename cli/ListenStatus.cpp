#include "ListenStatus.h"

#include "NoteArgument.h"
#include "TheoryJson.h"

namespace zemtrio {

namespace ListenStatus {

std::string spokenName(const DetectedChord& chord) {
  if (chord.name == chord.tonic) return chord.tonic + " major";
  if (chord.name == chord.tonic + "m") return chord.tonic + " minor";
  return chord.name;
}

std::string line(const ListenEngine& listener) {
  std::string notes;
  for (int midi : listener.physicallyHeldMIDIs())
    notes += (notes.empty() ? "" : " ") + noteNameWithOctave(midi, listener.keyTonic);
  if (!listener.candidate()) return notes;
  const std::string name = spokenName(*listener.candidate());
  return notes.empty() ? name : name + "  " + notes;
}

nlohmann::ordered_json json(const ListenEngine& listener, double time) {
  const std::set<int>& held = listener.physicallyHeldMIDIs();
  return {{"time", time},
          {"held", std::vector<int>(held.begin(), held.end())},
          {"candidate", TheoryJson::detectedChord<nlohmann::ordered_json>(listener.candidate())},
          {"candidateMIDIs", listener.candidateMIDIs()}};
}

} // namespace ListenStatus

} // namespace zemtrio
