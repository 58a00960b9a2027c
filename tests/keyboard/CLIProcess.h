#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The built zemtrio-cli running a live command on a test server (the environment names it: JACK_DEFAULT_SERVER
// for jackd; PipeWire's folder is inherited), its output and errors read line by line as they come. Interrupted
// (as by Ctrl-C) when it goes. Live commands are told `--server jack`: through pw-jack the automatic choice would
// talk to PipeWire natively, and these runs test JACK.
class CLIProcess {
public:
  CLIProcess(const std::string& serverName, const std::vector<std::string>& arguments);
  ~CLIProcess();
  CLIProcess(const CLIProcess&) = delete;
  CLIProcess& operator=(const CLIProcess&) = delete;

  // SIGINT; the exit status (0 for a clean exit), -1 when it had ended already.
  int interrupt();
  // Waits for the end; the exit status as interrupt() gives it.
  int wait();
  // The process id while it runs (to read its figures in /proc); -1 once it has been waited for.
  pid_t pid() const noexcept { return pid_; }

  // The next line; none at the end, or when none comes within `seconds`.
  std::optional<std::string> line(double seconds = 10);
  // JSON lines until one that `accept` takes (other lines are skipped); none if none comes in time.
  template <typename Accept> std::optional<nlohmann::json> until(Accept accept, double seconds = 10) {
    while (const auto next = line(seconds)) {
      if (!next->starts_with('{')) continue;
      nlohmann::json parsed = nlohmann::json::parse(*next);
      if (accept(parsed)) return parsed;
    }
    return std::nullopt;
  }
  // Waits for the connection message naming the keyboard.
  bool connectedTo(const std::string& keyboard);

private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
};

} // namespace zemtrio
