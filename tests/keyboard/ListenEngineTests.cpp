/*
 * Drives the chord listener by hand with note messages on a virtual clock, and checks which chord
 * it names, which keys it takes as held and when the name goes away. press() and release() stamp a
 * message with the clock's time and pass it straight to the listener; clock.advance() then lets a
 * due expiry run through the main executor. A chord outlives the last note-off by three seconds,
 * counted from that message's time stamp, unless a new press or a reset ends it sooner.
 */
#include "keyboard/ListenEngine.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zemtrio {

namespace {

// The listener on the virtual clock, which starts at 100 s; messages are stamped with the clock's now unless
// given a time.
struct ListenEngineTest : testing::Test {
  // Declared first, because the executor and the listener are built on it and must be destroyed
  // before it.
  VirtualClock clock{100};
  ManualExecutor main{clock};
  // The 3 is how many seconds a chord stays after the last release.
  ListenEngine listener{3, main, clock};

  MIDIMessage message(std::uint8_t status, int note, int velocity, std::optional<double> atSeconds = {}) const {
    const std::uint64_t time = atSeconds ? HostClock::hostTime(*atSeconds) : clock.nowHostTime();
    return {time, status, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)};
  }
  // The channel fills the low four bits of the status byte: channel 1 gives 0x91.
  void press(int note, std::uint8_t channel = 0) { listener.noteOn(message(0x90 | channel, note, 100)); }
  void release(int note, std::uint8_t channel = 0) { listener.noteOff(message(0x80 | channel, note, 0)); }

  std::optional<std::string> chord() const {
    return listener.candidate() ? std::optional<std::string>(listener.candidate()->name) : std::nullopt;
  }
};

} // namespace

TEST_F(ListenEngineTest, AHeldTriadStaysThreeSecondsAfterTheLastRelease) {
  for (int note : {60, 64, 67}) press(note);
  EXPECT_EQ(chord(), "C");
  EXPECT_EQ(listener.candidateMIDIs(), (std::vector<int>{60, 64, 67}));
  release(67);
  EXPECT_EQ(chord(), "C") << "two notes left name nothing: the chord stays";
  clock.advance(0.5);
  release(60);
  release(64);
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
  EXPECT_EQ(listener.allReleasedSeconds(), 100.5);
  // The last release was at 100.5, so the expiry is due at 103.5: the clock stops at 103.499, then
  // at 103.501.
  clock.advance(2.999);
  EXPECT_EQ(chord(), "C");
  clock.advance(0.002);
  EXPECT_EQ(chord(), std::nullopt);
  EXPECT_TRUE(listener.candidateMIDIs().empty());
}

TEST_F(ListenEngineTest, TheLifetimeCountsFromTheReleasesTimeStamp) {
  for (int note : {60, 64, 67}) press(note);
  for (int note : {60, 64, 67}) listener.noteOff(message(0x80, note, 0, 98.5)); // handled 1.5 s late
  // Stamped 98.5, the releases put the expiry at 101.5 although they are handled at 100. The clock
  // reads 101.499 here and 101.501 after the next step.
  clock.advance(1.499);
  EXPECT_EQ(chord(), "C");
  clock.advance(0.002);
  EXPECT_EQ(chord(), std::nullopt);

  for (int note : {62, 65, 69}) press(note);
  // The expiry would be due at 93, long before the present 101.501, yet noteOff() itself does not
  // clear the chord.
  for (int note : {62, 65, 69}) listener.noteOff(message(0x80, note, 0, 90)); // long past
  EXPECT_EQ(chord(), "Dm");
  // No time passes, but work that is already due gets its turn.
  clock.advance(0);
  EXPECT_EQ(chord(), std::nullopt) << "cleared on the next turn of the main thread";
}

TEST_F(ListenEngineTest, ANewGestureCancelsTheExpiryAndClearsTheOldChordAtOnce) {
  for (int note : {60, 64, 67}) press(note);
  for (int note : {60, 64, 67}) release(note);
  clock.advance(1);
  // The old chord would have lasted until 103; one new key clears it, before there are enough
  // notes for another name.
  press(62);
  EXPECT_EQ(chord(), std::nullopt);
  press(65);
  press(69);
  EXPECT_EQ(chord(), "Dm");
  clock.advance(10);
  EXPECT_EQ(chord(), "Dm") << "keys are held: no expiry";
}

TEST_F(ListenEngineTest, ThreePitchClassesThatNameNothingClearTheCandidate) {
  for (int note : {60, 64, 67}) press(note);
  // Keys 60, 61, 64 and 67 are four pitch classes without a name, so C goes. Two remaining keys
  // would have been too few to displace it.
  press(61);
  EXPECT_EQ(chord(), std::nullopt);
  EXPECT_TRUE(listener.candidateMIDIs().empty());
}

TEST_F(ListenEngineTest, TheSameNoteOnTwoChannelsIsHeldUntilBothRelease) {
  press(60, 0);
  press(60, 1);
  // Holding is tracked by channel and note together, while the set of held notes shows 60 just
  // once.
  release(60, 0);
  EXPECT_EQ(listener.physicallyHeldMIDIs(), (std::set<int>{60}));
  release(60, 1);
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
}

TEST_F(ListenEngineTest, AStrayNoteOffRestartsTheExpiryFromItsTime) {
  for (int note : {60, 64, 67}) press(note);
  for (int note : {60, 64, 67}) release(note);
  clock.advance(2);
  release(72); // never pressed
  // The stray release at 102 moved the expiry from 103 to 105: C still stands at 104 and is gone
  // at 105.001.
  clock.advance(2);
  EXPECT_EQ(chord(), "C");
  clock.advance(1.001);
  EXPECT_EQ(chord(), std::nullopt);
}

TEST_F(ListenEngineTest, NoteOnsOfVelocityZeroAndOtherMessages) {
  press(60);
  listener.noteOff(message(0x90, 60, 0));
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
  // A control change and a pitch bend carry data bytes that look like notes; taken as such, this
  // one would hold key 64.
  listener.noteOn(message(0xB0, 64, 127));
  listener.noteOn(message(0xE0, 0, 64));
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
}

// What its owner hands on: note-ons and note-offs only while listening is on, a note-on of velocity 0 as a
// release, the sustain pedal never.
TEST_F(ListenEngineTest, ReceivedMessagesReachItOnlyWhileEnabled) {
  // Listening is off at first. Only receive() heeds the switch, which is why the tests that call
  // noteOn() directly never set it.
  listener.receive(message(0x90, 60, 100));
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
  listener.enabled = true;
  for (int note : {60, 64, 67}) listener.receive(message(0x91, note, 100));
  listener.receive(message(0xB1, 64, 127));
  EXPECT_EQ(listener.physicallyHeldMIDIs(), (std::set<int>{60, 64, 67}));
  EXPECT_EQ(chord(), "C");
  listener.receive(message(0x91, 67, 0));
  listener.receive(message(0x81, 64, 0));
  EXPECT_EQ(listener.physicallyHeldMIDIs(), (std::set<int>{60}));
}

TEST_F(ListenEngineTest, ResetForgetsEverythingAndCancelsTheExpiry) {
  int changes = 0;
  const auto subscription = listener.changed().subscribe([&] { ++changes; });
  for (int note : {60, 64, 67}) press(note);
  release(60);
  listener.resetTransientState();
  EXPECT_TRUE(listener.physicallyHeldMIDIs().empty());
  EXPECT_EQ(chord(), std::nullopt);
  EXPECT_FALSE(listener.allReleasedSeconds());
  // Three presses, one release and the reset.
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ListenEngineTest, AnEngineGoneNeverExpires) {
  {
    ListenEngine shortLived(3, main, clock);
    for (int note : {60, 64, 67}) shortLived.noteOn(message(0x90, note, 100));
    for (int note : {60, 64, 67}) shortLived.noteOff(message(0x80, note, 0));
  }
  // Destroying the engine must take its expiry off the clock, since a task left behind would run
  // at 103 on an object that is gone.
  EXPECT_EQ(clock.pendingCount(), 0u);
  clock.advance(5);
}

} // namespace zemtrio
