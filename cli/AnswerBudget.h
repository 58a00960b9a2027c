#pragma once

#include <cstddef>
#include <string>

namespace zemtrio {

// How many entries (plans, events, samples, ...) one batch answer may still hold. An op spends it before it makes
// the entries, so that no request can take all memory; spending more than is left throws UsageError naming the
// limit.
class AnswerBudget {
public:
  // The most records (steps, plans, events, melody notes, messages, bars, action results) one answer holds.
  static constexpr std::size_t records = 100'000;

  // `what` names the entries in the message, in the plural ("plans").
  AnswerBudget(std::size_t limit, std::string what);

  void spend(std::size_t count);

private:
  std::size_t limit_;
  std::size_t left_;
  std::string what_;
};

} // namespace zemtrio
