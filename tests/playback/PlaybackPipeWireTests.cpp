// `zemtrio-cli play` on a private headless PipeWire, natively (no JACK library anywhere): what it plays into the
// default sink, measured on the loop-back device's monitor, sounds as `render` writes it; on a MIDI device every note
// `export-midi` writes arrives at the frame nearest its stamp, at every quantum and rate; it ends when PipeWire stops
// and says why when there is none.

#include "PlayExpectations.h"
#include "ProgressionNotes.h"
#include "RenderedSound.h"
#include "keyboard/CLIProcess.h"
#include "platform/TemporaryDirectory.h"
#include "platform/WaitUntil.h"
#include "platform/pipewire/PipeWireProbeClient.h"
#include "platform/pipewire/PipeWireTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

CLIProcess::Finished run(const std::vector<std::string>& arguments) {
  return CLIProcess(CLIProcess::Server::pipewire, arguments).finish();
}

// A recorder of both channels: one client, so that a cycle the graph runs without it leaves both silent alike.
PipeWireProbeIdentity stereoRecorder() {
  PipeWireProbeIdentity recorder = PipeWireProbeIdentity::program("loop-back-recorder");
  recorder.secondInput = true;
  return recorder;
}

struct PlaybackPipeWireTest : testing::Test {
  PipeWireTestServer server;
  TemporaryDirectory folder;
};

} // namespace

// With the loop-back device as the default sink (as a desktop's session manager sets it), play's outputs are joined
// to it; what comes out of its monitor is the rendered file, frame for frame.
TEST_F(PlaybackPipeWireTest, PlayOnTheDefaultSinkSoundsAsRenderWritesIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"--style", "blockArpeggio", "--melody", "--bpm", "200", "--seed", "11", "--bars", "2", "C", "Am"},
      {"--instrument", "ukulele", "--bpm", "220", "--seed", "3", "--bars", "2", "Dm", "G7"},
  };
  server.setDefaultSink(PipeWireTestServer::loopBack);
  // Without real-time scheduling a busy machine cannot keep 5 ms cycles for every client: the graph runs at 21 ms
  // ones (as the JACK runs ask for them), and the comparison skips the few cycles one of us still misses.
  server.forceQuantum(1024);
  PipeWireProbeClient recorder(stereoRecorder());
  ASSERT_TRUE(waitUntil([&] { return recorder.quantum() == 1024; }));
  ASSERT_TRUE(recorder.connect(PipeWireTestServer::loopBackMonitorLeft, recorder.audioInPort()));
  ASSERT_TRUE(recorder.connect(PipeWireTestServer::loopBackMonitorRight, recorder.secondAudioInPort()));
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options[1]);
    const std::filesystem::path wave = folder.path() / "rendered.wav";
    std::vector<std::string> render{"render", "--rate", std::to_string(PipeWireTestServer::sampleRate), "--out", wave};
    render.insert(render.end(), options.begin(), options.end());
    ASSERT_EQ(run(render).exitCode, 0);

    std::vector<std::string> play{"play"};
    play.insert(play.end(), options.begin(), options.end());
    CLIProcess playing(CLIProcess::Server::pipewire, play);
    // Recording from the moment our outputs reach the loop-back, long before the piano has loaded and it plays.
    ASSERT_TRUE(waitUntil([&] {
      return recorder.graph().linkedTo("Zemtrio:out_1") == std::vector<std::string>{PipeWireTestServer::loopBackLeft} &&
             recorder.graph().linkedTo("Zemtrio:out_2") == std::vector<std::string>{PipeWireTestServer::loopBackRight};
    }));
    recorder.record(PipeWireProbeClient::maxRecordedFrames);
    const CLIProcess::Finished played = playing.finish();
    ASSERT_EQ(played.exitCode, 0) << played.lastLine();
    // The monitor gives back a cycle later what the sink took.
    const std::uint64_t cycles = recorder.cycles();
    ASSERT_TRUE(waitUntil([&] { return recorder.cycles() > cycles + 2; }));
    recorder.endRecording();
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded().has_value(); }));
    const PipeWireProbeClient::Recording heard = *recorder.recorded();
    const std::vector<std::vector<float>> expected = RenderedSound::read(wave);
    ASSERT_EQ(expected.size(), 2U);
    EXPECT_EQ(RenderedSound::difference(expected, {heard.samples, heard.second}, recorder.quantum()), std::nullopt)
        << recorder.xruns() << " cycles missed";
  }
}

// The notes of export-midi, each at the frame nearest its stamp: the stamps are not known here, but the transport's
// times between them are, so that every note lands on the frame nearest its stamp for one and the same start when
// the frames less the stamps' frames from the first note lie within one frame of each other. At the default quantum,
// then at a forced one and at another rate (both forced before play starts: a rate change ends a live command).
TEST_F(PlaybackPipeWireTest, PlayOnAMIDIDeviceSendsEveryNoteAtTheFrameNearestItsStamp) {
  const std::vector<std::string> chords{"C", "G7"};
  const std::vector<std::string> options{"--style", "block", "--bpm", "220", "--bars", "2", "C", "G7"};
  const std::filesystem::path file = folder.path() / "exported.mid";
  std::vector<std::string> exportMidi{"export-midi", "--out", file};
  exportMidi.insert(exportMidi.end(), options.begin(), options.end());
  ASSERT_EQ(run(exportMidi).exitCode, 0);
  const std::vector<TimedMIDIEvent> exported = ProgressionNotes::inFile(file);
  const std::vector<ProgressionMIDIScheduler::Event> stamped = ProgressionNotes::stamped(chords, 220, 2);
  PipeWireProbeClient synth(PipeWireProbeIdentity::program("synth"));

  struct Clock {
    int forcedQuantum;
    int forcedRate;
    std::uint32_t quantum;
    std::uint32_t rate;
  };
  for (const Clock& clock : {Clock{0, 0, 256, 48000}, Clock{512, 0, 512, 48000}, Clock{512, 44100, 512, 44100}}) {
    SCOPED_TRACE("quantum " + std::to_string(clock.quantum) + " at " + std::to_string(clock.rate) + " Hz");
    if (clock.forcedQuantum != 0) server.forceQuantum(clock.forcedQuantum);
    if (clock.forcedRate != 0) server.forceRate(clock.forcedRate);
    ASSERT_TRUE(waitUntil([&] { return synth.quantum() == clock.quantum && synth.sampleRate() == clock.rate; }));
    synth.logMIDI();
    std::vector<std::string> play{"play", "--midi-out", synth.name()};
    play.insert(play.end(), options.begin(), options.end());
    const CLIProcess::Finished played = run(play);
    ASSERT_EQ(played.exitCode, 0) << played.lastLine();

    // The notes as sent, without the panics before and after (control changes).
    std::vector<PipeWireProbeClient::Received> notes = synth.loggedMIDI();
    std::erase_if(notes, [](const auto& message) { return !ProgressionNotes::isNote(message.bytes); });
    std::vector<std::array<std::uint8_t, 3>> received;
    for (const PipeWireProbeClient::Received& note : notes) received.push_back(note.bytes);
    ASSERT_NO_FATAL_FAILURE(ProgressionNotes::expectTheSameNotes(received, exported, stamped));
    double earliest = 0;
    double latest = 0;
    for (std::size_t i = 1; i < notes.size(); ++i) {
      const double fromStamp = static_cast<double>(notes[i].mark.frame - notes[0].mark.frame) -
                               (stamped[i].time - stamped[0].time) * clock.rate;
      earliest = std::min(earliest, fromStamp);
      latest = std::max(latest, fromStamp);
    }
    // Stamps are whole nanoseconds: some 1e-4 of a frame.
    EXPECT_LT(latest - earliest, 1.001) << "frames less stamps from " << earliest << " to " << latest << "; "
                                        << synth.xruns() << " cycles missed";
  }
}

TEST_F(PlaybackPipeWireTest, PlayEndsWithAMessageWhenPipeWireStops) {
  CLIProcess playing(CLIProcess::Server::pipewire, {"play", "--json", "--bars", "40", "C", "G"});
  PlayExpectations::endsWithAMessageWhenTheServerStops(playing, [&] { server.stop(); });
}

TEST_F(PlaybackPipeWireTest, WithoutPipeWirePlaySaysSoAndFails) {
  server.stop();
  const CLIProcess::Finished finished = run({"play", "C"});
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_EQ(finished.lastLine(), "zemtrio-cli: PipeWire is not running; there is nothing to play on");
}

} // namespace zemtrio
