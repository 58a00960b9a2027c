/*
 * Asks for a server that does not exist and follows one buffer through the simulated output opened
 * in its place, timed by the host clock.
 */
#include "platform/host/OpenBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/SimulatedBackend.h"

#include "platform/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zemtrio {

TEST(Backend, WithoutAServerTheSimulatedOutputRunsInRealTimeAndSaysSo) {
  // Declared before the backend that is given it, so it is destroyed after it.
  SerialQueue events("app.zemtrio.test-events");
  const std::shared_ptr<Backend> backend = openBackend(events, {.serverName = "zemtrio-no-such-server"});
  ASSERT_TRUE(backend);
  EXPECT_TRUE(backend->isSimulated());
  AudioGraph& graph = backend->audio();
  EXPECT_EQ(graph.route().description(), SimulatedBackend::routeName);
  EXPECT_TRUE(graph.isRunning());
  EXPECT_TRUE(backend->midi().sources().empty());
  EXPECT_TRUE(backend->midi().destinations().empty());

  PlayerNode& player = graph.attachPlayer(graph.outputFormat(), graph.mainMixer());
  auto buffer = std::make_shared<PCMBuffer>(graph.outputFormat(), 2400);
  buffer->setFrameLength(2400);
  std::atomic<bool> played{false};
  // Read before scheduling, so the span covers all the playing; the 40 ms bound leaves 10 ms of
  // slack.
  const std::uint64_t start = HostClock().nowHostTime();
  player.scheduleBuffer(buffer, {}, [&] { played = true; });
  player.play();
  ASSERT_TRUE(waitUntil([&] { return played.load(); }));
  // 2400 frames are 50 ms at 48 kHz: the output ran at the pace of the host clock, not faster.
  EXPECT_GE(HostClock().nowHostTime() - start, 40'000'000U);
  const std::optional<AudioTime> rendered = player.lastRenderTime();
  ASSERT_TRUE(rendered);
  // Allows the last render to lie up to 256 frames before the buffer's end, so 2144 is enough.
  EXPECT_GE(player.playerTime(*rendered)->sampleTime, 2400 - 256);
}

} // namespace zemtrio
