/*
 * Converts model text and piano key faces into Qt values that QML can read.
 */
#include "ui/QmlValues.h"

#include <QVariantMap>

namespace zemtrio::QmlValues {

// The length is passed along because a string_view need not end in a null character. The bytes are
// copied, so the result may outlive the source.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Keeps the order of the faces; an empty input gives an empty list.
QVariantList pianoKeys(const std::vector<PianoKeyFace>& faces) {
  QVariantList keys;
  for (const PianoKeyFace& face : faces)
    keys.push_back(QVariantMap{{"midi", face.midi},
                               {"black", face.black},
                               {"x", face.x},
                               {"width", face.width},
                               {"pressed", face.pressed},
                               {"chordTone", face.chordTone},
                               {"name", text(face.name)},
                               {"degree", text(face.degree)},
                               {"accessibleName", text(face.accessibleName)},
                               {"accessibleValue", text(face.accessibleValue)}});
  return keys;
}

} // namespace zemtrio::QmlValues
