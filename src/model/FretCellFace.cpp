/*
 * Builds the whole fretboard afresh at each call and keeps nothing between calls. What the model
 * and the deck want shown is gathered into one Inputs, dotOf picks a single dot for each cell from
 * it by a fixed precedence, and the cell's labels are then derived from its pitch. The cells come
 * string by string, each from the open string up.
 */
#include "model/FretCellFace.h"

#include "model/AppModel.h"
#include "model/DeckHighlights.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"
#include "theory/SuggestionEngine.h"
#include "theory/Ukulele.h"

#include <algorithm>
#include <array>

namespace zemtrio {

namespace {

constexpr std::array<const char*, 4> stringNames = {"A", "E", "C", "G"};

// The references borrow from the model and the highlights, so an Inputs must not outlive the call
// that made it. The flashes are a copy, because fretboard adds the melody's cells to them.
struct Inputs {
  const Ukulele::Frets& selected;
  const std::optional<Ukulele::Frets>& chord;
  const std::set<int>& scale;
  bool soloMode;
  std::vector<UkuleleCell> flashes;
};

// The first match wins: a flash, then the selection, then the scale in solo mode, then the chord
// shape. One selected fret on any string hides the scale and the chord shape on all four.
FretCellFace::Dot dotOf(const Inputs& in, int string, int fret) {
  using Dot = FretCellFace::Dot;
  if (std::ranges::find(in.flashes, UkuleleCell{string, fret}) != in.flashes.end()) return Dot::flash;
  const std::optional<int>& chosen = in.selected[static_cast<std::size_t>(string)];
  if (std::ranges::any_of(in.selected, [](const std::optional<int>& f) { return f.has_value(); })) {
    if (fret > 0 && chosen == fret) return Dot::selected;
    // A string with nothing chosen counts as open once another is fretted: with only fret 3 chosen
    // on string 0, strings 1 to 3 show openString at fret 0.
    if (fret == 0 && chosen.value_or(0) == 0) return Dot::openString;
    return Dot::none;
  }
  if (in.soloMode) {
    const int note = Ukulele::strings[static_cast<std::size_t>(string)] + fret;
    return in.scale.contains(NoteNaming::pitchClassOf(note)) ? Dot::scale : Dot::none;
  }
  if (in.chord && (*in.chord)[static_cast<std::size_t>(string)] == fret) return Dot::chordShape;
  return Dot::none;
}

} // namespace

std::vector<FretCellFace> FretCellFace::fretboard(const AppModel& model, const DeckHighlights& highlights) {
  // Solo mode counts only in the progression mode; elsewhere the names keep their octave and no
  // scale is drawn.
  Inputs in{model.ukeFrets(), highlights.ukuleleChordShape, highlights.scalePitchClasses,
            model.soloMode() && model.learnMode() == LearnMode::progression, model.fretFlashes()};
  in.flashes.insert(in.flashes.end(), highlights.melodyCells.begin(), highlights.melodyCells.end());
  const std::string spellingKey = model.effectiveSpellingKey();
  std::vector<FretCellFace> cells;
  for (int string = 0; string < static_cast<int>(Ukulele::strings.size()); ++string) {
    for (int fret = 0; fret <= AppModel::highestFret; ++fret) {
      FretCellFace cell;
      cell.string = string;
      cell.fret = fret;
      cell.dot = dotOf(in, string, fret);
      const int note = Ukulele::strings[static_cast<std::size_t>(string)] + fret;
      const std::string spelled =
          StrictSpelling::spell(NoteNaming::pitchClassOf(note), spellingKey, model.settings().theoryRules());
      // MIDI note 60 gives 60 / 12 - 1 = 4, and 72 gives 5.
      const std::string octave = std::to_string(note / 12 - 1);
      cell.name = in.soloMode ? spelled : spelled + octave;
      if (model.settings().showScaleDegrees)
        cell.degree = SuggestionEngine::scaleDegreeLabel(note, model.key()).value_or("");
      cell.accessibleName = std::string(stringNames[static_cast<std::size_t>(string)]) + " string, " +
                            (fret == 0 ? std::string("open") : "fret " + std::to_string(fret));
      cell.accessibleValue = spelled + octave + (cell.dot == Dot::none ? "" : ", marked");
      cells.push_back(std::move(cell));
    }
  }
  return cells;
}

} // namespace zemtrio
