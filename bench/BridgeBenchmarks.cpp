// The window's two bridges over the headless model: what a change of the model costs the "Model" bridge (every view
// derived again and announced where it differs), and what a refresh costs the "Looper" bridge while a loop plays,
// sixty times a second, by the loop's size. Goal: a looper refresh under 50 us with a loop of 16k events. And "Keep
// that" after ten minutes of playing, to the loop on screen: goal under 100 ms.

#include "headless/HeadlessModel.h"
#include "platform/runtime/HostClock.h"
#include "progression/ProgressionLibrary.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace zemtrio {

namespace {

// The refresh the bridges asked for runs now, as the next turn of the event loop would run it.
void runQueuedRefreshes() { QCoreApplication::sendPostedEvents(); }

// A progression in progression mode: the strip, the suggestions and the transport all shown.
void showAProgression(AppModel& model) {
  model.applyTemplate(*ProgressionLibrary::find("axis"));
  model.tapOnScreenKey(64);
}

// The model's own announcement, nothing changed: the cost of deriving every view and comparing it.
void modelChangeAnnounced(benchmark::State& state) {
  HeadlessModel session;
  showAProgression(session.model());
  ModelBridge bridge(session.model());
  runQueuedRefreshes();
  for (auto _ : state) {
    session.model().changed().emit();
    runQueuedRefreshes();
  }
}
BENCHMARK(modelChangeAnnounced)->Unit(benchmark::kMicrosecond);

// A key tapped on and off the on-screen piano: the model's work, and with `range(0)` the bridge's too (the
// difference is what the bridge adds to a real change).
void keyTapped(benchmark::State& state) {
  HeadlessModel session;
  showAProgression(session.model());
  std::optional<ModelBridge> bridge;
  if (state.range(0) != 0) bridge.emplace(session.model());
  runQueuedRefreshes();
  for (auto _ : state) {
    session.model().tapOnScreenKey(67);
    runQueuedRefreshes();
  }
  state.SetLabel(state.range(0) != 0 ? "model and bridge" : "model alone");
}
BENCHMARK(keyTapped)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A loop of four layers and `events` events in all, 16 bars at 120 BPM: each layer a line of notes, one after
// another, in a register of its own.
SavedLoop loopOf(std::size_t events) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "Benchmark";
  loop.duration = 32;
  constexpr std::size_t layers = 4;
  const std::size_t notesPerLayer = std::max<std::size_t>(events / layers / 2, 1);
  const double spacing = loop.duration / static_cast<double>(notesPerLayer);
  for (std::size_t layer = 0; layer < layers; ++layer) {
    LoopLayer line{Uuid::random(), layer == 0 ? "Base" : "Overdub " + std::to_string(layer), {}, false, layer == 0};
    for (std::size_t note = 0; note < notesPerLayer; ++note) {
      const double start = spacing * static_cast<double>(note) + 0.01 * static_cast<double>(layer);
      const auto pitch = static_cast<std::uint8_t>(36 + 12 * layer + note % 12);
      line.events.push_back({Uuid::random(), start, 0x90, pitch, 90});
      line.events.push_back({Uuid::random(), start + spacing * 0.8, 0x80, pitch, 0});
    }
    loop.layers.push_back(std::move(line));
  }
  for (int bar = 0; bar < 16; ++bar)
    loop.chordSegments.push_back(
        {Uuid::random(), bar * 2.0, bar * 2.0 + 2, bar % 2 == 0 ? "C" : "G", std::string(bar % 2 == 0 ? "I" : "V")});
  return loop;
}

// The looper bridge's refresh after the playhead moved on by a frame while a loop of `range(0)` events plays (the
// looper's own work for that frame is left out).
void looperRefresh(benchmark::State& state) {
  HeadlessModel session;
  AppModel& model = session.model();
  model.openLooper();
  model.looper().replaceCurrentLoop(loopOf(static_cast<std::size_t>(state.range(0))));
  model.looper().playPauseTapped();
  LooperBridge bridge(model);
  runQueuedRefreshes();
  for (auto _ : state) {
    state.PauseTiming();
    session.advance(MIDILooper::playheadInterval);
    state.ResumeTiming();
    model.looper().changed().emit();
    runQueuedRefreshes();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(looperRefresh)->Arg(192)->Arg(1'600)->Arg(16'000)->Unit(benchmark::kMicrosecond);

// Ten minutes at 100 BPM, ending now: a bar of C, Am, F or G each, its triad struck on every beat and let go half a
// beat later, as the keyboard's messages reach the model.
void playTenMinutes(HeadlessModel& session) {
  constexpr double beat = 0.6;
  constexpr int beats = 1000;
  constexpr std::array<std::array<std::uint8_t, 3>, 4> chords{{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}};
  const double start = session.now() - beats * beat;
  for (int k = 0; k < beats; ++k) {
    const auto& chord = chords[static_cast<std::size_t>(k / 4 % 4)];
    const std::uint64_t struck = HostClock::hostTime(start + k * beat);
    const std::uint64_t released = HostClock::hostTime(start + k * beat + beat / 2);
    for (const std::uint8_t note : chord) session.model().receiveMIDI({struck, 0x90, note, 90});
    for (const std::uint8_t note : chord) session.model().receiveMIDI({released, 0x80, note, 0});
  }
}

// "Keep that" after ten minutes of playing, until both bridges have shown the loop in the looper.
void keepThatOnScreen(benchmark::State& state) {
  HeadlessModel session;
  session.advance(700);
  playTenMinutes(session);
  ModelBridge bridge(session.model());
  LooperBridge looperBridge(session.model());
  runQueuedRefreshes();
  for (auto _ : state) {
    session.model().keepThat(PhraseChoice::last10Minutes);
    if (session.model().loopAwaitingConfirmation()) session.model().confirmLoadLoop();
    runQueuedRefreshes();
  }
  const std::optional<SavedLoop>& kept = session.model().looper().currentLoop();
  state.SetLabel(kept ? std::to_string(kept->layers.at(0).events.size()) + " events kept" : "nothing kept");
}
BENCHMARK(keepThatOnScreen)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace zemtrio

// The bridges post their refreshes to Qt's event loop, which needs an application.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
