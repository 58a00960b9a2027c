/*
 * Checks that StoreLock gives a folder to one holder at a time, within one process and between
 * two. For the second case a forked child takes the lock and reports the result through one pipe,
 * then holds on until the parent closes the other.
 */
#include "store/StoreLock.h"

#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace zemtrio {

namespace {

// A child process that takes the lock, reports on a pipe, and holds it until its other pipe closes.
class LockingChild {
public:
  explicit LockingChild(const std::filesystem::path& root) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      auto lock = StoreLock::tryAcquire(root);
      const char held = lock ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) ::_exit(2);
      char ignored = 0;
      // Nothing is ever written to this pipe, so read blocks until the last write end closes. The
      // child had to close its own copy of release[1] first, or it would wait forever.
      while (::read(release[0], &ignored, 1) > 0) {
      }
      ::_exit(lock ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    char held = 0;
    // A child that ends without reporting gives end of file, which counts as not held.
    heldLock_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }

  bool heldLock() const { return heldLock_; }

  // Lets the child end and waits for it.
  void finish() {
    // Must come before waitpid, or both processes would wait for each other. The -1 values make
    // the destructor's second call harmless.
    if (releaseFd_ >= 0) ::close(releaseFd_);
    releaseFd_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  ~LockingChild() { finish(); }

private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
  bool heldLock_ = false;
};

} // namespace

TEST(StoreLockTest, OneHolderAtATimeUntilItLetsGo) {
  const TemporaryDirectory folder;
  const auto root = folder.path() / "new" / "Zemtrio";
  std::optional<StoreLock> first = StoreLock::tryAcquire(root);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(root / StoreLock::fileName));
  EXPECT_FALSE(StoreLock::tryAcquire(root));
  StoreLock moved = std::move(*first);
  // Destroying the moved-from object must not release the lock that moved now owns.
  first.reset();
  EXPECT_FALSE(StoreLock::tryAcquire(root));
  { const StoreLock gone = std::move(moved); }
  EXPECT_TRUE(StoreLock::tryAcquire(root));
}

TEST(StoreLockTest, AnotherProcessHoldingTheLockIsSeen) {
  const TemporaryDirectory folder;
  LockingChild child(folder.path());
  ASSERT_TRUE(child.heldLock());
  EXPECT_FALSE(StoreLock::tryAcquire(folder.path()));
  child.finish();
  EXPECT_TRUE(StoreLock::tryAcquire(folder.path()));
}

} // namespace zemtrio
