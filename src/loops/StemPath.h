#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zemtrio {

// Audio stem names are relative to the store root: "Loops/<loop id>/<layer id>.m4a".
namespace StemPath {

// The file a stem's relative name stands for inside `root`; nothing for a name that is empty, absolute, holds a
// NUL, or leads outside `root` (by "..", or through a symbolic link that points out of it), which is never
// followed. Reads the file system only to resolve links.
std::optional<std::filesystem::path> resolve(const std::filesystem::path& root, const std::string& relativeFilename);

// The relative name of a layer's stem.
std::string relativeFilename(const std::string& loopID, const std::string& layerID);

} // namespace StemPath

} // namespace zemtrio
