#include "store/StemPath.h"

#include "store/StoreError.h"

#include <system_error>

namespace zemtrio {

namespace StemPath {

namespace {

// Whether `path` lies strictly inside `base`; both in normal form.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& base) {
  const std::string prefix = base.string() + (base.string().ends_with('/') ? "" : "/");
  return path.string().starts_with(prefix) && path.string().size() > prefix.size();
}

// The path with every symbolic link of its existing part followed; an unreadable path counts as outside.
std::filesystem::path followLinks(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) throw StoreError::invalidStemPath();
  return resolved;
}

} // namespace

std::filesystem::path resolve(const std::filesystem::path& root, const std::string& relativeFilename) {
  if (relativeFilename.empty() || relativeFilename.front() == '/' || relativeFilename.find('\0') != std::string::npos)
    throw StoreError::invalidStemPath();
  const std::filesystem::path base = root.lexically_normal();
  const std::filesystem::path candidate = (base / relativeFilename).lexically_normal();
  if (!isInside(candidate, base)) throw StoreError::invalidStemPath();
  if (!isInside(followLinks(candidate), followLinks(base))) throw StoreError::invalidStemPath();
  return candidate;
}

std::string relativeFilename(const std::string& loopID, const std::string& layerID) {
  return "Loops/" + loopID + "/" + layerID + ".m4a";
}

} // namespace StemPath

} // namespace zemtrio
