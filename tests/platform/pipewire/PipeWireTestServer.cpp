/*
 * Runs a PipeWire server of its own in a temporary folder and changes its state for tests. The
 * constructor points this process's XDG_RUNTIME_DIR at the folder, then start() launches a shell
 * that starts PipeWire and writes back its process id, and tries connections until one succeeds.
 * Pausing and resuming are signals to that id, settings go through the pw-metadata program, and
 * stop() ends both processes. The environment is changed for the whole process until the
 * destructor puts XDG_RUNTIME_DIR back.
 */
#include "PipeWireTestServer.h"

#include "platform/pipewire/PipeWireLoop.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zemtrio {

namespace {

// The shell starts PipeWire, prints its process id and stays as its parent until told to go, taking PipeWire
// with it. It dies with the thread that started it (PR_SET_PDEATHSIG), so a crashed test leaves no server.
constexpr const char* shellScript = R"(source "$0" && pw_up "$1" >/dev/null || exit 1
trap 'kill -CONT $PW_PID; kill $PW_PID; wait $PW_PID; exit 0' TERM
echo $PW_PID
wait $PW_PID)";

// The pointers lead into the given strings, so these must outlive the result and stay unchanged.
// The null at the end is what exec and spawn stop at.
std::vector<char*> argumentsOf(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// The first line the shell writes, without its newline; empty when it writes none.
std::string firstLine(int fd) {
  std::string line;
  char character = 0;
  while (read(fd, &character, 1) == 1 && character != '\n') line += character;
  return line;
}

bool exitedWithin(pid_t child, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  // Zero means the child still runs. Otherwise it has been reaped here, or there is no such child
  // to wait for, and both count as gone.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

} // namespace

PipeWireTestServer::PipeWireTestServer() {
  // An array rather than a pointer to a literal, since mkdtemp writes the final name over the X's.
  char folder[] = "/tmp/zemtrio-pipewire.XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("could not make a folder for PipeWire");
  folder_ = folder;
  // Stays unset if the variable was not there, so that restoring removes it instead of leaving it
  // empty.
  if (const char* former = std::getenv("XDG_RUNTIME_DIR")) formerRuntimeFolder_ = former;
  // These would lead clients to another server.
  unsetenv("PIPEWIRE_REMOTE");
  unsetenv("PIPEWIRE_RUNTIME_DIR");
  setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
  try {
    start();
  } catch (const std::runtime_error&) {
    // The destructor does not run when the constructor throws, so the environment is put back
    // here. The folder stays, with the log the message points to.
    restoreRuntimeFolder();
    throw;
  }
}

PipeWireTestServer::~PipeWireTestServer() {
  stop();
  // With an error code the removal does not throw, which would end the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  restoreRuntimeFolder();
}

void PipeWireTestServer::restoreRuntimeFolder() {
  if (formerRuntimeFolder_)
    setenv("XDG_RUNTIME_DIR", formerRuntimeFolder_->c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

void PipeWireTestServer::start() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("could not start PipeWire");
  // After -c and its script, bash takes the next words as $0, the file to source, and $1, the
  // folder.
  std::vector<std::string> words{"bash", "-c", shellScript, ZEMTRIO_PIPEWIRE_SCRIPT, folder_};
  // Built before the fork, so that the child has only system calls left to make.
  std::vector<char*> argv = argumentsOf(words);
  const pid_t parent = getpid();
  shell_ = fork();
  if (shell_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, its death signal would never come; a changed
    // parent id shows this.
    if (getppid() != parent) _exit(1);
    dup2(ends[1], STDOUT_FILENO);
    execvp("bash", argv.data());
    _exit(127);
  }
  // Our copy of the write end must go, or the read below would never see the end when the shell
  // dies silently.
  close(ends[1]);
  const std::string line = shell_ > 0 ? firstLine(ends[0]) : std::string();
  close(ends[0]);
  // An empty line becomes 0, which the next check takes as a failed start.
  server_ = static_cast<pid_t>(std::atol(line.c_str()));
  if (server_ <= 0) {
    stop();
    throw std::runtime_error("PipeWire did not start: see " + folder_ + "/pipewire.log");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Having a process id does not mean the server answers yet, so connections are tried every 20 ms
  // for up to 10 seconds.
  while (PipeWireLoop::connect() == nullptr) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop();
      throw std::runtime_error("PipeWire does not answer native clients: see " + folder_ + "/pipewire.log");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A frozen server would not hear SIGTERM: it is woken first. One that does not go is killed.
void PipeWireTestServer::stop() {
  // Makes a second call harmless, as when the destructor follows a failed restart.
  if (shell_ <= 0) return;
  if (server_ > 0) kill(server_, SIGCONT);
  kill(shell_, SIGTERM);
  if (!exitedWithin(shell_, std::chrono::seconds(5))) {
    // SIGKILL gives the shell no chance to run its trap, so the server has to be killed
    // separately.
    if (server_ > 0) kill(server_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
  }
  shell_ = -1;
  server_ = -1;
}

void PipeWireTestServer::restart() {
  stop();
  start();
}

void PipeWireTestServer::pause() {
  // SIGSTOP freezes the server without ending it: its connections stay open but get no answer
  // until resume().
  if (server_ > 0) kill(server_, SIGSTOP);
}

void PipeWireTestServer::resume() {
  if (server_ > 0) kill(server_, SIGCONT);
}

void PipeWireTestServer::forceQuantum(int frames) {
  setMetadata("settings", "clock.force-quantum", std::to_string(frames));
}

void PipeWireTestServer::forceRate(int hertz) { setMetadata("settings", "clock.force-rate", std::to_string(hertz)); }

void PipeWireTestServer::setDefaultSink(const std::string& nodeName) {
  if (nodeName.empty())
    setMetadata("default", "default.audio.sink", std::nullopt);
  else
    setMetadata("default", "default.audio.sink", nlohmann::json{{"name", nodeName}}.dump(), "Spa:String:JSON");
}

// pw-metadata reaches the server through XDG_RUNTIME_DIR, which it inherits. No value removes the key.
void PipeWireTestServer::setMetadata(const std::string& metadata, const std::string& key,
                                     const std::optional<std::string>& value, const char* type) {
  std::vector<std::string> words{"pw-metadata", "-n", metadata};
  if (value) {
    // Gives, for a rate, the command: pw-metadata -n settings 0 clock.force-rate 48000.
    words.insert(words.end(), {"0", key, *value});
    if (type != nullptr) words.emplace_back(type);
  } else {
    words.insert(words.end(), {"-d", "0", key});
  }
  std::vector<char*> argv = argumentsOf(words);
  posix_spawn_file_actions_t quiet{};
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "pw-metadata", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  // A program that could not be started, was ended by a signal or exited with an error throws, so
  // a test does not go on with a setting that was not made.
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("pw-metadata could not set " + key + " in \"" + metadata + "\"");
}

} // namespace zemtrio
