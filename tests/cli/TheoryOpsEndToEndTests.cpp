// A few runs of the built zemtrio-cli: the theory commands and a batch, with their exit codes.

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zemtrio {

namespace {

// Runs the binary through the shell (arguments are fixed test texts); stderr is discarded.
ShellRun run(const std::string& arguments, const std::string& input = "") {
  std::string command = std::string("'") + ZEMTRIO_CLI_PATH + "' " + arguments + " 2>/dev/null";
  // The %s format passes the input on unchanged, with its line breaks, percent signs and
  // backslashes. The input must not contain a single quote, which would end the shell string. The
  // binary is last in the pipe, so the shell reports its exit code.
  if (!input.empty()) command = "printf '%s' '" + input + "' | " + command;
  return runInShell(command);
}

// Without a line break, find gives npos and the whole text is returned.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

} // namespace

TEST(TheoryCommandsEndToEnd, ChordNamesC6OnItsFirstLine) {
  // The same four pitch classes with A lowest are Am7, as the batch test below shows; C in the
  // bass makes them C6.
  const ShellRun result = run("chord C4 E4 G4 A4");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(firstLine(result.out), "C6");
  EXPECT_NE(result.out.find("maj 3rd"), std::string::npos);
  EXPECT_NE(result.out.find("Major"), std::string::npos);
}

TEST(TheoryCommandsEndToEnd, ChordJsonIsTheDetectedChord) {
  // E3, G3 and C4: the lowest note is not the root, hence the slash name, while pitchClasses still
  // counts from the root. The output is compared as text, so the order of the keys and the spacing
  // are fixed too.
  const ShellRun result = run("chord 52 55 60 --json");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "{\"name\":\"C/E\",\"tonic\":\"C\",\"quality\":\"Major\",\"pitchClasses\":[0,4,7],"
                        "\"tones\":[{\"note\":\"C\",\"role\":\"Root\"},{\"note\":\"E\",\"role\":\"maj 3rd\"},"
                        "{\"note\":\"G\",\"role\":\"5th\"}]}\n");
}

TEST(TheoryCommandsEndToEnd, NoChordIsASuccess) {
  // Two notes are valid input that names no chord, so the exit code is 0 and the JSON form is
  // null, not an error.
  EXPECT_EQ(run("chord 60 64").out, "no chord\n");
  EXPECT_EQ(run("chord 60 64").exitCode, 0);
  EXPECT_EQ(run("chord --json 60 64").out, "null\n");
}

TEST(TheoryCommandsEndToEnd, BadInputExitsWithTwo) {
  // The cases mix unreadable notes and chords, missing arguments, unknown or contradictory
  // options, and a mode without a key. C/X is refused here, while the batch operation "parse"
  // accepts it and answers a null bass.
  for (const char* arguments :
       {"chord H4 E4 G4", "chord", "chord --bogus 60 64 67", "parse", "parse Hm", "key", "roman --mode major C",
        "roman --key C --mode dorian C", "suggest --key C --mode major --limit -1 C", "fingering Cfoo", "transpose C",
        "transpose --by 1 --flats --sharps C", "transpose --by 1 C/X"})
    EXPECT_EQ(run(arguments).exitCode, 2) << arguments;
}

TEST(TheoryCommandsEndToEnd, NotesWithoutOctavesAndChordNamesAsAMusicianTypesThem) {
  const struct {
    const char* arguments;
    const char* firstLine;
    const char* notes; // the notes line of a named chord, or nothing
  } cases[] = {
      {"chord C E G", "C", nullptr},
      {"chord G B D F", "G7", nullptr},
      {"chord E G C", "C/E", nullptr},
      {"chord Cmaj7", "Cmaj7", "notes:   C4 E4 G4 B4"},
      {"chord C", "C", "notes:   C4 E4 G4"},
      {"chord Bb/D", "Bb/D", "notes:   D4 Bb4 D5 F5"},
      {"chord F#m7 --key D", "F#m7", "notes:   F#4 A4 C#5 E5"},
  };
  for (const auto& c : cases) {
    const ShellRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments;
    EXPECT_EQ(firstLine(result.out), c.firstLine) << c.arguments;
    // The check is needed because searching for a null pointer is undefined.
    if (c.notes) {
      EXPECT_NE(result.out.find(c.notes), std::string::npos) << c.arguments << "\n" << result.out;
    }
  }
  // 37 characters reach just past the "quality" key, so the rest of the object is not compared.
  EXPECT_EQ(firstLine(run("chord Cmaj7 --json").out).substr(0, 37), "{\"name\":\"Cmaj7\",\"tonic\":\"C\",\"quality\"");
  // Notes and chord names cannot be mixed, and a single unreadable word rejects the whole command.
  for (const char* mixed : {"chord C4 Cmaj7", "chord Cmaj7 H", "chord C E Hx"})
    EXPECT_EQ(run(mixed).exitCode, 2) << mixed;
}

TEST(TheoryCommandsEndToEnd, WithoutAKeyTheBestFittingOneIsUsedAndSaid) {
  const ShellRun roman = run("roman C G Am F");
  EXPECT_EQ(roman.exitCode, 0);
  EXPECT_EQ(firstLine(roman.out), "key C major (the best fit of the chords; --key and --mode choose another)");
  EXPECT_NE(roman.out.find("Am  vi"), std::string::npos);
  // Identical output shows that the key found is used just like one given by hand, and that the
  // JSON form leaves out the line about it.
  EXPECT_EQ(run("roman --json C G Am F").out, run("roman --json --key C --mode major C G Am F").out);
  // "key A minor" and "key C major" both have 11 characters; the explanation after them is not
  // compared.
  EXPECT_EQ(firstLine(run("suggest Am Dm E").out).substr(0, 11), "key A minor");
  EXPECT_EQ(firstLine(run("melody --difficulty beginner --seed 1 C G").out).substr(0, 11), "key C major");
  // A key without its mode is refused and not completed by a guess.
  EXPECT_EQ(run("roman --key C C G").exitCode, 2);
}

TEST(TheoryCommandsEndToEnd, HelpAndVersion) {
  // Changes with the program's version, so raising that means editing this text.
  EXPECT_EQ(firstLine(run("--version").out), "zemtrio-cli 0.1.0");
  for (const char* arguments : {"help", "--help", "-h"}) {
    const ShellRun result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << arguments;
    // The line break and two spaces match the command at the start of its own line, not a mention
    // of it in a description.
    EXPECT_NE(result.out.find("\n  chord "), std::string::npos) << arguments;
    EXPECT_NE(result.out.find("\n  batch "), std::string::npos) << arguments;
  }
  // Asking for help wins over the other arguments: "saved import" without a file exits with 2, but
  // with --help it succeeds.
  for (const char* arguments : {"help chord", "chord --help", "chord -h C4 E4", "help batch", "saved import --help"}) {
    const ShellRun result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << arguments;
    EXPECT_EQ(result.out.substr(0, 19), "usage: zemtrio-cli ") << arguments;
  }
  EXPECT_EQ(run("help nonsense").exitCode, 2);
}

TEST(TheoryCommandsEndToEnd, PeopleCommands) {
  // These chords also belong to C major; the expected answer is the key whose home chord comes
  // first.
  EXPECT_EQ(run("key Am F C G").out, "A minor\n");
  // The answer uses one fixed spelling per tonic: Ebm gives D# here, and F#m gives Gb below.
  EXPECT_EQ(run("key --first Ebm").out, "D# minor\n");
  EXPECT_EQ(run("key --json F#m D A E").out, "{\"tonic\":\"Gb\",\"mode\":\"minor\",\"locked\":false}\n");
  // The bass moves along with the root.
  EXPECT_EQ(run("transpose --by 2 Bb/D C").out, "C/E D\n");
  EXPECT_EQ(run("transpose C --by 1 --flats --json").out, "[\"Db\"]\n");
  // E is major here but gets the lower-case v, the numeral of the fifth degree in minor.
  EXPECT_EQ(run("roman --key A --mode minor D E --json").out,
            "[{\"name\":\"D\",\"roman\":\"iv\"},{\"name\":\"E\",\"roman\":\"v\"}]\n");
  EXPECT_EQ(run("suggest --key C --mode major --limit 2 --json C").out,
            "[{\"name\":\"G\",\"roman\":\"V\"},{\"name\":\"F\",\"roman\":\"IV\"}]\n");
  // Strings run from the highest to the lowest, so fret 2 on the open 69 gives 71, and the open
  // last string gives 55.
  EXPECT_EQ(run("fingering --json G7").out, "[{\"name\":\"G7\",\"frets\":[2,1,2,0],\"midis\":[71,65,62,55]}]\n");
  EXPECT_EQ(run("parse --json F#m7/C#").out, "{\"root\":6,\"rootName\":\"F#\",\"suffix\":\"m7\",\"bass\":1}\n");
}

// --strict on the theory commands: the same output shapes, the strict theory's names, keys and numerals.
TEST(TheoryCommandsEndToEnd, StrictCommands) {
  const struct {
    const char* arguments;
    const char* out;
  } cases[] = {
      {"key --strict --json F#m D A E", "{\"tonic\":\"F#\",\"mode\":\"minor\",\"locked\":false}\n"},
      {"key --first Ebm --strict", "Eb minor\n"},
      {"roman --strict --key C --mode major A7 D7 Bm7b5 Cmaj7 Bb --json",
       "[{\"name\":\"A7\",\"roman\":\"VI7\"},{\"name\":\"D7\",\"roman\":\"II7\"},"
       "{\"name\":\"Bm7b5\",\"roman\":\"viiø7\"},{\"name\":\"Cmaj7\",\"roman\":\"Imaj7\"},"
       "{\"name\":\"Bb\",\"roman\":\"bVII\"}]\n"},
      {"roman --key A --mode minor --strict E", "E  V\n"},
      {"roman --key C --mode major Bb", "Bb  - (outside the key)\n"},
      {"suggest --strict --key D --mode minor --limit 2 --json Dm",
       "[{\"name\":\"Bb\",\"roman\":\"VI\"},{\"name\":\"C\",\"roman\":\"VII\"}]\n"},
      {"template andalusian --key C --strict",
       "Andalusian in C minor\nchords:  Cm  Bb   Ab  G\nroman:   i   VII  VI  V\n"},
      {"template andalusian --key C", "Andalusian in C minor\nchords:  Cm  A#   G#  Gm\nroman:   i   VII  VI  v\n"},
      {"chord --strict --key Dm 58 62 65", "Bb\ntones:   Bb (Root), D (maj 3rd), F (5th)\nquality: Major\n"},
      {"chord --key D 58 62 65", "A#\ntones:   A# (Root), D (maj 3rd), F (5th)\nquality: Major\n"},
      {"chord --strict C#aug",
       "C#aug\ntones:   C# (Root), E# (maj 3rd), A (♯5)\nquality: Augmented\nnotes:   C#4 E#4 A4\n"},
      {"chord --strict B#dim",
       "B#dim\ntones:   B# (Root), D# (min 3rd), F# (♭5)\nquality: Diminished\nnotes:   B#3 D#4 F#4\n"},
  };
  for (const auto& c : cases) {
    const ShellRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments;
    EXPECT_EQ(result.out, c.out) << c.arguments;
  }
  for (const char* command : {"chord", "key", "roman", "suggest", "template"})
    EXPECT_NE(run(std::string("help ") + command).out.find("--strict"), std::string::npos) << command;
}

TEST(TheoryCommandsEndToEnd, BatchAnswersEveryLine) {
  // The second request is out of range, as degrees run from 0 to 6. It must fail by itself: the
  // third is still answered and the exit code stays 0.
  const ShellRun result =
      run("batch", "{\"op\":\"detect\",\"midis\":[57,60,64,67],\"keyTonic\":\"C\",\"ignoreBass\":false}\n"
                   "{\"op\":\"romanName\",\"mode\":\"major\",\"degree\":7}\n"
                   "{\"op\":\"fingering\",\"name\":\"C\"}\n");
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Counts terminated lines, so an answer without its line break would be missing from the list.
  for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(result.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"name\":\"Am7\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"ok\":false"), std::string::npos);
  EXPECT_EQ(lines[2], "{\"ok\":true,\"result\":[3,0,0,0]}");
}

} // namespace zemtrio
