/*
 * Turns the listener's current state into a line of text or a JSON object; both forms read the
 * held notes and the candidate chord through a const engine and keep no state of their own.
 */
#include "ListenStatus.h"

#include "NoteArgument.h"

#include "codec/TheoryJson.h"

namespace zemtrio {

namespace ListenStatus {

std::string spokenName(const DetectedChord& chord) {
  std::string spoken = chord.tonic;
  if (chord.name == chord.tonic) return spoken.append(" major");
  if (chord.name == chord.tonic + "m") return spoken.append(" minor");
  return chord.name;
}

// Appended piece by piece: GCC at -O3 warns falsely about concatenated temporaries.
std::string line(const ListenEngine& listener) {
  std::string notes;
  for (int midi : listener.physicallyHeldMIDIs()) {
    if (!notes.empty()) notes.append(" ");
    notes.append(noteNameWithOctave(midi, listener.keyTonic));
  }
  if (!listener.candidate()) return notes;
  std::string text = spokenName(*listener.candidate());
  if (!notes.empty()) text.append("  ").append(notes);
  return text;
}

nlohmann::ordered_json json(const ListenEngine& listener, double time) {
  // Bound once so that begin() and end() below belong to the same container. As a std::set it
  // gives the notes in ascending order, without duplicates.
  const std::set<int>& held = listener.physicallyHeldMIDIs();
  return {{"time", time},
          {"held", std::vector<int>(held.begin(), held.end())},
          {"candidate", toJson<nlohmann::ordered_json>(listener.candidate())},
          {"candidateMIDIs", listener.candidateMIDIs()}};
}

} // namespace ListenStatus

} // namespace zemtrio
