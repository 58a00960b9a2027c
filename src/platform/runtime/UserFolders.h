#pragma once

#include <filesystem>
#include <optional>

namespace zemtrio {

// The user's base folders by the XDG rules. Each reads the environment (and the password database for the
// home folder) only; none touches a file. Nothing when there is no home folder either.
namespace UserFolders {

// $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share.
std::optional<std::filesystem::path> dataHome();
// $XDG_CACHE_HOME when it holds an absolute path, else ~/.cache.
std::optional<std::filesystem::path> cacheHome();

} // namespace UserFolders

} // namespace zemtrio
