#pragma once

#include "model/AppEnvironment.h"
#include "model/ErrorAlert.h"
#include "model/ModelServices.h"

#include "headless/HeadlessModel.h"
#include "headless/HeadlessServer.h"
#include "platform/TemporaryDirectory.h"
#include "platform/WaitUntil.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/PulledBackend.h"
#include "platform/sim/VirtualMIDIDevice.h"

#include <gtest/gtest.h>

namespace zemtrio {

// The model's services without the model, so that one part is made on them and tested alone: the simulated
// backend on the virtual clock (time starts at 0), a keyboard that sends and receives plugged in and found, a store
// folder of its own, and the alert and the change signal every part is given, with the changes counted.
struct PartTest : testing::Test {
  static constexpr const char* keyboardName = "Virtual Keyboard";

  VirtualClock clock{0};
  ManualExecutor main{clock};
  ManualExecutor midiState{clock};
  ManualExecutor progressionQueue{clock};
  ManualExecutor progressionMIDIQueue{clock};
  ManualExecutor loopMIDIQueue{clock};
  ManualExecutor ukulelePreviewQueue{clock};
  ManualExecutor storeQueue{clock};
  PulledBackend backend{clock, main, AudioRoute{{"system:playback_1", "system:playback_2"}, {}}};
  HeadlessServer server{backend, HeadlessModel::virtualServerName, {}};
  TemporaryDirectory storeFolder;
  TemporaryDirectory temporaryFolder;
  AppEnvironment environment{server,
                             HeadlessModel::syntheticSamples(),
                             main,
                             midiState,
                             progressionQueue,
                             progressionMIDIQueue,
                             loopMIDIQueue,
                             ukulelePreviewQueue,
                             storeQueue,
                             clock,
                             storeFolder.path(),
                             temporaryFolder.path(),
                             1};
  ModelServices services{environment};
  ChangeSignal changed;
  ErrorAlert alert{changed};
  int changes = 0;
  ChangeSignal::Subscription counting = changed.subscribe([this] { ++changes; });
  VirtualMIDIDevice* keyboard = &backend.simulatedMIDI().plug(VirtualMIDIDevice::keyboard(keyboardName));

  void SetUp() override {
    services.midi->refreshEndpoints();
    wait(0.1);
  }

  void wait(double seconds) { clock.advance(seconds); }
  void unplug() {
    backend.simulatedMIDI().unplug(*keyboard);
    keyboard = nullptr;
    wait(0.1);
  }
  // Starts the sound and lets the piano finish decoding on its threads.
  void startSound() {
    services.audio->start();
    ASSERT_TRUE(waitUntil([this] {
      clock.advance(0);
      return services.audio->preparationFinished();
    }));
  }
};

} // namespace zemtrio
