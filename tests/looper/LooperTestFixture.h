#pragma once

#include "looper/MIDILooper.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The audio engine as the looper sees it: remembers what it was asked; captures end with `outcome`, at once or
// when the test releases them.
class FakeLoopAudio final : public LoopAudioManaging {
public:
  struct Click {
    double time = 0;
    bool accent = false;
    bool operator==(const Click&) const = default;
  };

  FakeLoopAudio(Executor& main, const Clock& clock) : main_(main), clock_(clock) {}

  bool usbInput = false;
  bool holdCaptures = false;
  CaptureOutcome outcome;
  // Every click handed over, with the time it sounds at.
  std::vector<Click> clicks;
  std::vector<std::string> calls;
  std::vector<double> finishedDurations;
  int instrumentStops = 0;

  // The held captures end now, with `outcome`.
  void releaseCaptures() {
    auto completions = std::move(held_);
    held_.clear();
    for (const CaptureCompletion& completion : completions) completion(outcome);
  }

  bool hasUSBAudioInput() const override { return usbInput; }
  void armCapture(const Uuid&, const Uuid&, CaptureStart start) override {
    calls.push_back(start == CaptureStart::firstNote ? "arm" : "arm overdub");
  }
  void beginCapture(std::uint64_t) override {
    calls.push_back("begin");
    capturing_ = true;
  }
  void cancelCapture() override {
    calls.push_back("cancel");
    capturing_ = false;
  }
  // A capture cancelled while it ran gives nothing.
  void finishCapture(double logicalDuration, CaptureCompletion completion) override {
    finishedDurations.push_back(logicalDuration);
    const CaptureOutcome result = capturing_ ? outcome : CaptureOutcome{};
    capturing_ = false;
    if (holdCaptures)
      held_.push_back(std::move(completion));
    else
      main_.post([result, completion = std::move(completion)] { completion(result); });
  }
  void startLoopPlayback(const SavedLoop&, double position) override {
    calls.push_back("startLoop " + std::to_string(position));
  }
  void stopLoopPlayback() override { calls.push_back("stopLoop"); }
  void playClick(bool accent, double atSeconds) override { clicks.push_back({atSeconds, accent}); }
  void stopClicks() override {
    std::erase_if(clicks, [now = clock_.nowSeconds()](const Click& click) { return click.time > now; });
  }
  // The clicks handed over that have sounded by now.
  std::vector<Click> sounded() const {
    std::vector<Click> result = clicks;
    std::erase_if(result, [now = clock_.nowSeconds()](const Click& click) { return click.time > now; });
    return result;
  }
  void stopInstrumentSound() override { ++instrumentStops; }

private:
  Executor& main_;
  const Clock& clock_;
  std::vector<CaptureCompletion> held_;
  bool capturing_ = false;
};

// The looper with the real MIDI service over the simulated platform and a fake engine, all on one virtual clock
// that starts at 100 s, its MIDI sent from a queue of its own. A keyboard that can be played and that records what is
// sent to it is plugged in.
struct LooperTest : testing::Test {
  static constexpr double start = 100;

  VirtualClock clock{start};
  ManualExecutor receiveThread{clock};
  ManualExecutor stateQueue{clock};
  ManualExecutor main{clock};
  ManualExecutor scheduling{clock};
  std::shared_ptr<SimulatedMIDIPlatform> platform = std::make_shared<SimulatedMIDIPlatform>(clock, receiveThread, main);
  std::shared_ptr<MIDIService> midi = MIDIService::make(*platform, main, stateQueue, clock);
  FakeLoopAudio audio{main, clock};
  std::shared_ptr<MIDILooper> looper = MIDILooper::make(*midi, audio, main, scheduling, clock);
  VirtualMIDIDevice* keyboard = nullptr;

  void SetUp() override { plug(VirtualMIDIDevice::keyboard("Digital Piano")); }

  void plug(const VirtualMIDIDevice::Description& description) {
    if (keyboard) platform->unplug(*keyboard);
    keyboard = &platform->plug(description);
    midi->refreshEndpoints();
    clock.advance(0.1);
  }

  double now() const { return clock.nowSeconds(); }
  // Advances the clock to `seconds` on it.
  void advanceTo(double seconds) { clock.advance(std::max(seconds - now(), 0.0)); }

  // A message of the keyboard now, handed to the looper as the application does.
  void play(int status, int data1, int data2 = 0) {
    looper->receive({clock.nowHostTime(), static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                     static_cast<std::uint8_t>(data2)});
  }

  struct Message {
    double time = 0; // from the first note
    int status = 0;
    int data1 = 0;
    int data2 = 0;
  };

  // A base recording without count-in: `messages` from the first note on, stopped `stopAt` seconds after it; the
  // loop as published.
  SavedLoop record(const std::vector<Message>& messages, double stopAt) {
    looper->setCountInEnabled(false);
    looper->recordTapped();
    clock.advance(0.3);
    const double first = now();
    for (const Message& message : messages) {
      advanceTo(first + message.time);
      play(message.status, message.data1, message.data2);
    }
    advanceTo(first + stopAt);
    looper->recordTapped();
    clock.advance(0);
    EXPECT_TRUE(looper->currentLoop());
    return looper->currentLoop().value_or(SavedLoop{});
  }

  // What reached the keyboard, panics left out: (arrival seconds, bytes).
  struct Sent {
    double time = 0;
    std::vector<int> bytes;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent() const {
    std::vector<Sent> result;
    for (const VirtualMIDIDevice::Delivery& delivery : keyboard->received()) {
      const auto& bytes = delivery.message.bytes;
      const bool panicMessage = (bytes[0] & 0xF0) == 0xB0 && (bytes[1] == 64 || bytes[1] == 120 || bytes[1] == 123) &&
                                bytes[2] == 0;
      if (panicMessage) continue;
      result.push_back({HostClock::seconds(delivery.hostTime), {bytes[0], bytes[1], bytes[2]}});
    }
    return result;
  }
  // How many panics (all notes off on channel 1) reached the keyboard.
  int panics() const {
    const std::vector<VirtualMIDIDevice::Delivery> received = keyboard->received();
    return static_cast<int>(std::count_if(received.begin(), received.end(), [](const auto& delivery) {
      return delivery.message.bytes[0] == 0xB0 && delivery.message.bytes[1] == 123;
    }));
  }

  LooperTransportState::Phase phase() const { return looper->transport().phase; }

  // Defined where it is used.
  void finishAnOverdubPass();
};

} // namespace zemtrio
