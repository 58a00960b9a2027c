#pragma once

#include "core/EnumTable.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zemtrio {

// One planned note relative to the start of its bar; equal field by field.
struct ProgressionPlaybackNotePlan {
  enum class Layer { accompaniment, melody };

  int midi = 0;
  // Onset after the bar start, seconds; a humanised piano onset may be slightly negative.
  double offset = 0;
  // Release after the bar start, seconds; a plan with endOffset <= offset is ignored by the renderers.
  double endOffset = 0;
  std::uint8_t velocity = 0;
  // Linear loudness for the sample renderer; absent means velocity / 127.
  std::optional<double> gain;
  Layer layer = Layer::accompaniment;

  bool operator==(const ProgressionPlaybackNotePlan&) const = default;
};

inline constexpr EnumTable<ProgressionPlaybackNotePlan::Layer, 2> noteLayerTexts{{{
    {ProgressionPlaybackNotePlan::Layer::accompaniment, "accompaniment"},
    {ProgressionPlaybackNotePlan::Layer::melody, "melody"},
}}};

inline std::string_view toString(ProgressionPlaybackNotePlan::Layer layer) { return noteLayerTexts.text(layer); }
inline std::optional<ProgressionPlaybackNotePlan::Layer> noteLayerFromString(std::string_view text) {
  return noteLayerTexts.parse(text);
}

} // namespace zemtrio
