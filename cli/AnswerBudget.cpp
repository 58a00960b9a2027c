/*
 * Keeps one running allowance that repeated calls draw down, each checked in full before anything
 * is taken.
 */
#include "AnswerBudget.h"

#include "UsageError.h"

namespace zemtrio {

AnswerBudget::AnswerBudget(std::size_t limit, std::string what) : limit_(limit), left_(limit), what_(std::move(what)) {}

void AnswerBudget::spend(std::size_t count) {
  // Checking before subtracting keeps the unsigned remainder from wrapping; spending exactly what
  // is left passes.
  if (count > left_)
    throw UsageError("the answer could hold more than " + std::to_string(limit_) + " " + what_ +
                     ", the most one request may ask for; ask for less in each request");
  left_ -= count;
}

} // namespace zemtrio
