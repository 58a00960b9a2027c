#pragma once

#include <QAnimationDriver>

namespace zemtrio {

// Qt Quick's animations on the tests' own time: they move only when the test lets time pass, frame by frame.
class VirtualAnimationDriver final : public QAnimationDriver {
public:
  static constexpr qint64 frameMilliseconds = 16;

  VirtualAnimationDriver() { install(); }
  ~VirtualAnimationDriver() override { uninstall(); }

  qint64 elapsed() const override { return elapsed_; }
  // One frame later.
  void step() {
    elapsed_ += frameMilliseconds;
    advance();
  }

private:
  qint64 elapsed_ = 0;
};

} // namespace zemtrio
