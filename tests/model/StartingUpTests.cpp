// Opening the app on what is in its folder: damaged files give what can be read of them and are kept aside before
// anything replaces them; an empty or missing folder gives the defaults; a second Zemtrio on the same folder
// says so and writes nothing.

#include "Story.h"

#include "platform/TemporaryDirectory.h"

#include "codec/LoopsFile.h"
#include "store/AsideFile.h"
#include "store/StoreFiles.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace zemtrio {

namespace {

namespace fs = std::filesystem;

// Binary here and in `readText`, so the bytes compare exactly, zero bytes included. The temporary
// stream closes at the end of the statement, so the file is complete when this returns.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file, or one that cannot be opened, gives an empty string rather than an error.
  text << in.rdbuf();
  return text.str();
}

// The files of `folder` kept aside in place of `original`.
std::vector<fs::path> keptAside(const fs::path& folder, const std::string& original) {
  std::vector<fs::path> files;
  // Looks at the folder itself and not its subfolders, and goes by file name; the caller compares
  // the content.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (AsideFile::isAsideOf(entry.path().filename().string(), original)) files.push_back(entry.path());
  return files;
}

SavedLoop oneBarLoop() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "Riff";
  loop.createdAt = Date{750000000};
  loop.updatedAt = Date{750000000};
  // Two seconds is one bar of four beats at 120. The layer holds a single note, 60, on at 0 and
  // off at 1.
  loop.duration = 2;
  loop.layers = {
      {Uuid::random(), "Base", {{Uuid::random(), 0, 0x90, 60, 100}, {Uuid::random(), 1, 0x80, 60, 0}}, false, true}};
  return loop;
}

} // namespace

TEST(StartingUp, DamagedFilesGiveWhatCanBeReadAndAreKeptAsideBeforeTheyAreReplaced) {
  const SavedLoop riff = oneBarLoop();
  nlohmann::json loopsWithOneBad = LoopsFile::toJson({riff});
  // The added entry is valid JSON but not a loop: its id is no UUID and its layers are a number.
  // The file as a whole parses, and just this entry must be dropped.
  loopsWithOneBad["values"].push_back({{"id", "not a loop"}, {"layers", 3}});

  // The stages run in this order: the content is put in the folder, the app opens, `checkLoaded`
  // looks at what was read, `write` makes a change that saves the file, and `checkWritten` looks
  // again after a restart.
  struct Case {
    const char* file;
    std::string content;
    std::function<void(Story&)> checkLoaded;
    std::function<void(Story&)> write;
    std::function<void(Story&)> checkWritten;
  };
  // The settings text breaks off in the middle of a value. The progressions text is given with its
  // length, 18, because it starts with a zero byte, at which a plain C string would end and leave
  // the file empty.
  const Case cases[] = {
      {StoreFiles::settingsFile, "{\"showScaleDegrees\": tru",
       [](Story& story) { EXPECT_EQ(story.model().settings(), AppSettings{}) << "the defaults"; },
       [](Story& story) { story.model().updateSettings([](AppSettings& s) { s.countInEnabled = false; }); },
       [](Story& story) { EXPECT_FALSE(story.model().settings().countInEnabled); }},
      {StoreFiles::progressionsFile, std::string("\x00\x01 not json at all", 18),
       [](Story& story) { EXPECT_TRUE(story.model().savedProgressions().empty()); },
       [](Story& story) {
         // The template gives the current progression its steps, so that there is something to
         // save under the name.
         story.model().applyTemplate(Story::libraryTemplate("axis"));
         story.model().saveCurrentProgression("New");
       },
       [](Story& story) { EXPECT_EQ(story.model().savedProgressions().size(), 1U); }},
      {StoreFiles::loopsFile, loopsWithOneBad.dump(),
       [&riff](Story& story) {
         // Guards the index below. A failed assertion leaves this function but not the test, which
         // goes on with the next stage.
         ASSERT_EQ(story.model().savedLoops().size(), 1U) << "the loop that reads";
         EXPECT_EQ(story.model().savedLoops()[0].id, riff.id);
       },
       [](Story& story) { story.model().duplicateLoop(story.model().savedLoops().at(0)); },
       [](Story& story) { EXPECT_EQ(story.model().savedLoops().size(), 2U); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Declared before the story, so the folder outlives the app that works in it. Each case gets
    // its own, and no file from another case is found there.
    TemporaryDirectory folder;
    const fs::path file = folder.path() / c.file;
    writeText(file, c.content);
    Story story(Story::onFolder(folder.path()));
    c.checkLoaded(story);
    // A full second without any change, so that a write delayed after start-up would show in the
    // checks below.
    story.wait(1);
    EXPECT_EQ(readText(file), c.content) << "opening the app writes nothing over it";
    EXPECT_TRUE(keptAside(folder.path(), c.file).empty());

    c.write(story);
    story.wait(0.5);
    const std::vector<fs::path> aside = keptAside(folder.path(), c.file);
    // Exactly one copy, byte for byte the damaged file, while the file under the original name now
    // holds something else. The assertion also guards `aside[0]`.
    ASSERT_EQ(aside.size(), 1U) << "kept aside before it was replaced";
    EXPECT_EQ(readText(aside[0]), c.content);
    EXPECT_NE(readText(file), c.content);

    // Reopening makes the last check read the file that replaced the damaged one, not what the
    // model still had in memory.
    story.restart();
    c.checkWritten(story);
  }
}

TEST(StartingUp, AnEmptyOrMissingFolderGivesTheDefaults) {
  TemporaryDirectory folder;
  // The second path lies three levels below the first and does not exist yet. The settings file
  // that the first round writes sits higher up, so the second round still starts from the
  // defaults.
  for (const fs::path& store : {folder.path(), folder.path() / "not" / "made" / "yet"}) {
    SCOPED_TRACE(store.string());
    Story story(Story::onFolder(store));
    EXPECT_EQ(story.model().settings(), AppSettings{});
    EXPECT_TRUE(story.model().savedProgressions().empty());
    EXPECT_TRUE(story.model().savedLoops().empty());
    EXPECT_FALSE(story.model().errorMessage());
    EXPECT_TRUE(story.model().startupFinished());

    story.model().updateSettings([](AppSettings& s) { s.showScaleDegrees = true; });
    story.wait(0.5);
    EXPECT_TRUE(fs::exists(store / StoreFiles::settingsFile)) << "the first change makes the folder's files";
  }
}

// The first window saves and goes; the second, which read the store before that save, takes the lock with its
// next save but writes nothing over what the first saved.
TEST(StartingUp, ASecondZemtrioSavesNothingOverWhatTheFirstSavedBeforeItLeft) {
  TemporaryDirectory folder;
  // Held by pointer so that the first app can be closed in the middle of the test while the second
  // stays open.
  auto first = std::make_unique<Story>(Story::onFolder(folder.path()));
  Story second(Story::onFolder(folder.path()));
  first->model().applyTemplate(Story::libraryTemplate("axis"));
  first->model().saveCurrentProgression("The first one's");
  first->wait(0.5);
  // Closed after the wait, so its progression is on disk before the second app saves.
  first.reset();

  second.model().applyTemplate(Story::libraryTemplate("axis"));
  second.model().saveCurrentProgression("The second one's");
  second.wait(0.5);
  // Read straight from the folder, since the second app's own list could differ from what is on
  // disk.
  const std::vector<SavedProgression> kept = StoreFiles(folder.path()).loadProgressions().value;
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_EQ(kept[0].name, "The first one's");
  ASSERT_TRUE(second.model().errorMessage());
  // The message names the file that changed, so the user can tell which saved items are meant.
  EXPECT_NE(second.model().errorMessage()->find("changed progressions.json"), std::string::npos)
      << *second.model().errorMessage();
}

// Audio no saved loop names (its loop lost with a damaged file, say) is moved aside at start-up, never deleted.
TEST(StartingUp, AudioNoSavedLoopNamesIsMovedAsideAndTheUserIsTold) {
  TemporaryDirectory folder;
  const std::string loopID = Uuid::random().text();
  // The audio lies in a folder named after a loop id, but no loops file is written, so no saved
  // loop can name it.
  const fs::path stem = folder.path() / StoreFiles::loopsFolder / loopID / (Uuid::random().text() + ".m4a");
  // Opening an output stream does not create folders, so they are made first.
  fs::create_directories(stem.parent_path());
  std::ofstream(stem) << "audio";
  // Opened after the audio is in place, because the move happens at start-up.
  Story story(Story::onFolder(folder.path()));
  story.wait(0.5);
  EXPECT_EQ(story.model().errorMessage(),
            "1 recording that no saved loop names was moved to Loops/Unclaimed in your Zemtrio folder.");
  // The file keeps its name and its loop's folder under Unclaimed, so it can still be told which
  // loop it belonged to.
  EXPECT_TRUE(fs::exists(folder.path() / StoreFiles::loopsFolder / "Unclaimed" / loopID / stem.filename()));
}

TEST(StartingUp, ASecondZemtrioOnTheSameFolderSaysSoAndWritesNothing) {
  // The first story must open before the second so that it is the one holding the lock.
  Story first;
  const fs::path folder = first.session.storeFolder();
  Story second(Story::onFolder(folder));
  EXPECT_EQ(second.model().errorMessage(), AppModel::alreadyRunning);
  EXPECT_FALSE(first.model().errorMessage());

  second.model().updateSettings([](AppSettings& s) { s.countInEnabled = false; });
  second.model().applyTemplate(Story::libraryTemplate("axis"));
  second.model().saveCurrentProgression("From the second window");
  second.wait(0.5);
  // The first app has changed nothing so far, so neither file should exist; one found here would
  // have been written by the second.
  EXPECT_FALSE(fs::exists(folder / StoreFiles::settingsFile));
  EXPECT_FALSE(fs::exists(folder / StoreFiles::progressionsFile));

  first.model().updateSettings([](AppSettings& s) { s.listenEnabled = true; });
  first.wait(0.5);
  ASSERT_TRUE(fs::exists(folder / StoreFiles::settingsFile)) << "the first one still saves";
  first.restart();
  EXPECT_TRUE(first.model().settings().listenEnabled);
  // Count-in is on by default and the second app turned it off, so reading it as on shows that the
  // change stayed in that app's memory.
  EXPECT_TRUE(first.model().settings().countInEnabled) << "the second one's change never reached the disk";
  EXPECT_TRUE(first.model().savedProgressions().empty());
}

} // namespace zemtrio
