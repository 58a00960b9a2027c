/*
 * Maps each difficulty to its raw text and its label, and finds a case again by comparing a text
 * with each raw text in turn, so the two directions cannot disagree.
 */
#include "progression/Difficulty.h"

namespace zemtrio {

std::string_view toString(Difficulty value) {
  switch (value) {
  case Difficulty::beginner:
    return "beginner";
  case Difficulty::intermediate:
    return "intermediate";
  case Difficulty::advanced:
    return "advanced";
  }
  // Reached only by a value outside the three cases.
  return "beginner";
}

std::optional<Difficulty> difficultyFromString(std::string_view text) {
  for (Difficulty value : allDifficulties)
    if (toString(value) == text) return value;
  return std::nullopt;
}

std::string_view label(Difficulty value) {
  switch (value) {
  case Difficulty::beginner:
    return "Beginner";
  case Difficulty::intermediate:
    return "Intermediate";
  case Difficulty::advanced:
    return "Advanced";
  }
  return "Beginner";
}

} // namespace zemtrio
