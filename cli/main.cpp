/*
 * Runs one command line and turns its outcome into an exit code. run picks a path by the first
 * argument: version, help, batch, or an entry of the table that allCommands builds. A UsageError
 * is printed on standard error and gives 2; another std::exception from a table command gives 1.
 * main passes the code through checkOutputWritten last, because buffered output can still fail
 * after a command has succeeded.
 */
#include "Batch.h"
#include "Groups.h"
#include "UsageError.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

// run handles the names batch, help and version before it searches this table, so an entry under
// one of them would never run.
CommandTable allCommands() {
  CommandTable commands;
  addTheoryCommands(commands);
  addProgressionCommands(commands);
  addLoopCommands(commands);
  addMidiCommands(commands);
  addKeyboardCommands(commands);
  addPlayCommands(commands);
  addRecordCommands(commands);
  addSoundCommands(commands);
  addStoreCommands(commands);
  return commands;
}

constexpr const char* batchSummary = "Answers one JSON request per line of standard input with one JSON line.";

void printUsage(const CommandTable& commands, std::ostream& out) {
  out << "usage: zemtrio-cli COMMAND [ARGS...]\n\n"
         "Zemtrio's music theory in a terminal. Notes are MIDI numbers (60) or names (C4, Eb3; C E G reads\n"
         "upwards from middle C); chords are names such as C, F#m7, Cmaj7 or Bb/D.\n\ncommands:\n";
  std::size_t width = 0;
  for (const auto& [name, command] : commands) width = std::max(width, name.size());
  for (const auto& [name, command] : commands)
    out << "  " << name << std::string(width + 2 - name.size(), ' ') << command.summary << '\n';
  // Table names are padded to width + 2 columns. With a longest name of 8, batch has 5 letters and
  // gets 8 - 3 = 5 spaces, which ends at the same column 10. The subtraction is unsigned, so the
  // table needs a name of at least 3 letters.
  out << "  batch" << std::string(width - 3, ' ') << batchSummary << "\n\n"
      << "zemtrio-cli help COMMAND (or COMMAND --help) shows its options; zemtrio-cli --version its version.\n";
}

void printCommandHelp(const Command& command) {
  std::cout << "usage: zemtrio-cli " << command.usage << "\n\n" << command.summary << '\n';
  if (!command.details.empty()) std::cout << '\n' << command.details << '\n';
}

// help, help COMMAND, --help, -h.
int help(const CommandTable& commands, const std::vector<std::string>& topics) {
  if (topics.empty()) {
    printUsage(commands, std::cout);
    return 0;
  }
  if (topics.front() == "batch") {
    std::cout << "usage: zemtrio-cli batch < requests.jsonl\n\n" << batchSummary << '\n';
    return 0;
  }
  const auto command = commands.find(topics.front());
  if (command == commands.end()) throw UsageError("no command '" + topics.front() + "' (zemtrio-cli help lists them)");
  printCommandHelp(command->second);
  return 0;
}

// The flag counts at any position, even where an option's value would stand.
bool asksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

int run(int argc, char** argv) {
  const CommandTable commands = allCommands();
  if (argc < 2) {
    std::cerr << "zemtrio-cli: missing command\n";
    printUsage(commands, std::cerr);
    return exitUsage;
  }
  const std::string name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (name == "--version" || name == "version") {
    std::cout << "zemtrio-cli " << ZEMTRIO_VERSION << '\n';
    return 0;
  }
  if (name == "--help" || name == "-h" || name == "help") {
    try {
      return help(commands, args);
    } catch (const UsageError& error) {
      std::cerr << "zemtrio-cli: " << error.what() << '\n';
      return exitUsage;
    }
  }
  // Comes before runBatch, which would otherwise start reading standard input.
  if (name == "batch" && asksForHelp(args)) return help(commands, {"batch"});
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
  if (asksForHelp(args)) {
    printCommandHelp(command->second);
    return 0;
  }
  // UsageError derives from std::exception, so its handler stands first; in the other order bad
  // usage would exit with 1 and no usage line.
  try {
    return command->second.run(args);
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
  // A code that already tells of a failure is kept: 2 stays 2, 0 becomes 1.
  return exitCode == 0 ? exitFailure : exitCode;
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

int main(int argc, char** argv) {
  // Has to precede the first input or output on the standard streams.
  std::ios::sync_with_stdio(false);
  return checkOutputWritten(run(argc, argv));
}
