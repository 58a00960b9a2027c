#include "store/AtomicFile.h"

#include "core/Uuid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace zemtrio {

namespace AtomicFile {

namespace {

constexpr const char* leftoverSuffix = ".tmp";
// As many links as the kernel itself follows in one path.
constexpr int mostLinks = 40;

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Closes the descriptor however the write ends.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // close() reports late write errors of some file systems, so its result counts.
  int release() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

private:
  int fd_;
};

std::filesystem::path temporaryPath(const std::filesystem::path& path) {
  const std::string random = Uuid::random().text().substr(0, 8);
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + std::string.
  std::string name = ".";
  name += path.filename().string();
  name += '.';
  name += random;
  name += leftoverSuffix;
  return path.parent_path() / name;
}

// A new file that no one else has opened; the mode lets the umask decide, as for any other new file.
int createExclusively(const std::filesystem::path& path, std::filesystem::path& created) {
  for (int attempt = 0;; ++attempt) {
    created = temporaryPath(path);
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 8) return fd;
  }
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("cannot write", path, errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Where the write lands: the end of the symbolic links at `path`, when it is a regular file or nothing yet.
std::filesystem::path replaceable(std::filesystem::path path) {
  for (int links = 0;; ++links) {
    struct stat status {};
    // What cannot be looked at (a folder missing on the way) is reported by the creation beside it.
    if (::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return path;
    if (!S_ISLNK(status.st_mode))
      fail("cannot replace what is not a regular file", path, S_ISDIR(status.st_mode) ? EISDIR : ENOTSUP);
    if (links == mostLinks) fail("cannot follow the links at", path, ELOOP);
    const std::filesystem::path target = std::filesystem::read_symlink(path);
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// The rename is only durable once the folder's entry is on the disk.
void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open the folder", folder, errno);
  if (::fsync(fd.get()) != 0) fail("cannot flush the folder", folder, errno);
}

} // namespace

void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  write(path, [&](const std::function<void(std::string_view)>& append) {
    append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
}

void write(const std::filesystem::path& target,
           const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
  const std::filesystem::path path = replaceable(target);
  std::filesystem::path staged;
  FileDescriptor fd(createExclusively(path, staged));
  if (fd.get() < 0) fail("cannot create a file beside", path, errno);
  try {
    produce([&](std::string_view piece) { writeAll(fd.get(), piece, staged); });
    if (::fsync(fd.get()) != 0) fail("cannot flush", staged, errno);
    if (fd.release() != 0) fail("cannot close", staged, errno);
    if (::rename(staged.c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
  } catch (...) {
    ::unlink(staged.c_str());
    throw;
  }
  syncFolder(path.has_parent_path() ? path.parent_path() : ".");
}

bool isLeftover(const std::string& name) {
  return name.size() > 1 && name.front() == '.' && name.ends_with(leftoverSuffix);
}

} // namespace AtomicFile

} // namespace zemtrio
