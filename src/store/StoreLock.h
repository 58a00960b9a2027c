#pragma once

#include <filesystem>
#include <optional>

namespace zemtrio {

// The advisory lock every process that writes the store holds around its read-modify-write: flock on the
// hidden file ".zemtrio.lock" in the store's folder. The app holds it for as long as it runs; a command that
// finds it held refuses to write rather than write behind the app's back. Released when the object goes.
class StoreLock {
public:
  static constexpr const char* fileName = ".zemtrio.lock";

  // The lock of the store at `root` (created with its parents if missing), without waiting: nothing when
  // another process holds it. Throws std::filesystem::filesystem_error when the lock file cannot be opened.
  static std::optional<StoreLock> tryAcquire(const std::filesystem::path& root);

  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&& other) noexcept;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

private:
  explicit StoreLock(int fd) : fd_(fd) {}

  int fd_ = -1;
};

} // namespace zemtrio
