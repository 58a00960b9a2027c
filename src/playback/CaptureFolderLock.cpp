/*
 * Locks a folder by holding flock on a file inside it. The open descriptor is the whole state: -1
 * holds nothing, and closing it releases the lock.
 */
#include "playback/CaptureFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace zemtrio {

int CaptureFolderLock::open(const std::filesystem::path& folder) {
  // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
  // after it is closed here.
  return ::open((folder / fileName).c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

CaptureFolderLock CaptureFolderLock::shared(const std::filesystem::path& folder) {
  const int descriptor = open(folder);
  if (descriptor >= 0 && flock(descriptor, LOCK_SH) != 0) {
    close(descriptor);
    return CaptureFolderLock(-1);
  }
  // May be -1 when the file could not be opened; the object then holds nothing.
  return CaptureFolderLock(descriptor);
}

std::optional<CaptureFolderLock> CaptureFolderLock::alone(const std::filesystem::path& folder) {
  const int descriptor = open(folder);
  if (descriptor < 0) return std::nullopt;
  // LOCK_NB makes a held lock fail at once instead of waiting.
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return std::nullopt;
  }
  return CaptureFolderLock(descriptor);
}

CaptureFolderLock::CaptureFolderLock(CaptureFolderLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

CaptureFolderLock& CaptureFolderLock::operator=(CaptureFolderLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

CaptureFolderLock::~CaptureFolderLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

} // namespace zemtrio
