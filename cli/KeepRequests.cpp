#include "KeepRequests.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

namespace zemtrio {

namespace {

// The terminal reads a key at a time without echo while it lives, and is as it was after.
class KeyAtATime {
public:
  KeyAtATime() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    saved_ = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  }
  ~KeyAtATime() {
    if (saved_) tcsetattr(STDIN_FILENO, TCSANOW, &*saved_);
  }
  KeyAtATime(const KeyAtATime&) = delete;
  KeyAtATime& operator=(const KeyAtATime&) = delete;

private:
  std::optional<termios> saved_;
};

} // namespace

KeepRequests::KeepRequests() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

KeepRequests::~KeepRequests() {
  stopping_ = true;
  if (signalThread_.joinable()) {
    pthread_kill(signalThread_.native_handle(), SIGUSR1);
    signalThread_.join();
  }
  if (keyThread_.joinable()) keyThread_.join();
}

void KeepRequests::start(std::function<void()> requested) {
  requested_ = std::move(requested);
  signalThread_ = std::thread([this] { waitForSignals(); });
  if (isatty(STDIN_FILENO) == 1) keyThread_ = std::thread([this] { readKeys(); });
}

void KeepRequests::waitForSignals() {
  int signal = 0;
  while (sigwait(&signals_, &signal) == 0 && !stopping_) requested_();
}

// Polls, so that the thread sees the object going within a tenth of a second.
void KeepRequests::readKeys() {
  const KeyAtATime keys;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (!stopping_) {
    if (poll(&input, 1, 100) <= 0) continue;
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return;
    if (key == 'k' || key == 'K') requested_();
  }
}

} // namespace zemtrio
