/*
 * Tests of StoreFiles against real files in a temporary folder. Most tests put files in place,
 * through a save or by writing raw text, then load, save, prune or clean up, and compare both the
 * returned values and what is left on disk. Saves and loads share three JSON files under one root,
 * while audio lies below Loops in a folder per loop id. The rules that recur are that damage costs
 * as little as possible, that unreadable contents are kept aside before being replaced, and that
 * nothing outside the root is touched. Cleanup depends on earlier saves, because it also reads the
 * loops file and its kept-aside copies.
 */
#include "store/StoreFiles.h"

#include "StoreTestSupport.h"
#include "codec/LoopsFile.h"
#include "codec/SavedProgressionsFile.h"
#include "codec/StoreDecoding.h"
#include "loops/MIDIFileExporter.h"
#include "platform/TemporaryDirectory.h"
#include "platform/runtime/PlatformError.h"
#include "store/AppSettingsJson.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_set>

namespace zemtrio {

namespace fs = std::filesystem;
using namespace StoreTestSupport;

namespace {

// GoogleTest builds a new fixture object for each test, so tests share no files. Inside one test
// the folder persists, which is why tests that loop over cases clear the root or overwrite the
// files themselves.
class StoreFilesTest : public ::testing::Test {
protected:
  // A level below the temporary folder, so that the root does not exist until something creates
  // it, and so that tests can place files outside the store but next to it.
  fs::path root() const { return folder.path() / "Zemtrio"; }
  fs::path file(const std::string& name) const { return root() / name; }

  // A stem file for the loop's layer, where the audio capture puts it.
  AudioStemReference recordStem(const SavedLoop& loop, const LoopLayer& layer, const std::string& content) const {
    // The reference is built first because its relative filename decides where the content goes.
    // Calling stem() alone gives a reference without a file, which is how tests stage a missing
    // recording.
    AudioStemReference reference = stem(loop, layer);
    writeText(root() / reference.relativeFilename, content);
    return reference;
  }

  // Lists one level only, but includes hidden files, folders and links. An exact comparison with
  // this set therefore also proves that no temporary or kept-aside file was left behind.
  std::set<std::string> names(const fs::path& path) const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(path)) result.insert(entry.path().filename().string());
    return result;
  }

  // Must stay declared before store: members are initialised in declaration order, and the
  // initialiser of store calls root(), which reads folder.
  TemporaryDirectory folder;
  StoreFiles store{root()};
};

// The error as LocalStore hands it to its caller.
PlatformError errorOf(const std::function<void()>& operation) {
  // Catches everything, since StoreError::fromCurrentException() needs an exception in flight and
  // turns whatever it is into the PlatformError whose domain and code the tests compare.
  try {
    operation();
  } catch (...) {
    return StoreError::fromCurrentException();
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so a value still has to
  // be returned. The placeholder has an empty domain, so a caller's check of the domain fails as
  // well.
  ADD_FAILURE() << "no error";
  return PlatformError("", 0, "");
}

// Contents that no reader accepts, for any of the three files.
const std::vector<std::pair<const char*, std::string>> unreadableContents = {
    {"empty", ""},
    {"not JSON", "settings, please"},
    {"truncated", "{\"schemaVersion\": 2, \"values\": ["},
    {"bare list", "[]"},
    {"null", "null"},
    {"wrong type", "{\"schemaVersion\": 2, \"values\": 5, \"showScaleDegrees\": 1}"},
    {"binary", std::string("\x00\xff\xfe\x01", 4)},
    {"older format", "{\"version\": 1, \"items\": []}"},
    {"a number beyond a double", "{\"schemaVersion\": 2, \"values\": [], \"quantizationStrength\": 1e999}"},
    {"nested without end", std::string(100000, '[') + std::string(100000, ']')},
    {"megabytes of space", std::string(2 << 20, ' ')},
};

} // namespace

TEST_F(StoreFilesTest, NothingStoredLoadsDefaultsAndEmptyListsWithoutCreatingTheFolder) {
  EXPECT_EQ(store.loadSettings().value, AppSettings{});
  EXPECT_TRUE(store.loadProgressions().value.empty());
  EXPECT_TRUE(store.loadLoops().value.empty());
  // Loading must have no side effect on disk: a folder that is absent reads as nothing stored and
  // stays absent.
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(StoreFilesTest, DirectoryIsCreatedWithItsParentsAndAgainWhenRemoved) {
  const StoreFiles deep(folder.path() / "a" / "b" / "Zemtrio");
  // The call to directory() is what creates the folder, as constructing a StoreFiles alone does
  // not. The check on the next line relies on this one running first.
  EXPECT_EQ(deep.directory(), folder.path() / "a/b/Zemtrio");
  EXPECT_TRUE(fs::is_directory(folder.path() / "a/b/Zemtrio"));
  store.saveSettings(AppSettings{});
  // The same store object is used after its folder is gone, so a save may not rely on having
  // created the folder earlier.
  fs::remove_all(root());
  store.saveSettings(AppSettings{});
  EXPECT_TRUE(fs::exists(file("settings.json")));
}

TEST_F(StoreFilesTest, SavedRecordsLoadBackEqual) {
  AppSettings settings;
  settings.playStyle = PianoPlayStyle::bass;
  settings.audioLatencyFineAdjustmentMilliseconds = 250;
  const std::vector<SavedProgression> progressions = {progression("Verse", {"G", "Em", "C", "D"}),
                                                      progression("Bridge", {"Am7", "D7/F#"})};
  const std::vector<SavedLoop> loops = {loop("Groove"), loop("Second")};
  store.saveSettings(settings);
  store.saveProgressions(progressions);
  store.saveLoops(loops);
  EXPECT_EQ(store.loadSettings().value, settings);
  EXPECT_EQ(store.loadProgressions().value, progressions);
  EXPECT_EQ(store.loadLoops().value, loops);
  // Exactly three names: a completed save leaves no temporary file, and a first save keeps nothing
  // aside.
  EXPECT_EQ(names(root()), (std::set<std::string>{"loops.json", "progressions.json", "settings.json"}));
}

TEST_F(StoreFilesTest, FilesArePrettyPrintedWithSortedKeysAndReferenceDates) {
  store.saveSettings(AppSettings{});
  store.saveProgressions({progression("Verse", {"G"})});
  store.saveLoops({loop("Groove")});
  const std::string settings = readText(file("settings.json"));
  // The first 25 characters cover the opening brace, the newline, the indent of two spaces and the
  // start of the first key in sorted order: 4 characters up to the indent, 12 for the quoted key,
  // 2 for the colon and space, 7 for the quote and "automa".
  EXPECT_EQ(settings.substr(0, 25), "{\n  \"accidental\": \"automa");
  EXPECT_LT(settings.find("\"countInEnabled\""), settings.find("\"difficulty\""));
  EXPECT_EQ(settings.find("schemaVersion"), std::string::npos);
  EXPECT_EQ(settings.find("ukuleleStyleSetting"), std::string::npos);

  const nlohmann::json progressions = nlohmann::json::parse(readText(file("progressions.json")));
  EXPECT_EQ(progressions["schemaVersion"], 2);
  // A date is stored as an object with one key, not as a bare number. The distinction matters on
  // loading, where a bare number is counted from a different epoch.
  EXPECT_EQ(progressions["values"][0]["updatedAt"], nlohmann::json({{"referenceSeconds", 736000000.5}}));
  const std::string loops = readText(file("loops.json"));
  // The eight spaces follow from the nesting at two spaces a level: envelope, values, loop, date.
  EXPECT_NE(loops.find("\"createdAt\": {\n        \"referenceSeconds\": 735000000.25\n"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(loops)["schemaVersion"], 2);
  // nlohmann::json keeps object keys sorted, so parsing and dumping again gives the same bytes
  // only if the file was written with sorted keys, the same indent and no trailing newline.
  EXPECT_EQ(nlohmann::json::parse(loops).dump(2), loops);
}

// Runs each of the unreadable contents through all three files. The deeply nested one would
// exhaust the stack of a parser that recurses without a limit, and the binary one is built with an
// explicit length because its first byte is a NUL.
TEST_F(StoreFilesTest, UnreadableFilesLoadAsDefaultsAndTheNextSaveKeepsThemAside) {
  AppSettings settings;
  settings.soundEnabled = false;
  for (const auto& [what, content] : unreadableContents) {
    SCOPED_TRACE(what);
    // Clears the kept-aside files of the previous content, so the readers and the next save start
    // from just the three damaged files.
    fs::remove_all(root());
    for (const char* name : {"settings.json", "progressions.json", "loops.json"}) writeText(file(name), content);
    const auto loadedSettings = store.loadSettings();
    EXPECT_EQ(loadedSettings.value, AppSettings{});
    EXPECT_TRUE(loadedSettings.damage);
    EXPECT_TRUE(store.loadProgressions().value.empty());
    // Loading twice gives the same answer, because a load only reports damage. Moving the file
    // aside is left to the save.
    EXPECT_TRUE(store.loadProgressions().damage);
    EXPECT_TRUE(store.loadLoops().value.empty());
    EXPECT_TRUE(store.loadLoops().damage);

    // A braced list is evaluated from left to right, so the saves run in the order written. Each
    // returns the path to which the old file went, or nothing if there was no need to keep it.
    const std::vector<KeptAside> kept = {store.saveSettings(settings),
                                         store.saveProgressions({progression("Verse", {"G"})}),
                                         store.saveLoops({loop("Groove")})};
    for (const KeptAside& aside : kept) {
      ASSERT_TRUE(aside);
      EXPECT_EQ(aside->parent_path(), root());
      EXPECT_NE(aside->filename().string().find(".unreadable-"), std::string::npos);
      // The bytes must be unchanged, so whatever the reader could not make out is still there for
      // the user.
      EXPECT_EQ(readText(*aside), content);
    }
    EXPECT_EQ(store.loadSettings().value, settings);
    EXPECT_EQ(store.loadProgressions().value.size(), 1u);
    EXPECT_EQ(store.loadLoops().value.size(), 1u);
    EXPECT_FALSE(store.loadLoops().damage);
    // The file now on disk is the readable one from the save above, so replacing it keeps nothing
    // aside.
    EXPECT_FALSE(store.saveLoops({loop("Again")}));
  }
}

TEST_F(StoreFilesTest, KeptAsideFilesCarryTheirDateAndNeverReplaceOneAnother) {
  for (const char* content : {"first", "second", "third"}) {
    writeText(file("loops.json"), content);
    // All three damaged files get the same modification time, so names derived from the time alone
    // would collide and the later file would replace the earlier one.
    fs::last_write_time(file("loops.json"), fs::file_time_type(std::chrono::hours(24 * 365 * 30)));
    store.saveLoops({});
  }
  std::set<std::string> contents;
  for (const std::string& name : names(root())) {
    if (name == "loops.json") continue;
    EXPECT_TRUE(name.starts_with("loops.unreadable-") && name.ends_with(".json")) << name;
    // Moving a file aside must preserve its modification time; otherwise the time would tell when
    // it was set aside and not when it was last written.
    EXPECT_EQ(fs::last_write_time(file(name)), fs::file_time_type(std::chrono::hours(24 * 365 * 30)));
    contents.insert(readText(file(name)));
  }
  EXPECT_EQ(contents, (std::set<std::string>{"first", "second", "third"}));
  // Three kept-aside files and the current loops.json. The three contents differ, so the set above
  // would have shrunk had one replaced another.
  EXPECT_EQ(names(root()).size(), 4u);
}

TEST_F(StoreFilesTest, AStoreOfManyLoopsRoundTripsThroughItsStreamingReaderAndWriter) {
  // Megabytes: the reader takes them in dozens of chunks, with texts and numbers across their boundaries.
  std::vector<SavedLoop> loops;
  for (std::size_t i = 0; i < 40; ++i) {
    SavedLoop many = loop("Loop " + std::to_string(i));
    // Adds 300 events to one layer, alternating between the two layers from loop to loop. The last
    // time is 299 * 0.00625 = 1.86875, below the loop's length of 1.875, and notes run from 36 to
    // 95 with velocities up to 127, so the checks made on loading drop none of them.
    for (int n = 0; n < 300; ++n)
      many.layers[i % 2].events.push_back(
          event(n * 0.00625, n % 2 ? 0x80 : 0x90, 36 + n % 60, n % 2 ? 0 : 1 + n % 127));
    loops.push_back(std::move(many));
  }
  store.saveLoops(loops);
  const std::string text = readText(file("loops.json"));
  // 2 << 20 is 2,097,152 bytes. The test stops here if the file is smaller, since a small file
  // would say little about reading across chunk boundaries.
  ASSERT_GT(text.size(), 2u << 20);
  // The streamed text has to match the dump of the whole document byte for byte, so the two ways
  // of writing cannot drift apart in format.
  EXPECT_EQ(text, LoopsFile::toJson(loops).dump(2));
  const StoreLoad<std::vector<SavedLoop>> loaded = store.loadLoops();
  EXPECT_FALSE(loaded.damage);
  EXPECT_EQ(loaded.value, loops);
  // Compares the streaming reader with the decoder that works on a fully parsed document: both
  // must accept the same records and give equal values.
  EXPECT_EQ(loaded.value, StoreDecoding::loops(nlohmann::json::parse(text)).value);
}

TEST_F(StoreFilesTest, OneBadRecordCostsOnlyItself) {
  const SavedLoop good = loop("Good");
  // Five entries in the end, with one fault in four of them. A fault costs the smallest unit that
  // holds it: without an id the whole loop goes, a bad event costs that event, a bad layer that
  // layer, and the text that is not an object just itself.
  nlohmann::json loops = LoopsFile::toJson({good, loop("No id"), loop("Bad event"), loop("Bad layer")});
  loops["values"][1].erase("id");
  // 0x30 has its high bit clear, so in MIDI it is a data byte and cannot be a status.
  loops["values"][2]["layers"][0]["events"][1]["status"] = 0x30;
  loops["values"][3]["layers"][1]["muted"] = "yes";
  loops["values"].push_back("not a loop");
  writeText(file("loops.json"), loops.dump());
  nlohmann::json progressions = SavedProgressionsFile::toJson({progression("Verse", {"G", "D"}), progression("X", {})});
  progressions["values"][0]["steps"][1]["id"] = 5;
  progressions["values"][1]["updatedAt"] = "yesterday";
  writeText(file("progressions.json"), progressions.dump());

  const auto loaded = store.loadLoops();
  ASSERT_EQ(loaded.value.size(), 3u);
  EXPECT_EQ(loaded.value[0], good);
  EXPECT_EQ(loaded.value[1].name, "Bad event");
  EXPECT_EQ(loaded.value[1].layers[0].events.size(), 1u);
  EXPECT_EQ(loaded.value[2].name, "Bad layer");
  EXPECT_EQ(loaded.value[2].layers.size(), 1u);
  // Counts the faults at all levels together: two loops, one event and one layer. The number of
  // loops lost is only two.
  EXPECT_EQ(loaded.damage, "4 records could not be read");
  const auto loadedProgressions = store.loadProgressions();
  ASSERT_EQ(loadedProgressions.value.size(), 1u);
  // The step with a numeric id is dropped and its progression stays, whereas the unreadable date
  // of the second progression costs that record as a whole. This gives the count of two below.
  EXPECT_EQ(loadedProgressions.value[0].steps.size(), 1u);
  EXPECT_EQ(loadedProgressions.damage, "2 records could not be read");

  // The good records are saved; the file that held the bad ones is kept whole.
  const KeptAside kept = store.saveLoops(loaded.value);
  ASSERT_TRUE(kept);
  // Compared as parsed JSON with the spoiled document, so the dropped parts are still in the
  // kept-aside file even though the saved one no longer has them.
  EXPECT_EQ(nlohmann::json::parse(readText(*kept)), loops);
  EXPECT_EQ(store.loadLoops().value, loaded.value);
}

TEST_F(StoreFilesTest, ValuesThatWouldReachAnInstrumentOrASizeAreCheckedWhenLoaded) {
  // spoil changes one value in an otherwise valid stored loop. eventsLeft counts the events of
  // both layers, four in the untouched loop, and damaged is true unless a case says otherwise.
  struct Case {
    const char* what;
    std::function<void(nlohmann::json& loop)> spoil;
    std::size_t loopsLeft;
    std::size_t eventsLeft;
    bool damaged = true;
  };
  // A bad event costs one of the four events, while a tempo or length out of range costs the loop,
  // since everything else in it is timed by them. A time one microsecond past the end of 1.875 is
  // within tolerance and counts as undamaged. A reversed chord segment leaves all events but is
  // still reported.
  const std::vector<Case> cases = {
      {"data byte as status", [](nlohmann::json& l) { l["layers"][0]["events"][0]["status"] = 0x40; }, 1, 3},
      {"system status", [](nlohmann::json& l) { l["layers"][0]["events"][0]["status"] = 0xF8; }, 1, 3},
      {"note above 127", [](nlohmann::json& l) { l["layers"][0]["events"][0]["data1"] = 200; }, 1, 3},
      {"velocity above 127", [](nlohmann::json& l) { l["layers"][0]["events"][0]["data2"] = 128; }, 1, 3},
      {"negative time", [](nlohmann::json& l) { l["layers"][0]["events"][0]["time"] = -0.5; }, 1, 3},
      {"time after the loop", [](nlohmann::json& l) { l["layers"][0]["events"][1]["time"] = 2.0; }, 1, 3},
      {"time a microsecond over", [](nlohmann::json& l) { l["layers"][0]["events"][1]["time"] = 1.875001; }, 1, 4,
       false},
      {"zero tempo", [](nlohmann::json& l) { l["bpm"] = 0; }, 0, 0},
      {"huge tempo", [](nlohmann::json& l) { l["bpm"] = 1e6; }, 0, 0},
      {"zero length", [](nlohmann::json& l) { l["duration"] = 0; }, 0, 0},
      {"length of years", [](nlohmann::json& l) { l["duration"] = 1e9; }, 0, 0},
      {"reversed segment", [](nlohmann::json& l) { l["chordSegments"][0]["end"] = -1; }, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json json = LoopsFile::toJson({loop("Groove")});
    c.spoil(json["values"][0]);
    writeText(file("loops.json"), json.dump());
    const auto loaded = store.loadLoops();
    EXPECT_EQ(loaded.damage.has_value(), c.damaged);
    ASSERT_EQ(loaded.value.size(), c.loopsLeft);
    // With no loop left there is nothing to index in the line below.
    if (c.loopsLeft == 0) continue;
    EXPECT_EQ(loaded.value[0].layers[0].events.size() + loaded.value[0].layers[1].events.size(), c.eventsLeft);
  }
}

TEST_F(StoreFilesTest, StemsThatWouldSizeBuffersWrongAreDropped) {
  SavedLoop groove = loop("Groove");
  // The audio file has to exist, because loading also drops stems without one. Here only the
  // numbers may be the reason.
  const AudioStemReference good = recordStem(groove, groove.layers[0], "audio");
  // Six copies of one valid stem; those at 1 to 5 then get a single bad number each, so only the
  // first survives and the damage counts five.
  std::vector<AudioStemReference> stems(6, good);
  stems[1].frameCount = 1'000'000'000'000;
  stems[2].sampleRate = 0;
  stems[3].channels = 0;
  stems[4].tailDuration = -1;
  stems[5].frameCount = 0;
  groove.audioStems = stems;
  writeText(file("loops.json"), LoopsFile::toJson({groove}).dump());
  const auto loaded = store.loadLoops();
  EXPECT_EQ(loaded.value.at(0).audioStems, std::vector<AudioStemReference>{good});
  EXPECT_EQ(loaded.damage, "5 records could not be read");
}

TEST_F(StoreFilesTest, AVoicingOutsideThePianoIsDroppedAndTheStepKept) {
  SavedProgression verse = progression("Verse", {"G", "C"});
  verse.steps[0].voicingMIDIs = std::vector<int>{55, 59, 62};
  // 400 is above 127, the highest MIDI note. The voicing is given up as a whole, including the
  // valid 60, because half a chord would be a different voicing.
  verse.steps[1].voicingMIDIs = std::vector<int>{60, 400};
  writeText(file("progressions.json"), SavedProgressionsFile::toJson({verse}).dump());
  const auto loaded = store.loadProgressions();
  ASSERT_EQ(loaded.value.size(), 1u);
  EXPECT_EQ(loaded.value[0].steps[0], verse.steps[0]);
  EXPECT_EQ(loaded.value[0].steps[1].name, "C");
  // The step falls back to having no voicing of its own and keeps its name, but the load still
  // reports damage.
  EXPECT_FALSE(loaded.value[0].steps[1].voicingMIDIs);
  EXPECT_TRUE(loaded.damage);
}

TEST_F(StoreFilesTest, HalfAWrittenFileLoadsAsNothing) {
  store.saveSettings(AppSettings{});
  store.saveProgressions({progression("Verse", {"G"}), progression("Chorus", {"C"})});
  store.saveLoops({loop("Groove")});
  for (const char* name : {"settings.json", "progressions.json", "loops.json"}) {
    const std::string whole = readText(file(name));
    // Half of the progressions file ends within the first of its two records. Were the second one
    // much longer, the cut would fall after the first, which would then load, as progressions
    // before a cut do.
    writeText(file(name), whole.substr(0, whole.size() / 2));
  }
  EXPECT_EQ(store.loadSettings().value, AppSettings{});
  EXPECT_TRUE(store.loadProgressions().value.empty());
  EXPECT_TRUE(store.loadLoops().value.empty());
  EXPECT_TRUE(store.loadLoops().damage);
}

// What can be read of a damaged file loads: the damage costs the loop it falls in, not the file.
TEST_F(StoreFilesTest, ADamagedLoopsFileLoadsEveryLoopTheDamageMisses) {
  const std::vector<SavedLoop> loops = {loop("First"), loop("Second"), loop("Third"), loop("Fourth")};
  store.saveLoops(loops);
  const std::string whole = readText(file("loops.json"));
  // Position of the opening quote of the second loop's name, which is the anchor for both kinds of
  // damage below.
  const std::size_t second = whole.find("\"Second\"");
  struct Case {
    const char* what;
    std::string text;
    std::vector<SavedLoop> left;
  };
  std::string flipped = whole;
  // Flipping the lowest bit turns the quote, 0x22, into '#', 0x23. The name is then no JSON
  // string, so the reader has to find its way to the next loop past a syntax error.
  flipped[second] = static_cast<char>(flipped[second] ^ 0x01);
  std::string zeroed = whole;
  // Zeros 100 bytes from 50 before the name to 49 after it, which stays inside the second loop.
  // The cast makes the offset signed, as iterator arithmetic expects.
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(second) - 50, 100, '\0');
  // The four loops are nearly equal in size, about a quarter of the file each. A cut at 90 %
  // therefore falls in the fourth and spares three, and a cut at one eighth falls in the first and
  // spares none. The product in the 90 % case is taken before the division, so integer rounding
  // costs less than a byte.
  const std::vector<Case> cases = {
      {"one flipped bit", flipped, {loops[0], loops[2], loops[3]}},
      {"a block of zeros", zeroed, {loops[0], loops[2], loops[3]}},
      {"cut to 90 %", whole.substr(0, whole.size() * 9 / 10), {loops[0], loops[1], loops[2]}},
      {"cut within the first loop", whole.substr(0, whole.size() / 8), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(file("loops.json"), c.text);
    const StoreLoad<std::vector<SavedLoop>> loaded = store.loadLoops();
    EXPECT_EQ(loaded.value, c.left);
    ASSERT_TRUE(loaded.damage);
    // Searches within the message rather than comparing it whole, so it may say more about damage
    // to the file itself. A single lost record is counted in the singular.
    EXPECT_NE(loaded.damage->find("1 record could not be read"), std::string::npos) << *loaded.damage;
  }
}

TEST_F(StoreFilesTest, ADamagedProgressionsFileLoadsEveryProgressionTheDamageMisses) {
  const std::vector<SavedProgression> progressions = {progression("Verse", {"G", "Em"}), progression("Bridge", {"C"}),
                                                      progression("Chorus", {"D", "G"})};
  store.saveProgressions(progressions);
  std::string text = readText(file("progressions.json"));
  // Breaks the opening quote of the name, so the record in the middle is a syntax error while its
  // neighbours stay intact.
  text[text.find("\"Bridge\"")] = '#';
  writeText(file("progressions.json"), text);
  const StoreLoad<std::vector<SavedProgression>> loaded = store.loadProgressions();
  EXPECT_EQ(loaded.value, (std::vector<SavedProgression>{progressions[0], progressions[2]}));
  EXPECT_TRUE(loaded.damage);
  // The text still has the broken record and now also ends inside the third, so both kinds of
  // damage occur together and only the first progression is left.
  writeText(file("progressions.json"), text.substr(0, text.find("\"Chorus\"")));
  EXPECT_EQ(store.loadProgressions().value, std::vector<SavedProgression>{progressions[0]});
}

// A FIFO would block the load and a device never end: only regular files are read, and the others still load.
TEST_F(StoreFilesTest, OnlyRegularFilesAreReadAndTheOthersStillLoad) {
  // This file stays regular throughout, to show that a special file in place of one of the others
  // does not stop it from loading.
  store.saveProgressions({progression("Verse", {"G"})});
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"loops.json", "settings.json"}) {
      // mkfifo and create_symlink both fail if the name is taken. remove deletes the link and not
      // its target, and is no error when there is nothing to remove.
      fs::remove(file(name));
      c.make(file(name));
    }
    // Saving is among the operations because a save reads the old file to decide whether to keep
    // it aside, so it would meet the FIFO as well.
    for (const auto& load : std::vector<std::function<void()>>{
             [&] { store.loadLoops(); }, [&] { store.loadSettings(); }, [&] { store.saveLoops({}); }}) {
      const PlatformError error = errorOf(load);
      EXPECT_EQ(error.domain(), "POSIX");
      EXPECT_NE(std::string(error.what()).find("Not a regular file: " + root().string()), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(store.loadProgressions().value.size(), 1u);
  }
  // Nor is a file kept aside read when it is not a regular file: nothing it might name is moved.
  fs::remove(file("loops.json"));
  fs::remove(file("settings.json"));
  // The name follows the pattern of kept-aside loops files, which cleanup searches for loops whose
  // audio must be spared. If one of them cannot be read, it is unknown which audio that is.
  ASSERT_EQ(::mkfifo(file("loops.unreadable-2026-01-01T000000Z.json").c_str(), 0600), 0);
  // Audio of an unknown loop, which cleanup would move to Unclaimed if it went on in spite of the
  // error.
  writeText(root() / "Loops" / Uuid::random().text() / "a.m4a", "audio");
  EXPECT_EQ(errorOf([&] { store.cleanupOrphanedAudio({}); }).domain(), "POSIX");
  EXPECT_FALSE(fs::exists(root() / "Loops/Unclaimed"));
}

// A store folder that is a plain file is not an empty store.
TEST_F(StoreFilesTest, AStoreFolderThatIsAFileCannotBeRead) {
  writeText(root(), "not a folder");
  for (const auto& load : std::vector<std::function<void()>>{
           [&] { store.loadSettings(); }, [&] { store.loadProgressions(); }, [&] { store.loadLoops(); }}) {
    const PlatformError error = errorOf(load);
    // Opening a name below a plain file fails with ENOTDIR. It must not be treated like a file
    // that does not exist, which loads as nothing stored.
    EXPECT_EQ(error.code(), ENOTDIR);
    EXPECT_NE(std::string(error.what()).find(root().string()), std::string::npos) << error.what();
  }
}

TEST_F(StoreFilesTest, SettingsWithoutCountInLoadAsTheFullDefaults) {
  nlohmann::json json = toJson(AppSettings{});
  json["soundEnabled"] = false;
  json["playStyle"] = "arpeggio";
  // One required key is gone, and the load gives up the other values of the file with it: the
  // result is the plain defaults, not a mixture with the changed soundEnabled and playStyle.
  json.erase("countInEnabled");
  writeText(file("settings.json"), json.dump());
  EXPECT_EQ(store.loadSettings().value, AppSettings{});
}

TEST_F(StoreFilesTest, StrictTheoryIsInTheFileOnlyWhenOnAndADamagedValueLoadsTheDefaults) {
  store.saveSettings(AppSettings{});
  // The key is left out while the setting is off, so its absence has to load as off.
  EXPECT_EQ(readText(file("settings.json")).find("strictTheory"), std::string::npos);
  AppSettings strict;
  strict.strictTheory = true;
  store.saveSettings(strict);
  EXPECT_NE(readText(file("settings.json")).find("\"strictTheory\": true"), std::string::npos);
  EXPECT_EQ(store.loadSettings().value, strict);
  nlohmann::json json = toJson(strict);
  json["soundEnabled"] = false;
  // A key that may be absent must still have the right type when present. A text in place of the
  // boolean costs all settings, including the valid ones.
  json["strictTheory"] = "yes";
  writeText(file("settings.json"), json.dump());
  EXPECT_EQ(store.loadSettings().value, AppSettings{});
}

TEST_F(StoreFilesTest, AFileThatCannotBeReadIsAnErrorAndIsNeverReplaced) {
  for (const char* name : {"settings.json", "progressions.json", "loops.json"}) {
    // A folder in place of each file is a reliable read error that does not depend on permissions,
    // which would not stop a process run by root.
    fs::create_directories(file(name));
    writeText(file(name) / "inside", "kept");
  }
  // A read error differs from unreadable contents: saves fail too, since what they cannot read
  // they can neither judge nor replace. A save that renamed the folder aside would lose sight of
  // the file inside it, which is checked below.
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { store.loadSettings(); }, [&] { store.loadProgressions(); }, [&] { store.loadLoops(); },
           [&] { store.saveSettings(AppSettings{}); }, [&] { store.saveProgressions({}); },
           [&] { store.saveLoops({}); }, [&] { store.cleanupOrphanedAudio({}); }})
    EXPECT_EQ(errorOf(attempt).domain(), "POSIX");
  for (const char* name : {"settings.json", "progressions.json", "loops.json"})
    EXPECT_EQ(readText(file(name) / "inside"), "kept");
}

TEST_F(StoreFilesTest, EnvelopesOfAnyVersionLoadTheirValues) {
  nlohmann::json progressions = SavedProgressionsFile::toJson({progression("Verse", {"G"})});
  // The version number does not decide whether a file is read. The values are decoded one by one,
  // so records that have the expected form load under any number.
  progressions["schemaVersion"] = 7;
  nlohmann::json loops = LoopsFile::toJson({loop("Groove")});
  loops["schemaVersion"] = 7;
  writeText(file("progressions.json"), progressions.dump());
  writeText(file("loops.json"), loops.dump());
  EXPECT_EQ(store.loadProgressions().value.size(), 1u);
  EXPECT_EQ(store.loadLoops().value.size(), 1u);
}

TEST_F(StoreFilesTest, DatesLoadFromAllThreeForms) {
  struct Case {
    nlohmann::json stored;
    double unixSeconds;
  };
  // The object form counts from 2001-01-01 UTC, which is 978307200 in Unix time, so 12.5 gives
  // 978307212.5. A bare number counts from 1970, so 0 stays 0. The two texts are ISO 8601 without
  // and with a fraction; .25 is exact in binary, so the exact comparison below is sound.
  const std::vector<Case> cases = {{nlohmann::json({{"referenceSeconds", 12.5}}), 978307212.5},
                                   {0, 0},
                                   {"2024-05-01T12:30:00Z", 1714566600},
                                   {"2024-05-01T12:30:00.250Z", 1714566600.25}};
  for (const Case& c : cases) {
    nlohmann::json json = SavedProgressionsFile::toJson({progression("Verse", {"G"})});
    json["values"][0]["updatedAt"] = c.stored;
    writeText(file("progressions.json"), json.dump());
    const auto loaded = store.loadProgressions().value;
    ASSERT_EQ(loaded.size(), 1u) << c.stored.dump();
    EXPECT_EQ(loaded[0].updatedAt.unixSeconds(), c.unixSeconds) << c.stored.dump();
  }
  nlohmann::json json = SavedProgressionsFile::toJson({progression("Verse", {"G"})});
  // A text that is not one of the accepted forms costs the progression, as a record needs its
  // date.
  json["values"][0]["updatedAt"] = "May 1";
  writeText(file("progressions.json"), json.dump());
  EXPECT_TRUE(store.loadProgressions().value.empty());
}

TEST_F(StoreFilesTest, StoredDatesKeepEveryDigit) {
  SavedProgression precise = progression("Verse", {"G"});
  // The literal has more digits than a double can hold, so it is rounded to the nearest one when
  // compiled. What has to survive is that double, bit for bit, which needs up to 17 significant
  // digits in the file.
  precise.updatedAt = Date{736123456.123456789};
  // Qualified because the variable is already in scope in its own initialiser and hides the helper
  // of the same name.
  SavedLoop loop = StoreTestSupport::loop("Groove");
  // A tiny value on the negative side: written with a fixed number of decimals it could become
  // zero.
  loop.createdAt = Date{-1.0e-9};
  loop.updatedAt = Date::now();
  store.saveProgressions({precise});
  store.saveLoops({loop});
  EXPECT_EQ(store.loadProgressions().value[0].updatedAt, precise.updatedAt);
  EXPECT_EQ(store.loadLoops().value[0].createdAt, loop.createdAt);
  EXPECT_EQ(store.loadLoops().value[0].updatedAt, loop.updatedAt);
}

TEST_F(StoreFilesTest, NumbersThatJsonCannotHoldAreRefusedAndTheOldFileStays) {
  store.saveLoops({loop("Groove")});
  SavedLoop broken = loop("Broken");
  // JSON has no notation for NaN or infinity, and nlohmann::json would write null for them. The
  // save has to refuse the value before the stored file is touched.
  broken.bpm = std::nan("");
  const PlatformError error = errorOf([&] { store.saveLoops({broken}); });
  EXPECT_EQ(error.domain(), "ZemtrioEncoding");
  ASSERT_EQ(store.loadLoops().value.size(), 1u);
  EXPECT_EQ(store.loadLoops().value[0].name, "Groove");
  AppSettings settings;
  settings.audioLatencyFineAdjustmentMilliseconds = INFINITY;
  EXPECT_EQ(errorOf([&] { store.saveSettings(settings); }).domain(), "ZemtrioEncoding");
  // With no earlier file, a refused save must not leave an empty or partial one either.
  EXPECT_FALSE(fs::exists(file("settings.json")));
}

// A save that is refused after a damaged file was due to go aside leaves that file where it was, under its own
// name only: what can be read of it still loads.
TEST_F(StoreFilesTest, ARefusedSaveLeavesADamagedFileInItsPlace) {
  store.saveLoops({loop("Groove"), loop("Riff")});
  std::string damaged = readText(file("loops.json"));
  // Two loops of similar size, so three quarters of the file ends inside the second and the first
  // can still be read.
  damaged.resize(damaged.size() * 3 / 4);
  writeText(file("loops.json"), damaged);
  SavedLoop broken = loop("Broken");
  broken.bpm = std::nan("");
  EXPECT_EQ(errorOf([&] { store.saveLoops({broken}); }).domain(), "ZemtrioEncoding");
  // The refused save must encode before it moves anything: had the damaged file gone aside first,
  // the store would be left without a loops file.
  EXPECT_EQ(readText(file("loops.json")), damaged);
  for (const fs::directory_entry& entry : fs::directory_iterator(root()))
    EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << entry.path();
  EXPECT_EQ(store.loadLoops().value.size(), 1u) << "the loop the cut spared";
}

TEST_F(StoreFilesTest, LoadingNormalisesEveryLoop) {
  SavedLoop kept = loop("Kept");
  kept.schemaVersion = 1;
  const AudioStemReference present = recordStem(kept, kept.layers[0], "audio");
  // Refers to a recording that was never written, unlike the one before it.
  AudioStemReference missing = stem(kept, kept.layers[1]);
  AudioStemReference climbing = stem(kept, kept.layers[1]);
  // Resolves to outside.m4a beside the root, and the next line creates that file. The stem is thus
  // dropped for where its path leads, not for a missing file.
  climbing.relativeFilename = "Loops/../../outside.m4a";
  writeText(folder.path() / "outside.m4a", "not ours");
  kept.audioStems = {{missing, present, climbing}};
  kept.playbackSource = LoopPlaybackSource::audio;

  SavedLoop lost = loop("Lost");
  lost.audioStems = {{stem(lost, lost.layers[0])}};
  lost.playbackSource = LoopPlaybackSource::audio;
  SavedLoop emptyList = loop("Empty");
  emptyList.audioStems = std::vector<AudioStemReference>{};
  SavedLoop midiOnly = loop("MIDI");

  store.saveLoops({kept, lost, emptyList, midiOnly});
  const std::vector<SavedLoop> loaded = store.loadLoops().value;
  ASSERT_EQ(loaded.size(), 4u);
  EXPECT_EQ(loaded[0].schemaVersion, 2);
  // One stem out of three survives, which is enough for the loop to go on playing from audio.
  EXPECT_EQ(loaded[0].audioStems, std::vector<AudioStemReference>{present});
  EXPECT_EQ(loaded[0].playbackSource, LoopPlaybackSource::audio);
  // When no stem is left, the list becomes absent and playback falls back to MIDI, since there is
  // no audio to play. A stored empty list is normalised to an absent one in the same way.
  EXPECT_FALSE(loaded[1].audioStems);
  EXPECT_EQ(loaded[1].playbackSource, LoopPlaybackSource::midi);
  EXPECT_FALSE(loaded[2].audioStems);
  EXPECT_EQ(loaded[2].playbackSource, LoopPlaybackSource::midi);
  EXPECT_EQ(loaded[3], midiOnly);
}

TEST_F(StoreFilesTest, StemsLeadingOutThroughLinksOrAbsolutePathsAreDropped) {
  SavedLoop loop = StoreTestSupport::loop("Linked");
  writeText(folder.path() / "outside" / "x.m4a", "not ours");
  fs::create_directories(root() / "Loops");
  // The loop's own folder is a link to a folder outside. The stem's path looks correct as text and
  // its file exists, so only resolving the link shows that it leaves the store.
  fs::create_directory_symlink(folder.path() / "outside", root() / "Loops" / loop.id.text());
  AudioStemReference linked = stem(loop, loop.layers[0]);
  linked.relativeFilename = "Loops/" + loop.id.text() + "/x.m4a";
  AudioStemReference absolute = stem(loop, loop.layers[1]);
  // Joining an absolute path to the root with the operator / of std::filesystem yields the
  // absolute path itself, so prefixing the root would be no protection.
  absolute.relativeFilename = (folder.path() / "outside" / "x.m4a").string();
  loop.audioStems = {{linked, absolute}};
  store.saveLoops({loop});
  EXPECT_FALSE(store.loadLoops().value[0].audioStems);
  // Loading drops such stems quietly, while asking for their location directly is an error.
  for (const std::string& name : {linked.relativeFilename, absolute.relativeFilename})
    EXPECT_EQ(errorOf([&] { store.audioURL(name); }).code(), 1) << name;
}

TEST_F(StoreFilesTest, DuplicatingGivesFreshIdentitiesAndCopiedAudio) {
  SavedLoop groove = loop("Groove");
  groove.associatedProgressionID = Uuid::random();
  groove.playbackSource = LoopPlaybackSource::midi;
  groove.audioStems = {{recordStem(groove, groove.layers[0], "base audio")}};
  const Date before = Date::now();
  const SavedLoop copy = store.duplicateLoop(groove);

  EXPECT_EQ(copy.name, "Groove copy");
  EXPECT_NE(copy.id, groove.id);
  EXPECT_GE(copy.createdAt, before);
  // Both dates have to come from one reading of the clock. Two readings could differ slightly and
  // make a fresh copy look edited.
  EXPECT_EQ(copy.createdAt, copy.updatedAt);
  ASSERT_EQ(copy.layers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(copy.layers[i].id, groove.layers[i].id);
    EXPECT_EQ(copy.layers[i].name, groove.layers[i].name);
    ASSERT_EQ(copy.layers[i].events.size(), groove.layers[i].events.size());
    for (std::size_t j = 0; j < copy.layers[i].events.size(); ++j) {
      const TimedMIDIEvent& a = copy.layers[i].events[j];
      const TimedMIDIEvent& b = groove.layers[i].events[j];
      // Events are compared field by field because their ids must differ, which would make a
      // comparison of whole events fail.
      EXPECT_NE(a.id, b.id);
      EXPECT_EQ(std::tie(a.time, a.status, a.data1, a.data2), std::tie(b.time, b.status, b.data1, b.data2));
    }
  }
  ASSERT_TRUE(copy.audioStems);
  ASSERT_EQ(copy.audioStems->size(), 1u);
  const AudioStemReference& stem = copy.audioStems->front();
  EXPECT_NE(stem.id, groove.audioStems->front().id);
  // The copied stem has to refer to the new layer's id, not the original's; otherwise it would
  // name a layer that the copy does not have.
  EXPECT_EQ(stem.layerID, copy.layers[0].id);
  // The path is built from the ids of the copy, so the two loops share no file and deleting the
  // audio of one leaves that of the other.
  EXPECT_EQ(stem.relativeFilename, "Loops/" + copy.id.text() + "/" + copy.layers[0].id.text() + ".m4a");
  EXPECT_EQ(stem.frameCount, groove.audioStems->front().frameCount);
  EXPECT_EQ(readText(root() / stem.relativeFilename), "base audio");
  EXPECT_EQ(copy.associatedProgressionID, groove.associatedProgressionID);
  EXPECT_EQ(copy.playbackSource, LoopPlaybackSource::midi);
  EXPECT_EQ(std::tie(copy.bpm, copy.meter, copy.duration, copy.key, copy.chordSegments),
            std::tie(groove.bpm, groove.meter, groove.duration, groove.key, groove.chordSegments));
  // Duplicating copies the audio but does not store the loop. The caller has to save it, and until
  // then no loops file names the new audio.
  EXPECT_FALSE(fs::exists(file("loops.json")));
}

TEST_F(StoreFilesTest, DuplicatingDropsStemsOfGoneLayersAndKeepsAbsentOrEmptyLists) {
  SavedLoop groove = loop("Groove");
  AudioStemReference orphan = recordStem(groove, groove.layers[1], "overdub");
  // Changed after the recording was made, so the file exists and the stem is dropped solely
  // because no layer has this id.
  orphan.layerID = Uuid::random();
  groove.audioStems = {{orphan}};
  const SavedLoop copy = store.duplicateLoop(groove);
  ASSERT_TRUE(copy.audioStems);
  // Duplicating keeps the difference between an absent list and an empty one, unlike loading,
  // which turns an empty list into an absent one.
  EXPECT_TRUE(copy.audioStems->empty());

  groove.audioStems.reset();
  EXPECT_FALSE(store.duplicateLoop(groove).audioStems);
  groove.audioStems = std::vector<AudioStemReference>{};
  EXPECT_EQ(store.duplicateLoop(groove).audioStems, std::vector<AudioStemReference>{});
}

TEST_F(StoreFilesTest, DuplicatingFailsOnAMissingOrInvalidStem) {
  SavedLoop groove = loop("Groove");
  groove.audioStems = {{stem(groove, groove.layers[0])}};
  // Copying is strict where loading is lenient: a stem without its file is an error, so the user
  // does not get a copy that silently lacks audio.
  EXPECT_EQ(errorOf([&] { store.duplicateLoop(groove); }).domain(), "POSIX");
  (*groove.audioStems)[0].relativeFilename = "../elsewhere.m4a";
  const PlatformError error = errorOf([&] { store.duplicateLoop(groove); });
  EXPECT_EQ(error.domain(), "ZemtrioStorage");
  EXPECT_EQ(error.code(), 1);
  EXPECT_STREQ(error.what(), "Invalid audio stem path.");
}

TEST_F(StoreFilesTest, PruningRemovesWhatNoStemNames) {
  SavedLoop groove = loop("Groove");
  groove.audioStems = {{recordStem(groove, groove.layers[0], "kept")}};
  const fs::path audio = root() / "Loops" / groove.id.text();
  writeText(audio / "old-take.m4a", "x");
  // A folder among the stems goes as well, with its contents.
  writeText(audio / "sub" / "file", "x");
  store.pruneAudio(groove, {});
  EXPECT_EQ(names(audio), std::set<std::string>{groove.layers[0].id.text() + ".m4a"});

  groove.audioStems.reset();
  store.pruneAudio(groove, {});
  // Without stems everything in the folder goes, but the folder itself stays.
  EXPECT_TRUE(names(audio).empty());
  EXPECT_NO_THROW(store.pruneAudio(loop("No folder"), {}));
}

// The audio engine writes a stem before the loop that names it is saved.
TEST_F(StoreFilesTest, PruningKeepsStemsStillBeingWritten) {
  SavedLoop groove = loop("Groove");
  groove.audioStems = {{recordStem(groove, groove.layers[0], "kept")}};
  const Uuid overdub = groove.layers[1].id;
  struct Case {
    // entry is the one file added beside the loop's saved stem, and layersBeingFinalised is passed
    // on to pruneAudio as its second argument.
    const char* what;
    std::string entry;
    std::unordered_set<Uuid> layersBeingFinalised;
    bool kept;
  };
  // A staged file is spared by its name even when the set is empty. A finished stem that the loop
  // does not name yet is spared only while its own layer is in the set, so a layer being finalised
  // protects no other file.
  const std::vector<Case> cases = {
      {"a staged stem", "." + overdub.text() + "-staged.m4a", {}, true},
      {"the stem of a layer being finalised", overdub.text() + ".m4a", {overdub}, true},
      {"the stem of a layer no longer being finalised", overdub.text() + ".m4a", {}, false},
      {"a stem no layer names, beside one being finalised", Uuid::random().text() + ".m4a", {overdub}, false},
  };
  const fs::path audio = root() / "Loops" / groove.id.text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(audio / c.entry, "audio");
    store.pruneAudio(groove, c.layersBeingFinalised);
    EXPECT_EQ(fs::exists(audio / c.entry), c.kept);
    EXPECT_TRUE(fs::exists(root() / groove.audioStems->front().relativeFilename));
    // Removes what the case left behind, so the next one starts with the saved stem alone. It does
    // nothing if pruning has already removed the file.
    fs::remove(audio / c.entry);
  }
}

TEST_F(StoreFilesTest, PruningNeverFollowsALinkedFolder) {
  SavedLoop groove = loop("Groove");
  writeText(folder.path() / "elsewhere" / "precious", "x");
  fs::create_directories(root() / "Loops");
  // The link stands where the loop's audio folder belongs, and the loop has no stems, so pruning
  // through it would delete everything in the linked folder.
  fs::create_directory_symlink(folder.path() / "elsewhere", root() / "Loops" / groove.id.text());
  store.pruneAudio(groove, {});
  EXPECT_TRUE(fs::exists(folder.path() / "elsewhere" / "precious"));
}

TEST_F(StoreFilesTest, DeletingAudioRefusesALinkedLoopsFolder) {
  const SavedLoop groove = loop("Groove");
  writeText(folder.path() / "elsewhere" / groove.id.text() / "precious", "x");
  fs::create_directories(root());
  // Here the link is one level higher. The loop's folder below it is an ordinary one, so checking
  // that folder alone would not notice that it lies outside the store.
  fs::create_directory_symlink(folder.path() / "elsewhere", root() / "Loops");
  const PlatformError error = errorOf([&] { store.deleteAudio(groove.id); });
  EXPECT_EQ(error.domain(), "ZemtrioStorage");
  EXPECT_EQ(error.code(), 2);
  EXPECT_TRUE(fs::exists(folder.path() / "elsewhere" / groove.id.text() / "precious"));
}

TEST_F(StoreFilesTest, DeletingAudioRemovesTheLoopsFolderOnly) {
  const SavedLoop groove = loop("Groove");
  const SavedLoop other = loop("Other");
  writeText(root() / "Loops" / groove.id.text() / "a.m4a", "x");
  writeText(root() / "Loops" / other.id.text() / "b.m4a", "x");
  store.deleteAudio(groove.id);
  EXPECT_EQ(names(root() / "Loops"), std::set<std::string>{other.id.text()});
  // A loop without recordings has no folder, so there being nothing to delete is not an error.
  EXPECT_NO_THROW(store.deleteAudio(Uuid::random()));
}

TEST_F(StoreFilesTest, CleanupKeepsValidFoldersWithoutTheirHiddenFiles) {
  SavedLoop a = loop("A");
  a.audioStems = {{recordStem(a, a.layers[0], "keep")}};
  const Uuid b = Uuid::random();
  const fs::path loops = root() / "Loops";
  writeText(loops / a.id.text() / ".layer-staged.m4a", "work file");
  writeText(loops / b.text() / "layer.m4a", "orphan");
  writeText(loops / "x", "stray");
  writeText(folder.path() / "outside" / ".hidden", "not ours");
  // Not a loop's folder, so it is moved like the other strays. Only the link itself may move: its
  // target and the hidden file there have to stay untouched.
  fs::create_directory_symlink(folder.path() / "outside", loops / "link");
  // Returns the new places, not the old ones, and only for what was moved. The staged file removed
  // from the folder of the valid loop is not among them.
  const std::vector<fs::path> moved = store.cleanupOrphanedAudio({a});
  EXPECT_EQ(names(loops), (std::set<std::string>{a.id.text(), "Unclaimed"}));
  EXPECT_EQ(names(loops / "Unclaimed"), (std::set<std::string>{b.text(), "x", "link"}));
  EXPECT_EQ(std::set<fs::path>(moved.begin(), moved.end()),
            (std::set<fs::path>{loops / "Unclaimed" / b.text(), loops / "Unclaimed/x", loops / "Unclaimed/link"}));
  EXPECT_EQ(readText(loops / "Unclaimed" / b.text() / "layer.m4a"), "orphan");
  EXPECT_EQ(names(loops / a.id.text()), std::set<std::string>{a.layers[0].id.text() + ".m4a"});
  EXPECT_TRUE(fs::exists(folder.path() / "outside" / ".hidden"));
}

TEST_F(StoreFilesTest, CleanupLeavesALinkedValidFolderAloneAndRemovesInterruptedWrites) {
  const SavedLoop a = loop("A");
  writeText(folder.path() / "outside" / ".hidden", "not ours");
  fs::create_directories(root() / "Loops");
  // The link has the name of a valid loop, so it is not moved. Removing hidden files from the
  // folder must not work through it either.
  fs::create_directory_symlink(folder.path() / "outside", root() / "Loops" / a.id.text());
  store.saveLoops({});
  writeText(file(".loops.json.0A1B2C3D.tmp"), "half");
  writeText(file(".settings.json.FFFFFFFF.tmp"), "half");
  // Hidden, but without the form of an interrupted write, which is a dot, the name of a store
  // file, a code and ".tmp". Cleanup may remove only what has that form.
  writeText(file(".mine"), "user file");
  store.cleanupOrphanedAudio({a});
  EXPECT_TRUE(fs::exists(folder.path() / "outside" / ".hidden"));
  EXPECT_EQ(names(root()), (std::set<std::string>{".mine", "Loops", "loops.json"}));
  EXPECT_NO_THROW(StoreFiles(folder.path() / "fresh").cleanupOrphanedAudio({}));
}

TEST_F(StoreFilesTest, CleanupWaitsWhileTheLoopsFileIsDamaged) {
  const SavedLoop groove = loop("Groove");
  writeText(root() / "Loops" / groove.id.text() / "layer.m4a", "audio");
  writeText(root() / "Loops" / groove.id.text() / ".staged.m4a", "work");
  // The compact text has 29 characters before the first loop, so the cut leaves eleven of the
  // loop, too few to reach its id. Nothing then tells whose audio is still wanted, and cleanup
  // leaves even the staged file.
  writeText(file("loops.json"), LoopsFile::toJson({groove}).dump().substr(0, 40));
  store.cleanupOrphanedAudio({});
  EXPECT_EQ(names(root() / "Loops" / groove.id.text()), (std::set<std::string>{".staged.m4a", "layer.m4a"}));
}

TEST_F(StoreFilesTest, CleanupSparesTheAudioOfLoopsNamedInAKeptAsideFile) {
  const SavedLoop lost = loop("Lost");
  const SavedLoop kept = loop("Kept");
  const SavedLoop orphan = loop("Orphan");
  for (const SavedLoop& each : {lost, kept, orphan}) writeText(root() / "Loops" / each.id.text() / "a.m4a", "audio");
  std::string damaged = LoopsFile::toJson({lost}).dump();
  // Cuts the three closing brackets of the loop, the list and the envelope. The loop no longer
  // loads, but its id is still in the text.
  damaged.resize(damaged.size() - 3);
  writeText(file("loops.json"), damaged);
  // The save moves the damaged file aside and makes loops.json readable again. Cleanup can
  // therefore go ahead, but has to look for ids in the kept-aside file too.
  ASSERT_TRUE(store.saveLoops({kept}));
  store.cleanupOrphanedAudio({kept});
  EXPECT_EQ(names(root() / "Loops"), (std::set<std::string>{lost.id.text(), kept.id.text(), "Unclaimed"}));
  // The file of the kept loop that it does not name goes there too.
  EXPECT_EQ(names(root() / "Loops/Unclaimed"), (std::set<std::string>{orphan.id.text(), kept.id.text()}));
}

// A loops file emptied, cut or replaced is kept aside by the next save; what no file names any more is kept for
// the user, never removed, and never over what is kept there already.
TEST_F(StoreFilesTest, CleanupKeepsTheAudioThatNoLoopNamesInTheUnclaimedFolder) {
  SavedLoop recorded = loop("Recorded");
  recorded.audioStems = {{recordStem(recorded, recorded.layers[0], "the take")}};
  const std::string stemName = recorded.layers[0].id.text() + ".m4a";
  const fs::path unclaimed = root() / "Loops/Unclaimed" / recorded.id.text();
  // Two ways in which the list of loops can be lost: contents that do not parse and a valid file
  // with no loops. The recording must outlive both.
  for (const char* emptied : {"", "{\"schemaVersion\": 2, \"values\": []}"}) {
    SCOPED_TRACE(emptied);
    fs::remove_all(root());
    recordStem(recorded, recorded.layers[0], "the take");
    writeText(file("loops.json"), emptied);
    store.saveLoops({});
    const std::vector<fs::path> moved = store.cleanupOrphanedAudio({});
    // The loop is unknown, so its folder is moved as a whole and the one path returned is that of
    // the folder.
    EXPECT_EQ(moved, std::vector<fs::path>{unclaimed});
    EXPECT_EQ(readText(unclaimed / stemName), "the take");
    // The same orphan again: what is kept there already stays, and so does the new one.
    recordStem(recorded, recorded.layers[0], "a second take");
    // The place in Unclaimed is taken, so the second take stays where it is and nothing is
    // reported as moved.
    EXPECT_TRUE(store.cleanupOrphanedAudio({}).empty());
    EXPECT_EQ(readText(unclaimed / stemName), "the take");
    EXPECT_EQ(readText(root() / recorded.audioStems->front().relativeFilename), "a second take");
  }
  // A file of the loop that none of its stems names.
  fs::remove_all(root());
  SavedLoop kept = recorded;
  kept.audioStems.reset();
  recordStem(recorded, recorded.layers[0], "undone take");
  store.saveLoops({kept});
  // Here the loop is known but names no stem. Only the file is moved, so the path returned is that
  // of the file, in a folder with the loop's id below Unclaimed.
  EXPECT_EQ(store.cleanupOrphanedAudio(store.loadLoops().value), std::vector<fs::path>{unclaimed / stemName});
  EXPECT_EQ(readText(unclaimed / stemName), "undone take");
}

// As at start-up: the loops are those just loaded.
TEST_F(StoreFilesTest, CleanupRemovesUnreferencedStemsOnlyOfLoopsReadWhole) {
  SavedLoop groove = loop("Groove");
  groove.audioStems = {{recordStem(groove, groove.layers[0], "kept")}};
  const std::string referenced = groove.layers[0].id.text() + ".m4a";
  const std::string unreferenced = groove.layers[1].id.text() + ".m4a";
  const std::string staged = "." + groove.layers[1].id.text() + "-staged.m4a";
  const std::string whole = LoopsFile::toJson({groove}).dump();
  // storeLoops puts the loops file in the state under test and runs after the audio is in place.
  // left is what remains in the loop's folder, not counting what went to Unclaimed.
  struct Case {
    const char* what;
    std::function<void()> storeLoops;
    std::set<std::string> left;
  };
  // Only the first case allows a change: the other take is moved and the staged one removed,
  // though pruning would have spared it. An unreadable record, or a kept-aside file that names the
  // loop, may hold a version that refers to the other files, so all three stay.
  const std::vector<Case> cases = {
      {"every loop read (the other take kept in Unclaimed)", [&] { store.saveLoops({groove}); }, {referenced}},
      {"another record unreadable",
       [&] {
         nlohmann::json loops = LoopsFile::toJson({groove});
         loops["values"].push_back("not a loop");
         writeText(file("loops.json"), loops.dump());
       },
       {referenced, unreferenced, staged}},
      {"the loop also named in a kept-aside file",
       [&] {
         writeText(file("loops.json"), whole.substr(0, whole.size() - 3));
         store.saveLoops({groove});
       },
       {referenced, unreferenced, staged}},
  };
  const fs::path audio = root() / "Loops" / groove.id.text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the kept-aside files of the previous case too. They name the same loop and would
    // make cleanup spare its files here.
    fs::remove_all(root());
    recordStem(groove, groove.layers[0], "kept");
    writeText(audio / unreferenced, "undone take");
    writeText(audio / staged, "interrupted take");
    c.storeLoops();
    const auto loaded = store.loadLoops();
    ASSERT_EQ(loaded.value.size(), 1u);
    store.cleanupOrphanedAudio(loaded.value);
    EXPECT_EQ(names(audio), c.left);
  }
}

TEST_F(StoreFilesTest, ExportWritesTheMIDIFileUnderTheLoopsNameInTheTemporaryFolder) {
  const fs::path temporary = folder.path() / "tmp";
  fs::create_directories(temporary);
  const StoreFiles exporting(root(), temporary);
  SavedLoop groove = loop("My loop #2!");
  // Occupies the name the export will use, to show that an older export is overwritten and not
  // given a second name.
  writeText(temporary / "My-loop-2.mid", "an older export");
  const fs::path written = exporting.exportURL(groove);
  // Letters and digits stay, a run of other characters becomes one hyphen and a trailing one is
  // dropped: the space gives "My-loop", " #" gives a single hyphen before the 2, and "!" gives
  // nothing.
  EXPECT_EQ(written, temporary / "My-loop-2.mid");
  const std::vector<std::uint8_t> expected = MIDIFileExporter::data(groove);
  EXPECT_EQ(readText(written), std::string(expected.begin(), expected.end()));
  groove.name = "?!";
  // No usable character is left of this name, so a fixed one takes its place. Otherwise the file
  // would be called just ".mid".
  EXPECT_EQ(exporting.exportURL(groove), temporary / "Zemtrio-Loop.mid");
  groove.layers.clear();
  const PlatformError error = errorOf([&] { exporting.exportURL(groove); });
  EXPECT_EQ(error.domain(), "ZemtrioMIDIExport");
  EXPECT_STREQ(error.what(), "noLayers");
  // The failed export has added no file, not even a temporary one.
  EXPECT_EQ(names(temporary), (std::set<std::string>{"My-loop-2.mid", "Zemtrio-Loop.mid"}));
}

} // namespace zemtrio
