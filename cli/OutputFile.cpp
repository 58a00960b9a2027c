/*
 * Delivers a command's bytes to the named target, choosing the route from what stands there.
 * Standard output is tested first, then folders are refused, devices and FIFOs are written through
 * a descriptor, and regular or new paths go to AtomicFile. System errors on these routes become a
 * runtime_error that names the target.
 */
#include "OutputFile.h"

#include "TerminalText.h"

#include "store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace zemtrio {

namespace OutputFile {

namespace {

constexpr std::chrono::milliseconds readerPoll{10};

[[noreturn]] void fail(const std::string& out, const std::string& why) {
  throw std::runtime_error("cannot write " + TerminalText::escaped(out) + ": " + why);
}

std::string secondsText(std::chrono::milliseconds duration) {
  std::ostringstream text;
  text << static_cast<double>(duration.count()) / 1000 << " s";
  return text.str();
}

// Device and inode together identify a file, so it matches under any path; a closed standard
// output matches nothing.
bool isStandardOutput(const struct stat& target) {
  struct stat standardOutput {};
  return ::fstat(STDOUT_FILENO, &standardOutput) == 0 && standardOutput.st_dev == target.st_dev &&
         standardOutput.st_ino == target.st_ino;
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::string& out) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail(out, std::strerror(errno));
    // One write may take only part of the bytes, so the loop goes on with the rest.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

// Opened without blocking, so that a FIFO no program reads yet is waited for only so long; then blocking again,
// so that the writes wait for the reader to take them.
int openInPlace(const std::string& out, bool isFifo, std::chrono::milliseconds fifoReaderWait) {
  const auto giveUp = std::chrono::steady_clock::now() + fifoReaderWait;
  for (;;) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    // ENXIO on a FIFO means that no reader has it open yet; for other targets it is final.
    if (errno != ENXIO || !isFifo) fail(out, std::strerror(errno));
    // Checked after the attempt, so even a wait of zero tries to open once.
    if (std::chrono::steady_clock::now() >= giveUp)
      fail(out, "no program opened the FIFO for reading within " + secondsText(fifoReaderWait));
    std::this_thread::sleep_for(readerPoll);
  }
}

void writeInPlace(const std::string& out, bool isFifo, std::span<const std::uint8_t> bytes,
                  std::chrono::milliseconds fifoReaderWait) {
  const int fd = openInPlace(out, isFifo, fifoReaderWait);
  try {
    writeAll(fd, bytes, out);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Not retried after EINTR: on Linux the descriptor is already released, and its number may be in
  // use again.
  if (::close(fd) != 0 && errno != EINTR) fail(out, std::strerror(errno));
}

} // namespace

Destination write(const std::string& out, std::span<const std::uint8_t> bytes,
                  std::chrono::milliseconds fifoReaderWait) {
  struct stat target {};
  const bool exists = ::stat(out.c_str(), &target) == 0;
  // Must come before the atomic replacement: replacing a file the shell redirected to would leave
  // the shell's descriptor on the old one.
  if (out == "-" || (exists && isStandardOutput(target))) {
    // Text still buffered in std::cout must leave before the bytes that bypass it, or their order
    // would change.
    std::cout.flush();
    writeAll(STDOUT_FILENO, bytes, out);
    return Destination::standardOutput;
  }
  if (exists && S_ISDIR(target.st_mode)) fail(out, "it is a folder");
  if (exists && !S_ISREG(target.st_mode)) {
    writeInPlace(out, S_ISFIFO(target.st_mode), bytes, fifoReaderWait);
    return Destination::file;
  }
  try {
    AtomicFile::write(out, bytes);
  } catch (const std::filesystem::filesystem_error& error) {
    fail(out, error.code().message());
  }
  return Destination::file;
}

std::ostream& report(Destination destination) {
  return destination == Destination::standardOutput ? std::cerr : std::cout;
}

} // namespace OutputFile

} // namespace zemtrio
