// Live sound on a real server (jackd's dummy driver, or a private headless PipeWire): `zemtrio-cli play` heard by
// another client sounds as `render` writes it, plays on a MIDI device what `export-midi` writes at the frames the
// transport stamped, ends when the server stops; and the engine comes back with the server.

#include "playback/NativeAudioEngine.h"
#include "playback/ProgressionMIDIScheduler.h"

#include "JackRecorder.h"
#include "keyboard/CLIProcess.h"
#include "looper/MIDIFileReader.h"
#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/WaitUntil.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "progression/ProgressionSequence.h"
#include "sound/SampleResources.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <optional>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace zemtrio {

namespace {

// The command's output until it ends, and its exit code.
struct Finished {
  std::vector<std::string> lines;
  int exitCode = -1;
};

Finished finish(CLIProcess& process, double seconds = 60) {
  Finished finished;
  while (const auto line = process.line(seconds)) finished.lines.push_back(*line);
  const int status = process.wait();
  finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

Finished run(const std::string& serverName, const std::vector<std::string>& arguments) {
  CLIProcess process(serverName, arguments);
  return finish(process);
}

// A sanitized build starting beside others on two cores takes its time to open its client.
constexpr double slowestStart = 30;

// Joins Zemtrio's outputs to the recorder as soon as the command's client is there, long before its piano has
// loaded and it plays.

bool joinOutputs(JackRecorder& recorder) {
  return waitUntil([&] { return recorder.connect("Zemtrio:out_1", recorder.port("in_1")); }, slowestStart) &&
         waitUntil([&] { return recorder.connect("Zemtrio:out_2", recorder.port("in_2")); }, slowestStart);
}

// Live playback renders in 100 ms blocks, `render` in larger ones: the envelopes, worked out block by block,
// differ in the last bits of a float (far below -100 dB).
constexpr float sameSound = 1e-5F;

// When each note was heard is the time JACK gives its frame in the cycle that carried it (a cycle that a busy
// machine delays moves the frames, not the times). Host time and JACK's clock drift apart by tens of parts per
// million, and JACK's estimate of a frame's time wanders with the dummy driver's timer: over a run of seconds a note
// lands within a millisecond of its stamp (one placed at its period's start instead would be up to 5 ms off; the
// backend's own tests, and bench/midi_stamp_error, check the frame of a stamp exactly).
constexpr double sameMoment = 0.001;

// Cycles a busy machine may run without the player during one run.
constexpr int mostDroppedCycles = 4;

// The audio thread flushes denormals to zero; a file written without it keeps them.
float flushed(float sample) { return std::fpclassify(sample) == FP_SUBNORMAL ? 0.0F : sample; }

std::size_t firstSound(const std::vector<float>& channel) {
  return static_cast<std::size_t>(
      std::ranges::find_if(channel, [](float sample) { return flushed(sample) != 0; }) - channel.begin());
}

std::vector<std::vector<float>> readWave(const std::filesystem::path& path) {
  AudioFileReader reader(path);
  const PCMBuffer buffer = reader.readAll();
  std::vector<std::vector<float>> channels;
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
    channels.emplace_back(buffer.channel(c).begin(), buffer.channel(c).end());
  return channels;
}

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

// Where what was heard differs from the rendered file, found from the first sound of each; none when it is the
// same sound throughout and silence after it. A server without real-time scheduling on a busy machine may run a
// cycle without a client that is late. Then either the player's cycle never reaches the recorder (silence where
// it was, after which the sound goes on in step) or the player misses the cycle (silence or its previous cycle,
// after which the sound goes on one period later). Such dropped cycles are skipped, a few at most; any other
// difference counts.
std::optional<std::string> difference(const std::vector<std::vector<float>>& expected,
                                      const std::array<std::vector<float>, 2>& heard, std::size_t period) {
  const auto same = [&](std::size_t heardFrame, std::size_t expectedFrame) {
    return heardFrame < heard[0].size() && std::ranges::all_of(std::array{0, 1}, [&](int c) {
             const auto channel = static_cast<std::size_t>(c);
             return std::fabs(heard[channel][heardFrame] - flushed(expected[channel][expectedFrame])) <= sameSound;
           });
  };
  // A whole period of the sound from here on.
  const auto goesOn = [&](std::size_t heardFrame, std::size_t expectedFrame) {
    for (std::size_t k = 0; k < period && expectedFrame + k < expected[0].size(); ++k)
      if (!same(heardFrame + k, expectedFrame + k)) return false;
    return true;
  };
  const auto silentFor = [&](std::size_t heardFrame, std::size_t frames) {
    return heardFrame + frames <= heard[0].size() &&
           std::all_of(heard[0].begin() + static_cast<std::ptrdiff_t>(heardFrame),
                       heard[0].begin() + static_cast<std::ptrdiff_t>(heardFrame + frames),
                       [](float sample) { return sample == 0; });
  };
  // How far to move on in what was heard and in the file past a run of dropped cycles, and how many there were; none
  // when there is no such run here of at most `cycles`.
  struct Skip {
    std::size_t heardFrames = 0;
    std::size_t expectedFrames = 0;
    int cycles = 0;
  };
  const auto droppedCycles = [&](std::size_t heardFrame, std::size_t expectedFrame, int cycles) -> std::optional<Skip> {
    for (int count = 1; count <= cycles; ++count) {
      const std::size_t frames = static_cast<std::size_t>(count) * period;
      if (goesOn(heardFrame + frames, expectedFrame)) return Skip{frames, 0, count};
      for (std::size_t gap = frames - period + 1; gap <= frames && silentFor(heardFrame, gap); ++gap)
        if (goesOn(heardFrame + gap, expectedFrame + gap)) return Skip{gap, gap, count};
    }
    return std::nullopt;
  };
  std::size_t at = firstSound(heard[0]);
  int dropped = 0;
  for (std::size_t frame = firstSound(expected[0]); frame < expected[0].size(); ++frame, ++at) {
    if (same(at, frame)) continue;
    const auto skip = droppedCycles(at, frame, mostDroppedCycles - dropped);
    if (!skip)
      return at >= heard[0].size() ? std::string("the recording ends before the tail")
                                   : "frame " + std::to_string(frame) + " of the file differs: " +
                                         std::to_string(heard[0][at]) + " for " + std::to_string(expected[0][frame]);
    dropped += skip->cycles;
    at += skip->heardFrames;
    frame += skip->expectedFrames;
  }
  if (dropped > 0) std::cerr << dropped << " cycle(s) ran without the player on this busy machine\n";
  for (const std::vector<float>& channel : heard)
    if (!std::all_of(channel.begin() + static_cast<std::ptrdiff_t>(std::min(at, channel.size())), channel.end(),
                     [](float sample) { return sample == 0; }))
      return std::string("sound after the last bar's release");
  return std::nullopt;
}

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
    const Finished played = finish(playing);
    ASSERT_EQ(played.exitCode, 0) << (played.lines.empty() ? "" : played.lines.back());
    recorder.stop();
    ASSERT_FALSE(recorder.overflowed());
    const std::vector<std::vector<float>> expected = readWave(wave);
    ASSERT_EQ(expected.size(), 2U);
    EXPECT_EQ(difference(expected, recorder.audio(), recorder.periodFrames()), std::nullopt);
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
  const Finished played = run(server.name(), play);
  ASSERT_EQ(played.exitCode, 0) << (played.lines.empty() ? "" : played.lines.back());
  recorder.stop();

  // The notes as sent, before the panic at the end (control changes).
  std::vector<JackRecorder::MIDIEvent> notes = recorder.midi();
  std::erase_if(notes, [](const auto& event) { return (event.bytes[0] & 0xE0) != 0x80; });
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<TimedMIDIEvent> exported;
  for (const LoopLayer& layer : MIDIFileReader::read(bytes).layers)
    exported.insert(exported.end(), layer.events.begin(), layer.events.end());
  std::erase_if(exported, [](const TimedMIDIEvent& event) {
    return event.kind() != MIDIMessageKind::noteOn && event.kind() != MIDIMessageKind::noteOff;
  });
  std::ranges::stable_sort(exported, {}, &TimedMIDIEvent::time);
  ASSERT_EQ(notes.size(), exported.size());

  // What the transport stamps: the scheduler's times for the same bars, from the first note-on.
  ProgressionPlaybackSnapshot snapshot;
  for (const char* chord : {"C", "F", "G7"}) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = 110;
  ProgressionSequence sequence(snapshot);
  ProgressionMIDIScheduler scheduler;
  while (sequence.barNumber() < 3) sequence.prepare(sequence.nextBarStart(), scheduler);
  const std::vector<ProgressionMIDIScheduler::Event> stamped = scheduler.take(1e9);
  ASSERT_EQ(stamped.size(), notes.size());

  const double tick = 60 / 110.0 / 480;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    const bool on = (notes[i].bytes[0] & 0xF0) == 0x90 && notes[i].bytes[2] > 0;
    EXPECT_EQ(on, exported[i].kind() == MIDIMessageKind::noteOn);
    EXPECT_EQ(notes[i].bytes[1], exported[i].data1);
    EXPECT_EQ(notes[i].bytes[1], stamped[i].midi);
    const double heard = HostClock::seconds(notes[i].hostTime - notes[0].hostTime);
    EXPECT_NEAR(heard, exported[i].time - exported[0].time, tick);
    EXPECT_NEAR(heard, stamped[i].time - stamped[0].time, sameMoment);
  }
}

TEST_F(PlaybackJackTest, PlayEndsWithAMessageWhenTheServerStops) {
  CLIProcess playing(server.name(), {"play", "--json", "--bars", "40", "C", "G"});
  ASSERT_TRUE(playing.until([](const nlohmann::json& line) { return line.contains("barIndex"); }, 30));
  server.stop();
  const Finished finished = finish(playing, 15);
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_TRUE(std::ranges::any_of(finished.lines, [](const std::string& line) {
    return line.find("the audio server stopped; playback ended") != std::string::npos;
  })) << (finished.lines.empty() ? "" : finished.lines.back());
}

TEST_F(PlaybackJackTest, WithoutAServerPlaySaysSoAndFails) {
  server.stop();
  const Finished finished = run(server.name(), {"play", "C"});
  EXPECT_EQ(finished.exitCode, 1);
  ASSERT_FALSE(finished.lines.empty());
  EXPECT_EQ(finished.lines.back(), "zemtrio-cli: no JACK server is running; there is nothing to play on");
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
