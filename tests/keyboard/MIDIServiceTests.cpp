/*
 * Drives MIDIService through scans, connection choice, receiving, sending and panic, and checks
 * what it tells its callbacks and what reaches the simulated devices. A test plugs virtual
 * devices, asks for a scan, plays or sends bytes, then advances the clock so that the queued work
 * runs. Incoming messages and connection changes gather in the fixture's two vectors, while
 * outgoing ones are read back from each device's own deliveries. Expectations therefore come after
 * an advance: work that has been posted but not yet run shows nothing.
 */
#include "keyboard/MIDIService.h"

#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The service over the simulated MIDI platform, everything on one virtual clock: the platform's receive thread,
// the ".midi-state" queue and the main thread are manual executors.
struct MIDIServiceTest : testing::Test {
  VirtualClock clock{10};
  ManualExecutor receiveThread{clock};
  ManualExecutor stateQueue{clock};
  ManualExecutor main{clock};
  // Members are built in declaration order and destroyed in reverse. The platform is built from
  // the clock and the executors, and the service from the platform, so moving one of these above
  // what it uses would hand over an object not yet constructed.
  std::shared_ptr<SimulatedMIDIPlatform> platform = std::make_shared<SimulatedMIDIPlatform>(clock, receiveThread, main);
  std::shared_ptr<MIDIService> service = MIDIService::make(*platform, main, stateQueue, clock);
  std::vector<MIDIMessage> messages;
  // One entry per connection change told, with nullopt standing for a lost keyboard, so a test can
  // check both the order and the absence of repeats.
  std::vector<std::optional<std::string>> connections;

  void SetUp() override {
    service->setOnMessage([this](const MIDIMessage& message) { messages.push_back(message); });
    service->setOnConnectionChange([this](const std::optional<MIDIDevice>& device) {
      connections.push_back(device ? std::optional<std::string>(device->name) : std::nullopt);
    });
  }

  // A scan requested and published.
  void scan() {
    // Advancing by 0 runs what is due now without moving time. A scan that a plug notification has
    // put 80 ms ahead stays pending and cannot be mistaken for this one.
    service->refreshEndpoints();
    clock.advance(0);
  }

  std::optional<std::string> connected() const {
    return service->connectedDevice() ? std::optional<std::string>(service->connectedDevice()->name) : std::nullopt;
  }

  static std::vector<std::uint8_t> bytesOf(const std::vector<VirtualMIDIDevice::Delivery>& deliveries) {
    std::vector<std::uint8_t> bytes;
    // Copies just the bytes in use: a program change has length 2, so it adds 0xC0, 5 and no
    // padding byte.
    for (const auto& delivery : deliveries)
      bytes.insert(bytes.end(), delivery.message.bytes.begin(),
                   delivery.message.bytes.begin() + delivery.message.length);
    return bytes;
  }
};

} // namespace

TEST_F(MIDIServiceTest, StartsWithNothingAndScansOnRequest) {
  EXPECT_TRUE(service->devices().empty());
  EXPECT_EQ(service->connectionMessage(), "No MIDI keyboard");
  platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  scan();
  ASSERT_EQ(service->devices().size(), 1u);
  EXPECT_EQ(connected(), "Yamaha P-125");
  EXPECT_EQ(service->connectionMessage(), "Yamaha P-125 connected");
  EXPECT_EQ(connections, (std::vector<std::optional<std::string>>{"Yamaha P-125"}));
}

// A preference cleared is no preference, not a preference for the device whose id is 0.
TEST_F(MIDIServiceTest, APreferenceSetThenClearedIsNone) {
  // The empty optional comes last, so clearing is tried while -7 is still set.
  for (const std::optional<std::int32_t> id : {std::optional<std::int32_t>(0), std::optional<std::int32_t>(-7), {}}) {
    service->setPreferredUniqueID(id);
    EXPECT_EQ(service->preferredUniqueID(), id);
  }
}

TEST_F(MIDIServiceTest, EveryPlatformNotificationScansAfterEightyMilliseconds) {
  int published = 0;
  const auto subscription = service->changed().subscribe([&] { ++published; });
  platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  platform->plug(VirtualMIDIDevice::keyboard("Arturia"));
  // 79 ms is just short of the delay and the next 2 ms pass it, at 81 ms in all. Both devices were
  // plugged before either scan ran, yet each scan publishes.
  clock.advance(0.079);
  EXPECT_TRUE(service->devices().empty());
  clock.advance(0.002);
  EXPECT_EQ(service->devices().size(), 2u);
  EXPECT_EQ(published, 2) << "two notifications, two scans: none coalesced";
}

TEST_F(MIDIServiceTest, ReceivedMessagesAreHandedOnAndCounted) {
  VirtualMIDIDevice& keyboard = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  scan();
  // Nine bytes played in one call must come out as three messages. The stamp expected below is the
  // current host time because advancing by 0 leaves the clock where it was.
  keyboard.play({0x90, 60, 100, 0x90, 64, 90, 0xB0, 64, 127});
  clock.advance(0);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1], (MIDIMessage{clock.nowHostTime(), 0x90, 64, 90}));
  EXPECT_EQ(service->receivedMessageCount(), 3u);
}

TEST_F(MIDIServiceTest, OnlyThePickedDeviceIsListenedTo) {
  VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  VirtualMIDIDevice& pad = platform->plug(VirtualMIDIDevice::keyboard("Pad"));
  scan();
  piano.play({0x90, 60, 100});
  pad.play({0x90, 61, 100});
  clock.advance(0);
  EXPECT_EQ(messages.size(), 2u) << "no pick: every source";
  // The scan after the change of preference is what the test relies on to move the connection. Two
  // messages have arrived by now; of the next two, the piano's 62 is dropped and the pad's 63
  // makes the third.
  service->setPreferredUniqueID(pad.source()->ownerUniqueID);
  scan();
  EXPECT_EQ(connected(), "Pad");
  piano.play({0x90, 62, 100});
  pad.play({0x90, 63, 100});
  clock.advance(0);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages.back().data1, 63);
}

TEST_F(MIDIServiceTest, UnpluggingTheKeyboardTellsOnceAndARescanTellsNothing) {
  VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  scan();
  // The second scan finds the same keyboard and must add no entry to the connections.
  scan();
  platform->unplug(piano);
  // 0.1 s is past the 80 ms delay, so the unplug is noticed through its own notification, with no
  // scan requested.
  clock.advance(0.1);
  EXPECT_EQ(connected(), std::nullopt);
  EXPECT_EQ(service->connectionMessage(), "No MIDI keyboard");
  scan();
  EXPECT_EQ(connections, (std::vector<std::optional<std::string>>{"Yamaha P-125", std::nullopt}));
}

TEST_F(MIDIServiceTest, AnOutputOnlyDeviceIsConnectedAndCanBeSentTo) {
  VirtualMIDIDevice& module = platform->plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  scan();
  EXPECT_EQ(service->connectionMessage(), "Sound Module connected");
  // A stamp of 0 goes out without waiting: advancing by 0 is enough to deliver it.
  service->send({{0, 0x90, 60, 100}, {0, 0xC0, 5, 0}}, 0);
  clock.advance(0);
  EXPECT_EQ(bytesOf(module.received()), (std::vector<std::uint8_t>{0x90, 60, 100, 0xC0, 5}));
}

TEST_F(MIDIServiceTest, SendingIsOnePacketAtItsTimeAndNothingAboveTwoHundredFiftySixBytes) {
  VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  scan();
  // 86 messages of 3 bytes make 258, over the limit, and the whole send is dropped, not cut short.
  // The 85 sent next make 255 and fit.
  const std::vector<MIDIMessage> noteOns(86, MIDIMessage{0, 0x90, 60, 100});
  service->send(noteOns, 0);
  clock.advance(1);
  EXPECT_TRUE(piano.received().empty()) << "258 bytes";
  service->send(std::vector<MIDIMessage>(85, MIDIMessage{0, 0x90, 60, 100}), clock.nowHostTime() + 500'000'000);
  // The stamp lies half a second ahead: nothing has arrived at 0.4 s, and all 85 messages are
  // there at 0.6 s.
  clock.advance(0.4);
  EXPECT_TRUE(piano.received().empty());
  clock.advance(0.2);
  EXPECT_EQ(piano.received().size(), 85u);
}

TEST_F(MIDIServiceTest, PanicFlushesThenSendsFortyEightMessages) {
  VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  scan();
  // Stamped one second ahead, so it is still waiting when panic is called. The clock then runs two
  // seconds, past its time: 49 deliveries would mean it had survived.
  service->send({{0, 0x90, 60, 100}}, clock.nowHostTime() + 1'000'000'000);
  service->panic();
  clock.advance(2);
  const auto received = piano.received();
  ASSERT_EQ(received.size(), 48u) << "the scheduled note was flushed";
  const auto& panic = MIDIService::panicMessages();
  ASSERT_EQ(panic.size(), 48u);
  for (std::size_t i = 0; i < 48; ++i) {
    const auto& bytes = received[i].message.bytes;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3),
              (std::vector<std::uint8_t>{panic[i].status, panic[i].data1, panic[i].data2}));
  }
  // Three controllers on each of 16 channels give 48 messages: the pedal (64) is released first,
  // then all sound off (120), and the last entry, index 47, is all notes off (123) on channel 16.
  EXPECT_EQ(panic[0], (MIDIMessage{0, 0xB0, 64, 0}));
  EXPECT_EQ(panic[1], (MIDIMessage{0, 0xB0, 120, 0}));
  EXPECT_EQ(panic[47], (MIDIMessage{0, 0xBF, 123, 0}));
}

TEST_F(MIDIServiceTest, WithoutADestinationSendAndPanicDoNothing) {
  // A device with a source and no destination still counts as the connected keyboard. The calls
  // below have nowhere to send and need only return normally.
  platform->plug({std::string("Controller"), std::nullopt});
  scan();
  EXPECT_EQ(connected(), "Controller");
  service->send({{0, 0x90, 60, 100}}, 0);
  service->panic();
  clock.advance(1);
}

// Changing the keyboard to another loses the first: what it was playing is stopped there.
TEST_F(MIDIServiceTest, SwitchingToAnotherKeyboardSilencesTheOneLeft) {
  VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  VirtualMIDIDevice& pad = platform->plug(VirtualMIDIDevice::keyboard("Pad"));
  scan();
  EXPECT_EQ(connected(), "Yamaha P-125");
  service->setPreferredUniqueID(pad.source()->ownerUniqueID);
  scan();
  EXPECT_EQ(connected(), "Pad");
  EXPECT_EQ(connections.back(), "Pad");
  // The 48 messages are the panic set, sent to the keyboard being left during the scan that
  // switches. The new one must receive none of them.
  EXPECT_EQ(piano.received().size(), 48u);
  EXPECT_TRUE(pad.received().empty());
}

// Another program's MIDI ports (a monitor, a soft synth) are listed but are not the keyboard: nothing is sent to
// them and what they send is not heard, until the user picks one.
TEST_F(MIDIServiceTest, AProgramIsNeitherTheKeyboardNorSentToUnlessPicked) {
  VirtualMIDIDevice& synth = platform->plug(VirtualMIDIDevice::program("FLUID Synth"));
  scan();
  EXPECT_EQ(service->devices().size(), 1u);
  EXPECT_EQ(connected(), std::nullopt);
  EXPECT_EQ(service->connectionMessage(), "No MIDI keyboard");
  service->send({{0, 0x90, 60, 100}}, 0);
  service->panic();
  synth.play({0x90, 61, 100});
  clock.advance(1);
  EXPECT_TRUE(synth.received().empty());
  EXPECT_TRUE(messages.empty());

  platform->plug(VirtualMIDIDevice::keyboard("Roland A-49"));
  scan();
  EXPECT_EQ(connected(), "Roland A-49");
  // The keyboard is still plugged in, so this shows that a pick wins over the automatic choice.
  // The synth has received nothing so far, which is why its bytes below are exactly the one note.
  service->setPreferredUniqueID(synth.destination()->ownerUniqueID);
  scan();
  EXPECT_EQ(connected(), "FLUID Synth");
  service->send({{0, 0x90, 62, 100}}, 0);
  clock.advance(1);
  EXPECT_EQ(bytesOf(synth.received()), (std::vector<std::uint8_t>{0x90, 62, 100}));
}

TEST_F(MIDIServiceTest, ScansAfterTheServiceIsGoneDoNothing) {
  platform->plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  // Two scans are outstanding when the service is released: this one, already queued, and the
  // plug's, due in 80 ms. Advancing one second runs both, and neither may touch the destroyed
  // service.
  service->refreshEndpoints();
  service.reset();
  clock.advance(1);
}

} // namespace zemtrio
