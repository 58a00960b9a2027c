/*
 * Puts simulated platforms behind a SwitchingMIDIPlatform and checks what a client sees before,
 * across and after each switchTo. Devices are plugged into an inner platform, looked up through
 * the switching platform by unique id, and then played or sent to. Input and notifications travel
 * as tasks on two manual executors that share one virtual clock, so nothing arrives until
 * clock.advance. That lets a test place a switch between the moment something is posted and the
 * moment it would be delivered.
 */
#include "platform/midi/SwitchingMIDIPlatform.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zemtrio {

namespace {

// Only what the simulated platform does not report: input it dropped and output still on its way.
class FakeMIDIPlatform final : public MIDIPlatform {
public:
  FakeMIDIPlatform(Executor& notifications, std::uint64_t dropped, bool drained)
      : MIDIPlatform(notifications), dropped_(dropped), drained_(drained) {}

  std::vector<MIDIEndpoint> sources() override { return {}; }
  std::vector<MIDIEndpoint> destinations() override { return {}; }
  void connectSource(MIDIEndpointRef) override {}
  void disconnectSource(MIDIEndpointRef) override {}
  bool send(MIDIEndpointRef, const MIDIPacketList&) override { return false; }
  void flush(MIDIEndpointRef) override {}
  std::uint64_t droppedInputWords() const override { return dropped_; }
  bool isDrained() const override { return drained_; }

private:
  std::uint64_t dropped_;
  bool drained_;
};

struct SwitchingMIDIPlatformTest : testing::Test {
  VirtualClock clock{50};
  ManualExecutor midiThread{clock};
  ManualExecutor main{clock};
  std::vector<MIDIEventList> received;
  int notifications = 0;
  // Declared last and so destroyed first, while the executors, the clock and the members its
  // handlers write to still exist.
  std::unique_ptr<SwitchingMIDIPlatform> switching = std::make_unique<SwitchingMIDIPlatform>(main);

  void SetUp() override {
    switching->setReceiveHandler([this](const MIDIEventList& list) { received.push_back(list); });
    switching->setNotificationHandler([this] { ++notifications; });
  }

  std::shared_ptr<SimulatedMIDIPlatform> makePlatform() {
    return std::make_shared<SimulatedMIDIPlatform>(clock, midiThread, main);
  }

  // The switching platform's endpoint for a device's own.
  MIDIEndpointRef outerSource(const VirtualMIDIDevice& device) { return outer(switching->sources(), *device.source()); }
  MIDIEndpointRef outerDestination(const VirtualMIDIDevice& device) {
    return outer(switching->destinations(), *device.destination());
  }

  // Matches by unique id, because the switching platform hands out references of its own while the
  // ids pass through unchanged. If nothing matches, the test is marked as failed and 0 is
  // returned, which is no endpoint's reference.
  static MIDIEndpointRef outer(const std::vector<MIDIEndpoint>& endpoints, const MIDIEndpoint& inner) {
    for (const MIDIEndpoint& endpoint : endpoints)
      if (endpoint.uniqueID == inner.uniqueID) return endpoint.ref;
    ADD_FAILURE() << inner.name << " of " << inner.ownerName << " is not among the endpoints";
    return 0;
  }

  std::uint64_t now() const { return clock.nowHostTime(); }
};

// A note-on for key 60 with stamp 0, used where only the result of send matters and not the time.
const MIDIPacketList noteOn{{0, {0x90, 60, 100}}};

} // namespace

// Before the first switch, queries give empty results, send fails, and connecting or flushing does
// nothing. No notification is posted either, even after a whole second.
TEST_F(SwitchingMIDIPlatformTest, WithoutAPlatformThereIsNothing) {
  EXPECT_TRUE(switching->sources().empty());
  EXPECT_TRUE(switching->destinations().empty());
  EXPECT_FALSE(switching->send(1, noteOn));
  switching->connectSource(1);
  switching->flush(1);
  EXPECT_EQ(switching->droppedInputWords(), 0U);
  EXPECT_TRUE(switching->isDrained());
  clock.advance(1);
  EXPECT_EQ(notifications, 0);
}

TEST_F(SwitchingMIDIPlatformTest, EndpointsComeThroughWithReferencesOfTheirSwitch) {
  const auto first = makePlatform();
  const auto second = makePlatform();
  first->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  second->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  // Without this precondition the test would prove little: equal inner references are what would
  // make the two devices indistinguishable if they were passed on as they are.
  ASSERT_EQ(first->sources()[0].ref, second->sources()[0].ref); // both count from 1

  switching->switchTo(first);
  const std::vector<MIDIEndpoint> firstSources = switching->sources();
  const std::vector<MIDIEndpoint> firstDestinations = switching->destinations();
  switching->switchTo(second);
  const std::vector<MIDIEndpoint> secondSources = switching->sources();
  ASSERT_EQ(firstSources.size(), 1U);
  ASSERT_EQ(firstDestinations.size(), 1U);
  ASSERT_EQ(secondSources.size(), 1U);
  EXPECT_NE(firstSources[0].ref, secondSources[0].ref);
  EXPECT_NE(firstSources[0].ref, firstDestinations[0].ref);
  EXPECT_NE(secondSources[0].ref, 0U);
  // Only the reference changes: the device is recognised across the switch by its ids.
  MIDIEndpoint renamed = secondSources[0];
  // With the reference evened out, comparing whole endpoints shows that every other field is the
  // same on both platforms.
  renamed.ref = firstSources[0].ref;
  EXPECT_EQ(renamed, firstSources[0]);
  EXPECT_EQ(switching->destinations().size(), 1U);
}

// Both platforms stay alive through the local shared pointers, so the old keyboard can still be
// inspected after the switch to show that nothing reached it.
TEST_F(SwitchingMIDIPlatformTest, ReferencesOfAReplacedPlatformReachNothing) {
  const auto first = makePlatform();
  const auto second = makePlatform();
  VirtualMIDIDevice& oldKeyboard = first->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  VirtualMIDIDevice& keyboard = second->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  switching->switchTo(first);
  const MIDIEndpointRef oldSource = outerSource(oldKeyboard);
  const MIDIEndpointRef oldDestination = outerDestination(oldKeyboard);
  switching->switchTo(second);
  const MIDIEndpointRef source = outerSource(keyboard);
  const MIDIEndpointRef destination = outerDestination(keyboard);

  // An old reference is neither the old device (its platform is gone) nor the new one (same inner reference).
  switching->connectSource(oldSource);
  keyboard.play({0x90, 60, 100});
  EXPECT_FALSE(switching->send(oldDestination, noteOn));
  clock.advance(0.01);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(keyboard.received().empty());
  EXPECT_TRUE(oldKeyboard.received().empty());
  // Nor is a reference of a switch that never was.
  EXPECT_FALSE(switching->send(destination + (MIDIEndpointRef{7} << 24), noteOn));

  switching->connectSource(source);
  // Disconnecting with the old reference must not cut off the new source, although both stand for
  // the same inner reference. Only key 62 arrives, as key 60 was played before the new source was
  // connected.
  switching->disconnectSource(oldSource);
  keyboard.play({0x90, 62, 100});
  clock.advance(0.01);
  EXPECT_EQ(received.size(), 1U);

  // What is on its way stays through a flush with the old reference, and goes with a flush with the new one.
  const std::uint64_t start = now();
  // The stamp is 1 ms ahead and the clock then moves 2 ms, so the note would have been delivered
  // by the time of the check unless the flush caught it.
  EXPECT_TRUE(switching->send(destination, {{start + 1'000'000, {0x90, 60, 100}}}));
  switching->flush(oldDestination);
  clock.advance(0.002);
  EXPECT_EQ(keyboard.received().size(), 1U);
  // The same timing with a note-off and the current reference: the count stays at 1 because this
  // flush does remove it.
  EXPECT_TRUE(switching->send(destination, {{now() + 1'000'000, {0x80, 60, 0}}}));
  switching->flush(destination);
  clock.advance(0.002);
  EXPECT_EQ(keyboard.received().size(), 1U);
  EXPECT_TRUE(oldKeyboard.received().empty());
}

TEST_F(SwitchingMIDIPlatformTest, InputComesFromTheCurrentPlatformOnly) {
  const auto first = makePlatform();
  const auto second = makePlatform();
  VirtualMIDIDevice& oldKeyboard = first->plug(VirtualMIDIDevice::keyboard("Old"));
  VirtualMIDIDevice& keyboard = second->plug(VirtualMIDIDevice::keyboard("New"));
  switching->switchTo(first);
  switching->connectSource(outerSource(oldKeyboard));
  // Virtual time stands still between this call and play, so the stamp received can be compared
  // exactly, although delivery comes 1 ms later.
  const std::uint64_t playedAt = now();
  oldKeyboard.play({0x90, 60, 100});
  clock.advance(0.001);
  ASSERT_EQ(received.size(), 1U);
  // 0x20903C64 is a MIDI 1.0 channel voice message (type 2) in group 0: status 0x90, key 0x3C =
  // 60, velocity 0x64 = 100.
  EXPECT_EQ(received[0], (MIDIEventList{{{playedAt, {0x20903C64}}}}));

  // Played before the switch, delivered after it: the old platform is not heard any more.
  oldKeyboard.play({0x90, 61, 100});
  switching->switchTo(second);
  oldKeyboard.play({0x90, 62, 100});
  clock.advance(0.001);
  EXPECT_EQ(received.size(), 1U);

  switching->connectSource(outerSource(keyboard));
  keyboard.play({0x90, 64, 100});
  clock.advance(0.001);
  ASSERT_EQ(received.size(), 2U);
  EXPECT_EQ(received[1].packets[0].words, (std::vector<std::uint32_t>{0x20904064}));
}

TEST_F(SwitchingMIDIPlatformTest, NotificationsComeFromEachSwitchAndTheCurrentPlatform) {
  const auto first = makePlatform();
  const auto second = makePlatform();
  switching->switchTo(first);
  // Advancing by nothing runs the tasks already due, here the notification that the switch itself
  // posts.
  clock.advance(0);
  EXPECT_EQ(notifications, 1);
  first->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  clock.advance(0);
  EXPECT_EQ(notifications, 2);

  // One posted by the old platform just before the switch is not its to give any more.
  first->plug(VirtualMIDIDevice::keyboard("Other"));
  // Two notifications are pending at this point, the old platform's for the new device and the
  // switch's own. Only the second counts, which takes the total from 2 to 3.
  switching->switchTo(second);
  clock.advance(0);
  EXPECT_EQ(notifications, 3);
  first->plug(VirtualMIDIDevice::keyboard("Third"));
  clock.advance(0);
  EXPECT_EQ(notifications, 3);
  second->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  clock.advance(0);
  EXPECT_EQ(notifications, 4);
}

// The platform let go and the one taken up are the same object. Its handlers have to end up
// installed: removing the old ones after setting the new ones would leave it silent.
TEST_F(SwitchingMIDIPlatformTest, SwitchingToTheSamePlatformKeepsItHeardUnderNewReferences) {
  const auto platform = makePlatform();
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  switching->switchTo(platform);
  const MIDIEndpointRef oldSource = outerSource(keyboard);
  const MIDIEndpointRef oldDestination = outerDestination(keyboard);
  switching->switchTo(platform);
  const MIDIEndpointRef source = outerSource(keyboard);
  EXPECT_NE(source, oldSource);
  EXPECT_FALSE(switching->send(oldDestination, noteOn));
  EXPECT_TRUE(switching->send(outerDestination(keyboard), noteOn));
  switching->connectSource(source);
  keyboard.play({0x90, 60, 100});
  clock.advance(0.001);
  EXPECT_EQ(received.size(), 1U);
  // The advance above has already delivered the notifications of both switches, so the difference
  // below comes from the plug alone.
  const int before = notifications;
  platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  clock.advance(0);
  EXPECT_EQ(notifications, before + 1);
}

TEST_F(SwitchingMIDIPlatformTest, SwitchingToNoPlatformLeavesNothing) {
  const auto platform = makePlatform();
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  switching->switchTo(platform);
  const MIDIEndpointRef destination = outerDestination(keyboard);
  switching->connectSource(outerSource(keyboard));
  // An empty pointer is a valid argument and brings back the state before the first switch, with
  // references handed out earlier reaching nothing.
  switching->switchTo(nullptr);
  EXPECT_TRUE(switching->sources().empty());
  EXPECT_FALSE(switching->send(destination, noteOn));
  keyboard.play({0x90, 60, 100});
  clock.advance(0.001);
  EXPECT_TRUE(received.empty());
  // One notification for each of the two switches. The keyboard was plugged in before the platform
  // was switched to, so it adds none.
  EXPECT_EQ(notifications, 2);
}

TEST_F(SwitchingMIDIPlatformTest, OnceGoneItNeitherHearsNorNotifiesWhileTheInnerPlatformLives) {
  const auto platform = makePlatform();
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  switching->switchTo(platform);
  switching->connectSource(outerSource(keyboard));
  // Input and a notification on their way when it goes.
  keyboard.play({0x90, 60, 100});
  platform->plug(VirtualMIDIDevice::outputOnly("Synth"));
  // The inner platform and its queued tasks outlive the switching platform, so a task that runs
  // later must not reach into the destroyed object.
  switching.reset();
  keyboard.play({0x90, 62, 100});
  platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  clock.advance(0.01);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(notifications, 1); // the switch's own, posted while it lived
}

TEST_F(SwitchingMIDIPlatformTest, DroppedInputAndDrainingAreTheCurrentPlatforms) {
  // The only shared pointer to the platform is handed over, so the switching platform has to share
  // ownership to keep it alive.
  switching->switchTo(std::make_shared<FakeMIDIPlatform>(main, 7, false));
  EXPECT_EQ(switching->droppedInputWords(), 7U);
  EXPECT_FALSE(switching->isDrained());
  switching->switchTo(std::make_shared<FakeMIDIPlatform>(main, 0, true));
  // The 7 words of the replaced platform are not carried over: the count is the current platform's
  // own, not a running total.
  EXPECT_EQ(switching->droppedInputWords(), 0U);
  EXPECT_TRUE(switching->isDrained());
}

} // namespace zemtrio
