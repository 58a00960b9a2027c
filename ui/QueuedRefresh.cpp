/*
 * Folds repeated requests into one queued call on the context object's event loop.
 */
#include "ui/QueuedRefresh.h"

namespace zemtrio {

QueuedRefresh::QueuedRefresh(QObject& context, std::function<void()> refresh)
    : context_(context), refresh_(std::move(refresh)) {}

void QueuedRefresh::request() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        // Cleared first, so that a request made during the refresh queues another run.
        pending_ = false;
        refresh_();
      },
      Qt::QueuedConnection);
}

} // namespace zemtrio
