// Runs of the built zemtrio-cli's saved commands against a store in a temporary XDG_DATA_HOME.

#include "loops/MIDIFileExporter.h"
#include "midi/MIDITrackWriter.h"
#include "midi/StandardMIDIFile.h"
#include "platform/TemporaryDirectory.h"
#include "store/StoreFiles.h"
#include "store/StoreLock.h"

#include "ShellRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so the text can be compared with exported files. A file
// that cannot be opened reads as an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes plain ints so that callers can write literals; the casts are needed because brace
// initialization rejects narrowing. Two events with equal values still differ in their id.
TimedMIDIEvent event(double time, int status, int note, int velocity) {
  return {Uuid::random(), time, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
          static_cast<std::uint8_t>(velocity)};
}

// The result is the common starting point of both stored loops; the ids are random, so tests
// compare against the fixture's members and not against literals.
SavedLoop loop(const std::string& name) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = name;
  // This is 2024-05-01 12:30 UTC, the time the listing test expects for the progression, which is
  // stamped with the same number.
  loop.createdAt = loop.updatedAt = Date::fromUnixSeconds(1714566600);
  loop.bpm = 96;
  loop.meter = MusicalMeter::threeFour;
  // One bar of 3/4 at 96 bpm: a beat lasts 60 / 96 = 0.625 s, three of them 1.875 s.
  loop.duration = 1.875;
  loop.layers = {{Uuid::random(), "Base", {event(0, 0x90, 60, 100), event(0.5, 0x80, 60, 0)}, false, true}};
  loop.chordSegments = {{Uuid::random(), 0, 1.875, "Am", std::string("vi")}};
  return loop;
}

// Describes a recording without creating it; whether the file exists is up to the caller. The loop
// needs at least one layer, as the first one gives the layer id and the file name.
AudioStemReference stem(const SavedLoop& loop) {
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.layerID = loop.layers[0].id;
  stem.relativeFilename = "Loops/" + loop.id.text() + "/" + loop.layers[0].id.text() + ".m4a";
  stem.format = "m4a/aac";
  stem.sampleRate = 48000;
  stem.channels = 2;
  // 1.875 s at 48000 Hz, so the frame count agrees with the loop's duration.
  stem.frameCount = 90000;
  stem.logicalDuration = loop.duration;
  return stem;
}

// Every entry of a folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  // Folders are entered with size 0 but with their real time, so adding or removing a file in a
  // subfolder shows there too. A file rewritten with the same length is caught by its modification
  // time. The folder itself is not among the entries.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
  return entries;
}

// GoogleTest builds a new fixture for each test, so each one starts from its own store with one
// progression and two loops, and may damage or delete it freely.
class StoreCommandsTest : public ::testing::Test {
protected:
  StoreCommandsTest() {
    const StoreFiles store(root());
    SavedProgression verse;
    verse.name = "Verse";
    verse.tonic = "G";
    for (const char* name : {"G", "Em", "C", "D"}) verse.steps.push_back({Uuid::random(), name, {}, {}});
    verse.updatedAt = Date::fromUnixSeconds(1714566600);
    store.saveProgressions({verse});
    withAudio.audioStems = {{stem(withAudio)}};
    withAudio.playbackSource = LoopPlaybackSource::audio;
    // Must come before the stem is written, because an output stream does not create missing
    // folders.
    fs::create_directories(root() / "Loops" / withAudio.id.text());
    std::ofstream(root() / withAudio.audioStems->front().relativeFilename) << "audio";
    // No file is written for this stem, so the stored loop points at audio that does not exist.
    lostAudio.audioStems = {{stem(lostAudio)}};
    lostAudio.playbackSource = LoopPlaybackSource::audio;
    // The order matters to the tests that read loops by position: withAudio is first, lostAudio
    // second.
    store.saveLoops({withAudio, lostAudio});
    fs::create_directories(temporary());
  }

  // The binary gets home as XDG_DATA_HOME, so this has to be the folder it derives from that
  // variable. Otherwise the tests would prepare one store and the binary would read another.
  fs::path root() const { return home.path() / "Zemtrio"; }
  fs::path temporary() const { return home.path() / "tmp"; }

  // Runs the command; its standard error goes to errors().
  ShellRun run(const std::string& arguments) const {
    // The paths set here are quoted, but the arguments go to the shell as written, so a caller has
    // to quote its own paths and names with spaces. TMPDIR decides where an export without --out
    // lands.
    const std::string command = "XDG_DATA_HOME='" + home.path().string() + "' TMPDIR='" + temporary().string() + "' '" +
                                ZEMTRIO_CLI_PATH + "' " + arguments + " 2>'" + errorsFile().string() + "'";
    return runInShell(command);
  }

  // The redirection truncates this file at the start of each run, so errors() tells about the
  // latest run and must be read before the next one.
  fs::path errorsFile() const { return home.path() / "errors.txt"; }
  std::string errors() const { return readText(errorsFile()); }

  // Reads from disk on each call, so it shows what the binary has just written and not the
  // fixture's copies.
  std::vector<SavedLoop> storedLoops() const { return StoreFiles(root()).loadLoops().value; }

  TemporaryDirectory home;
  // The space and the # are there for the export test, where the file name becomes Groove-1.mid.
  SavedLoop withAudio = loop("Groove #1");
  SavedLoop lostAudio = loop("Lost audio");
};

// A type 1 file: a conductor track, two tracks of notes (the second one note past five minutes) and a track of
// controllers only, 480 ticks per quarter note at 120 bpm in 3/4.
std::vector<std::uint8_t> threeTrackFile() {
  MIDITrackWriter conductor;
  // The three bytes are 0x07A120 = 500000 microseconds per quarter note, which is 120 bpm. With
  // 480 ticks per quarter note, one second is 960 ticks.
  conductor.meta(0, 0x51, std::array<std::uint8_t, 3>{0x07, 0xA1, 0x20});
  // The second byte is the exponent of the note value: 3 beats of 2^2 = 4, so 3/4.
  conductor.meta(0, 0x58, std::array<std::uint8_t, 4>{3, 2, 24, 8});
  MIDITrackWriter chords;
  chords.text(0, 0x03, "Chords");
  for (const std::uint8_t note : std::array<std::uint8_t, 3>{60, 64, 67}) chords.message(0, 0x90, note, 90);
  // Times are absolute ticks and not distances from the previous message, so three note-offs at
  // 1920 end the chord together after 2 s.
  for (const std::uint8_t note : std::array<std::uint8_t, 3>{60, 64, 67}) chords.message(1920, 0x80, note, 0);
  MIDITrackWriter melody;
  // This track gets no name, which makes the import choose one.
  melody.message(0, 0x91, 72, 100);
  melody.message(480, 0x81, 72, 0);
  melody.message(288000, 0x91, 74, 100); // 300 s
  melody.message(312000, 0x81, 74, 0);   // 325 s
  MIDITrackWriter pedal;
  // Controller messages without a note: the import has to leave this track out.
  pedal.message(0, 0xB0, 64, 127);
  return standardMIDIFile(1, 480, {conductor.finish(0), chords.finish(1920), melody.finish(312000), pedal.finish(960)});
}

// The stream is a temporary, so the file is closed by the end of the statement and complete before
// the binary opens it.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(StoreCommandsTest, ImportMakesALoopOfEveryTrackThatPlaysNotes) {
  const fs::path file = home.path() / "waltz.mid";
  writeBytes(file, threeTrackFile());
  const ShellRun result = run("saved import '" + file.string() + "'");
  ASSERT_EQ(result.exitCode, 0) << errors();
  const std::vector<SavedLoop> loops = storedLoops();
  // The new loop joins the two of the fixture and goes in front of them.
  ASSERT_EQ(loops.size(), 3u);
  const SavedLoop& imported = loops[0];
  EXPECT_EQ(result.out, imported.id.text() + "\n");
  EXPECT_EQ(loops[1].id, withAudio.id);
  EXPECT_EQ(imported.name, "waltz");
  EXPECT_EQ(imported.bpm, 120);
  EXPECT_EQ(imported.meter, MusicalMeter::threeFour);
  // The loop lasts until the final note-off, tick 312000 / 960 = 325 s, well beyond the chord
  // track's end.
  EXPECT_EQ(imported.duration, 325);
  ASSERT_EQ(imported.layers.size(), 2u);
  EXPECT_EQ(imported.layers[0].name, "Chords");
  EXPECT_TRUE(imported.layers[0].isBase);
  EXPECT_EQ(imported.layers[0].events.size(), 6u);
  // The number is the track's place in the file counted from 1, conductor included, and not its
  // place among the layers.
  EXPECT_EQ(imported.layers[1].name, "Track 3");
  EXPECT_FALSE(imported.layers[1].isBase);
  ASSERT_EQ(imported.layers[1].events.size(), 4u);
  // Events alternate between note-on and note-off, so index 2 is the start of the second note:
  // 288000 / 960 = 300 s.
  EXPECT_EQ(imported.layers[1].events[2].time, 300);
  EXPECT_EQ(imported.key, (KeyState{"C", KeyMode::major, false}));
  ASSERT_FALSE(imported.chordSegments.empty());
  EXPECT_EQ(imported.chordSegments[0].name, "C");
  EXPECT_EQ(imported.chordSegments[0].roman, "I");

  // Importing the same file again adds another loop at the front. The given tempo replaces the
  // stored bpm but does not stretch the events, so the late note stays at 300 s.
  ASSERT_EQ(run("saved import '" + file.string() + "' --name 'Slow waltz' --bpm 90").exitCode, 0);
  EXPECT_EQ(storedLoops()[0].name, "Slow waltz");
  EXPECT_EQ(storedLoops()[0].bpm, 90);
  EXPECT_EQ(storedLoops()[0].layers[1].events[2].time, 300);
}

TEST_F(StoreCommandsTest, ImportKeepsADamagedLoopsFileAsideAndSaysWhere) {
  const fs::path file = home.path() / "waltz.mid";
  writeBytes(file, threeTrackFile());
  std::string damaged = readText(root() / "loops.json");
  // Half a JSON document cannot be parsed, which makes the loops file unreadable while its bytes
  // remain known for the comparison below.
  damaged.resize(damaged.size() / 2);
  std::ofstream(root() / "loops.json", std::ios::binary) << damaged;
  const ShellRun result = run("saved import '" + file.string() + "'");
  ASSERT_EQ(result.exitCode, 0);
  const std::string message = errors();
  const std::size_t at = message.find("it is kept as ");
  ASSERT_NE(at, std::string::npos) << message;
  // The searched phrase has 14 characters. The length is one less than what remains after it,
  // which drops the message's final character, so the path has to be the last thing printed.
  const fs::path aside = message.substr(at + 14, message.size() - at - 15);
  EXPECT_EQ(aside.parent_path(), root());
  EXPECT_EQ(readText(aside), damaged);
  // The import still succeeds, but the loops of the damaged file are not carried over: the store
  // holds the new one alone.
  ASSERT_EQ(storedLoops().size(), 1u);
  EXPECT_EQ(storedLoops()[0].name, "waltz");
}

TEST_F(StoreCommandsTest, ImportRefusesWhileAnotherProgramHoldsTheStore) {
  const fs::path file = home.path() / "waltz.mid";
  writeBytes(file, threeTrackFile());
  const std::string before = readText(root() / "loops.json");
  {
    // The test process plays the other program. The lock lives until the end of this block, so the
    // import after it can take the store.
    const std::optional<StoreLock> app = StoreLock::tryAcquire(root());
    ASSERT_TRUE(app);
    const ShellRun refused = run("saved import '" + file.string() + "'");
    // Exit code 1, not 2: the arguments are fine, it is the store that is busy.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(errors().find("Another Zemtrio program is using the store"), std::string::npos) << errors();
    EXPECT_EQ(readText(root() / "loops.json"), before);
  }
  EXPECT_EQ(run("saved import '" + file.string() + "'").exitCode, 0);
}

// Killed imports leave their temporary loops files: the next program that holds the lock removes them.
TEST_F(StoreCommandsTest, AnImportRemovesWhatInterruptedWritesLeft) {
  const fs::path file = home.path() / "waltz.mid";
  writeBytes(file, threeTrackFile());
  const fs::path leftover = root() / ".loops.json.Kq29Xz.tmp";
  std::ofstream(leftover) << "[{\"half\":";
  ASSERT_EQ(run("saved import '" + file.string() + "'").exitCode, 0);
  EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(StoreCommandsTest, ImportOfWhatMakesNoLoopIsBadInput) {
  const fs::path silent = home.path() / "silent.mid";
  MIDITrackWriter pedal;
  pedal.message(0, 0xB0, 64, 127);
  // A valid file with a single track that holds no note, so reading it succeeds and the import
  // still has nothing to make a loop of.
  writeBytes(silent, standardMIDIFile(0, 480, {pedal.finish(480)}));
  const fs::path text = home.path() / "notes.txt";
  std::ofstream(text) << "C E G";
  const fs::path waltz = home.path() / "waltz.mid";
  writeBytes(waltz, threeTrackFile());
  for (const std::string& arguments :
       std::vector<std::string>{"saved import '" + silent.string() + "'", "saved import '" + text.string() + "'",
                                "saved import '" + (home.path() / "missing.mid").string() + "'", "saved import",
                                "saved import '" + waltz.string() + "' --bpm 0", "saved --name x"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(run(arguments).exitCode, 2);
    // A reverse search from position 0 can match at the start alone, so this is a test for the
    // prefix.
    EXPECT_EQ(errors().rfind("zemtrio-cli: ", 0), 0u);
  }
  // Looks at the last run of the loop, so the final argument list has to remain one that prints
  // the usage.
  EXPECT_NE(errors().find("usage"), std::string::npos);
  EXPECT_EQ(storedLoops().size(), 2u);
}

// A loops file that is a FIFO is not waited on, and hides nothing else: the progressions are listed.
TEST_F(StoreCommandsTest, SavedListsWhatCanBeReadWhenALoopsFileCannotBe) {
  fs::remove(root() / "loops.json");
  ASSERT_EQ(mkfifo((root() / "loops.json").c_str(), 0600), 0);
  const ShellRun result = run("saved --json");
  EXPECT_EQ(result.exitCode, 1);
  const nlohmann::json listed = nlohmann::json::parse(result.out);
  ASSERT_EQ(listed["progressions"].size(), 1U);
  EXPECT_EQ(listed["progressions"][0]["name"], "Verse");
  EXPECT_TRUE(listed["loops"].empty());
  EXPECT_NE(errors().find("loops.json cannot be read"), std::string::npos) << errors();
  EXPECT_TRUE(fs::is_fifo(root() / "loops.json")) << "it stays as it is";
}

TEST_F(StoreCommandsTest, SavedListsWhatTheStoreLoads) {
  const ShellRun result = run("saved --json");
  ASSERT_EQ(result.exitCode, 0);
  const nlohmann::json json = nlohmann::json::parse(result.out);
  ASSERT_EQ(json["progressions"].size(), 1u);
  EXPECT_EQ(json["progressions"][0]["name"], "Verse");
  // The fixture sets just the tonic; the mode is the one a new progression starts with.
  EXPECT_EQ(json["progressions"][0]["key"], nlohmann::json({{"tonic", "G"}, {"mode", "major"}}));
  EXPECT_EQ(json["progressions"][0]["chords"], nlohmann::json({"G", "Em", "C", "D"}));
  EXPECT_EQ(json["progressions"][0]["updatedAt"], "2024-05-01T12:30:00Z");
  ASSERT_EQ(json["loops"].size(), 2u);
  EXPECT_EQ(json["loops"][0]["id"], withAudio.id.text());
  EXPECT_EQ(json["loops"][0]["bpm"], 96.0);
  EXPECT_EQ(json["loops"][0]["meter"], "3/4");
  EXPECT_EQ(json["loops"][0]["layers"], nlohmann::json({"Base"}));
  EXPECT_EQ(json["loops"][0]["chords"], nlohmann::json({"Am"}));
  EXPECT_EQ(json["loops"][0]["audio"], true);
  // Its stem file is missing, so the store loads it as MIDI only.
  EXPECT_EQ(json["loops"][1]["audio"], false);

  // The text form shortens the time to minutes and names the zone, and it shows the missing stem
  // as "MIDI only".
  const ShellRun people = run("saved");
  EXPECT_EQ(people.exitCode, 0);
  EXPECT_NE(people.out.find("  Verse  G major  G Em C D  2024-05-01 12:30 UTC\n"), std::string::npos);
  EXPECT_NE(people.out.find(withAudio.id.text() + "  Groove #1  96 bpm 3/4  1 layer  Am  audio"), std::string::npos);
  EXPECT_NE(people.out.find("Lost audio  96 bpm 3/4  1 layer  Am  MIDI only"), std::string::npos);
}

TEST_F(StoreCommandsTest, AnEmptyOrMissingStoreListsNothing) {
  fs::remove_all(root());
  const ShellRun result = run("saved --json");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "{\"loops\":[],\"progressions\":[]}\n");
  // Listing must not create the store folder as a side effect.
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(StoreCommandsTest, ExportWritesTheLoopsMIDIFile) {
  // The library's bytes for the loop in memory are the reference, so the loop also has to survive
  // saving and loading without a change that reaches the MIDI data.
  const std::vector<std::uint8_t> bytes = MIDIFileExporter::data(withAudio);
  const std::string expected(bytes.begin(), bytes.end());
  const fs::path out = home.path() / "out.mid";
  ShellRun result = run("saved export " + withAudio.id.text() + " --out '" + out.string() + "'");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readText(out), expected);

  // Given an existing folder, the command picks the file name from the loop's name. The option
  // also stands before the id here, so both orders are covered.
  result = run("saved export --out '" + home.path().string() + "' " + withAudio.id.text());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readText(home.path() / "Groove-1.mid"), expected);

  // Without --out the file goes to TMPDIR, and the printed path is how a user finds it.
  result = run("saved export " + withAudio.id.text());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "wrote " + (temporary() / "Groove-1.mid").string() + "\n");
  EXPECT_EQ(readText(temporary() / "Groove-1.mid"), expected);
}

// A name from a file cannot retitle or clear the terminal of whoever lists the store; JSON keeps it exact.
TEST_F(StoreCommandsTest, NamesReachTheTerminalEscaped) {
  const std::string hostile = "Take \x1b]2;owned\x07\x1b[2J\xc2\x9b";
  SavedLoop named = loop(hostile);
  named.layers[0].name = hostile;
  StoreFiles(root()).saveLoops({named});
  const ShellRun people = run("saved");
  EXPECT_EQ(people.exitCode, 0);
  EXPECT_EQ(people.out.find_first_of("\x1b\x07"), std::string::npos) << people.out;
  EXPECT_NE(people.out.find("Take \\e]2;owned\\x07\\e[2J\\u009b  96 bpm"), std::string::npos) << people.out;
  const ShellRun json = run("saved --json");
  EXPECT_EQ(nlohmann::json::parse(json.out)["loops"][0]["name"], hostile);

  const fs::path notMIDI = home.path() / "bad\x1b[2J.mid";
  std::ofstream(notMIDI) << "not a MIDI file";
  EXPECT_EQ(run("saved import '" + notMIDI.string() + "'").exitCode, 2);
  EXPECT_NE(errors().find("bad\\e[2J.mid"), std::string::npos) << errors();
  EXPECT_EQ(errors().find('\x1b'), std::string::npos) << errors();
}

// The standard output and special files are written in place; a link is followed, never replaced.
TEST_F(StoreCommandsTest, ExportWritesInPlaceWhatIsNotARegularFile) {
  const std::vector<std::uint8_t> bytes = MIDIFileExporter::data(withAudio);
  const std::string expected(bytes.begin(), bytes.end());
  const ShellRun piped = run("saved export " + withAudio.id.text() + " --out -");
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.out, expected);
  EXPECT_EQ(errors(), "wrote -\n");

  fs::create_symlink("/dev/null", home.path() / "null.mid");
  EXPECT_EQ(
      run("saved export " + withAudio.id.text() + " --out '" + (home.path() / "null.mid").string() + "'").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(home.path() / "null.mid"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(StoreCommandsTest, BadIdsAndUsage) {
  // The first four are mistakes in the arguments and exit with 2. The two after them are well
  // formed and fail while running, which gives 1.
  EXPECT_EQ(run("saved export not-a-uuid --out x.mid").exitCode, 2);
  EXPECT_EQ(run("saved export").exitCode, 2);
  EXPECT_EQ(run("saved extra").exitCode, 2);
  EXPECT_EQ(run("saved --out x.mid").exitCode, 2);
  // A valid id that belongs to no stored loop.
  EXPECT_EQ(run("saved export " + Uuid::random().text()).exitCode, 1);
  EXPECT_EQ(
      run("saved export " + withAudio.id.text() + " --out '" + (home.path() / "no/such/folder.mid").string() + "'")
          .exitCode,
      1);
}

TEST_F(StoreCommandsTest, OnlyImportWritesTheStore) {
  // Taken after the fixture has written its files, so a difference can come from the commands
  // alone.
  const auto before = snapshot(root());
  run("saved");
  run("saved --json");
  run("saved export " + withAudio.id.text());
  // This loop loads differently from how it is stored, as its audio is missing. Writing the loaded
  // form back would change loops.json and show in the snapshot. The exports go to folders outside
  // the root.
  run("saved export " + lostAudio.id.text() + " --out '" + (home.path() / "x.mid").string() + "'");
  EXPECT_EQ(snapshot(root()), before);
}

} // namespace zemtrio
