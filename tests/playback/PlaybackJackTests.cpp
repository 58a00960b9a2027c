// Live sound on a real server (jackd's dummy driver, or a private headless PipeWire): `zemtrio-cli play` heard by
// another client sounds as `render` writes it, plays on a MIDI device what `export-midi` writes at the frames the
// transport stamped, ends when the server stops; and the engine comes back with the server.

#include "playback/NativeAudioEngine.h"

#include "JackRecorder.h"
#include "PlayExpectations.h"
#include "ProgressionNotes.h"
#include "RenderedSound.h"
#include "keyboard/CLIProcess.h"
#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/WaitUntil.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "sampler/SampleResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace zemtrio {

namespace {

CLIProcess::Finished run(const std::string& serverName, const std::vector<std::string>& arguments) {
  return CLIProcess(serverName, arguments).finish();
}

// A sanitized build starting beside others on two cores takes its time to open its client.
constexpr double slowestStart = 30;

// Joins Zemtrio's outputs to the recorder as soon as the command's client is there, long before its piano has
// loaded and it plays.

bool joinOutputs(JackRecorder& recorder) {
  return waitUntil([&] { return recorder.connect("Zemtrio:out_1", recorder.port("in_1")); }, slowestStart) &&
         waitUntil([&] { return recorder.connect("Zemtrio:out_2", recorder.port("in_2")); }, slowestStart);
}

// When each note was heard is the time JACK gives its frame in the cycle that carried it (a cycle that a busy
// machine delays moves the frames, not the times). Host time and JACK's clock drift apart by tens of parts per
// million, and JACK's estimate of a frame's time wanders with the dummy driver's timer: over a run of seconds a note
// lands within a millisecond of its stamp (one placed at its period's start instead would be up to 5 ms off; the
// backend's own tests, and bench/midi_stamp_error, check the frame of a stamp exactly).
constexpr double sameMoment = 0.001;

struct PlaybackJackTest : testing::Test {
  JackTestServer server;
  TemporaryDirectory folder;
};

// The engine as a program that stays open holds it: made, read and let go on its own main queue.
struct EngineOnServer {
  SerialQueue events{QueueLabel::applicationIdentifier + ".test-events"};
  SerialQueue main{QueueLabel::applicationIdentifier + ".test-main"};
  SerialQueue progression{QueueLabel::progression};
  SerialQueue preview{QueueLabel::ukulelePreview};
  const HostClock clock;
  ReconnectingBackend backend;
  std::shared_ptr<NativeAudioEngine> engine;

  explicit EngineOnServer(const std::string& serverName)
      : backend(events, BackendOptions{.server = AudioServer::jack, .serverName = serverName, .connectPorts = false}) {
    ask([&] {
      engine = NativeAudioEngine::make(backend, EngineSamples::fromFolder(SampleResources::directory()),
                                       {main, progression, preview}, clock);
      return true;
    });
  }
  ~EngineOnServer() {
    ask([&] {
      engine.reset();
      return true;
    });
  }

  // Runs `question` on the main queue and gives its answer.
  template <typename Question> std::invoke_result_t<Question> ask(Question question) {
    std::promise<decltype(question())> answer;
    main.post([&] { answer.set_value(question()); });
    return answer.get_future().get();
  }
};

} // namespace

TEST_F(PlaybackJackTest, PlayThroughTheAudioOutputsSoundsAsRenderWritesIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"--style", "blockArpeggio", "--melody", "--bpm", "150", "--seed", "11", "--bars", "3", "C", "Am", "F", "G"},
      {"--instrument", "ukulele", "--bpm", "180", "--seed", "3", "--bars", "2", "Dm", "G7"},
  };
  // Without real-time scheduling a busy two-core machine cannot keep PipeWire's 5 ms cycles: our clients ask for
  // 21 ms ones (jackd ignores this; it waits for a late client anyway).
  setenv("PIPEWIRE_LATENCY", "1024/48000", 1);
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options[1]);
    const std::filesystem::path wave = folder.path() / "rendered.wav";
    JackRecorder recorder(server.name(), uniqueClientName("recorder"), 30);
    std::vector<std::string> render{"render", "--rate", std::to_string(recorder.sampleRate()), "--out", wave};
    render.insert(render.end(), options.begin(), options.end());
    ASSERT_EQ(run(server.name(), render).exitCode, 0);

    std::vector<std::string> play{"play", "--no-connect"};
    play.insert(play.end(), options.begin(), options.end());
    CLIProcess playing(server.name(), play);
    ASSERT_TRUE(joinOutputs(recorder));
    const CLIProcess::Finished played = playing.finish();
    ASSERT_EQ(played.exitCode, 0) << played.lastLine();
    recorder.stop();
    ASSERT_FALSE(recorder.overflowed());
    const std::vector<std::vector<float>> expected = RenderedSound::read(wave);
    ASSERT_EQ(expected.size(), 2U);
    EXPECT_EQ(RenderedSound::difference(expected, recorder.audio(), recorder.periodFrames()), std::nullopt);
  }
}

TEST_F(PlaybackJackTest, PlayOnAMIDIDeviceSendsTheNotesOfExportMidiAtTheFramesStamped) {
  const std::vector<std::string> options{"--style", "block", "--bpm", "110", "--bars", "3", "C", "F", "G7"};
  JackRecorder recorder(server.name(), uniqueClientName("recorder"), 30);
  const std::filesystem::path file = folder.path() / "exported.mid";
  std::vector<std::string> exportMidi{"export-midi", "--out", file};
  exportMidi.insert(exportMidi.end(), options.begin(), options.end());
  ASSERT_EQ(run(server.name(), exportMidi).exitCode, 0);
  std::vector<std::string> play{"play", "--midi-out", recorder.name()};
  play.insert(play.end(), options.begin(), options.end());
  const CLIProcess::Finished played = run(server.name(), play);
  ASSERT_EQ(played.exitCode, 0) << played.lastLine();
  recorder.stop();

  // The notes as sent, before the panic at the end (control changes).
  std::vector<JackRecorder::MIDIEvent> notes = recorder.midi();
  std::erase_if(notes, [](const auto& event) { return !ProgressionNotes::isNote(event.bytes); });
  std::vector<std::array<std::uint8_t, 3>> received;
  for (const JackRecorder::MIDIEvent& note : notes) received.push_back(note.bytes);
  const std::vector<TimedMIDIEvent> exported = ProgressionNotes::inFile(file);
  const std::vector<ProgressionMIDIScheduler::Event> stamped = ProgressionNotes::stamped({"C", "F", "G7"}, 110, 3);
  ASSERT_NO_FATAL_FAILURE(ProgressionNotes::expectTheSameNotes(received, exported, stamped));

  const double tick = 60 / 110.0 / 480;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    const double heard = HostClock::seconds(notes[i].hostTime - notes[0].hostTime);
    EXPECT_NEAR(heard, exported[i].time - exported[0].time, tick);
    EXPECT_NEAR(heard, stamped[i].time - stamped[0].time, sameMoment);
  }
}

TEST_F(PlaybackJackTest, PlayEndsWithAMessageWhenTheServerStops) {
  CLIProcess playing(server.name(), {"play", "--json", "--bars", "40", "C", "G"});
  PlayExpectations::endsWithAMessageWhenTheServerStops(playing, [&] { server.stop(); });
}

TEST_F(PlaybackJackTest, WithoutAServerPlaySaysSoAndFails) {
  server.stop();
  const CLIProcess::Finished finished = run(server.name(), {"play", "C"});
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_EQ(finished.lastLine(), "zemtrio-cli: no JACK server is running; there is nothing to play on");
}

// The engine in a program that stays open: the server restarts under it, and it plays again by itself.
TEST_F(PlaybackJackTest, TheEngineBuildsItselfAgainWhenTheServerComesBack) {
  EngineOnServer program(server.name());
  const auto& engine = program.engine;
  auto& backend = program.backend;
  const auto ask = [&](auto question) { return program.ask(question); };
  std::atomic<int> interruptions{0};
  ask([&] {
    engine->setOnInterruption([&] { ++interruptions; });
    engine->start();
    return true;
  });
  ASSERT_TRUE(waitUntil([&] { return ask([&] { return engine->isReady(); }); }, 60));
  const AudioGraph* firstGraph = ask([&] { return engine->nodes()->graph; });

  server.restart();
  ASSERT_TRUE(waitUntil(
      [&] {
        return ask([&] {
          return !backend.isSimulated() && engine->nodes()->graph == &backend.audio() &&
                 engine->nodes()->graph != firstGraph;
        });
      },
      30));
  EXPECT_GE(interruptions.load(), 1);
  EXPECT_TRUE(ask([&] { return engine->isReady() && engine->progressionTransport() != nullptr; }));

  JackRecorder recorder(server.name(), uniqueClientName("recorder"), 10);
  ASSERT_TRUE(joinOutputs(recorder));
  const std::string route = recorder.port("in_1") + ", " + recorder.port("in_2");
  EXPECT_TRUE(waitUntil([&] { return ask([&] { return engine->routeDescription(); }) == route; }))
      << ask([&] { return engine->routeDescription(); });
  // A note every half second until one is heard: a busy machine may stall a cycle long enough for the server
  // to drop our client, and the engine then builds itself once more before it sounds.
  const auto loudness = [](float sample) { return std::fabs(sample); };
  const auto heard = [&] {
    const auto recorded = recorder.audio()[0].begin() + static_cast<std::ptrdiff_t>(recorder.recordedFrames());
    return std::any_of(recorder.audio()[0].begin(), recorded, [&](float sample) { return loudness(sample) > 0.01F; });
  };
  bool sounded = false;
  for (int attempt = 0; attempt < 40 && !sounded; ++attempt) {
    const std::size_t before = recorder.recordedFrames();
    program.main.post([&] { engine->playNote(60, 127, 0.5); });
    ASSERT_TRUE(waitUntil([&] { return recorder.recordedFrames() > before + recorder.sampleRate() / 2; }));
    sounded = heard();
  }
  recorder.stop();
  EXPECT_TRUE(sounded) << interruptions.load() << " interruptions";
}

// Stems play on the loop's clock, where the MIDI of the same moment is played, and keep the audio's own clock: every
// click of a pass exactly where the stem has it, every pass exactly a loop long. (Frames and host time are exactly
// in step on the simulated device; the dummy driver's frames wander from the host clock by milliseconds over a
// second, so here the click and the MIDI of its moment are only compared to within that.)
TEST_F(PlaybackJackTest, StemsSoundWithTheMIDIOfTheirMoment) {
  EngineOnServer program(server.name());
  JackRecorder recorder(server.name(), uniqueClientName("recorder"), 20);
  const double rate = recorder.sampleRate();
  const std::vector<double> moments{0.25, 0.75};
  constexpr double driverWander = 0.012;

  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 1.0;
  loop.playbackSource = LoopPlaybackSource::audio;
  loop.layers.emplace_back().id = Uuid::random();
  AudioStemReference& stem = loop.audioStems.emplace().emplace_back();
  stem.layerID = loop.layers[0].id;
  stem.relativeFilename = "Loops/" + loop.id.text() + "/" + stem.layerID.text() + ".m4a";
  stem.logicalDuration = 1.0;
  PCMBuffer clicks(AudioFormat{rate, 2}, static_cast<std::size_t>(rate));
  clicks.setFrameLength(clicks.frameCapacity());
  for (const double moment : moments)
    for (std::size_t c = 0; c < 2; ++c) clicks.channel(c)[static_cast<std::size_t>(std::lround(moment * rate))] = 0.9F;
  std::filesystem::create_directories(folder.path() / "Loops" / loop.id.text());
  TestSignals::writeFile(folder.path() / stem.relativeFilename, AudioFileType::m4a, clicks);

  program.ask([&] {
    program.engine->prepareLoopAudio({folder.path(), folder.path()});
    return true;
  });
  ASSERT_TRUE(joinOutputs(recorder));
  std::optional<MIDIEndpoint> destination;
  ASSERT_TRUE(waitUntil([&] {
    for (const MIDIEndpoint& endpoint : program.backend.midi().destinations())
      if (endpoint.ownerName == recorder.name()) destination = endpoint;
    return destination.has_value();
  }));

  // Two passes of the loop from now, and the MIDI of each click's moment.
  const double started = program.ask([&] {
    const double now = program.clock.nowSeconds();
    program.engine->startLoopPlayback(loop, 0);
    return now;
  });
  program.backend.midi().send(destination->ref, {{HostClock::hostTime(started + moments[0]), {0x90, 60, 100}}});
  ASSERT_TRUE(waitUntil([&] { return static_cast<double>(recorder.recordedFrames()) > 2.2 * rate; }));
  recorder.stop();

  const std::vector<float>& left = recorder.audio()[0];
  const std::vector<JackRecorder::MIDIEvent> notes = recorder.midi();
  ASSERT_EQ(notes.size(), 1U);
  const auto clickNear = [&](std::int64_t frame) {
    const auto reach = static_cast<std::int64_t>(driverWander * rate);
    const auto around = left.begin() + frame - reach;
    const auto loudest =
        std::max_element(around, around + 2 * reach, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(*loudest), 0.3F) << "no click near frame " << frame;
    return static_cast<std::int64_t>(loudest - left.begin());
  };
  const std::int64_t first = clickNear(notes[0].frame);
  EXPECT_NEAR(static_cast<double>(first), static_cast<double>(notes[0].frame), driverWander * rate);
  const auto step = static_cast<std::int64_t>(std::lround((moments[1] - moments[0]) * rate));
  const auto loopFrames = static_cast<std::int64_t>(std::lround(rate));
  // PipeWire runs a client that was late a period later, and its clock does not say so.
  const double serverJitter = JackTestServer::isPipeWire() ? static_cast<double>(recorder.periodFrames()) : 0;
  for (const std::int64_t expected : {first + step, first + loopFrames, first + loopFrames + step})
    EXPECT_NEAR(static_cast<double>(clickNear(expected)), static_cast<double>(expected), 1 + serverJitter);
}

} // namespace zemtrio
