/*
 * Pins how typed notes become MIDI numbers and back, and that unreadable ones end in a UsageError.
 */
#include "NoteArgument.h"
#include "UsageError.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(NoteArgument, ReadsNumbersAndNamesWithOctaves) {
  // The octave number belongs to the letter before its accidental: Cb4 is one below C4 (59), and
  // B#3 reaches C4 (60).
  const std::pair<const char*, int> cases[] = {{"60", 60}, {"C4", 60},  {"Eb3", 51}, {"F#5", 78}, {"A0", 21},
                                               {"C-1", 0}, {"Cb4", 59}, {"B#3", 60}, {"G9", 127}};
  for (const auto& [text, midi] : cases) EXPECT_EQ(parseNoteArguments({text}), std::vector<int>{midi}) << text;
}

// A first bare name lands in the octave from 60 up, and a later one strictly above the note before
// it, so C C gives 60, 72. A written octave is kept even when it goes down: E C4 gives 64, 60.
TEST(NoteArgument, NamesWithoutOctavesGoUpwardsFromMiddleC) {
  const struct {
    std::vector<std::string> texts;
    std::vector<int> notes;
  } cases[] = {
      {{"C", "E", "G"}, {60, 64, 67}},  {{"G", "B", "D", "F"}, {67, 71, 74, 77}},
      {{"E", "G", "C"}, {64, 67, 72}},  {{"C", "C"}, {60, 72}},
      {{"Bb", "D", "F"}, {70, 74, 77}}, {{"C3", "E", "G"}, {48, 52, 55}},
      {{"67", "B", "D"}, {67, 71, 74}}, {{"E", "C4"}, {64, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNoteArguments(c.texts), c.notes) << c.texts.front();
}

TEST(NoteArgument, RejectsUnreadableNotes) {
  for (const char* text : {"", "H4", "c4", "C4x", "128", "-1", "G#9", "C♯4", "Cmaj7"})
    EXPECT_THROW(parseNoteArguments({text}), UsageError) << text;
  // From 60 each further C adds 12, so the seventh would be 132, past 127.
  const std::vector<std::string> pastTheTop(11, "C");
  EXPECT_THROW(parseNoteArguments(pastTheTop), UsageError);
}

TEST(NoteArgument, BareNoteNamesAndNamesWithOctaves) {
  for (const char* text : {"C", "F#", "Bb", "Cb"}) EXPECT_TRUE(isBareNoteName(text)) << text;
  for (const char* text : {"", "C4", "Cmaj7", "H", "60", "c"}) EXPECT_FALSE(isBareNoteName(text)) << text;
  EXPECT_EQ(noteNameWithOctave(60, "C"), "C4");
  EXPECT_EQ(noteNameWithOctave(70, "F"), "Bb4");
  EXPECT_EQ(noteNameWithOctave(21, "C"), "A0");
}

} // namespace zemtrio
