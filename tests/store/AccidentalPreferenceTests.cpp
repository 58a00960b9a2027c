/*
 * Pins the stored text, the label and the order of the accidental choices, and checks that reading
 * accepts the stored texts alone.
 */
#include "store/AccidentalPreference.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(AccidentalPreference, RawValuesAndLabelsInPickerOrder) {
  struct Case {
    AccidentalPreference value;
    const char* raw;
    const char* label;
  };
  const Case cases[] = {{AccidentalPreference::automatic, "automatic", "Automatic"},
                        {AccidentalPreference::sharp, "sharp", "Sharps"},
                        {AccidentalPreference::flat, "flat", "Flats"}};
  // An assertion, because the loop uses one index for both arrays; a new preference without a row
  // here stops the test.
  ASSERT_EQ(allAccidentalPreferences.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].raw);
    EXPECT_EQ(allAccidentalPreferences[i], cases[i].value);
    EXPECT_EQ(toString(cases[i].value), cases[i].raw);
    EXPECT_EQ(accidentalPreferenceFromString(cases[i].raw), cases[i].value);
    EXPECT_EQ(label(cases[i].value), cases[i].label);
  }
}

TEST(AccidentalPreference, OnlyExactRawTextsRead) {
  // Near misses in case, plural and trailing space. "Flats" is a valid label but not a stored
  // text, and the empty text gives no value instead of a default.
  for (const char* text : {"", "Automatic", "sharps", "flat ", "Flats"})
    EXPECT_FALSE(accidentalPreferenceFromString(text).has_value()) << text;
}

} // namespace zemtrio
