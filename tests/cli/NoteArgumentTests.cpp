#include "NoteArgument.h"
#include "UsageError.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(NoteArgument, ReadsNumbersAndNamesWithOctaves) {
  const std::pair<const char*, int> cases[] = {{"60", 60}, {"C4", 60},  {"Eb3", 51}, {"F#5", 78}, {"A0", 21},
                                               {"C-1", 0}, {"Cb4", 59}, {"B#3", 60}, {"G9", 127}};
  for (const auto& [text, midi] : cases) EXPECT_EQ(parseNoteArgument(text), midi) << text;
}

TEST(NoteArgument, RejectsUnreadableNotes) {
  for (const char* text : {"", "H4", "c4", "C", "C4x", "128", "-1", "G#9", "C♯4"})
    EXPECT_THROW(parseNoteArgument(text), UsageError) << text;
}

} // namespace zemtrio
