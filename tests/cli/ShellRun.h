#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace zemtrio {

// What a command run through the shell printed on stdout, and its exit code (-1 when it did not exit).
struct ShellRun {
  std::string out;
  int exitCode = -1;
};

// Runs `command` with /bin/sh; the tests pass fixed texts only.
inline ShellRun runInShell(const std::string& command) {
  ShellRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), count);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace zemtrio
