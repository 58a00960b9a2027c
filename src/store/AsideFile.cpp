/*
 * Keeps a second copy of a file under a marked, dated name beside it, moves files without
 * overwriting, and recognises the marked names. Nothing here replaces an existing file: a taken
 * name makes keep try the next number and makes the move fail. Keeping throws on failure, while
 * moving returns false and leaves the reason in errno.
 */
#include "store/AsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace zemtrio {

namespace AsideFile {

namespace {

constexpr const char* marker = ".unreadable-";
constexpr int mostAttempts = 1000;

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The file's own date in UTC, not the current time, so keeping an unchanged file twice gives the
// same date and needs a number.
std::string modificationDate(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) fail("cannot read the date of", file, errno);
  std::tm parts{};
  gmtime_r(&status.st_mtim.tv_sec, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H%M%SZ", &parts);
  return text;
}

// For settings.json the second attempt gives settings.unreadable-DATE-2.json; the first has no
// number.
std::filesystem::path asideName(const std::filesystem::path& file, const std::string& date, int attempt) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "-" + std::string.
  std::string name = file.stem().string();
  name += marker;
  name += date;
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += file.extension().string();
  return file.parent_path() / name;
}

} // namespace

std::filesystem::path keep(const std::filesystem::path& file) {
  const std::string date = modificationDate(file);
  for (int attempt = 1; attempt <= mostAttempts; ++attempt) {
    const std::filesystem::path aside = asideName(file, date, attempt);
    // A hard link needs no copying and fails if the name exists. The flag links a symlink's
    // target, not the symlink itself.
    if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0) return aside;
    if (errno == EEXIST) continue;
    // These errors mean that no hard link can be made here, so a copy is tried instead.
    if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK) fail("cannot keep aside", file, errno);
    std::error_code error;
    if (std::filesystem::copy_file(file, aside, std::filesystem::copy_options::none, error)) {
      // A link shares the original's date, but a copy has to be given it.
      std::filesystem::last_write_time(aside, std::filesystem::last_write_time(file), error);
      return aside;
    }
    if (error != std::errc::file_exists) fail("cannot keep aside", file, error.value());
  }
  fail("cannot keep aside", file, EEXIST);
}

bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL is the answer of a file system without the no-replace flag. Linking also refuses an
  // existing name.
  if (errno != EINVAL) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    // Takes the new name back so that the file is not left under both, and saves errno from that
    // second unlink.
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
  }
  return true;
}

// Only the start and the extension are compared; the date and number between them are not checked.
bool isAsideOf(const std::string& name, const std::string& original) {
  const std::filesystem::path path(original);
  const std::string start = path.stem().string() + marker;
  return name.size() > start.size() && name.starts_with(start) && name.ends_with(path.extension().string());
}

} // namespace AsideFile

} // namespace zemtrio
