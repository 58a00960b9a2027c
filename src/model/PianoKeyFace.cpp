#include "model/PianoKeyFace.h"

#include "model/AppModel.h"
#include "model/DeckHighlights.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

namespace zemtrio {

namespace {

int whiteKeysBelow(int midi) {
  int count = 0;
  for (int note = PianoKeyFace::lowest; note < midi; ++note)
    if (!NoteNaming::isBlackKey(note)) ++count;
  return count;
}

std::string nameWithOctave(int midi, const std::string& tonic) {
  return NoteNaming::spell(NoteNaming::pitchClassOf(midi), tonic) + std::to_string(midi / 12 - 1);
}

} // namespace

std::vector<PianoKeyFace> PianoKeyFace::keyboard(const AppModel& model, const DeckHighlights& highlights) {
  const KeyState& key = model.key();
  std::vector<PianoKeyFace> keys;
  for (int midi = lowest; midi <= highest; ++midi) {
    PianoKeyFace face;
    face.midi = midi;
    face.black = NoteNaming::isBlackKey(midi);
    const int below = whiteKeysBelow(midi);
    face.width = face.black ? blackKeyShare : 1.0;
    face.x = face.black ? below - blackKeyShare / 2 : below;
    face.pressed = model.selectedMIDIs().contains(midi) || model.externalHeldMIDIs().contains(midi) ||
                   model.progressionSoundingMIDIs().contains(midi);
    face.exact = highlights.highlightedMIDIs.contains(midi);
    face.chordTone = face.exact || highlights.highlightedPitchClasses.contains(NoteNaming::pitchClassOf(midi));
    face.accessibleName = nameWithOctave(midi, key.tonic);
    if (face.pressed || face.chordTone) {
      face.name = face.pressed || face.exact ? face.accessibleName
                                             : NoteNaming::spell(NoteNaming::pitchClassOf(midi), key.tonic);
      if (model.settings().showScaleDegrees)
        face.degree = SuggestionEngine::scaleDegreeLabel(midi, key).value_or("");
    }
    face.accessibleValue = face.pressed ? "Pressed" : face.chordTone ? "Chord tone" : "";
    keys.push_back(std::move(face));
  }
  return keys;
}

double PianoKeyFace::centreOf(int lowestNote, int highestNote) {
  const double middle = (lowestNote + highestNote) / 2.0;
  int nearest = lowest;
  for (int note = lowest; note <= highest; ++note) {
    if (NoteNaming::isBlackKey(note)) continue;
    if (std::abs(note - middle) < std::abs(nearest - middle)) nearest = note;
  }
  return whiteKeysBelow(nearest);
}

} // namespace zemtrio
