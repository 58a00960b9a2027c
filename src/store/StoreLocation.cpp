#include "store/StoreLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zemtrio {

namespace StoreLocation {

namespace {

// A relative value is invalid by the XDG rules and is ignored, like an empty one.
std::optional<std::filesystem::path> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeFolder() {
  if (auto home = absoluteVariable("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> defaultRoot() {
  if (auto dataHome = absoluteVariable("XDG_DATA_HOME")) return *dataHome / folderName;
  if (auto home = homeFolder()) return *home / ".local" / "share" / folderName;
  return std::nullopt;
}

} // namespace StoreLocation

} // namespace zemtrio
