/*
 * Checks step equality by changing one field of a copy at a time, so each inequality has a single
 * cause.
 */
#include "progression/ProgressionStep.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zemtrio {

namespace {

ProgressionStep step(std::string name, std::string roman) {
  ProgressionStep result;
  result.id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  result.name = std::move(name);
  result.roman = std::move(roman);
  return result;
}

} // namespace

TEST(ProgressionStep, EqualityIsFieldByField) {
  ProgressionStep a = step("C", "I");
  ProgressionStep b = a;
  EXPECT_EQ(a, b);
  b.id = *Uuid::parse("0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10");
  EXPECT_NE(a, b) << "same name and roman, different ids";
  // Restores the id first, so that only the voicing, empty in b and absent in a, can make the two
  // differ.
  b = a;
  b.voicingMIDIs = std::vector<int>{};
  EXPECT_NE(a, b) << "an empty voicing is not an absent one";
  EXPECT_NE(ProgressionStep{}.id, ProgressionStep{}.id) << "a new step gets a fresh id";
}

} // namespace zemtrio
