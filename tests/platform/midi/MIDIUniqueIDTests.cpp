/*
 * Checks that endpoint and owner ids are derived from names alone, so that a device can be
 * recognised when its references have changed.
 */
#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIUniqueID.h"

#include <gtest/gtest.h>

namespace zemtrio {

// The hash is unsigned but the id is a signed 32-bit number, hence the casts: 0xE40C292C becomes
// -468965076.
TEST(MIDIUniqueID, IsThe32BitFNV1aHashOfTheName) {
  EXPECT_EQ(MIDIUniqueID::of(""), static_cast<std::int32_t>(0x811C9DC5U));
  EXPECT_EQ(MIDIUniqueID::of("a"), static_cast<std::int32_t>(0xE40C292CU));
  EXPECT_EQ(MIDIUniqueID::of("foobar"), static_cast<std::int32_t>(0xBF9CF968U));
}

TEST(MIDIUniqueID, EndpointsOfOneOwnerShareItsIdAndDifferFromEachOther) {
  const MIDIEndpoint out = MIDIEndpoint::make(1, "Yamaha P-125", "midi_out");
  const MIDIEndpoint in = MIDIEndpoint::make(2, "Yamaha P-125", "midi_in");
  EXPECT_EQ(out.ownerUniqueID, in.ownerUniqueID);
  EXPECT_EQ(out.ownerUniqueID, MIDIUniqueID::of("Yamaha P-125"));
  EXPECT_NE(out.uniqueID, in.uniqueID);
  EXPECT_EQ(out.uniqueID, MIDIUniqueID::ofEndpoint("Yamaha P-125", "midi_out"));
  // Another run gives other references but the same ids.
  const MIDIEndpoint again = MIDIEndpoint::make(9, "Yamaha P-125", "midi_out");
  EXPECT_EQ(again.uniqueID, out.uniqueID);
  EXPECT_EQ(again.ownerUniqueID, out.ownerUniqueID);
}

} // namespace zemtrio
