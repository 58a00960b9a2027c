#pragma once

#include <optional>
#include <string>

namespace zemtrio {

// What reading one of the store's files gives: every record that could be read, and what was wrong with the file
// when something in it could not be.
template <typename Value> struct DecodedFile {
  Value value{};
  std::optional<std::string> damage;
};

} // namespace zemtrio
