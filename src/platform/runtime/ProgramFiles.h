#pragma once

#include <filesystem>

namespace zemtrio {

// Where the program's own files lie: under the folder it was installed into (bin/.. : its modules in
// lib/zemtrio, its samples in share/zemtrio/Samples, as the build laid them out). The build tree has the same
// layout (cli/.. is the build folder), so no path of the build machine is built in. A program that lives
// elsewhere (a test) names the folder in ZEMTRIO_PREFIX.
namespace ProgramFiles {

// ZEMTRIO_PREFIX, else the parent of the running program's folder. Throws std::runtime_error when the
// program's own file cannot be found.
std::filesystem::path prefix();
// The program's modules (SharedModule).
std::filesystem::path modules();
// The sample resources (SampleResources).
std::filesystem::path samples();

} // namespace ProgramFiles

} // namespace zemtrio
