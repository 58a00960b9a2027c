#include "theory/NoteNaming.h"

#include <gtest/gtest.h>

TEST(NoteNaming, PitchClassOfIsNonNegative) {
  EXPECT_EQ(NoteNaming::pitchClassOf(-1), 11);
  EXPECT_EQ(NoteNaming::pitchClassOf(13), 1);
}
