/*
 * Runs SerialQueue on real threads and checks exclusion, posting order, the naming and late start
 * of its thread, and the fate of waiting tasks at destruction. Where a test needs a task's result,
 * the task fulfils a promise and the test waits on its future, so the task's earlier writes are
 * visible to the assertions.
 */
#include "platform/runtime/SerialQueue.h"

#include "platform/runtime/QueueLabel.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

// The one test on real threads: posters on several threads, tasks that take a while, and a check that no two
// tasks of the queue ever overlap, that they all run on the queue's thread and that each poster's tasks keep
// their order.
TEST(SerialQueue, NeverRunsTwoTasksAtOnce) {
  constexpr int posters = 4;
  constexpr int tasksPerPoster = 500;
  SerialQueue queue(QueueLabel::progression);
  std::atomic<int> active{0};
  std::atomic<bool> overlapped{false};
  // Neither this array, the thread list nor the finished count is atomic: until the promise is set
  // only the queue's tasks touch them, so they depend on the exclusion under test.
  std::array<int, posters> lastSeen{};
  std::atomic<bool> outOfOrder{false};
  std::vector<std::thread::id> threads;
  std::promise<void> done;
  int finished = 0;

  std::vector<std::thread> posting;
  for (int p = 0; p < posters; ++p)
    posting.emplace_back([&, p] {
      for (int i = 1; i <= tasksPerPoster; ++i)
        queue.post([&, p, i] {
          // The old value is 0 when no other task is between here and the decrement; an
          // overlapping task would read 1.
          if (active.fetch_add(1) != 0) overlapped = true;
          volatile int work = 0;
          for (int k = 0; k < 2000; ++k) work = work + k;
          // Each poster counts from 1 and its slot starts at 0, so its task 1 expects 0 and its
          // task 2 expects 1.
          if (lastSeen[static_cast<std::size_t>(p)] != i - 1) outOfOrder = true;
          lastSeen[static_cast<std::size_t>(p)] = i;
          threads.push_back(std::this_thread::get_id());
          active.fetch_sub(1);
          if (++finished == posters * tasksPerPoster) done.set_value();
        });
    });
  for (std::thread& thread : posting) thread.join();
  done.get_future().wait();

  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(outOfOrder);
  ASSERT_EQ(threads.size(), static_cast<std::size_t>(posters * tasksPerPoster));
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), posters * tasksPerPoster);
}

TEST(SerialQueue, ItsThreadIsNamedAfterTheLabel) {
  SerialQueue queue(QueueLabel::progressionMIDI);
  EXPECT_EQ(queue.label(), "app.zemtrio.progression-midi");
  std::promise<std::string> name;
  queue.post([&] {
    std::array<char, 16> buffer{};
    pthread_getname_np(pthread_self(), buffer.data(), buffer.size());
    name.set_value(buffer.data());
  });
  // Linux keeps 15 characters of a thread name, so the 16 of "progression-midi" lose their last.
  EXPECT_EQ(name.get_future().get(), "progression-mid");
}

namespace {

// This process's threads of that name.
long threadsNamed(const std::string& name) {
  long count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string found;
    if (std::getline(comm, found) && found == name) ++count;
  }
  return count;
}

} // namespace

TEST(SerialQueue, ItsThreadStartsWithTheFirstTask) {
  SerialQueue queue(QueueLabel::loopAudio);
  EXPECT_EQ(threadsNamed("loop-audio"), 0);
  std::promise<void> ran;
  queue.postAfter(0.001, [&] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_EQ(threadsNamed("loop-audio"), 1);
  queue.post([] {});
  EXPECT_EQ(threadsNamed("loop-audio"), 1);
}

TEST(SerialQueue, DestructionDropsTasksThatAreNotDue) {
  std::atomic<bool> ran{false};
  {
    SerialQueue queue(QueueLabel::ukulelePreview);
    // Due long after the scope ends, so the queue is destroyed with this task still waiting.
    queue.postAfter(60, [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

} // namespace zemtrio
