// A child process saves the three files over and over and is killed at a random moment; every load afterwards
// must give the complete old or the complete new content.

#include "store/StoreFiles.h"

#include "StoreTestSupport.h"
#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace zemtrio {

namespace {

using namespace StoreTestSupport;

struct Content {
  AppSettings settings;
  std::vector<SavedProgression> progressions;
  std::vector<SavedLoop> loops;
};

// Sizeable lists, so that a kill often lands inside a write.
Content content(const std::string& tag, bool flag, std::size_t progressionCount, std::size_t loopCount) {
  Content result;
  result.settings.soundEnabled = !flag;
  result.settings.listenEnabled = flag;
  result.settings.playStyle = flag ? PianoPlayStyle::bass : PianoPlayStyle::arpeggio;
  for (std::size_t i = 0; i < progressionCount; ++i)
    result.progressions.push_back(progression(tag + std::to_string(i), {"C", "Am7", "Dm7", "G7/B"}));
  for (std::size_t i = 0; i < loopCount; ++i) {
    SavedLoop saved = loop(tag + std::to_string(i));
    for (int note = 0; note < 40; ++note) saved.layers[0].events.push_back(event(note * 0.01, 0x90, 40 + note, 90));
    result.loops.push_back(std::move(saved));
  }
  return result;
}

void save(const StoreFiles& store, const Content& content) {
  store.saveSettings(content.settings);
  store.saveProgressions(content.progressions);
  store.saveLoops(content.loops);
}

// Child process: first, then the other, and so on until killed; a byte on `saved` after each whole save.
[[noreturn]] void writeForever(const StoreFiles& store, const Content& first, const Content& second, int saved) {
  for (std::size_t n = 0;; ++n) {
    save(store, n % 2 ? second : first);
    if (write(saved, "s", 1) != 1) _exit(1);
  }
}

// The real time of one round of writing B then A; A stays stored.
std::chrono::microseconds roundTime(const StoreFiles& store, const Content& a, const Content& b) {
  const auto start = std::chrono::steady_clock::now();
  save(store, b);
  save(store, a);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace

TEST(StoreKill, LoadsAfterAKilledWriterSeeTheOldOrTheNewContentOnly) {
  const TemporaryDirectory folder;
  const StoreFiles store(folder.path() / "Zemtrio");
  const Content a = content("A", false, 160, 12);
  const Content b = content("B", true, 100, 20);
  std::mt19937 random(20240501);
  // Kills fall within the first half round: through the writes of the content that is not yet stored.
  std::uniform_int_distribution<std::int64_t> delay(0, roundTime(store, a, b).count() / 2);
  bool storedA = true;
  int sawA = 0, sawB = 0;
  constexpr int kills = 200;
  for (int i = 0; i < kills; ++i) {
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) writeForever(store, storedA ? b : a, storedA ? a : b, saved[1]);
    close(saved[1]);
    // Every other kill comes after the new content was saved whole, so that both sides of a rename are seen
    // however slow the machine is.
    char byte = 0;
    if (i % 2 == 1) {
      ASSERT_EQ(read(saved[0], &byte, 1), 1);
    }
    close(saved[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto loadedSettings = store.loadSettings();
    const auto loadedProgressions = store.loadProgressions();
    const auto loadedLoops = store.loadLoops();
    ASSERT_FALSE(loadedSettings.damage || loadedProgressions.damage || loadedLoops.damage) << "kill " << i;
    const AppSettings& settings = loadedSettings.value;
    const std::vector<SavedProgression>& progressions = loadedProgressions.value;
    const std::vector<SavedLoop>& loops = loadedLoops.value;
    ASSERT_TRUE(settings == a.settings || settings == b.settings) << "kill " << i;
    ASSERT_TRUE(progressions == a.progressions || progressions == b.progressions) << "kill " << i;
    ASSERT_TRUE(loops == a.loops || loops == b.loops) << "kill " << i;
    storedA = progressions == a.progressions;
    (storedA ? sawA : sawB) += 1;
  }
  // Kills landed on both sides of a rename.
  EXPECT_GT(sawA, 0);
  EXPECT_GT(sawB, 0);

  // Temporary files of interrupted writes are removed by the start-up clean-up.
  store.cleanupOrphanedAudio(store.loadLoops().value);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "Zemtrio"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"loops.json", "progressions.json", "settings.json"}));
}

} // namespace zemtrio
