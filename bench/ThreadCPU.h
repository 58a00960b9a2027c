#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace zemtrio {

// The CPU time of this process's threads so far, in seconds, summed by thread name ("" for the whole process).
inline std::map<std::string, double> cpuSecondsByThread() {
  std::map<std::string, double> seconds;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream nameFile(task.path() / "comm");
    std::ifstream schedstat(task.path() / "schedstat");
    std::string name;
    double nanoseconds = 0;
    if (!std::getline(nameFile, name) || !(schedstat >> nanoseconds)) continue;
    seconds[name] += nanoseconds / 1e9;
    seconds[""] += nanoseconds / 1e9;
  }
  return seconds;
}

// What each thread used between two readings.
inline std::map<std::string, double> cpuSecondsSince(const std::map<std::string, double>& before) {
  std::map<std::string, double> used = cpuSecondsByThread();
  for (auto& [name, seconds] : used) seconds -= before.contains(name) ? before.at(name) : 0;
  return used;
}

} // namespace zemtrio
