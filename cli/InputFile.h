#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemtrio {

// The bytes of a file named on the command line, at most 256 MiB whatever kind of file it is (a pipe or a device
// is counted as it is read); throws UsageError when it cannot be read or is larger.
std::vector<std::uint8_t> readInputFile(const std::string& path);

} // namespace zemtrio
