#include "Batch.h"
#include "Groups.h"
#include "UsageError.h"

#include <iostream>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

CommandTable allCommands() {
  CommandTable commands;
  addTheoryCommands(commands);
  addProgressionCommands(commands);
  addLoopCommands(commands);
  addMidiCommands(commands);
  addSoundCommands(commands);
  addStoreCommands(commands);
  return commands;
}

void printUsage(const CommandTable& commands, std::ostream& out) {
  out << "usage: zemtrio-cli COMMAND [ARGS...]\n\ncommands:\n";
  for (const auto& [name, command] : commands) out << "  " << command.usage << '\n';
  out << "  batch    (JSON lines on stdin, one answer per line on stdout)\n";
}

int run(int argc, char** argv) {
  const CommandTable commands = allCommands();
  if (argc < 2) {
    std::cerr << "zemtrio-cli: missing command\n";
    printUsage(commands, std::cerr);
    return exitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "help") {
    printUsage(commands, std::cout);
    return 0;
  }
  if (name == "batch") {
    runBatch(allBatchOps(), std::cin, std::cout);
    return 0;
  }
  auto command = commands.find(name);
  if (command == commands.end()) {
    std::cerr << "zemtrio-cli: unknown command '" << name << "'\n";
    printUsage(commands, std::cerr);
    return exitUsage;
  }
  try {
    return command->second.run(std::vector<std::string>(argv + 2, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "zemtrio-cli: " << error.what() << "\nusage: zemtrio-cli " << command->second.usage << '\n';
    return exitUsage;
  } catch (const std::exception& error) {
    std::cerr << "zemtrio-cli: " << error.what() << '\n';
    return exitFailure;
  }
}

// Output that never arrived (a full disk, a closed reader) makes the run a failure, whatever the command did.
int checkOutputWritten(int exitCode) {
  std::cout.flush();
  if (std::cout) return exitCode;
  std::cerr << "zemtrio-cli: cannot write to standard output (a full disk or a closed pipe?)\n";
  return exitCode == 0 ? exitFailure : exitCode;
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return checkOutputWritten(run(argc, argv));
}
