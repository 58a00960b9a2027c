// The app at rest on a private dummy jackd (48 kHz, 256 frames), offscreen, with a home folder of its own. First the
// time from start to the piano ready (piano_ready, beside this program), with an empty decoded sample cache and
// again with the one that run left. Then the app itself (`zemtrio`), once alone and once with a keyboard plugged in
// (a client whose ports look like a bridged device's, which the app joins to its input) that nobody plays: after
// SETTLE seconds its memory (RSS, PSS, private and shared, and RSS without the server's shared segment, which libjack
// maps and locks in every client), its threads by name, and over the next IDLE seconds the CPU each thread used and
// how often it woke.
// Goals: RSS under 150 MB without the server's segment, idle CPU under 0.5 % of a core, the piano ready within 1 s
// from a warm cache.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/app_at_rest [SETTLE (5)] [IDLE (10)]

#include "JackProbeClient.h"
#include "JackTestServer.h"
#include "platform/TemporaryDirectory.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/ProgramFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zemtrio {

namespace {

struct ThreadSample {
  std::string name;
  double cpuMilliseconds = 0;
  long wakeUps = 0; // voluntary context switches
};

std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The value of "Key:" in a /proc file of "Key: value kB" lines; 0 when absent.
long field(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

std::map<int, ThreadSample> threadsOf(pid_t pid) {
  std::map<int, ThreadSample> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    ThreadSample sample;
    sample.name = firstLine(task.path() / "comm");
    std::istringstream schedstat(firstLine(task.path() / "schedstat"));
    double nanoseconds = 0;
    schedstat >> nanoseconds;
    sample.cpuMilliseconds = nanoseconds / 1e6;
    sample.wakeUps = field(task.path() / "status", "voluntary_ctxt_switches");
    threads[std::stoi(task.path().filename().string())] = sample;
  }
  return threads;
}

// Resident kB of the mappings of the server's shared memory (/dev/shm/jack-*).
long jackSegmentKilobytes(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  long kilobytes = 0;
  bool inSegment = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find('-') < line.find(' ') && line.find(' ') != std::string::npos && std::isxdigit(line[0]))
      inSegment = line.find("/dev/shm/jack") != std::string::npos;
    else if (inSegment && line.rfind("Rss:", 0) == 0)
      kilobytes += std::stol(line.substr(4));
  }
  return kilobytes;
}

pid_t spawn(const std::vector<std::string>& words, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void timeToPianoReady(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::string& cache) {
  const std::string output = (folder / "ready.txt").string();
  const pid_t pid = spawn({program.string()}, output);
  const int status = pid > 0 ? waitFor(pid) : -1;
  std::printf("-- %s cache\n", cache.c_str());
  if (status != 0) std::printf("piano_ready failed (%d)\n", status);
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) std::printf("%s\n", line.c_str());
}

void reportMemory(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::printf("memory (kB):");
  for (const char* key : {"Rss", "Pss", "Private_Clean", "Private_Dirty", "Shared_Clean", "Shared_Dirty"})
    std::printf(" %s %ld", key, field(proc + "/smaps_rollup", key));
  std::printf("\n            ");
  for (const char* key : {"RssAnon", "RssFile", "RssShmem", "VmLck"})
    std::printf(" %s %ld", key, field(proc + "/status", key));
  const long segment = jackSegmentKilobytes(pid);
  const long rss = field(proc + "/smaps_rollup", "Rss");
  std::printf("\nJACK's segment %ld kB; RSS without it %ld kB (goal: under 150000)\n", segment, rss - segment);
}

void reportThreads(const std::map<int, ThreadSample>& before, const std::map<int, ThreadSample>& after,
                   double idleSeconds) {
  std::map<std::string, int> names;
  for (const auto& [id, thread] : after) ++names[thread.name];
  std::printf("threads: %zu:", after.size());
  for (const auto& [name, count] : names)
    std::printf(" %s%s", name.c_str(), count > 1 ? (" x" + std::to_string(count)).c_str() : "");
  std::printf("\nover %.0f s at rest, by thread: CPU and wake-ups\n", idleSeconds);
  double cpu = 0;
  long wakeUps = 0;
  for (const auto& [id, thread] : after) {
    const auto earlier = before.find(id);
    if (earlier == before.end()) continue;
    const double used = thread.cpuMilliseconds - earlier->second.cpuMilliseconds;
    const long woke = thread.wakeUps - earlier->second.wakeUps;
    cpu += used;
    wakeUps += woke;
    if (used >= 0.05 || woke > 0)
      std::printf("  %-16s %7d %8.1f ms %7ld wake-ups\n", thread.name.c_str(), id, used, woke);
  }
  std::printf("all: %.1f ms = %.2f %% of a core (goal: under 0.5), %.0f wake-ups a second\n", cpu,
              cpu / (idleSeconds * 10), static_cast<double>(wakeUps) / idleSeconds);
}

void appAtRest(const std::filesystem::path& app, const std::filesystem::path& folder, double settleSeconds,
               double idleSeconds) {
  const pid_t pid = spawn({app.string()}, (folder / "app.txt").string());
  if (pid <= 0) {
    std::printf("the app did not start\n");
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
  const std::map<int, ThreadSample> before = threadsOf(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
  const std::map<int, ThreadSample> after = threadsOf(pid);
  if (after.empty()) {
    std::printf("the app ended early\n");
  } else {
    reportMemory(pid);
    reportThreads(before, after, idleSeconds);
  }
  kill(pid, SIGTERM);
  waitFor(pid);
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) {
  using namespace zemtrio;
  const double settleSeconds = argc > 1 ? std::atof(argv[1]) : 5;
  const double idleSeconds = argc > 2 ? std::atof(argv[2]) : 10;
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path app = ProgramFiles::prefix() / "app" / "zemtrio";

  JackTestServer server(JackTestServer::Mode::asIs);
  TemporaryDirectory home;
  setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("HOME", home.path().c_str(), 1);
  for (const char* folder : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    setenv(folder, (home.path() / folder).c_str(), 1);

  std::printf("== time to the piano ready\n");
  timeToPianoReady(here / "piano_ready", home.path(), "an empty decoded sample");
  timeToPianoReady(here / "piano_ready", home.path(), "a warm decoded sample");

  std::printf("\n== the app at rest after %.0f s, alone\n", settleSeconds);
  appAtRest(app, home.path(), settleSeconds, idleSeconds);
  std::printf("\n== the app at rest after %.0f s, with a keyboard plugged in that nobody plays\n", settleSeconds);
  const JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  appAtRest(app, home.path(), settleSeconds, idleSeconds);
  return 0;
}
