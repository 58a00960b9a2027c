/*
 * Opens a store file as a stream, handing one descriptor from open through the fstat check to the
 * stream buffer. A missing file gives null, while other failures throw.
 */
#include "store/StoreFileInput.h"

#include "platform/runtime/PlatformError.h"
#include "store/StoreError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zemtrio {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error("cannot read", path, std::error_code(error, std::generic_category()));
}

} // namespace

std::unique_ptr<StoreFileInput> StoreFileInput::open(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    if (errno == ENOENT) return nullptr;
    fail(path, errno);
  }
  struct stat status {};
  // errno is saved here because the close below may overwrite it.
  const int statError = ::fstat(descriptor, &status) == 0 ? 0 : errno;
  if (statError != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    if (statError != 0) fail(path, statError);
    if (S_ISDIR(status.st_mode)) fail(path, EISDIR);
    throw PlatformError(StoreError::fileDomain, EINVAL, "Not a regular file: " + path.string());
  }
  // A regular file never blocks; reading it as usual.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // From here the stream buffer owns the descriptor and closes it when destroyed. The size is the
  // one seen at opening; the file may grow later.
  return std::unique_ptr<StoreFileInput>(new StoreFileInput(descriptor, static_cast<std::uintmax_t>(status.st_size)));
}

// buffer_ is declared before stream_, so it exists when the stream takes its address.
StoreFileInput::StoreFileInput(int descriptor, std::uintmax_t size)
    : buffer_(descriptor, std::ios::in | std::ios::binary), stream_(&buffer_), size_(size) {}

} // namespace zemtrio
