/*
 * Maps each solo loop length to its stored text and display label, and stored text back to the
 * value.
 */
#include "progression/SoloLoop.h"

namespace zemtrio {

std::string_view toString(SoloLoop value) {
  switch (value) {
  case SoloLoop::once:
    return "once";
  case SoloLoop::twice:
    return "twice";
  case SoloLoop::fourTimes:
    return "fourTimes";
  case SoloLoop::infinite:
    return "infinite";
  }
  // Reached only by a value outside the four cases, such as one made by a cast.
  return "once";
}

std::optional<SoloLoop> soloLoopFromString(std::string_view text) {
  // Comparing with toString keeps reading and writing in agreement.
  for (SoloLoop value : allSoloLoops)
    if (toString(value) == text) return value;
  return std::nullopt;
}

std::string_view label(SoloLoop value) {
  switch (value) {
  case SoloLoop::once:
    return "1×";
  case SoloLoop::twice:
    return "2×";
  case SoloLoop::fourTimes:
    return "4×";
  case SoloLoop::infinite:
    return "∞";
  }
  return "1×";
}

} // namespace zemtrio
