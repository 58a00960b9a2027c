#include "platform/audio/AudioGraph.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/SimulatedAudioDevice.h"

#include "platform/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr AudioFormat stereo{48000, 2};
constexpr std::size_t period = 64;
constexpr int players = 4;
constexpr float level = 0.25F;

// What the audio thread saw: whether every sample was a number no louder than all players at full volume.
struct Heard {
  std::atomic<bool> finite{true};
  std::atomic<bool> withinRange{true};

  void check(std::span<const float> samples) noexcept {
    for (const float sample : samples) {
      if (!std::isfinite(sample)) finite = false;
      if (std::abs(sample) > players * level + 1e-6F) withinRange = false;
    }
  }
};

} // namespace

// A control thread changes the graph as fast as it can while the audio thread renders as fast as it can:
// schedule (some interrupting), play, pause, stop, volumes, detach and attach, in a random order over a bounded
// number of steps. Under ThreadSanitizer this shows any unsynchronised access; in every build, each buffer
// completes exactly once and the sound stays in range.
TEST(AudioGraphStress, ControlCommandsWhileTheAudioThreadRenders) {
  constexpr int steps = 12'000;
  const HostClock clock;
  SerialQueue events(QueueLabel::applicationIdentifier + ".test-events");
  auto completed = std::make_shared<std::atomic<int>>(0);
  SimulatedAudioDevice device(clock, events, stereo, AudioRoute{{"Speakers"}, {}});
  AudioGraph& graph = device.graph();
  MixerNode& mixer = graph.attachMixer(graph.mainMixer());
  std::array<PlayerNode*, players> nodes{};
  for (PlayerNode*& node : nodes) node = &graph.attachPlayer(stereo, mixer);
  auto buffer = std::make_shared<PCMBuffer>(stereo, period);
  buffer->setFrameLength(period);
  for (std::size_t c = 0; c < stereo.channelCount; ++c) std::fill_n(buffer->channel(c).data(), period, level);

  Heard heard;
  // Relaxed: it paces the control thread without adding an order between the threads that could hide a race.
  std::atomic<std::uint64_t> cyclesRendered{0};
  std::jthread audio([&](const std::stop_token& stop) {
    std::array<std::vector<float>, 2> channels{std::vector<float>(period), std::vector<float>(period)};
    const std::array<float*, 2> outputs{channels[0].data(), channels[1].data()};
    while (!stop.stop_requested()) {
      device.render(outputs, period);
      for (const auto& channel : channels) heard.check(channel);
      cyclesRendered.fetch_add(1, std::memory_order_relaxed);
    }
  });
  // A few commands per cycle, so that the two threads overlap all along even when one gets the cores first.
  const auto awaitNextCycle = [&] {
    const std::uint64_t seen = cyclesRendered.load(std::memory_order_relaxed);
    while (cyclesRendered.load(std::memory_order_relaxed) == seen) std::this_thread::yield();
  };

  std::mt19937 random(20240611);
  const auto chance = [&](unsigned in) { return random() % in == 0; };
  const auto volume = [&] { return static_cast<float>(random() % 101) / 100; };
  int scheduled = 0;
  for (int step = 0; step < steps; ++step) {
    if (step % 4 == 0) awaitNextCycle();
    PlayerNode*& node = nodes[random() % players];
    switch (random() % 7) {
    case 0:
    case 1:
      node->scheduleBuffer(buffer, {.interrupts = chance(8)}, [completed] { ++*completed; });
      ++scheduled;
      break;
    case 2:
      node->play();
      break;
    case 3:
      node->pause();
      break;
    case 4:
      node->stop();
      break;
    case 5:
      node->setVolume(volume());
      mixer.setVolume(volume());
      break;
    case 6:
      graph.detach(*node);
      node = &graph.attachPlayer(stereo, mixer);
      break;
    }
  }
  for (PlayerNode* node : nodes) node->stop();
  const bool allCompleted = waitUntil([&] { return *completed >= scheduled; });
  audio.request_stop();
  audio.join();

  EXPECT_TRUE(allCompleted);
  EXPECT_EQ(*completed, scheduled);
  EXPECT_TRUE(heard.finite);
  EXPECT_TRUE(heard.withinRange);
}

} // namespace zemtrio
