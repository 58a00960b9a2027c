#pragma once

#include <ext/stdio_filebuf.h>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>

namespace zemtrio {

// One of the store's files opened for reading, only when it is a regular file: a FIFO would block and a device
// such as /dev/zero would never end. It is opened without blocking and checked through the same descriptor it is
// read by, so that nothing can be put in its place between the two.
class StoreFileInput {
public:
  // Nothing when no file is there. Throws filesystem_error naming the file when it cannot be opened (also when a
  // folder on its path is a file: ENOTDIR) or is a folder, and the store's file error for any other kind of file.
  static std::unique_ptr<StoreFileInput> open(const std::filesystem::path& path);

  StoreFileInput(const StoreFileInput&) = delete;
  StoreFileInput& operator=(const StoreFileInput&) = delete;

  std::istream& stream() { return stream_; }
  std::uintmax_t size() const { return size_; }

private:
  StoreFileInput(int descriptor, std::uintmax_t size);

  __gnu_cxx::stdio_filebuf<char> buffer_;
  std::istream stream_;
  std::uintmax_t size_;
};

} // namespace zemtrio
