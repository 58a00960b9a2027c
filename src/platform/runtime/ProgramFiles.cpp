/*
 * Works out the install folder afresh on each call, from the environment or the running program's
 * link in /proc, and appends folder names fixed at build time.
 */
#include "platform/runtime/ProgramFiles.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zemtrio {

namespace ProgramFiles {

std::filesystem::path prefix() {
  if (const char* named = std::getenv("ZEMTRIO_PREFIX"); named != nullptr && named[0] != '\0') return named;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the program's own file: " + error.message());
  // Two steps up: /opt/z/bin/app gives /opt/z/bin, then /opt/z.
  return program.parent_path().parent_path();
}

std::filesystem::path modules() { return prefix() / ZEMTRIO_MODULE_DIR; }

std::filesystem::path samples() { return prefix() / ZEMTRIO_SAMPLE_DIR; }

} // namespace ProgramFiles

} // namespace zemtrio
