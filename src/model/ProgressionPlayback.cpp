/*
 * Runs the progression on one of two routes, the MIDI transport or the audio engine's transport,
 * and mirrors the reported position into observable fields. Starting draws a fresh generation that
 * travels with the callbacks, and stopping draws another, so a report is applied only while its
 * run is still the current one. Edits reach a running playback in two ways: new steps or a new
 * melody stop and start it, while the other playing choices hand over a new snapshot. Callbacks
 * from the transports are posted to the main executor before they touch any state here.
 */
#include "model/ProgressionPlayback.h"

#include "model/Publish.h"
#include "model/WhileAlive.h"

#include "platform/runtime/Weakly.h"

#include <utility>

namespace zemtrio {

std::shared_ptr<ProgressionPlayback> ProgressionPlayback::make(const AppEnvironment& environment,
                                                               ModelServices& services, Surroundings surroundings,
                                                               ChangeSignal& changed, ErrorAlert& alert,
                                                               std::uint64_t melodySeed) {
  // The constructor is private, which rules out make_shared. Shared ownership is required, because
  // the callbacks are bound to weak_from_this().
  return std::shared_ptr<ProgressionPlayback>(
      new ProgressionPlayback(environment, services, surroundings, changed, alert, melodySeed));
}

ProgressionPlayback::ProgressionPlayback(const AppEnvironment& environment, ModelServices& services,
                                         Surroundings surroundings, ChangeSignal& changed, ErrorAlert& alert,
                                         std::uint64_t melodySeed)
    : main_(environment.main), midiQueue_(environment.progressionMIDIQueue), midi_(*services.midi),
      audio_(*services.audio), surroundings_(surroundings), changed_(changed), alert_(alert),
      midiTransport_(ProgressionMIDITransport::make(environment.progressionMIDIQueue, environment.clock)),
      melodySeed_(melodySeed) {}

ProgressionPlayback::~ProgressionPlayback() { (void)midiTransport_->stop(); }

// The result of publish is not consulted, so setting equal steps emits no change but still
// restarts a running playback.
void ProgressionPlayback::setSteps(std::vector<ProgressionStep> steps) {
  publish(changed_, steps_, std::move(steps));
  restartIfPlaying();
}

void ProgressionPlayback::setKey(KeyState key) {
  publish(changed_, key_, std::move(key));
  update();
}

// The snapshot carries no transpose value, so a running playback has nothing to be told here.
void ProgressionPlayback::setTranspose(int semitones) { publish(changed_, transpose_, semitones); }

void ProgressionPlayback::setSoloMode(bool on) {
  if (publish(changed_, soloMode_, on)) update();
}

void ProgressionPlayback::setChordsMode(bool on) {
  if (publish(changed_, chordsMode_, on)) update();
}

void ProgressionPlayback::setBPM(double bpm) {
  if (publish(changed_, bpm_, bpm)) update();
}

// The seed is stored without a change signal; a listener hears of it only through the restart, if
// one happens.
void ProgressionPlayback::newMelody(std::uint64_t seed) {
  melodySeed_ = seed;
  restartIfPlaying();
}

ProgressionPlaybackSnapshot ProgressionPlayback::snapshot() const {
  const AppSettings& settings = surroundings_.settings;
  ProgressionPlaybackSnapshot snapshot;
  snapshot.steps = steps_;
  snapshot.key = key_;
  snapshot.bpm = bpm_;
  snapshot.style = settings.playStyle;
  // At least one part is on in each combination: without chordsMode_ the accompaniment plays
  // alone, with it the melody plays alone, and with soloMode_ as well both play.
  snapshot.accompaniment = soloMode_ || !chordsMode_;
  snapshot.melody = chordsMode_;
  snapshot.difficulty = settings.difficulty;
  snapshot.soloLoop = settings.soloLoop;
  snapshot.seed = melodySeed_;
  snapshot.instrument = surroundings_.instrument;
  snapshot.ukuleleStyle = settings.effectiveUkuleleStyle();
  return snapshot;
}

void ProgressionPlayback::start() {
  if (steps_.empty()) return;
  // Set before either route is under way, so a toggle during the audio preparation stops the run
  // instead of starting a second one.
  publish(changed_, isPlaying_, true);
  const Uuid generation = Uuid::random();
  generation_ = generation;
  const std::optional<MIDIDevice>& device = midi_.connectedDevice();
  // The keyboard route needs the piano as instrument and a connected device with a destination;
  // when one of these is lacking, the audio engine takes the run.
  if (surroundings_.instrument == Instrument::piano && device && device->destination) {
    // Tells stop() that a halt will be queued on the MIDI queue, so its panic has to wait for that
    // halt.
    midiRouteRunning_ = true;
    // The transport reports on its queue.
    (void)midiTransport_->start(
        snapshot(), {midi_.platform(), *device->destination},
        [&main = main_, weak = weak_from_this(), generation](const ProgressionPosition& position) {
          main.post(weakly(weak, [generation, position](ProgressionPlayback& playback) {
            playback.applyPosition(generation, position);
          }));
        });
    return;
  }
  startAudioRoute(generation);
}

// The engine's transport exists once the piano has loaded: the run starts when the engine says it can play.
void ProgressionPlayback::startAudioRoute(const Uuid& generation) {
  // The handle is kept so that stop() can cancel a preparation that has not finished.
  preparation_ = audio_.prepareProgression(
      surroundings_.instrument, whileAlive(weak_from_this(), [generation](ProgressionPlayback& playback,
                                                                          const std::optional<PlatformError>& error) {
        // A stop or a newer start may have come during the preparation; going on would start a run
        // nobody is waiting for.
        if (playback.generation_ != generation) return;
        if (error) {
          playback.fail(generation, error->localizedDescription());
          return;
        }
        const std::shared_ptr<ProgressionAudioTransport>& transport = playback.audio_.progressionTransport();
        if (!transport) {
          playback.fail(generation, noProgressionOutput);
          return;
        }
        const std::weak_ptr<ProgressionPlayback> weak = playback.weak_from_this();
        Executor& main = playback.main_;
        // The snapshot is taken now and not when start() was called, so a tempo or key changed
        // during the preparation is already in it.
        transport->start(
            playback.snapshot(),
            [&main, weak, generation](const ProgressionPosition& position) {
              main.post(weakly(
                  weak, [generation, position](ProgressionPlayback& p) { p.applyPosition(generation, position); }));
            },
            [&main, weak, generation](const std::string& message) {
              main.post(weakly(weak, [generation, message](ProgressionPlayback& p) { p.fail(generation, message); }));
            });
      }));
}

void ProgressionPlayback::applyPosition(const Uuid& generation, const ProgressionPosition& position) {
  if (generation_ != generation) return;
  publish(changed_, playIndex_, position.barIndex);
  publish(changed_, soundingMIDIs_, position.sounding);
  publish(changed_, melodyMIDIs_, position.melody);
}

void ProgressionPlayback::fail(const Uuid& generation, const std::string& message) {
  if (generation_ != generation) return;
  // Stopping replaces the generation, so a second failure from the same run is dropped and the
  // alert shows once for it.
  stop(false);
  alert_.show(message);
}

void ProgressionPlayback::stop(bool fade) {
  // Replaced before anything is halted or cleared: a position already posted to main would
  // otherwise light its notes again after the sets below are emptied.
  generation_ = Uuid::random();
  preparation_.cancel();
  preparation_ = {};
  (void)midiTransport_->stop();
  // The flag is read and reset in one step, so only the first stop after a MIDI run defers its
  // panic; otherwise nothing was queued ahead and the panic goes out at once.
  if (std::exchange(midiRouteRunning_, false))
    panicAfterMIDIHalt();
  else
    midi_.panic();
  if (const auto& transport = audio_.progressionTransport()) transport->stop(fade);
  publish(changed_, soundingMIDIs_, std::set<int>());
  publish(changed_, melodyMIDIs_, std::set<int>());
  publish(changed_, isPlaying_, false);
  publish(changed_, playIndex_, 0);
}

// The transport's halt flushes the keyboard's queue on the transport's own queue: a panic sent before it would be
// dropped with what it flushes. The panic follows the halt; a playback started meanwhile keeps its notes.
void ProgressionPlayback::panicAfterMIDIHalt() {
  // This is the generation stop() has just drawn. A later start() draws another, and the
  // comparison on main then skips the panic.
  const Uuid generation = generation_;
  // The post lands behind the halt already queued on this executor, then hops back to main, where
  // the generation and the MIDI service are used.
  midiQueue_.post([&main = main_, weak = weak_from_this(), generation] {
    main.post(weakly(weak, [generation](ProgressionPlayback& playback) {
      if (playback.generation_ == generation) playback.midi_.panic();
    }));
  });
}

void ProgressionPlayback::toggle() {
  if (isPlaying_)
    stop(true);
  else
    start();
}

void ProgressionPlayback::restartIfPlaying() {
  if (!isPlaying_) return;
  // The old run has to be stopped first: start() does not halt what is playing, it only begins a
  // new generation.
  stop(true);
  start();
}

void ProgressionPlayback::update() {
  if (!isPlaying_) return;
  const ProgressionPlaybackSnapshot current = snapshot();
  // Both transports get the snapshot, whichever route is running. The audio one may not exist yet;
  // a run still preparing takes its own snapshot when it starts.
  if (const auto& transport = audio_.progressionTransport()) transport->update(current);
  midiTransport_->update(current);
}

} // namespace zemtrio
