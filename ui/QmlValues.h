#pragma once

#include "model/FretCellFace.h"
#include "model/PianoKeyFace.h"
#include "theory/KeyMode.h"
#include "ui/FretCellRow.h"
#include "ui/PianoKeyRow.h"
#include "ui/ProgressionTemplateRow.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <vector>

namespace zemtrio {

// The model's values as the views read them.
namespace QmlValues {

QString text(std::string_view value);
// The texts one after another, between middle dots ("C · G · Am").
QString joined(const std::vector<std::string>& texts);

// Each value's label (its `label(value)`), in order.
template <typename Values> QStringList labels(const Values& values) {
  QStringList list;
  for (const auto& value : values) list.push_back(text(label(value)));
  return list;
}

// Where a value is among values; their count when it is not there.
template <typename Values, typename Value> int indexOf(const Values& values, const Value& value) {
  return static_cast<int>(std::ranges::find(values, value) - std::ranges::begin(values));
}

std::vector<PianoKeyRow> pianoKeys(const std::vector<PianoKeyFace>& faces);
std::vector<FretCellRow> fretCells(const std::vector<FretCellFace>& faces);
// The library's progressions in one mode, in the library's order.
std::vector<ProgressionTemplateRow> templates(KeyMode mode);

} // namespace QmlValues

} // namespace zemtrio
