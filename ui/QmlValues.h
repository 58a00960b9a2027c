#pragma once

#include "model/PianoKeyFace.h"

#include <QString>
#include <QVariantList>

#include <string_view>
#include <vector>

namespace zemtrio {

// The model's values as the views read them.
namespace QmlValues {

QString text(std::string_view value);
// Each key as a map of its place, state and labels.
QVariantList pianoKeys(const std::vector<PianoKeyFace>& faces);

} // namespace QmlValues

} // namespace zemtrio
