#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zemtrio {

// Whole-file writes that a reader, or a crash at any moment, sees either before or after, never half done.
namespace AtomicFile {

// Writes the bytes to a new uniquely named hidden file beside `path` ("." + name + "." + random + ".tmp"),
// flushes it to the disk, renames it over `path` and flushes the folder. On failure the temporary file is
// removed and std::filesystem::filesystem_error is thrown; `path` keeps its old content.
// Only a regular file or a new path is ever renamed over. A symbolic link at `path` is followed (a chain of them,
// relative ones from their own folder) and the file it leads to is written as `path` would be, beside it, the
// link kept; anything else there (a device, a FIFO, a socket, a folder) is left as it is and throws.
void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same with the bytes handed over piece by piece: `produce` calls its argument with each piece in order, so
// that a large file is never whole in memory. What `produce` throws ends the write as a failure would.
void write(const std::filesystem::path& path,
           const std::function<void(const std::function<void(std::string_view)>&)>& produce);

// Whether a name in a folder is a temporary file that write() left behind when its process died.
bool isLeftover(const std::string& name);

} // namespace AtomicFile

} // namespace zemtrio
