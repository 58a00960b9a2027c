/*
 * Converts the model's standard strings, faces and library entries into the Qt values and rows
 * that the views read. The row builders copy field by field, send each string through text() and
 * keep the order of their source. Nothing is stored here, so every call builds its result anew.
 */
#include "ui/QmlValues.h"

#include "progression/ProgressionLibrary.h"

namespace zemtrio::QmlValues {

namespace {

// The names are what the views receive in place of the enum, so renaming one means changing its
// readers too. The none case leaves the switch and gives an empty string. There is no default,
// which lets a compiler warn about an unhandled new dot.
QString dotName(FretCellFace::Dot dot) {
  switch (dot) {
  case FretCellFace::Dot::flash: return "flash";
  case FretCellFace::Dot::selected: return "selected";
  case FretCellFace::Dot::openString: return "openString";
  case FretCellFace::Dot::scale: return "scale";
  case FretCellFace::Dot::chordShape: return "chordShape";
  case FretCellFace::Dot::none: break;
  }
  return "";
}

} // namespace

// The size counts UTF-8 bytes, not characters, and is passed on because a string_view need not end
// in a null.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// A single text comes back without a dot, and an empty list gives an empty string.
QString joined(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& item : texts) list.push_back(text(item));
  return list.join(" · ");
}

std::vector<PianoKeyRow> pianoKeys(const std::vector<PianoKeyFace>& faces) {
  std::vector<PianoKeyRow> keys;
  keys.reserve(faces.size());
  for (const PianoKeyFace& face : faces)
    keys.push_back({.midi = face.midi,
                    .black = face.black,
                    .leftEdge = face.x,
                    .span = face.width,
                    .pressed = face.pressed,
                    .chordTone = face.chordTone,
                    .name = text(face.name),
                    .degree = text(face.degree),
                    .accessibleName = text(face.accessibleName),
                    .accessibleValue = text(face.accessibleValue)});
  return keys;
}

std::vector<FretCellRow> fretCells(const std::vector<FretCellFace>& faces) {
  std::vector<FretCellRow> cells;
  cells.reserve(faces.size());
  for (const FretCellFace& face : faces)
    cells.push_back({.stringIndex = face.string,
                     .fret = face.fret,
                     .dot = dotName(face.dot),
                     .name = text(face.name),
                     .degree = text(face.degree),
                     .accessibleName = text(face.accessibleName),
                     .accessibleValue = text(face.accessibleValue)});
  return cells;
}

// Entries of the other mode are skipped, so a row's position is not its position in the library;
// templateID is what identifies it.
std::vector<ProgressionTemplateRow> templates(KeyMode mode) {
  std::vector<ProgressionTemplateRow> rows;
  for (const ProgressionTemplate& entry : ProgressionLibrary::entries())
    if (entry.mode == mode)
      rows.push_back({.templateID = text(entry.id), .name = text(entry.name), .roman = text(entry.roman)});
  return rows;
}

} // namespace zemtrio::QmlValues
