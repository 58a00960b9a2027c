#pragma once

#include <filesystem>
#include <optional>

namespace zemtrio {

// The temporary folder's raw captures, as programs share it (the app, `zemtrio-cli record --audio`): a program that
// captures holds the folder's lock shared for as long as its captures may be there; a program deletes what is there
// only while it holds the lock alone, so never another one's capture in progress. A lock file that cannot be made
// (a folder that refuses it) locks nothing, and then nothing is deleted.
class CaptureFolderLock {
public:
  static constexpr const char* fileName = "Zemtrio-captures.lock";

  // Shared; waits only while another program clears the folder (a moment).
  static CaptureFolderLock shared(const std::filesystem::path& folder);
  // Alone, or none while another program holds it.
  static std::optional<CaptureFolderLock> alone(const std::filesystem::path& folder);

  CaptureFolderLock(CaptureFolderLock&& other) noexcept;
  CaptureFolderLock& operator=(CaptureFolderLock&& other) noexcept;
  CaptureFolderLock(const CaptureFolderLock&) = delete;
  CaptureFolderLock& operator=(const CaptureFolderLock&) = delete;
  ~CaptureFolderLock();

private:
  explicit CaptureFolderLock(int descriptor) noexcept : descriptor_(descriptor) {}
  static int open(const std::filesystem::path& folder);

  int descriptor_ = -1;
};

} // namespace zemtrio
