/*
 * Resolves each base folder through a chain of fallbacks: its own XDG variable, then HOME, then
 * the password database. Only an absolute path gets through at any stage, and an empty optional is
 * passed up when all of them fail.
 */
#include "platform/runtime/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zemtrio {

namespace UserFolders {

namespace {

// A relative value is invalid by the XDG rules and is ignored, like an empty one.
std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  // The strings that entry points to live in this buffer, so the path is copied out before
  // returning.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives a zero result with found left null, hence both checks.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> dataHome() {
  if (auto folder = absoluteVariable("XDG_DATA_HOME")) return folder;
  if (auto home = homeFolder()) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> cacheHome() {
  if (auto folder = absoluteVariable("XDG_CACHE_HOME")) return folder;
  if (auto home = homeFolder()) return *home / ".cache";
  return std::nullopt;
}

} // namespace UserFolders

} // namespace zemtrio
