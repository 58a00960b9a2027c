#include "ui/QtMainExecutor.h"

#include <chrono>
#include <cmath>

namespace zemtrio {

QtMainExecutor::QtMainExecutor() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { runDue(); });
  // Any thread: one queued call at a time brings the GUI thread round to the new task.
  loop_.setWakeHandler([this] {
    if (wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          wakePending_ = false;
          runDue();
        },
        Qt::QueuedConnection);
  });
}

QtMainExecutor::~QtMainExecutor() { loop_.setWakeHandler({}); }

void QtMainExecutor::runDue() {
  const std::optional<std::chrono::nanoseconds> next = loop_.runDue();
  if (!next) {
    timer_.stop();
    return;
  }
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*next);
  timer_.start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(milliseconds.count(), 1'000'000)));
}

} // namespace zemtrio
