#pragma once

#include <filesystem>
#include <optional>

namespace zemtrio {

// Where the user's store lives: the folder "Zemtrio" in the XDG data home.
namespace StoreLocation {

inline constexpr const char* folderName = "Zemtrio";

// $XDG_DATA_HOME/Zemtrio when that variable holds an absolute path, else ~/.local/share/Zemtrio; nothing when
// there is no home folder either. Reads the environment only; touches no file.
std::optional<std::filesystem::path> defaultRoot();

} // namespace StoreLocation

} // namespace zemtrio
