#pragma once

#include <string>
#include <utility>

namespace zemtrio {

// A parameter of a user action: the name its refusals give, and the kind of argument it takes.
struct UserActionParameter {
  enum class Kind {
    boolean,
    // Within an int.
    wholeNumber,
    // A whole number is a number too.
    number,
    // Enumerations by their raw texts.
    text,
    // A position in a list: a whole number from 0.
    position,
    // An entry of a list: its id (a text), or its position.
    id,
    // A list of positions.
    positions,
    // Records, which each caller reads whole from its own form.
    suggestion,
    key,
    // The whole settings, as the caller's changes leave the current ones.
    settings,
    // A template of the progression library, found by its id.
    progressionTemplate,
  };

  std::string name;
  Kind kind = Kind::boolean;
  // Takes nothing, too (an argument left out, or null).
  bool optional = false;

  static UserActionParameter required(std::string name, Kind kind) { return {std::move(name), kind, false}; }
  static UserActionParameter optionalOne(std::string name, Kind kind) { return {std::move(name), kind, true}; }
};

} // namespace zemtrio
