#pragma once

#include <functional>
#include <map>
#include <memory>

namespace zemtrio {

// Tells subscribers that an observable object changed (the interface redraws on it). Used on one thread, the
// object's own (the main thread for what the interface observes). A subscription ends when its token goes.
class ChangeSignal {
public:
  using Handler = std::function<void()>;

  class Subscription {
  public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&&) noexcept = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() {
      if (const auto handlers = handlers_.lock()) handlers->erase(key_);
    }

  private:
    friend class ChangeSignal;
    Subscription(std::weak_ptr<std::map<int, Handler>> handlers, int key) : handlers_(std::move(handlers)), key_(key) {}

    std::weak_ptr<std::map<int, Handler>> handlers_;
    int key_ = 0;
  };

  [[nodiscard]] Subscription subscribe(Handler handler) {
    const int key = nextKey_++;
    handlers_->emplace(key, std::move(handler));
    return Subscription(handlers_, key);
  }

  // Calls every subscriber; one may end its own or another's subscription meanwhile.
  void emit() const {
    const std::map<int, Handler> current = *handlers_;
    for (const auto& [key, handler] : current)
      if (handlers_->contains(key)) handler();
  }

private:
  std::shared_ptr<std::map<int, Handler>> handlers_ = std::make_shared<std::map<int, Handler>>();
  int nextKey_ = 0;
};

} // namespace zemtrio
