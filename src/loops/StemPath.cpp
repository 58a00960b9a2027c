#include "loops/StemPath.h"

#include <system_error>

namespace zemtrio {

namespace StemPath {

namespace {

// Whether `path` lies strictly inside `base`; both in normal form.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& base) {
  const std::string prefix = base.string() + (base.string().ends_with('/') ? "" : "/");
  return path.string().starts_with(prefix) && path.string().size() > prefix.size();
}

// The path with every symbolic link of its existing part followed; nothing for an unreadable path.
std::optional<std::filesystem::path> followLinks(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

} // namespace

std::optional<std::filesystem::path> resolve(const std::filesystem::path& root, const std::string& relativeFilename) {
  if (relativeFilename.empty() || relativeFilename.front() == '/' || relativeFilename.find('\0') != std::string::npos)
    return std::nullopt;
  const std::filesystem::path base = root.lexically_normal();
  const std::filesystem::path candidate = (base / relativeFilename).lexically_normal();
  if (!isInside(candidate, base)) return std::nullopt;
  const std::optional<std::filesystem::path> linkedCandidate = followLinks(candidate);
  const std::optional<std::filesystem::path> linkedBase = followLinks(base);
  if (!linkedCandidate || !linkedBase || !isInside(*linkedCandidate, *linkedBase)) return std::nullopt;
  return candidate;
}

std::string relativeFilename(const std::string& loopID, const std::string& layerID) {
  return "Loops/" + loopID + "/" + layerID + ".m4a";
}

} // namespace StemPath

} // namespace zemtrio
