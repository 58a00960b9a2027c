#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace zemtrio {

// The file a command writes for --out. A regular file (or a new path, or the regular file at the end of a
// symbolic link) is replaced atomically, as the store replaces its own files; a device or a FIFO is written in
// place, opened for writing only, never created or truncated; "-" and any other name of the standard output
// (/dev/stdout, or the file the shell sent it to) are the standard output, written where it stands.
namespace OutputFile {

// How long a FIFO with no reader is waited for before the write gives up.
constexpr std::chrono::milliseconds readerWait{10'000};

enum class Destination { file, standardOutput };

// Throws std::runtime_error "cannot write OUT: why" when the bytes cannot all be written; a regular file then
// keeps its old content.
Destination write(const std::string& out, std::span<const std::uint8_t> bytes,
                  std::chrono::milliseconds fifoReaderWait = readerWait);

// Where a command says what it wrote: the standard error when the file itself went to the standard output.
std::ostream& report(Destination destination);

} // namespace OutputFile

} // namespace zemtrio
