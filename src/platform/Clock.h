#pragma once

// Host time in seconds on the monotonic clock; the virtual clock of the tests implements the same interface.
class Clock {
public:
  virtual ~Clock() = default;
  virtual double nowSeconds() const = 0;
};
