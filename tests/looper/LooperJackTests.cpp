// The looper on a real server (jackd's dummy driver, or a private headless PipeWire, through JACK), played by a test
// keyboard that looks like hardware:
// `zemtrio-cli record` gives the chords, the MIDI file and the saved loop of a four-bar part; an overdub played on
// the keyboard comes back with the base when the loop plays; with `--audio` the keyboard's sound is saved as a stem in
// which every note's attack lands on its frame.

#include "looper/MIDILooper.h"

#include "JackRecorder.h"
#include "PartMessage.h"
#include "StampedNote.h"
#include "StemExpectations.h"
#include "keyboard/CLIProcess.h"
#include "loops/MIDIFileImport.h"
#include "playback/NativeAudioEngine.h"
#include "platform/TemporaryDirectory.h"
#include "platform/WaitUntil.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/midi/StampKeepingMIDIPlatform.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "sampler/SampleResources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <cmath>
#include <csignal>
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

// The engine as the looper sees it, remembering where the last capture began: an overdub's boundary.
class BoundaryWatchingAudio final : public LoopAudioManaging {
public:
  explicit BoundaryWatchingAudio(LoopAudioManaging& engine) : engine_(engine) {}

  // Any thread: the host time of loop time zero of the last capture begun (the base's, then the overdub's); 0
  // before.
  std::uint64_t boundary() const { return boundary_.load(); }

  bool hasUSBAudioInput() const override { return engine_.hasUSBAudioInput(); }
  void armCapture(const Uuid& loopID, const Uuid& layerID, CaptureStart start) override {
    engine_.armCapture(loopID, layerID, start);
  }
  void beginCapture(std::uint64_t anchorHostTime) override {
    boundary_ = anchorHostTime;
    engine_.beginCapture(anchorHostTime);
  }
  void cancelCapture() override { engine_.cancelCapture(); }
  void finishCapture(double logicalDuration, CaptureCompletion completion) override {
    engine_.finishCapture(logicalDuration, std::move(completion));
  }
  void startLoopPlayback(const SavedLoop& loop, double position) override {
    engine_.startLoopPlayback(loop, position);
  }
  void stopLoopPlayback() override { engine_.stopLoopPlayback(); }
  void playClick(bool accent, double atSeconds) override { engine_.playClick(accent, atSeconds); }
  void stopClicks() override { engine_.stopClicks(); }
  void stopInstrumentSound() override { engine_.stopInstrumentSound(); }

private:
  LoopAudioManaging& engine_;
  std::atomic<std::uint64_t> boundary_{0};
};

struct LooperJackTest : testing::Test {
  JackTestServer server;
  TemporaryDirectory folder;
};

} // namespace

TEST_F(LooperJackTest, RecordGivesTheChordsTheFileAndTheSavedLoopOfWhatWasPlayed) {
  setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  JackRecorder keyboard(server.name(), uniqueKeyboardName(), 30, JackRecorder::Ports::recordAndPlay,
                        MIDIPortLook::keyboard);
  const std::filesystem::path file = folder.path() / "take.mid";
  CLIProcess record(server.name(), {"record", "--bpm", "120", "--bars", "4", "--save", "Four bars", "--out",
                                    file.string(), "--no-connect", "--json"});
  ASSERT_TRUE(record.connectedTo(keyboard.name()));
  // The count-in's accented downbeat arms the recording: four clicks and the fifth on the keyboard's channel 16.
  ASSERT_TRUE(record.lineWith("armed"));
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
  const MIDIFileContents contents = MIDIFileImport::read(bytes);
  ASSERT_EQ(contents.tracks.size(), 1U);
  ASSERT_EQ(contents.tracks[0].events.size(), part.size());
  for (std::size_t k = 0; k < part.size(); ++k)
    EXPECT_NEAR(contents.tracks[0].events[k].time, part[k].time, 0.002) << k << ": a tick is about a millisecond";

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

// Nothing recorded: `listen --keep` keeps what the keyboard plays, and on SIGUSR1 saves the last phrase as a loop
// with its chords, which the store then lists.
TEST_F(LooperJackTest, ListenKeepSavesTheLastPhraseAsALoopWithItsChords) {
  setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  JackRecorder keyboard(server.name(), uniqueKeyboardName(), 30, JackRecorder::Ports::recordAndPlay,
                        MIDIPortLook::keyboard);
  CLIProcess listen(server.name(), {"listen", "--keep", "--json"});
  ASSERT_TRUE(listen.connectedTo(keyboard.name()));
  const std::vector<PartMessage> part = fourBars();
  playPart(keyboard, part, HostClock().nowSeconds() + 0.3);
  ASSERT_TRUE(listen.until([](const Json& line) { return line.contains("held") && line["held"] == Json({55, 59, 62, 65}); }, 15));
  ASSERT_TRUE(listen.until([](const Json& line) { return line.contains("held") && line["held"].empty(); }, 5));

  kill(listen.pid(), SIGUSR1);
  const auto kept = listen.until([](const Json& line) { return line.contains("kept"); }, 10);
  ASSERT_TRUE(kept);
  std::vector<std::string> chords;
  for (const Json& segment : (*kept)["kept"]["chordSegments"]) chords.push_back(segment["name"]);
  EXPECT_EQ(chords, (std::vector<std::string>{"C", "Am", "F", "G7"}));
  EXPECT_EQ((*kept)["kept"]["layers"][0]["events"].size(), part.size());
  EXPECT_EQ(listen.interrupt(), 0);

  CLIProcess saved(server.name(), {"saved", "--json"});
  const auto listed = saved.until([](const Json& line) { return line.contains("loops"); });
  ASSERT_TRUE(listed);
  ASSERT_EQ((*listed)["loops"].size(), 1U);
  EXPECT_EQ((*listed)["loops"][0]["id"], (*kept)["kept"]["id"]);
}

TEST_F(LooperJackTest, RecordAudioSavesAStemWithEveryAttackOnItsFrame) {
  StemExpectations::keepTakesIn(folder.path());
  // Its own sound is the capture source named after it, which the command's backend takes for the keyboard's audio
  // once the test joins it (the command joins nothing itself).
  JackRecorder keyboard(server.name(), uniqueKeyboardName(), 30, JackRecorder::Ports::recordPlayAndSound,
                        MIDIPortLook::keyboard);
  CLIProcess record(server.name(), {"record", "--bpm", "120", "--bars", "2", "--no-count-in", "--audio", "--save",
                                    "With sound", "--no-connect", "--json"});
  ASSERT_TRUE(record.connectedTo(keyboard.name()));
  for (const char* port : {"1", "2"})
    ASSERT_TRUE(waitUntil([&] {
      return keyboard.connect(keyboard.port(std::string("out_") + port), std::string("Zemtrio:in_") + port);
    }));
  ASSERT_TRUE(record.lineWith("armed"));
  const std::vector<PartMessage> part = StemExpectations::shortNotes({0, 0.5, 1.25, 2.0, 3.1});
  playPart(keyboard, part, HostClock().nowSeconds() + 0.3);

  const auto loop = record.until([](const Json& line) { return line.contains("layers"); }, 20);
  ASSERT_TRUE(loop);
  EXPECT_EQ(record.wait(), 0);
  const std::vector<std::int64_t> played = keyboard.playedFrames();
  ASSERT_EQ(played.size(), part.size());
  std::vector<std::int64_t> noteOns;
  for (std::size_t k = 0; k < played.size(); k += 2) noteOns.push_back(played[k]);
  StemExpectations::expectEveryAttackOnItsFrame(
      *loop, folder.path() / "Zemtrio", keyboard.sampleRate(), 4, noteOns,
      std::to_string(keyboard.xruns()) + " xruns, period " + std::to_string(keyboard.periodFrames()));
}

TEST_F(LooperJackTest, AnOverdubPlayedOnTheKeyboardPlaysBackWithTheBase) {
  // Long enough that the overdub's note-off reaches the looper before its pass ends on a loaded machine (a sanitized
  // build on PipeWire has held it back for most of a second).
  constexpr double loopSeconds = 3.0;
  HostClock clock;
  SerialQueue events{"app.zemtrio.test-events"};
  SerialQueue main{"app.zemtrio.test-main"};
  SerialQueue loopMIDI{"app.zemtrio.test-loop-midi"};
  SerialQueue stateQueue{"app.zemtrio.midi-state"};
  SerialQueue progressionQueue{QueueLabel::progression};
  SerialQueue previewQueue{QueueLabel::ukulelePreview};
  const auto backend = std::make_shared<ReconnectingBackend>(
      events, BackendOptions{.server = AudioServer::jack, .serverName = server.name(), .connectPorts = false});
  StampKeepingMIDIPlatform stamps(events, backend->midi());
  JackRecorder keyboard(server.name(), uniqueKeyboardName(), 60, JackRecorder::Ports::recordAndPlay,
                        MIDIPortLook::keyboard);
  std::shared_ptr<NativeAudioEngine> engine;
  std::unique_ptr<BoundaryWatchingAudio> audio;
  std::shared_ptr<MIDIService> service;
  std::shared_ptr<MIDILooper> looper;
  const auto onMain = [&](auto read) {
    std::promise<decltype(read())> answer;
    main.post([&] { answer.set_value(read()); });
    return answer.get_future().get();
  };
  onMain([&] {
    engine = NativeAudioEngine::make(*backend, EngineSamples::fromFolder(SampleResources::directory()),
                                     {main, progressionQueue, previewQueue}, clock);
    engine->start();
    audio = std::make_unique<BoundaryWatchingAudio>(*engine);
    service = MIDIService::make(stamps, main, stateQueue, clock);
    looper = MIDILooper::make(*service, *audio, main, loopMIDI, clock);
    service->setOnMessage([&main, weak = std::weak_ptr(looper)](const MIDIMessage& message) {
      main.post([weak, message] {
        if (const auto strong = weak.lock()) strong->receive(message);
      });
    });
    service->refreshEndpoints();
    looper->setCountInEnabled(false);
    looper->setRecordingLength(loopSeconds);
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

  // The base: C4 at loop time 0 of the loop, which plays as soon as it is recorded.
  onMain([&] {
    looper->recordTapped();
    return 0;
  });
  ASSERT_TRUE(waitUntil([&] { return phase() == LooperTransportState::Phase::armed; }));
  play({{0, {0x90, 60, 90}}, {1, {0x80, 60, 0}}}, clock.nowSeconds() + 0.2);
  ASSERT_TRUE(waitUntil([&] { return phase() == LooperTransportState::Phase::playing; }, 10));

  // The overdub starts at the next boundary, the moment its audio capture begins; the keyboard plays E4 from half a
  // second into that pass.
  const std::uint64_t tapped = onMain([&] {
    looper->overdubTapped();
    return clock.nowHostTime();
  });
  ASSERT_TRUE(waitUntil([&] { return audio->boundary() > tapped; }, 5));
  const double boundary = HostClock::seconds(audio->boundary());
  play({{0.5, {0x90, 64, 70}}, {1.2, {0x80, 64, 0}}}, boundary);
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

  // The next pass sends E4 stamped at its place after C4, and the keyboard hears it.
  ASSERT_TRUE(waitUntil([&] {
    return std::ranges::any_of(keyboard.midi(), [&](const JackRecorder::MIDIEvent& event) {
      return event.bytes[0] == 0x90 && event.bytes[1] == 64 && HostClock::seconds(event.hostTime) > boundary + loopSeconds;
    });
  }));
  std::optional<double> baseStamp;
  std::optional<double> overdubStamp;
  for (const StampedNote& note : stampedNotes(stamps.sent())) {
    const double stamp = HostClock::seconds(note.timeStamp);
    if (note.bytes[0] != 0x90 || stamp <= boundary + loopSeconds - sameMoment) continue;
    if (note.bytes[1] == 60 && !baseStamp) baseStamp = stamp;
    if (note.bytes[1] == 64 && !overdubStamp) overdubStamp = stamp;
  }
  ASSERT_TRUE(baseStamp && overdubStamp);
  EXPECT_NEAR(*overdubStamp - *baseStamp, overdub[0].time, 0.000001);

  onMain([&] {
    looper->stopPlayback();
    looper.reset();
    service.reset();
    audio.reset();
    engine.reset();
    return 0;
  });
  for (SerialQueue* queue : {&stateQueue, &progressionQueue, &previewQueue, &main, &loopMIDI}) {
    std::promise<void> drained;
    queue->post([&] { drained.set_value(); });
    drained.get_future().wait();
  }
}

} // namespace zemtrio
