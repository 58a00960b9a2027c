/*
 * Runs the command line program as a child process and reads its output through a pipe. The
 * constructor forks and starts it, line() collects bytes until a whole line is there, and the
 * other readers are built on line(). The child is waited for once, by interrupt() or wait(), after
 * which pid_ is -1 and both return -1.
 */
#include "CLIProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace zemtrio {

namespace {

// Only these commands are given a --server option; the others run with their arguments unchanged.
constexpr std::array<std::string_view, 6> liveCommands = {"devices", "listen", "monitor", "panic", "play", "record"};

bool isLive(const std::vector<std::string>& arguments) {
  return !arguments.empty() &&
         std::find(liveCommands.begin(), liveCommands.end(), arguments.front()) != liveCommands.end();
}

} // namespace

CLIProcess::CLIProcess(Server server, const std::vector<std::string>& arguments, const std::string& jackServer) {
  int ends[2];
  // Without a pipe nothing is started: pid_ and output_ stay -1, which the other methods take as
  // no process.
  if (pipe(ends) != 0) return;
  std::vector<std::string> words{ZEMTRIO_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  if (isLive(arguments) && server != Server::automatic)
    words.insert(words.end(), {"--server", server == Server::jack ? "jack" : "pipewire"});
  // The pointers lead into the strings of words, so words must be complete first and stay
  // unchanged until execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    // Set after the fork, the variable changes the child's environment and not that of the test.
    if (!jackServer.empty()) setenv("JACK_DEFAULT_SERVER", jackServer.c_str(), 1);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  // While the parent held a write end open, reading would never come to the end of the output.
  close(ends[1]);
  output_ = ends[0];
}

CLIProcess::~CLIProcess() {
  interrupt();
  if (output_ >= 0) close(output_);
}

int CLIProcess::interrupt() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGINT);
  int status = 0;
  waitpid(pid_, &status, 0);
  // The system may give the number to another process once this one is waited for, so it must not
  // be signalled again.
  pid_ = -1;
  return status;
}

int CLIProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

// Reads before it waits, as a child blocked on a full pipe would not end. The time limit starts
// anew for each line.
CLIProcess::Finished CLIProcess::finish(double seconds) {
  Finished finished;
  while (const auto next = line(seconds)) finished.lines.push_back(*next);
  const int status = wait();
  // The raw status packs several values: an exit code of 1 arrives as 256, which WEXITSTATUS turns
  // back into 1.
  finished.exitCode = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

std::optional<std::string> CLIProcess::line(double seconds) {
  // The deadline is set once, so output that trickles in without a line end does not extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (buffer_.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{output_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t count = read(output_, chunk, sizeof chunk);
    if (count <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(count));
  }
  const std::size_t end = buffer_.find('\n');
  std::string next = buffer_.substr(0, end);
  // Takes the line end away too and keeps the rest for the next call: from "a\nb" it returns "a"
  // and leaves "b".
  buffer_.erase(0, end + 1);
  return next;
}

// Lines without the text are used up, and the time limit applies to each line, not to the whole
// search.
std::optional<std::string> CLIProcess::lineWith(const std::string& text, double seconds) {
  std::optional<std::string> next;
  while ((next = line(seconds)) && next->find(text) == std::string::npos) {
  }
  return next;
}

bool CLIProcess::connectedTo(const std::string& keyboard) {
  while (const auto next = line())
    if (*next == keyboard + " connected") return true;
  return false;
}

} // namespace zemtrio
