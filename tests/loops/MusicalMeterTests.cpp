/*
 * Pins each meter's text, its place in the list of all meters, its beats and its bar length.
 */
#include "loops/MusicalMeter.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(MusicalMeter, RawValuesBeatsAndBarLengths) {
  struct Case {
    MusicalMeter meter;
    const char* raw;
    int beats;
    double quarterNotes;
  };
  // The order must be that of allMusicalMeters. Six eighth notes make six beats but only three
  // quarter notes.
  const Case cases[] = {{MusicalMeter::threeFour, "3/4", 3, 3},
                        {MusicalMeter::fourFour, "4/4", 4, 4},
                        {MusicalMeter::sixEight, "6/8", 6, 3}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(allMusicalMeters[i], c.meter);
    EXPECT_EQ(toString(c.meter), c.raw);
    EXPECT_EQ(musicalMeterFromString(c.raw), c.meter);
    EXPECT_EQ(beatsPerBar(c.meter), c.beats);
    EXPECT_EQ(quarterNotesPerBar(c.meter), c.quarterNotes);
  }
  // The text must match exactly; a trailing space is enough to refuse it.
  for (const char* unknown : {"12/8", "5/4", "", "4/4 "}) EXPECT_EQ(musicalMeterFromString(unknown), std::nullopt);
}

} // namespace zemtrio
