#include "platform/runtime/SerialQueue.h"

#include <pthread.h>

namespace zemtrio {

namespace {

// Thread names hold 15 characters: the label's last part is the one that tells queues apart.
void nameCurrentThread(const std::string& label) {
  const std::string name = label.substr(label.find_last_of('.') + 1).substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue() {
  loop_.quit();
  if (thread_.joinable()) thread_.join();
}

// Any thread; the first poster starts the thread, the others wait until it has.
void SerialQueue::startThread() {
  std::call_once(started_, [this] {
    thread_ = std::thread([this] {
      nameCurrentThread(label_);
      loop_.run();
    });
  });
}

} // namespace zemtrio
