#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zemtrio {

// What stands at a path now, to tell whether another program has written it since: its device, inode, size and
// change time (an atomic save puts a new inode there), through a symbolic link to the file it names.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t changeSeconds = 0;
  std::int64_t changeNanoseconds = 0;

  // None when nothing is there (a folder on the way missing or a plain file); throws std::filesystem::filesystem_error when
  // the path cannot be examined.
  static std::optional<FileStamp> of(const std::filesystem::path& path);

  bool operator==(const FileStamp&) const = default;
};

} // namespace zemtrio
