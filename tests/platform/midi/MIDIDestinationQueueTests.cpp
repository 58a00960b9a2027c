/*
 * Drives a MIDI destination queue with no MIDI system behind it: the tests make or refuse the
 * connection themselves and write one fixed cycle by hand. Port opens the queue's inner steps to
 * them, and written() gives back the frame offsets at which messages came out. The order matters:
 * a destination is assigned, messages are scheduled, and they stay pending until the connection is
 * live and a cycle is written, or until it is refused.
 */
#include "platform/midi/MIDIDestinationQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace zemtrio {

namespace {

// An output port whose connection the test makes.
struct Port final : MIDIDestinationQueue {
  void assign(MIDIEndpointRef destination) {
    // The queue's state changes under its mutex, which the caller of redirect(), goLive() and
    // giveUp() holds here.
    std::lock_guard lock(mutex_);
    redirect(destination);
  }
  void connected() {
    std::lock_guard lock(mutex_);
    goLive();
  }
  void refused() {
    std::lock_guard lock(mutex_);
    giveUp();
  }
  std::vector<std::size_t> written(const AudioCycle& cycle) {
    std::vector<std::size_t> offsets;
    writeDue(cycle, [&](std::size_t offset, const MIDIShortMessage&) noexcept { offsets.push_back(offset); });
    return offsets;
  }
};

const AudioCycle cycle{256, 0, 1'000'000, 1e9 / 48000};
const MIDIShortMessage note{{0x90, 60, 100}, 3};

} // namespace

// What is sent before the connection carries data waits for it, and then plays at its frames; a refused connection
// drops it.
TEST(MIDIDestinationQueue, MessagesWaitForTheConnectionThenPlayAtTheirFrames) {
  Port port;
  port.assign(7);
  // Scheduled with the later frame first, so that the expected 3, 10 shows messages leaving in
  // time order.
  EXPECT_TRUE(port.schedule(cycle.hostTimeAt(10), note));
  EXPECT_TRUE(port.schedule(cycle.hostTimeAt(3), note));
  EXPECT_FALSE(port.isDrained());
  EXPECT_TRUE(port.written(cycle).empty()) << "nothing is written before the connection";
  port.connected();
  EXPECT_EQ(port.written(cycle), (std::vector<std::size_t>{3, 10}));
  EXPECT_TRUE(port.isDrained());

  port.assign(8);
  EXPECT_TRUE(port.schedule(0, note));
  port.refused();
  EXPECT_EQ(port.destination(), 0U);
  EXPECT_TRUE(port.isDrained());
}

TEST(MIDIDestinationQueue, APortIsTakenForAnotherDestinationOnlyOnceItIsDrained) {
  std::array<std::unique_ptr<Port>, 2> ports{std::make_unique<Port>(), std::make_unique<Port>()};
  ports[0]->assign(1);
  ports[0]->schedule(cycle.hostTimeAt(100), note);
  EXPECT_EQ(portFor(ports, 1), ports[0].get()) << "the port that serves the destination";
  EXPECT_EQ(portFor(ports, 2), ports[1].get()) << "a free one";
  ports[1]->assign(2);
  ports[1]->schedule(cycle.hostTimeAt(100), note);
  EXPECT_EQ(portFor(ports, 3), nullptr) << "both still have notes to write";
  ports[0]->connected();
  // Frame 100 lies within the cycle's 256, so one write drains this port; the other is still
  // unconnected and keeps its note.
  ports[0]->written(cycle);
  EXPECT_EQ(portFor(ports, 3), ports[0].get()) << "a drained one, though it served another";
}

} // namespace zemtrio
