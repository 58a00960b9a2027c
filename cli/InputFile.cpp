/*
 * Reads a whole file into memory as raw bytes, checking its size first and reporting failures as
 * UsageError.
 */
#include "InputFile.h"

#include "UsageError.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zemtrio {

namespace {

// 256 << 20 is 268,435,456 bytes; a file of exactly that size still passes.
constexpr std::uintmax_t largestInputBytes = std::uintmax_t{256} << 20;

} // namespace

std::vector<std::uint8_t> readInputFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > largestInputBytes)
    throw UsageError(path + " is larger than 256 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot open " + path);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw UsageError("cannot read " + path);
  return bytes;
}

} // namespace zemtrio
