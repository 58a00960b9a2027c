#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemtrio {

// The bytes of a file named on the command line, at most 256 MiB; throws UsageError when it cannot be read.
std::vector<std::uint8_t> readInputFile(const std::string& path);

} // namespace zemtrio
