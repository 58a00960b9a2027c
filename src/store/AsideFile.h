#pragma once

#include <filesystem>
#include <string>

namespace zemtrio {

// A store file that could not be read is kept beside the store's files under a name that says so and carries
// the date it was last written: "loops.json" becomes "loops.unreadable-2026-12-14T101500Z.json" (UTC), with
// "-2", "-3", ... before the extension when that name is taken. Nothing is ever overwritten.
namespace AsideFile {

// Gives `file` (through a symbolic link, the file it names) its aside name in the same folder as well, keeping its
// content and dates, and leaves it where it is until a new file replaces it: a hard link, or a copy where the file
// system has none. Returns the aside path; throws std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path keep(const std::filesystem::path& file);

// Moves `from` to `to` without ever replacing what is there (a hard link and an unlink where the file system
// cannot rename so); false with errno set (EEXIST when `to` exists) when it did not move.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `name` is an aside name of the file named `original` ("loops.json").
bool isAsideOf(const std::string& name, const std::string& original);

} // namespace AsideFile

} // namespace zemtrio
