/*
 * Turns the notes a caller marks into the drawn state of an 88-key piano. Both model-facing entry
 * points gather those notes into one set of marks and pass it to the shared builder, which walks
 * the range once from the lowest note up. Horizontal positions come from a running count of white
 * keys, so a face depends on the keys before it. The centring helper uses the same unit, so its
 * result can be compared directly with a face's x.
 */
#include "model/PianoKeyFace.h"

#include "model/AppModel.h"
#include "model/DeckHighlights.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"
#include "theory/SuggestionEngine.h"

namespace zemtrio {

namespace {

int whiteKeysBelow(int midi) {
  int count = 0;
  for (int note = PianoKeyFace::lowest; note < midi; ++note)
    if (!NoteNaming::isBlackKey(note)) ++count;
  return count;
}

// MIDI octaves change at C: note 60 gives 60 / 12 - 1 = 4, so middle C reads C4, while 59 still
// falls in octave 3.
std::string nameWithOctave(int midi, const std::string& spellingKey, TheoryRules rules) {
  return StrictSpelling::spell(NoteNaming::pitchClassOf(midi), spellingKey, rules) + std::to_string(midi / 12 - 1);
}

} // namespace

std::vector<PianoKeyFace> PianoKeyFace::keyboard(const AppModel& model, const DeckHighlights& highlights) {
  Marks marks{model.selectedMIDIs(), highlights.highlightedMIDIs, highlights.highlightedPitchClasses};
  // The set merges the sources, so a note both selected and held counts once.
  marks.pressed.insert(model.externalHeldMIDIs().begin(), model.externalHeldMIDIs().end());
  marks.pressed.insert(model.progressionSoundingMIDIs().begin(), model.progressionSoundingMIDIs().end());
  return keyboard(marks, model.key(), model.settings().showScaleDegrees, model.settings().theoryRules());
}

std::vector<PianoKeyFace> PianoKeyFace::dock(const AppModel& model, const std::set<int>& soundingNotes) {
  return keyboard(Marks{model.externalHeldMIDIs(), soundingNotes, {}}, model.key(), model.settings().showScaleDegrees,
                  model.settings().theoryRules());
}

std::vector<PianoKeyFace> PianoKeyFace::keyboard(const Marks& marks, const KeyState& key, bool showScaleDegrees,
                                                TheoryRules rules) {
  const std::string spellingKey = rules == TheoryRules::strict ? KeySignature::spellingKey(key) : key.tonic;
  std::vector<PianoKeyFace> keys;
  keys.reserve(static_cast<std::size_t>(highest - lowest + 1));
  int below = 0; // the white keys below this one
  for (int midi = lowest; midi <= highest; ++midi) {
    PianoKeyFace face;
    face.midi = midi;
    face.black = NoteNaming::isBlackKey(midi);
    face.width = face.black ? blackKeyShare : 1.0;
    // A black key is centred on the boundary between its white neighbours: note 22 has one white
    // key below it, so it starts at 1 - 0.31 = 0.69 and ends at 1.31.
    face.x = face.black ? below - blackKeyShare / 2 : below;
    face.pressed = marks.pressed.contains(midi);
    face.exact = marks.exact.contains(midi);
    face.chordTone = face.exact || marks.pitchClasses.contains(NoteNaming::pitchClassOf(midi));
    face.accessibleName = nameWithOctave(midi, spellingKey, rules);
    if (face.pressed || face.chordTone)
      face.name = face.pressed || face.exact ? face.accessibleName
                                             : StrictSpelling::spell(NoteNaming::pitchClassOf(midi), spellingKey, rules);
    if (showScaleDegrees) face.degree = SuggestionEngine::scaleDegreeLabel(midi, key).value_or("");
    face.accessibleValue = face.pressed ? "Pressed" : face.chordTone ? "Chord tone" : "";
    // Counted only after the key is placed, so a white key does not include itself in its own
    // offset.
    if (!face.black) ++below;
    keys.push_back(std::move(face));
  }
  return keys;
}

double PianoKeyFace::centreOf(int lowestNote, int highestNote) {
  const double middle = (lowestNote + highestNote) / 2.0;
  int nearest = lowest;
  for (int note = lowest; note <= highest; ++note) {
    if (NoteNaming::isBlackKey(note)) continue;
    // The strict comparison keeps the lower key on a tie: for 61 alone, 60 and 62 are equally near
    // and 60 wins, giving 23.
    if (std::abs(note - middle) < std::abs(nearest - middle)) nearest = note;
  }
  return whiteKeysBelow(nearest);
}

} // namespace zemtrio
