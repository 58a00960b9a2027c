#pragma once

#include <QAnimationDriver>
#include <QVariantAnimation>

namespace zemtrio {

// Qt Quick's animations on the tests' own time: they move only when the test lets time pass, frame by frame.
// With no animation running, Qt stops the driver and, when one starts again, counts it from the wall clock's time;
// an endless animation of the driver's own keeps the clock running, so that every animation moves on this one.
class VirtualAnimationDriver final : public QAnimationDriver {
public:
  static constexpr qint64 frameMilliseconds = 16;

  VirtualAnimationDriver() {
    install();
    keepRunning_.setStartValue(0.0);
    keepRunning_.setEndValue(1.0);
    keepRunning_.setDuration(1000);
    keepRunning_.setLoopCount(-1);
    keepRunning_.start();
  }
  ~VirtualAnimationDriver() override {
    keepRunning_.stop();
    uninstall();
  }

  qint64 elapsed() const override { return elapsed_; }
  // One frame later.
  void step() {
    elapsed_ += frameMilliseconds;
    advance();
  }

private:
  qint64 elapsed_ = 0;
  QVariantAnimation keepRunning_;
};

} // namespace zemtrio
