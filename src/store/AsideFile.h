#pragma once

#include <filesystem>
#include <string>

namespace zemtrio {

// A store file that could not be read is kept beside the store's files under a name that says so and carries
// the date it was last written: "loops.json" becomes "loops.unreadable-2026-12-14T101500Z.json" (UTC), with
// "-2", "-3", ... before the extension when that name is taken. Nothing is ever overwritten.
namespace AsideFile {

// Moves `file` to its aside name in the same folder, keeping its content and dates; returns the new path.
// Throws std::filesystem::filesystem_error when the move fails (the file then stays where it was).
std::filesystem::path keep(const std::filesystem::path& file);

// Whether `name` is an aside name of the file named `original` ("loops.json").
bool isAsideOf(const std::string& name, const std::string& original);

} // namespace AsideFile

} // namespace zemtrio
