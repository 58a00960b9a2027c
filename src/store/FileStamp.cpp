/*
 * Turns one stat() call into a comparable stamp, keeping absence, which is an answer, apart from
 * failure, which throws.
 */
#include "store/FileStamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace zemtrio {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw std::filesystem::filesystem_error("cannot examine", path, std::error_code(errno, std::generic_category()));
  }
  // The change time moves even when a program rewrites the file in place and sets its modification
  // time back.
  return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                   static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_ctim.tv_sec),
                   static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

} // namespace zemtrio
