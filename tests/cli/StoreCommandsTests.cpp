// Runs of the built zemtrio-cli's saved commands against a store in a temporary XDG_DATA_HOME.

#include "looper/MIDIFileExporter.h"
#include "platform/TemporaryDirectory.h"
#include "store/StoreFiles.h"

#include "ShellRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TimedMIDIEvent event(double time, int status, int note, int velocity) {
  return {Uuid::random(), time, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
          static_cast<std::uint8_t>(velocity)};
}

SavedLoop loop(const std::string& name) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = name;
  loop.createdAt = loop.updatedAt = Date::fromUnixSeconds(1714566600);
  loop.bpm = 96;
  loop.meter = MusicalMeter::threeFour;
  loop.duration = 1.875;
  loop.layers = {{Uuid::random(), "Base", {event(0, 0x90, 60, 100), event(0.5, 0x80, 60, 0)}, false, true}};
  loop.chordSegments = {{Uuid::random(), 0, 1.875, "Am", std::string("vi")}};
  return loop;
}

AudioStemReference stem(const SavedLoop& loop) {
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.layerID = loop.layers[0].id;
  stem.relativeFilename = "Loops/" + loop.id.text() + "/" + loop.layers[0].id.text() + ".m4a";
  stem.format = "m4a/aac";
  return stem;
}

// Every entry of a folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
  return entries;
}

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
    fs::create_directories(root() / "Loops" / withAudio.id.text());
    std::ofstream(root() / withAudio.audioStems->front().relativeFilename) << "audio";
    lostAudio.audioStems = {{stem(lostAudio)}};
    lostAudio.playbackSource = LoopPlaybackSource::audio;
    store.saveLoops({withAudio, lostAudio});
    fs::create_directories(temporary());
  }

  fs::path root() const { return home.path() / "Zemtrio"; }
  fs::path temporary() const { return home.path() / "tmp"; }

  ShellRun run(const std::string& arguments) const {
    const std::string command = "XDG_DATA_HOME='" + home.path().string() + "' TMPDIR='" + temporary().string() + "' '" +
                                ZEMTRIO_CLI_PATH + "' " + arguments + " 2>/dev/null";
    return runInShell(command);
  }

  TemporaryDirectory home;
  SavedLoop withAudio = loop("Groove #1");
  SavedLoop lostAudio = loop("Lost audio");
};

} // namespace

TEST_F(StoreCommandsTest, SavedListsWhatTheStoreLoads) {
  const ShellRun result = run("saved --json");
  ASSERT_EQ(result.exitCode, 0);
  const nlohmann::json json = nlohmann::json::parse(result.out);
  ASSERT_EQ(json["progressions"].size(), 1u);
  EXPECT_EQ(json["progressions"][0]["name"], "Verse");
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
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(StoreCommandsTest, ExportWritesTheLoopsMIDIFile) {
  const std::vector<std::uint8_t> bytes = MIDIFileExporter::data(withAudio);
  const std::string expected(bytes.begin(), bytes.end());
  const fs::path out = home.path() / "out.mid";
  ShellRun result = run("saved export " + withAudio.id.text() + " --out '" + out.string() + "'");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readText(out), expected);

  result = run("saved export --out '" + home.path().string() + "' " + withAudio.id.text());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(readText(home.path() / "Groove-1.mid"), expected);

  result = run("saved export " + withAudio.id.text());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "wrote " + (temporary() / "Groove-1.mid").string() + "\n");
  EXPECT_EQ(readText(temporary() / "Groove-1.mid"), expected);
}

TEST_F(StoreCommandsTest, BadIdsAndUsage) {
  EXPECT_EQ(run("saved export not-a-uuid --out x.mid").exitCode, 2);
  EXPECT_EQ(run("saved export").exitCode, 2);
  EXPECT_EQ(run("saved extra").exitCode, 2);
  EXPECT_EQ(run("saved --out x.mid").exitCode, 2);
  EXPECT_EQ(run("saved export " + Uuid::random().text()).exitCode, 1);
  EXPECT_EQ(
      run("saved export " + withAudio.id.text() + " --out '" + (home.path() / "no/such/folder.mid").string() + "'")
          .exitCode,
      1);
}

TEST_F(StoreCommandsTest, TheStoreIsNeverWritten) {
  const auto before = snapshot(root());
  run("saved");
  run("saved --json");
  run("saved export " + withAudio.id.text());
  run("saved export " + lostAudio.id.text() + " --out '" + (home.path() / "x.mid").string() + "'");
  EXPECT_EQ(snapshot(root()), before);
}
