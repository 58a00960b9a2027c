#pragma once

#include "playback/EngineNodes.h"
#include "playback/EngineSamples.h"
#include "playback/LoopAudioCapture.h"
#include "playback/ProgressionAudioTransport.h"
#include "playback/StemPlayback.h"

#include "loops/LoopAudioManaging.h"
#include "platform/backend/Backend.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/PlatformError.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/TaskHandle.h"
#include "progression/Instrument.h"
#include "progression/ProgressionPlaybackNotePlan.h"
#include "sampler/PianoBank.h"
#include "sampler/PianoBankLoader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// Everything that sounds live: the progression player and its transport, 32 piano voices for what is tapped on screen
// or held on the computer's keys, six ukulele preview players, the metronome click, and the route the sound takes. The
// piano is decoded in the background once the engine has started, and converted once to the output's rate
// (band-limited) so that voices and progressions play its frames as they are; the ukulele is loaded when first needed.
// When the server goes away the engine says so (onInterruption) and silences its voices; when the backend moves to
// another graph (the server came back) it builds itself there again. For the looper it records the keyboard's sound
// beside each pass (our audio inputs joined to the keyboard's USB audio), makes stems of it and plays them with the
// loop, and clicks.
//
// Threads: every method, the observable state and onInterruption live on `main`; the progression transport runs on
// `progressionQueue`, preview strums are rendered on `ukulelePreviewQueue`, stems are made and decoded on a queue of
// the engine's own. Made with make(); tasks hold it weakly. The backend, executors and clock must outlive it.
class NativeAudioEngine : public LoopAudioManaging, public std::enable_shared_from_this<NativeAudioEngine> {
public:
  static constexpr const char* noOutputRoute = "No audio output";
  static constexpr double preparationDeadline = 15;
  static constexpr double preparationPoll = 0.02;
  // Notes of a chord start together this far ahead.
  static constexpr double chordLead = 0.015;
  static constexpr double ukulelePreviewSeconds = 1.6;

  static inline const PlatformError pianoNotLoaded{
      PlatformError::audioDomain, 10, "Piano samples could not be loaded. Reopen Zemtrio and try again."};
  static inline const PlatformError outputUnavailable{
      PlatformError::audioDomain, 11,
      "Audio output is unavailable. Try Play again after reconnecting your audio output."};
  static inline const PlatformError ukuleleNotLoaded{
      PlatformError::audioDomain, 12, "Ukulele samples could not be loaded. Reopen Zemtrio and try again."};

  // None when the progression can play.
  using PreparationCompletion = std::function<void(const std::optional<PlatformError>& error)>;

  struct Executors {
    Executor& main;
    Executor& progressionQueue;
    Executor& ukulelePreviewQueue;
  };

  static std::shared_ptr<NativeAudioEngine> make(Backend& backend, EngineSamples samples, Executors executors,
                                                 const Clock& clock);
  ~NativeAudioEngine() override;
  NativeAudioEngine(const NativeAudioEngine&) = delete;
  NativeAudioEngine& operator=(const NativeAudioEngine&) = delete;

  // Builds the graph and starts loading the piano, once; a start that failed (no running output) is tried
  // again by the next call, on the nodes already built.
  void start();
  // Plays again what a stopped output left stopped, on the backend's current graph.
  void restartIfNeeded();
  // Calls `completion` once the progression can play with `instrument` (after start-up, within 15 s), or with
  // the reason it cannot. Cancelling the handle ends the wait without a call.
  TaskHandle prepareProgression(Instrument instrument, PreparationCompletion completion);
  // Loads the ukulele recordings unless loaded.
  void prepareUkulele();

  // One piano note now, cut after `duration` seconds. The channel does not matter here.
  void playNote(int midi, int velocity, double duration, int channel = 0);
  // One piano note from now until stopNote() lets it go, as a key held: the voice it took; none when it cannot
  // sound (not ready, or no sample for the note).
  std::optional<std::uint64_t> startNote(int midi, int velocity);
  // The held note fades out now, unless its voice has gone to a newer note meanwhile.
  void stopNote(std::uint64_t voice);
  // The notes together, 15 ms from now, cut after `duration` seconds.
  void playChord(const std::vector<int>& notes, double duration, int velocity);
  // One ukulele note, `velocity` 0-1.
  void playUkuleleNote(int midi, double velocity);
  // A strum rendered and played on the next of the six preview players.
  void playUkulele(std::vector<ProgressionPlaybackNotePlan> plans);
  // One metronome click at its time (at once when that has passed), after any still queued.
  void playClick(bool accent, double atSeconds) override;
  void stopClicks() override;
  // Cuts every piano voice and ukulele preview at once.
  void silenceLiveVoices();

  // The looper's audio: the input and its captures (their state is loopAudio()'s), stems under the store given.
  // Prepared when the looper opens, left when it closes or the keyboard goes.
  void prepareLoopAudio(const LoopAudioCapture::Folders& folders);
  void leaveLoopAudio();
  // After a route change: the keyboard's audio input found or gone.
  void refreshLoopInputRoute();
  LoopAudioCapture& loopAudio() noexcept { return *capture_; }
  const StemPlayback& stemPlayback() const noexcept { return *stems_; }

  // The looper's side. Without an audio input nothing is captured: a finished capture gives no stem.
  bool hasUSBAudioInput() const override { return capture_->hasUSBAudioInput(); }
  void armCapture(const Uuid& loopID, const Uuid& layerID, CaptureStart start) override;
  void beginCapture(std::uint64_t anchorHostTime) override;
  void cancelCapture() override { capture_->cancel(); }
  void finishCapture(double logicalDuration, CaptureCompletion completion) override;
  void startLoopPlayback(const SavedLoop& loop, double position) override;
  void stopLoopPlayback() override { stems_->stop(); }
  // The progression stops at once and the live voices are silenced.
  void stopInstrumentSound() override;

  // Called on interruptions, route changes and resets.
  void setOnInterruption(std::function<void()> handler) { onInterruption_ = std::move(handler); }

  bool isReady() const noexcept { return isReady_; }
  bool isUkuleleReady() const noexcept { return isUkuleleReady_; }
  // The ports our outputs play on, joined with ", "; why there is no sound when there is none.
  const std::string& routeDescription() const noexcept { return routeDescription_; }
  // Any of the three changed.
  ChangeSignal& changed() noexcept { return changed_; }

  // Created once the 88 piano notes are loaded; none before.
  const std::shared_ptr<ProgressionAudioTransport>& progressionTransport() const noexcept { return transport_; }
  bool preparationFinished() const noexcept { return preparationFinished_; }
  // The nodes on the current graph; none before the first start.
  const std::optional<EngineNodes>& nodes() const noexcept { return nodes_; }
  // What the piano's voices play: the output's rate when the piano began loading, the recordings' channels.
  const AudioFormat& pianoFormat() const noexcept { return pianoFormat_; }

private:
  NativeAudioEngine(Backend& backend, EngineSamples samples, Executors executors, const Clock& clock);

  void buildOn(AudioGraph& graph);
  AudioFormat playingFormat(const AudioGraph& graph) const;
  void startLoadingPiano();
  void pianoLoaded(PianoBank bank);
  void makeTransport();
  void handle(AudioNotification notification);
  void interrupted();
  void updateRoute();
  void poll(Instrument instrument, double deadline, TaskHandle handle, PreparationCompletion completion);
  std::optional<std::uint64_t> playPianoSample(int midi, int velocity, std::uint64_t atHostTime);
  void releaseAfter(double duration, std::vector<std::uint64_t> sequences);
  void setReady(bool& field, bool value);

  Backend& backend_;
  EngineSamples samples_;
  Executors executors_;
  const Clock& clock_;

  bool isReady_ = false;
  bool isUkuleleReady_ = false;
  std::string routeDescription_ = noOutputRoute;
  ChangeSignal changed_;
  std::function<void()> onInterruption_;

  std::optional<EngineNodes> nodes_;
  bool didConfigure_ = false;
  bool preparationFinished_ = false;
  bool observing_ = false;
  std::unique_ptr<PianoBankLoader> loader_;
  AudioFormat pianoFormat_;
  PianoBank pianoBank_;
  std::shared_ptr<ProgressionAudioTransport> transport_;
  std::shared_ptr<const SampleBank> ukuleleSamples_;
  std::uint64_t voiceSequence_ = 0;
  std::size_t nextUkulelePreview_ = 0;

  // The queue goes last: what runs there holds the others weakly.
  std::unique_ptr<SerialQueue> loopAudioQueue_;
  std::shared_ptr<LoopAudioCapture> capture_;
  std::shared_ptr<StemPlayback> stems_;
};

} // namespace zemtrio
