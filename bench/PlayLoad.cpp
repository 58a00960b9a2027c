// The CPU that `zemtrio-cli play` uses per second of music, on a private jackd (dummy driver, 256 frames at 48 kHz,
// run as it comes): the piano in block arpeggios with the melody, played on the server's playback ports. The
// process's user and system time (all its threads) is read from /proc when the first position line arrives and
// again at the last line before it ends, so that loading the piano does not count, and divided by the time between;
// goal < 2 % of one core. Underruns meanwhile: the transport's "could not keep up" stop, and the xruns the server
// reports to a client of ours. The threads' own shares follow (threads that ended meanwhile are missing there).
// `--load N` busy threads load the machine meanwhile. Nothing is asserted.
// --server=pipewire runs it on a private headless PipeWire (quantum 256 at 48 kHz) through the native backend.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/play_load [--seconds N (30)] [--load N (0)] [--server=pipewire]

#include "CLIProcess.h"
#include "JackProbeClient.h"
#include "JackTestServer.h"
#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "platform/runtime/HostClock.h"
#include "progression/ProgressionSequence.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr double bpm = 120;

struct Options {
  double seconds = 30;
  int load = 0;
  bool pipeWire = false;
};

Options readOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--seconds") options.seconds = std::atof(args[i + 1].c_str());
    if (args[i] == "--load") options.load = std::atoi(args[i + 1].c_str());
  }
  options.pipeWire = std::find(args.begin(), args.end(), "--server=pipewire") != args.end();
  return options;
}

// A process's or thread's name and its user plus system time in seconds, from its stat file; none once it has gone.
struct CPUTime {
  std::string name;
  double seconds = 0;
};

std::optional<CPUTime> readStat(const std::filesystem::path& file) {
  std::ifstream stat(file);
  std::string text;
  std::getline(stat, text);
  // After the name (in parentheses, spaces allowed) come the state, then fields 4-13, utime and stime.
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int skipped = 0; skipped < 11; ++skipped) fields >> field;
  double user = 0;
  double system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return CPUTime{text.substr(open + 1, close - open - 1), (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK))};
}

// The play process's CPU time, in all and by thread, at one moment, and the xruns reported so far.
struct Reading {
  double process = 0;
  std::map<std::string, CPUTime> threads; // by thread id
  double at = 0;
  int xruns = 0;
};

template <typename Watcher> std::optional<Reading> read(pid_t pid, const Watcher& watcher) {
  const std::filesystem::path folder = "/proc/" + std::to_string(pid);
  const std::optional<CPUTime> process = readStat(folder / "stat");
  if (!process) return std::nullopt;
  Reading reading{process->seconds, {}, HostClock::seconds(HostClock().nowHostTime()), watcher.xruns()};
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(folder / "task", error))
    if (const auto thread = readStat(task.path() / "stat")) reading.threads[task.path().filename()] = *thread;
  return reading;
}

// The threads that took a hundredth of a percent or more between the readings.
void reportThreads(const Reading& first, const Reading& last) {
  const double seconds = last.at - first.at;
  for (const auto& [id, thread] : last.threads) {
    const auto before = first.threads.find(id);
    const double used = thread.seconds - (before == first.threads.end() ? 0 : before->second.seconds);
    if (100 * used / seconds >= 0.01)
      std::printf("  %-32s %.2f %%\n", (thread.name + " [" + id + "]").c_str(), 100 * used / seconds);
  }
}

// Threads that spin until they are stopped (when the vector goes).
std::vector<std::jthread> busyThreads(int count) {
  std::vector<std::jthread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([](const std::stop_token& stop) {
      while (!stop.stop_requested()) {
      }
    });
  return threads;
}

// One run of play: the readings at its first and last position lines, its other lines and its exit code.
struct PlayRun {
  std::optional<Reading> first;
  std::optional<Reading> last;
  std::vector<std::string> messages;
  int exitCode = -1;
};

template <typename Watcher>
PlayRun play(CLIProcess::Server server, const std::string& jackServer, const Watcher& watcher, int bars) {
  CLIProcess process(server,
                     {"play", "--json", "--style", "blockArpeggio", "--melody", "--bpm",
                      std::to_string(static_cast<int>(bpm)), "--seed", "7", "--bars", std::to_string(bars), "C", "Am",
                      "F", "G"},
                     jackServer);
  PlayRun played;
  while (const auto line = process.line(60)) {
    if (!line->starts_with('{')) {
      played.messages.push_back(*line);
      continue;
    }
    if (auto reading = read(process.pid(), watcher)) (played.first ? played.last : played.first) = std::move(reading);
  }
  const int status = process.wait();
  played.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return played;
}

void report(const PlayRun& played, const Reading& first, const Reading& last, int xruns) {
  const double seconds = last.at - first.at;
  const bool couldNotKeepUp = std::ranges::any_of(played.messages, [](const std::string& message) {
    return message.find("could not keep up") != std::string::npos;
  });
  std::printf("%-34s %.2f s\n", "music between the readings", seconds);
  std::printf("%-34s %.2f %% of one core (%.2f s of user and system time)\n", "CPU of play per second of music",
              100 * (last.process - first.process) / seconds, last.process - first.process);
  reportThreads(first, last);
  std::printf("%-34s %s\n", "\"Playback could not keep up\"", couldNotKeepUp ? "yes" : "no");
  std::printf("%-34s %d\n", "xruns meanwhile", last.xruns - first.xruns);
  std::printf("%-34s %d\n", "xruns in the whole run", xruns);
  std::printf("%-34s %d\n", "play's exit code", played.exitCode);
}

// One run on a server of its own; `server` names it in the report.
template <typename Watcher>
int measure(const Options& options, CLIProcess::Server server, const std::string& jackServer, const Watcher& watcher,
            const std::string& serverLine) {
  const int bars = std::max(1, static_cast<int>(std::lround(options.seconds / ProgressionSequence::barDuration(bpm))));
  const std::vector<std::jthread> load = busyThreads(options.load);
  const PlayRun played = play(server, jackServer, watcher, bars);
  std::printf("%s; nproc %u; %d busy thread(s)\n", serverLine.c_str(), std::thread::hardware_concurrency(),
              options.load);
  std::printf("%-34s %d bars of C Am F G at %.0f bpm (%.0f s), piano blockArpeggio with the melody\n", "played", bars,
              bpm, bars * ProgressionSequence::barDuration(bpm));
  if (!played.first || !played.last) {
    std::fprintf(stderr, "play_load: play showed too few positions (exit %d): %s\n", played.exitCode,
                 played.messages.empty() ? "" : played.messages.back().c_str());
    return 1;
  }
  report(played, *played.first, *played.last, watcher.xruns());
  return 0;
}

int run(const Options& options) {
  if (options.pipeWire) {
    const PipeWireTestServer server;
    const PipeWireProbeClient watcher(PipeWireProbeIdentity::program("xrun-watcher"));
    return measure(options, CLIProcess::Server::pipewire, {}, watcher, "headless PipeWire, quantum 256 at 48000 Hz");
  }
  const JackTestServer server(JackTestServer::Mode::asIs);
  const JackProbeClient watcher(server.name(), "xrun-watcher");
  return measure(options, CLIProcess::Server::jack, server.name(), watcher,
                 "jackd --no-realtime -d dummy -r 48000 -p 256");
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) { return zemtrio::run(zemtrio::readOptions({argv + 1, argv + argc})); }
