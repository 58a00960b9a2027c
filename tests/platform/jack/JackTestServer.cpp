#include "JackTestServer.h"

#include <jack/jack.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

bool acceptsClients(const std::string& name) {
  jack_status_t status{};
  const auto options = static_cast<jack_options_t>(JackNoStartServer | (name.empty() ? 0 : JackServerName));
  jack_client_t* client = jack_client_open("zemtrio-probe", options, &status, name.c_str());
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

// jackd makes JACK's metadata database anew as it starts, in one folder for all servers of the user; two
// starting at once can leave it half made, and every client then crashes opening it. Test servers therefore
// start one at a time, across test processes.
class StartLock {
public:
  StartLock() : fd_(open("/tmp/zemtrio-jackd-start.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~StartLock() {
    if (fd_ >= 0) close(fd_);
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

private:
  int fd_;
};

// Unique among the servers of a CI run, which starts so many processes that process ids come round again: a server
// stopped under a test leaves JACK's semaphores behind under its name, and a new server of the same name would
// find them.
std::string uniqueName() {
  static std::atomic<int> counter{0};
  static const unsigned run = std::random_device{}() & 0xFFFFFFU;
  std::string name = "zemtrio-test-";
  name += std::to_string(getpid());
  name += "-";
  name += std::to_string(run);
  name += "-";
  name += std::to_string(counter++);
  return name;
}

} // namespace

JackTestServer::JackTestServer(Mode mode) : mode_(mode) {
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  if (!isPipeWire()) name_ = uniqueName();
  start();
}

void JackTestServer::restart() {
  stop();
  start();
}

void JackTestServer::start() {
  const StartLock oneAtATime;
  if (isPipeWire())
    startPipeWire();
  else
    startJackd();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!acceptsClients(name_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop();
      throw std::runtime_error("the test server did not come up");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool JackTestServer::isPipeWire() {
  const char* kind = std::getenv("ZEMTRIO_TEST_SERVER");
  return kind != nullptr && std::string(kind) == "pipewire";
}

// The script starts PipeWire in the background and prints its process id; clients find it through
// XDG_RUNTIME_DIR, which libjack reads when a client opens.
void JackTestServer::startPipeWire() {
  if (folder_.empty()) {
    char folder[] = "/tmp/zemtrio-pw.XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("could not make a folder for PipeWire");
    folder_ = folder;
  }
  const std::string command = std::string("bash -c 'source \"$0\" && pw_up \"$1\" >/dev/null && echo $PW_PID' ") +
                              ZEMTRIO_PIPEWIRE_SCRIPT + " " + folder_;
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) throw std::runtime_error("could not start PipeWire");
  char line[32] = {};
  const bool read = std::fgets(line, sizeof line, output) != nullptr;
  pclose(output);
  if (!read) throw std::runtime_error("PipeWire did not start: see " + folder_ + "/pipewire.log");
  pid_ = static_cast<pid_t>(std::stol(line));
  ownChild_ = false;
  setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
}

void JackTestServer::startJackd() {
  const std::string rate = std::to_string(sampleRate);
  const std::string period = std::to_string(periodFrames);
  std::vector<std::string> words{"jackd", "--no-realtime", "-n", name_};
  if (mode_ == Mode::synchronous) words.insert(words.end(), {"--sync", "--timeout", "2000"});
  words.insert(words.end(), {"-d", "dummy", "-r", rate, "-p", period});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("could not start jackd");
  if (pid_ == 0) {
    // The server goes with the test, even when the test crashes or is killed. SIGTERM lets it leave JACK's
    // machine-wide registry of servers, which holds eight and never frees the entry of a killed server.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp("jackd", argv.data());
    _exit(127);
  }
}

// The PipeWire folder outlives restarts (clients keep its path), not the server.
JackTestServer::~JackTestServer() {
  stop();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void JackTestServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (ownChild_) {
    int status = 0;
    waitpid(pid_, &status, 0);
  } else {
    while (kill(pid_, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

void JackTestServer::pause() { kill(pid_, SIGSTOP); }

void JackTestServer::resume() { kill(pid_, SIGCONT); }

} // namespace zemtrio
