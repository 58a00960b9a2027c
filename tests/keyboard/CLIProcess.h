#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The built zemtrio-cli running a live command on a test server (the environment names it: JACK_DEFAULT_SERVER
// for jackd; PipeWire's folder, XDG_RUNTIME_DIR, is inherited), its output and errors read line by line as they
// come. Interrupted (as by Ctrl-C) when it goes. Live commands are told the server the test runs: through pw-jack
// the automatic choice would talk to PipeWire natively, and JACK's runs test JACK.
class CLIProcess {
public:
  // The `--server` a live command is told; automatic tells it none (a running jackd, else PipeWire).
  enum class Server { jack, pipewire, automatic };
  // Every line to the end, and the exit code (-1 when a signal ended it).
  struct Finished {
    std::vector<std::string> lines;
    int exitCode = -1;

    // The last line (what a command says when it fails), or nothing.
    std::string lastLine() const { return lines.empty() ? std::string() : lines.back(); }
  };

  // On the jackd of that name (none: the environment's), told `--server jack`.
  CLIProcess(const std::string& jackServer, const std::vector<std::string>& arguments)
      : CLIProcess(Server::jack, arguments, jackServer) {}
  CLIProcess(Server server, const std::vector<std::string>& arguments, const std::string& jackServer = {});
  ~CLIProcess();
  CLIProcess(const CLIProcess&) = delete;
  CLIProcess& operator=(const CLIProcess&) = delete;

  // SIGINT; the exit status (0 for a clean exit), -1 when it had ended already.
  int interrupt();
  // Waits for the end; the exit status as interrupt() gives it.
  int wait();
  // The lines left until the end (or until none comes within `seconds`), and how it ended.
  Finished finish(double seconds = 60);
  // The process id while it runs (to read its figures in /proc); -1 once it has been waited for.
  pid_t pid() const noexcept { return pid_; }

  // The next line; none at the end, or when none comes within `seconds`.
  std::optional<std::string> line(double seconds = 10);
  // The next line that holds `text` (other lines are skipped); none if none comes in time.
  std::optional<std::string> lineWith(const std::string& text, double seconds = 10);
  // JSON lines until one that `accept` takes (other lines are skipped, or kept in `others`); none if none comes in
  // time.
  template <typename Accept>
  std::optional<nlohmann::json> until(Accept accept, double seconds = 10, std::vector<std::string>* others = nullptr) {
    while (const auto next = line(seconds)) {
      if (!next->starts_with('{')) {
        if (others != nullptr) others->push_back(*next);
        continue;
      }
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
