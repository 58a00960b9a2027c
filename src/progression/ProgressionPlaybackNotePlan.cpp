/*
 * Maps note layers to their texts and back; parsing accepts only the two exact texts and gives
 * nothing for others, including an empty one.
 */
#include "progression/ProgressionPlaybackNotePlan.h"

namespace zemtrio {

std::string_view toString(ProgressionPlaybackNotePlan::Layer layer) {
  return layer == ProgressionPlaybackNotePlan::Layer::melody ? "melody" : "accompaniment";
}

std::optional<ProgressionPlaybackNotePlan::Layer> noteLayerFromString(std::string_view text) {
  if (text == "accompaniment") return ProgressionPlaybackNotePlan::Layer::accompaniment;
  if (text == "melody") return ProgressionPlaybackNotePlan::Layer::melody;
  return std::nullopt;
}

} // namespace zemtrio
