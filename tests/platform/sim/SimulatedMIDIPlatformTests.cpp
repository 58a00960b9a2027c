/*
 * Exercises a simulated MIDI system in which virtual devices are plugged in, played and sent to,
 * without real threads or hardware. Input, output and notifications are queued on executors that
 * share one manual clock, so their effects show only after clock.advance(). The tests therefore
 * act, advance, then compare what the handlers or the devices have collected. Host times count
 * nanoseconds here: 5 ms of advance is 5'000'000.
 */
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Members are initialised in declaration order, and the executors need the clock and the platform
// needs all three, so this order has to stay. The two executors stand for different threads but
// run on the test's own, which is why the handlers can fill plain fields without locks.
struct SimulatedMIDIPlatformTest : testing::Test {
  VirtualClock clock{50};
  ManualExecutor midiThread{clock};
  ManualExecutor main{clock};
  std::shared_ptr<SimulatedMIDIPlatform> platform = std::make_shared<SimulatedMIDIPlatform>(clock, midiThread, main);
  std::vector<MIDIEventList> received;
  int notifications = 0;

  void SetUp() override {
    platform->setReceiveHandler([this](const MIDIEventList& list) { received.push_back(list); });
    platform->setNotificationHandler([this] { ++notifications; });
  }

  static std::vector<std::string> owners(const std::vector<MIDIEndpoint>& endpoints) {
    std::vector<std::string> names;
    for (const MIDIEndpoint& endpoint : endpoints) names.push_back(endpoint.ownerName);
    return names;
  }

  std::uint64_t now() const { return clock.nowHostTime(); }
};

} // namespace

TEST_F(SimulatedMIDIPlatformTest, PluggedDevicesAppearAsSourcesAndDestinations) {
  platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  platform->plug(VirtualMIDIDevice::splitKeyboard("Keys In", "Keys Out"));
  platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  // A split keyboard is listed under a different owner name in each direction, and an output-only
  // device is missing from the sources.
  EXPECT_EQ(owners(platform->sources()), (std::vector<std::string>{"Yamaha P-125", "Keys In"}));
  EXPECT_EQ(owners(platform->destinations()), (std::vector<std::string>{"Yamaha P-125", "Keys Out", "Sound Module"}));
  const MIDIEndpoint keyboardIn = platform->sources()[0];
  const MIDIEndpoint keyboardOut = platform->destinations()[0];
  // Both directions of a plain keyboard share one owner ID but have separate references; the
  // halves of the split keyboard, at index 1 in both lists, have different owners.
  EXPECT_EQ(keyboardIn.ownerUniqueID, keyboardOut.ownerUniqueID);
  EXPECT_NE(keyboardIn.ref, keyboardOut.ref);
  EXPECT_NE(platform->sources()[1].ownerUniqueID, platform->destinations()[1].ownerUniqueID);
  // Plugging changes the endpoint lists at once, but the notification is only posted; advance(0)
  // then delivers one for each of the three plugs.
  EXPECT_EQ(notifications, 0);
  clock.advance(0);
  EXPECT_EQ(notifications, 3);
}

TEST_F(SimulatedMIDIPlatformTest, IdsSurviveARestartAndReplugsGetNewReferences) {
  VirtualMIDIDevice& first = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  // Copies the endpoint, since the comparisons below come after the device has been unplugged.
  const MIDIEndpoint before = *first.source();
  platform->unplug(first);
  EXPECT_TRUE(platform->sources().empty());
  const MIDIEndpoint replugged = *platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125")).source();
  EXPECT_NE(replugged.ref, before.ref);
  EXPECT_EQ(replugged.uniqueID, before.uniqueID);
  // A second platform shares no state with the first, so an equal ID here means that it does not
  // depend on the instance that handed it out.
  auto restarted = std::make_shared<SimulatedMIDIPlatform>(clock, midiThread, main);
  EXPECT_EQ(restarted->plug(VirtualMIDIDevice::keyboard("Yamaha P-125")).source()->uniqueID, before.uniqueID);
}

TEST_F(SimulatedMIDIPlatformTest, AConnectedSourceDeliversStampedEventListsOnTheMIDIThread) {
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  keyboard.play({0x90, 60, 100});
  clock.advance(0.5);
  EXPECT_TRUE(received.empty()); // not connected
  platform->connectSource(keyboard.source()->ref);
  // Read before the clock moves: the expected stamp is the moment of playing, not the later moment
  // of delivery.
  const std::uint64_t playedAt = now();
  keyboard.play({0x90, 60, 100, 64, 90});
  EXPECT_TRUE(received.empty());
  clock.advance(0.001);
  ASSERT_EQ(received.size(), 1U);
  // The five bytes hold two note-ons, the second by running status, and each becomes one 32-bit
  // word. In 0x20903C64, 2 is the message type for MIDI 1.0 channel voice, 0 the group, 0x90 the
  // status, 0x3C note 60 and 0x64 velocity 100.
  EXPECT_EQ(received[0], (MIDIEventList{{{playedAt, {0x20903C64, 0x2090405A}}}}));
  platform->disconnectSource(keyboard.source()->ref);
  keyboard.play({0x80, 60, 0});
  clock.advance(1);
  EXPECT_EQ(received.size(), 1U);
}

TEST_F(SimulatedMIDIPlatformTest, SentMessagesArriveAtTheirTimeStamps) {
  VirtualMIDIDevice& module = platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  const MIDIEndpointRef destination = module.destination()->ref;
  const std::uint64_t start = now();
  EXPECT_TRUE(platform->send(
      destination,
      {{start + 2'000'000, {0x90, 60, 100}}, {0, {0xB0, 64, 127}}, {start + 2'000'000, {0x90, 64, 100, 0x80, 60, 0}}}));
  // Time stamp 0 means at once, so the sustain message overtakes the packet listed before it,
  // which is due 2 ms later.
  clock.advance(0);
  const MIDIShortMessage sustain{{0xB0, 64, 127}, 3};
  EXPECT_EQ(module.received(), (std::vector<VirtualMIDIDevice::Delivery>{{start, sustain}}));
  clock.advance(0.01);
  // Messages with equal time stamps keep the order they were sent in, and the packet of six bytes
  // arrives as two messages of three.
  const std::vector<VirtualMIDIDevice::Delivery> expected{{start, sustain},
                                                          {start + 2'000'000, {{0x90, 60, 100}, 3}},
                                                          {start + 2'000'000, {{0x90, 64, 100}, 3}},
                                                          {start + 2'000'000, {{0x80, 60, 0}, 3}}};
  EXPECT_EQ(module.received(), expected);
  EXPECT_FALSE(platform->send(999, {{0, {0x90, 60, 100}}}));
}

TEST_F(SimulatedMIDIPlatformTest, FlushDropsWhatIsNotDeliveredYet) {
  VirtualMIDIDevice& module = platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  VirtualMIDIDevice& other = platform->plug(VirtualMIDIDevice::outputOnly("Other"));
  const std::uint64_t start = now();
  platform->send(module.destination()->ref, {{start + 1'000'000, {0x90, 60, 100}}, {start + 9'000'000, {0x80, 60, 0}}});
  platform->send(other.destination()->ref, {{start + 9'000'000, {0x80, 60, 0}}});
  clock.advance(0.005);
  // At 5 ms the note-on due at 1 ms has arrived and the note-off due at 9 ms is still waiting, so
  // only the latter is dropped. What is sent after the flush goes out normally, stamped 5 ms.
  platform->flush(module.destination()->ref);
  platform->send(module.destination()->ref, {{0, {0xB0, 123, 0}}});
  clock.advance(0.01);
  EXPECT_EQ(module.received(), (std::vector<VirtualMIDIDevice::Delivery>{{start + 1'000'000, {{0x90, 60, 100}, 3}},
                                                                         {start + 5'000'000, {{0xB0, 123, 0}, 3}}}));
  // The flush concerns one destination: the other module still gets its note-off at 9 ms, within
  // the 15 ms that have passed by now.
  EXPECT_EQ(other.received().size(), 1U);
}

TEST_F(SimulatedMIDIPlatformTest, UnpluggingRemovesTheEndpointsAndNotifies) {
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  platform->connectSource(keyboard.source()->ref);
  // Delivers the notification of the plugging first, so that it is not counted for the unplugging.
  clock.advance(0);
  const int before = notifications;
  platform->unplug(keyboard);
  clock.advance(0);
  EXPECT_GT(notifications, before);
  EXPECT_TRUE(platform->sources().empty());
  EXPECT_TRUE(platform->destinations().empty());
}

} // namespace zemtrio
