#pragma once

#include "platform/runtime/PlatformError.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zemtrio {

// What loading one of the store's files gives: every record that could be read, and what was wrong with the
// file when something in it could not be. A damaged file stays where it is until the next save of that file
// keeps it aside; a missing file is not damaged.
template <typename Value> struct StoreLoad {
  Value value{};
  std::optional<std::string> damage;
  // The file could not be read at all (no access, an I/O error): value holds the defaults, and saving will not
  // replace the file. Only LocalStore reports it here; StoreFiles throws it.
  std::optional<PlatformError> error;
};

// Where a save kept the unreadable file it would otherwise have replaced; nothing when the file read whole.
using KeptAside = std::optional<std::filesystem::path>;

} // namespace zemtrio
