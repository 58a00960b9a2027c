// The looper on a real server (jackd's dummy driver, or a private headless PipeWire), played by a test keyboard:
// `zemtrio-cli record` gives the chords, the MIDI file and the saved loop of a four-bar part; an overdub played on
// the keyboard comes back with the base when the loop plays.

#include "looping/MIDILooper.h"

#include "JackRecorder.h"
#include "keyboard/CLIProcess.h"
#include "looper/MIDIFileReader.h"
#include "playback/NativeAudioEngine.h"
#include "platform/TemporaryDirectory.h"
#include "platform/WaitUntil.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "sound/SampleResources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Messages of a part: seconds from its start and three bytes.
struct PartMessage {
  double time = 0;
  std::array<std::uint8_t, 3> bytes{};
};

// C, Am, F, G7: a block chord on each bar of 2 s (4/4 at 120), released just before the next.
std::vector<PartMessage> fourBars() {
  const std::vector<std::vector<std::uint8_t>> chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62, 65}};
  std::vector<PartMessage> part;
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const double start = 2.0 * static_cast<double>(bar);
    for (const std::uint8_t note : chords[bar]) part.push_back({start, {0x90, note, 90}});
    for (const std::uint8_t note : chords[bar]) part.push_back({start + 1.9, {0x80, note, 0}});
  }
  return part;
}

void playPart(JackRecorder& keyboard, const std::vector<PartMessage>& part, double startSeconds) {
  std::vector<JackRecorder::MIDIEvent> events;
  for (const PartMessage& message : part)
    events.push_back({0, message.bytes, HostClock::hostTime(startSeconds + message.time)});
  keyboard.play(std::move(events));
}

// Times within a millisecond: JACK stamps input at its frame and the looper sends at its stamp, but JACK's estimate
// of a frame's time wanders with the dummy driver's timer.
constexpr double sameMoment = 0.001;

struct LooperJackTest : testing::Test {
  JackTestServer server;
  TemporaryDirectory folder;
};

} // namespace

TEST_F(LooperJackTest, RecordGivesTheChordsTheFileAndTheSavedLoopOfWhatWasPlayed) {
  setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  JackRecorder keyboard(server.name(), uniqueClientName("keyboard"), 30, JackRecorder::Ports::recordAndPlay);
  const std::filesystem::path file = folder.path() / "take.mid";
  CLIProcess record(server.name(), {"record", "--bpm", "120", "--bars", "4", "--save", "Four bars", "--out",
                                    file.string(), "--no-connect", "--json"});
  ASSERT_TRUE(record.connectedTo(keyboard.name()));
  // The count-in's accented downbeat arms the recording: four clicks and the fifth on the keyboard's channel 16.
  std::optional<std::string> armed;
  while ((armed = record.line(10)) && armed->find("armed") == std::string::npos) {
  }
  ASSERT_TRUE(armed);
  const std::vector<PartMessage> part = fourBars();
  playPart(keyboard, part, HostClock().nowSeconds() + 0.3);

  const auto loop = record.until([](const Json& line) { return line.contains("layers"); }, 20);
  ASSERT_TRUE(loop);
  EXPECT_EQ(record.wait(), 0);
  EXPECT_EQ((*loop)["name"], "Four bars");
  EXPECT_DOUBLE_EQ((*loop)["duration"].get<double>(), 8.0);
  std::vector<std::string> chords;
  for (const Json& segment : (*loop)["chordSegments"]) chords.push_back(segment["name"]);
  EXPECT_EQ(chords, (std::vector<std::string>{"C", "Am", "F", "G7"}));

  const Json& events = (*loop)["layers"][0]["events"];
  ASSERT_EQ(events.size(), part.size());
  for (std::size_t k = 0; k < part.size(); ++k) {
    EXPECT_NEAR(events[k]["time"].get<double>(), part[k].time, sameMoment) << k;
    EXPECT_EQ(events[k]["status"], part[k].bytes[0]) << k;
    EXPECT_EQ(events[k]["data1"], part[k].bytes[1]) << k;
  }

  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const MIDIFileContents contents = MIDIFileReader::read(bytes);
  ASSERT_EQ(contents.layers.size(), 1U);
  ASSERT_EQ(contents.layers[0].events.size(), part.size());
  for (std::size_t k = 0; k < part.size(); ++k)
    EXPECT_NEAR(contents.layers[0].events[k].time, part[k].time, 0.002) << k << ": a tick is about a millisecond";

  std::vector<std::string> clicks;
  for (const JackRecorder::MIDIEvent& event : keyboard.midi())
    if (event.bytes[0] == 0x9F) clicks.push_back(std::to_string(event.bytes[1]));
  ASSERT_GE(clicks.size(), 5U);
  EXPECT_EQ(std::vector<std::string>(clicks.begin(), clicks.begin() + 5),
            (std::vector<std::string>{"96", "91", "91", "91", "96"}));

  CLIProcess saved(server.name(), {"saved", "--json"});
  const auto listed = saved.until([](const Json& line) { return line.contains("loops"); });
  ASSERT_TRUE(listed);
  ASSERT_EQ((*listed)["loops"].size(), 1U);
  EXPECT_EQ((*listed)["loops"][0]["name"], "Four bars");
}

TEST_F(LooperJackTest, AnOverdubPlayedOnTheKeyboardPlaysBackWithTheBase) {
  HostClock clock;
  SerialQueue events{"app.zemtrio.test-events"};
  SerialQueue main{"app.zemtrio.test-main"};
  SerialQueue stateQueue{"app.zemtrio.midi-state"};
  SerialQueue progressionQueue{QueueLabel::progression};
  SerialQueue previewQueue{QueueLabel::ukulelePreview};
  const auto backend = std::make_shared<ReconnectingBackend>(
      events, BackendOptions{.serverName = server.name(), .connectPorts = false});
  JackRecorder keyboard(server.name(), uniqueClientName("keyboard"), 60, JackRecorder::Ports::recordAndPlay);
  std::shared_ptr<NativeAudioEngine> engine;
  std::shared_ptr<MIDIService> service;
  std::shared_ptr<MIDILooper> looper;
  const auto onMain = [&](auto read) {
    std::promise<decltype(read())> answer;
    main.post([&] { answer.set_value(read()); });
    return answer.get_future().get();
  };
  onMain([&] {
    engine = NativeAudioEngine::make(*backend, EngineSamples::fromFolder(SampleResources::directory()), {main, progressionQueue, previewQueue},
                                     clock);
    engine->start();
    service = MIDIService::make(backend->midi(), main, stateQueue, clock);
    looper = MIDILooper::make(*service, *engine, main, clock);
    service->setOnMessage([&main, weak = std::weak_ptr(looper)](const MIDIMessage& message) {
      main.post([weak, message] {
        if (const auto strong = weak.lock()) strong->receive(message);
      });
    });
    service->refreshEndpoints();
    looper->setCountInEnabled(false);
    looper->setRecordingLength(2.0);
    return 0;
  });
  ASSERT_TRUE(waitUntil([&] {
    return onMain([&] { return service->connectedDevice() && service->connectedDevice()->name == keyboard.name(); });
  }));
  const auto phase = [&] { return onMain([&] { return looper->transport().phase; }); };
  const auto play = [&](const std::vector<PartMessage>& part, double startSeconds) {
    std::vector<JackRecorder::MIDIEvent> messages;
    for (const PartMessage& message : part)
      messages.push_back({0, message.bytes, HostClock::hostTime(startSeconds + message.time)});
    keyboard.play(messages);
  };
  // When the keyboard first heard the note from the loop after `after` host seconds (waiting for it).
  const auto heardSoFar = [&](std::uint8_t note, double after) {
    std::optional<double> found;
    waitUntil(
        [&] {
          for (const JackRecorder::MIDIEvent& event : keyboard.midi())
            if (event.bytes[0] == 0x90 && event.bytes[1] == note && HostClock::seconds(event.hostTime) > after) {
              found = HostClock::seconds(event.hostTime);
              return true;
            }
          return false;
        },
        10);
    return found;
  };

  // The base: C4 at loop time 0 of a 2-second loop, which plays as soon as it is recorded.
  onMain([&] {
    looper->recordTapped();
    return 0;
  });
  ASSERT_TRUE(waitUntil([&] { return phase() == LooperTransportState::Phase::armed; }));
  play({{0, {0x90, 60, 90}}, {1, {0x80, 60, 0}}}, clock.nowSeconds() + 0.2);
  ASSERT_TRUE(waitUntil([&] { return phase() == LooperTransportState::Phase::playing; }, 10));

  // A pass starts when the keyboard hears C4; the overdub armed then starts with the next pass, where the keyboard
  // plays E4 half a second in.
  // The second pass: the first starts the moment the loop is ready, a main-loop turn late on a busy machine.
  const std::optional<double> firstPass = heardSoFar(60, 0);
  ASSERT_TRUE(firstPass);
  const std::optional<double> passStart = heardSoFar(60, *firstPass + 1);
  ASSERT_TRUE(passStart);
  // Tapped well inside a pass, however late this thread runs on a busy machine.
  std::optional<double> boundary;
  while (!boundary) {
    const double passes = std::floor((clock.nowSeconds() - *passStart) / 2);
    const double tapAt = *passStart + 2 * passes + 0.3;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(tapAt - clock.nowSeconds(), 0.0)));
    const double tapped = onMain([&] {
      looper->overdubTapped();
      return clock.nowSeconds();
    });
    if (tapped < tapAt + 1)
      boundary = *passStart + 2 * (passes + 1);
    else
      onMain([&] {
        looper->cancelOverdub();
        return 0;
      });
  }
  play({{0.5, {0x90, 64, 70}}, {1.2, {0x80, 64, 0}}}, *boundary);
  ASSERT_TRUE(waitUntil([&] { return onMain([&] { return looper->currentLoop()->layers.size() == 2; }); }, 10));
  const SavedLoop loop = onMain([&] { return *looper->currentLoop(); });
  const std::vector<TimedMIDIEvent>& overdub = loop.layers[1].events;
  ASSERT_EQ(overdub.size(), 2U);
  // The test keyboard both plays into Zemtrio and hears it, a cycle in JACK's graph (a real keyboard's ports belong
  // to the driver and make none): the overdub lands where it was played, or a period later.
  const double period = static_cast<double>(keyboard.periodFrames()) / keyboard.sampleRate();
  const double graphDelay = overdub[0].time - 0.5;
  EXPECT_TRUE(std::fabs(graphDelay) < sameMoment || std::fabs(graphDelay - period) < sameMoment) << graphDelay;
  EXPECT_NEAR(overdub[1].time - overdub[0].time, 0.7, sameMoment);

  // The next pass plays both: E4 at its place after C4.
  const std::optional<double> nextPass = heardSoFar(60, *boundary + 1);
  ASSERT_TRUE(nextPass);
  const std::optional<double> overdubHeard = heardSoFar(64, *nextPass);
  ASSERT_TRUE(overdubHeard);
  EXPECT_NEAR(*overdubHeard - *nextPass, overdub[0].time, sameMoment);

  onMain([&] {
    looper->stopPlayback();
    looper.reset();
    service.reset();
    engine.reset();
    return 0;
  });
  for (SerialQueue* queue : {&stateQueue, &progressionQueue, &previewQueue, &main}) {
    std::promise<void> drained;
    queue->post([&] { drained.set_value(); });
    drained.get_future().wait();
  }
}

} // namespace zemtrio
