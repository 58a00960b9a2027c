#include "InputFile.h"

#include "TerminalText.h"
#include "UsageError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zemtrio {

namespace {

constexpr std::size_t largestInputBytes = std::size_t{256} << 20;
constexpr std::size_t firstCapacity = std::size_t{64} << 10;

[[noreturn]] void failToRead(const std::string& path, int error) {
  throw UsageError("cannot read " + TerminalText::escaped(path) + ": " + std::strerror(error));
}

[[noreturn]] void failAsTooLarge(const std::string& path) {
  throw UsageError(TerminalText::escaped(path) + " is larger than 256 MiB");
}

// Closes the descriptor however the read ends.
struct OpenFile {
  int fd;
  ~OpenFile() { ::close(fd); }
};

// Room for one byte past the limit, so that a larger file shows itself; a regular file's size is known at once.
std::size_t initialCapacity(int fd, const std::string& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) failToRead(path, errno);
  if (S_ISDIR(status.st_mode)) failToRead(path, EISDIR);
  if (!S_ISREG(status.st_mode)) return firstCapacity;
  if (static_cast<std::uintmax_t>(status.st_size) > largestInputBytes) failAsTooLarge(path);
  return static_cast<std::size_t>(status.st_size) + 1;
}

// Doubling, but straight to one byte past the limit from half of it on: a growth that overshot the limit by a
// byte would hold the whole limit twice while it copies.
std::size_t nextCapacity(std::size_t capacity) {
  return 2 * capacity >= largestInputBytes ? largestInputBytes + 1 : 2 * capacity;
}

} // namespace

std::vector<std::uint8_t> readInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError("cannot open " + TerminalText::escaped(path) + ": " + std::strerror(errno));
  const OpenFile file{fd};
  std::vector<std::uint8_t> bytes(initialCapacity(file.fd, path));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > largestInputBytes) failAsTooLarge(path);
      bytes.resize(nextCapacity(bytes.size()));
    }
    const ssize_t count = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failToRead(path, errno);
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > largestInputBytes) failAsTooLarge(path);
  // Not shrunk to fit: that would copy the whole file once more.
  bytes.resize(filled);
  return bytes;
}

} // namespace zemtrio
