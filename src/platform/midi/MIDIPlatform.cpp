/*
 * Holds both handlers behind one mutex and calls input on the delivering thread, but notifications
 * through the executor. Handlers are copied under the lock and called or posted outside it, so one
 * may set or clear handlers without deadlock.
 */
#include "platform/midi/MIDIPlatform.h"

namespace zemtrio {

void MIDIPlatform::setReceiveHandler(ReceiveHandler handler) {
  std::lock_guard lock(mutex_);
  receiveHandler_ = std::move(handler);
}

void MIDIPlatform::setNotificationHandler(NotificationHandler handler) {
  std::lock_guard lock(mutex_);
  notificationHandler_ = std::move(handler);
}

void MIDIPlatform::deliver(const MIDIEventList& list) const {
  ReceiveHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = receiveHandler_;
  }
  if (handler) handler(list);
}

void MIDIPlatform::endpointsChanged() const {
  NotificationHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = notificationHandler_;
  }
  if (handler) notifications_.post(std::move(handler));
}

} // namespace zemtrio
