/*
 * Ties an exclusive flock to a move-only object that owns the open descriptor.
 */
#include "store/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zemtrio {

std::optional<StoreLock> StoreLock::tryAcquire(const std::filesystem::path& root) {
  std::filesystem::create_directories(root);
  const std::filesystem::path path = root / fileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    throw std::filesystem::filesystem_error("cannot open the store's lock", path,
                                            std::error_code(errno, std::generic_category()));
  // Owns the descriptor from here on, so the busy return and the throw below also close it.
  StoreLock lock(fd);
  int result = 0;
  // A signal can interrupt flock, so EINTR tries again.
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return lock;
  if (errno == EWOULDBLOCK) return std::nullopt;
  throw std::filesystem::filesystem_error("cannot lock the store", path,
                                          std::error_code(errno, std::generic_category()));
}

// The source is left with -1, so its destructor closes nothing and the lock stays held.
StoreLock::StoreLock(StoreLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  if (this != &other) {
    // The lock held until now is released before the other one is taken over.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the descriptor releases the lock.
StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);
}

} // namespace zemtrio
