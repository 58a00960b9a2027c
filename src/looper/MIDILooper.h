#pragma once

#include "keyboard/MIDIService.h"
#include "looper/LooperMIDIOutput.h"
#include "loops/HeldKeysAndPedals.h"
#include "loops/LoopAudioManaging.h"
#include "loops/LoopLayer.h"
#include "loops/LoopPlaybackSource.h"
#include "loops/LooperTransportState.h"
#include "loops/MusicalMeter.h"
#include "loops/SavedLoop.h"
#include "midi/MIDIMessage.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "core/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// Records what is played on the keyboard into a loop and plays it back: a count-in and metronome, recording from
// the first note, the silence after the last note trimmed, held notes closed, the chords named; then overdub
// passes exactly one loop long from a loop boundary, and the edits of the loop (quantize with preview, undo, mute,
// delete, chord names, playback source). What the keyboard is sent, the loop's events and the metronome's clicks, is
// planned here and handed to a LooperMIDIOutput on `scheduling`, which sends each at its time stamp, so that a busy
// main thread delays none of it; every edit replaces the plan at once. The keyboard's recorded audio, the stems and
// the clicks the keyboard does not play go through `audio` (each click handed over ahead of its time).
//
// A take is never thrown away by a stop the application starts (the window minimised, an interruption, the
// keyboard gone): a base recording is finished and kept paused, a loop being processed is still published, and
// an overdub that was already finished is still added to its loop.
//
// Threads: everything on `main`, where receive() gets every message of the keyboard, but the sending, which runs on
// `scheduling` and never waits for `main`. Made with make(); its timers and completions hold it weakly. The MIDI
// service, the audio engine, the executors and the clock outlive it (drain `scheduling` before the MIDI platform
// goes: a stop's panic may still be on its way).
class MIDILooper : public std::enable_shared_from_this<MIDILooper> {
public:
  static constexpr double playheadInterval = 1.0 / 60;
  // Recordings with the keyboard's audio end after five minutes; MIDI-only ones when a loop would outgrow the
  // store.
  static constexpr double longestRecordingWithAudio = 300;
  // A pass holds at most this many messages (hours of the densest playing): a flooding device cannot exhaust
  // memory. A base recording that fills up is finished; an overdub keeps what it has.
  static constexpr std::size_t mostEventsPerPass = 1'000'000;
  // An overdub keeps messages this late after its pass.
  static constexpr double overdubTolerance = 0.02;
  static constexpr double slowestTempo = 30;
  static constexpr double fastestTempo = 260;
  static constexpr const char* audioProcessingFailed = "Audio processing failed; the MIDI loop was kept. ";
  static constexpr const char* audioOverdubFailed = "The audio overdub failed; its MIDI was kept. ";

  static std::shared_ptr<MIDILooper> make(MIDIService& midi, LoopAudioManaging& audio, Executor& main,
                                          Executor& scheduling, const Clock& clock);
  ~MIDILooper();
  MIDILooper(const MIDILooper&) = delete;
  MIDILooper& operator=(const MIDILooper&) = delete;

  // The record button: begins, cancels or finishes a recording, or stops playback, by the transport's state.
  void recordTapped();
  // Play or pause the current loop.
  void playPauseTapped();
  // Arms an overdub at the next loop boundary while the loop plays.
  void overdubTapped();
  // Drops the armed or running overdub pass; playback goes on.
  void cancelOverdub();
  // Every message of the keyboard.
  void receive(const MIDIMessage& message);
  // Stops playback and recording; keeps every take (see above).
  void stopPlayback();

  // Sets the tempo from the rhythm of repeated taps (at most six, restarting after a two-second pause).
  void tapTempo();
  // Audio or MIDI playback, for a loop with stems.
  void setPlaybackSource(LoopPlaybackSource source);
  // The loop's layers pulled toward a grid of `division` points per quarter note, played instead of the layers
  // until applied or dropped. Refused for a loop that plays its audio.
  void previewQuantization(double strength, int division = 4);
  void applyQuantization();
  void undoQuantization();
  // The preview dropped and nothing left to undo, as the quantize dialog's cancel does.
  void cancelQuantizationPreview();
  void undoLastOverdub();
  // Removes an overdub layer and its stem (the base layer stays: clearing the loop removes it).
  void deleteLayer(const Uuid& id);
  void toggleMute(const Uuid& layerID);
  // Renames an analysed chord to a readable chord name, with its roman numeral in the loop's key.
  void updateChordSegment(const Uuid& id, const std::string& name);
  // The loop with new descriptive fields (after a save); playback goes on.
  void updateCurrentLoopMetadata(const SavedLoop& loop);
  // A loaded loop in place of the current one, paused.
  void replaceCurrentLoop(const SavedLoop& loop);
  void clearLoop();

  // The next recording's tempo (clamped to 30-260), meter and count-in.
  double bpm() const noexcept { return bpm_; }
  // "Loop Dec 4, 9:05 PM", now, in the user's locale.
  static std::string defaultLoopName();
  void setBpm(double bpm);
  MusicalMeter meter() const noexcept { return meter_; }
  void setMeter(MusicalMeter meter);
  bool countInEnabled() const noexcept { return countInEnabled_; }
  void setCountInEnabled(bool enabled);
  // A fixed length for the next base recordings: they end by themselves this many seconds after their first note
  // and last exactly that long; stopped sooner, they are trimmed (none: until the record button, trimmed).
  void setRecordingLength(std::optional<double> seconds);

  // The observable state; `changed` tells when any of it changed.
  const LooperTransportState& transport() const noexcept { return transport_; }
  const std::optional<SavedLoop>& currentLoop() const noexcept { return currentLoop_; }
  // Counts the changes of currentLoop(): what was worked out from a loop holds while this stays the same.
  std::uint64_t loopRevision() const noexcept { return loopRevision_; }
  double playhead() const noexcept { return playhead_; }
  const std::optional<std::vector<LoopLayer>>& quantizationPreview() const noexcept { return quantizationPreview_; }
  bool canUndoQuantization() const noexcept { return canUndoQuantization_; }
  const std::optional<std::string>& captureErrorMessage() const noexcept { return captureErrorMessage_; }
  ChangeSignal& changed() noexcept { return changed_; }

private:
  // A click's route is decided, and an engine click handed over, this long before it sounds: longer than the
  // stalls of this thread that must delay no click.
  static constexpr double clickLead = 0.3;

  MIDILooper(MIDIService& midi, LoopAudioManaging& audio, Executor& main, Executor& scheduling, const Clock& clock);
  // The output follows the keyboard: its destination now, and whenever the MIDI service changes.
  void followKeyboard();
  MIDIEndpointRef keyboardDestination() const;

  // Recording.
  void beginBaseRecording();
  void cancelArmedRecording();
  void finishBaseRecording();
  void startRecordingAt(const MIDIMessage& note);
  double messageSeconds(const MIDIMessage& message) const;
  void appendIncoming(const MIDIMessage& message, double start);
  void scheduleRecordingEnd();
  double longestRecording() const;
  void baseCaptureFinished(SavedLoop loop, std::uint64_t loopToken, std::uint64_t generation,
                           const LoopAudioManaging::CaptureOutcome& outcome);

  // Metronome.
  void startMetronome(bool countIn, int beats, double interval);
  void stopMetronome();
  void metronomeBeat(bool countIn, std::int64_t beat);
  void routeClick(std::int64_t beat);
  std::int64_t beatDueBy(double seconds) const;
  bool clicksOnKeyboard() const;
  double clickTime(std::int64_t beat) const;
  double clickInterval() const;

  // Playback.
  void startPlayback();
  void playMIDIAfter(double elapsed);
  void handOverChangedLayers();
  const std::vector<LoopLayer>& playingLayers() const;
  void playbackTick();
  double elapsed() const;
  double runPosition() const;
  void restartAudioPlaybackIfNeeded();
  bool isPlaying() const;
  bool playsMIDI() const;
  void panicWhileMIDIPlays();

  // Overdub.
  void beginOverdubAtBoundary();
  void transitionToOverdubIfDue(std::optional<double> messageSeconds);
  void appendOverdub(const MIDIMessage& message);
  void finishOverdub();
  void overdubCaptureFinished(Uuid layerID, std::vector<TimedMIDIEvent> events, std::uint64_t loopToken,
                              const LoopAudioManaging::CaptureOutcome& outcome);
  void clearPass();

  // Editing.
  void refreshAnalysis();
  void clearQuantizationState();
  void editLayers(std::vector<LoopLayer> layers);
  void touchAndPublish(SavedLoop loop);
  void setTransport(LooperTransportState state);
  void setPlayhead(double seconds);
  void setCurrentLoop(std::optional<SavedLoop> loop);
  void setQuantizationPreview(std::optional<std::vector<LoopLayer>> preview);
  void setCanUndoQuantization(bool value);
  void setCaptureErrorMessage(std::optional<std::string> message);
  // Main thread: a new value of an observable field, announced when it differs; whether it did.
  template <typename Value> bool publish(Value& field, Value value) {
    if (field == value) return false;
    field = std::move(value);
    changed_.emit();
    return true;
  }

  MIDIService& midi_;
  LoopAudioManaging& audio_;
  Executor& main_;
  const Clock& clock_;
  std::shared_ptr<LooperMIDIOutput> output_;
  ChangeSignal changed_;
  ChangeSignal::Subscription keyboardWatch_;
  MIDIEndpointRef outputDestination_ = 0;
  // What the output was last given to play, shared with it.
  std::shared_ptr<const std::vector<LoopLayer>> handedLayers_;
  // The running metronome's grid, and whether the keyboard plays its clicks.
  LooperMIDIOutput::Clicks clicks_;

  double bpm_ = 120;
  MusicalMeter meter_ = MusicalMeter::fourFour;
  bool countInEnabled_ = true;
  std::optional<double> recordingLength_;
  LooperTransportState transport_;
  std::optional<SavedLoop> currentLoop_;
  std::uint64_t loopRevision_ = 0;
  double playhead_ = 0;
  std::optional<std::vector<LoopLayer>> quantizationPreview_;
  bool canUndoQuantization_ = false;
  std::optional<std::string> captureErrorMessage_;

  std::vector<TimedMIDIEvent> pendingEvents_;
  std::optional<double> recordingStartSeconds_;
  // What the pass holds down as it goes: the take ends sooner while nothing is.
  HeldKeysAndPedals recordingHeld_;
  std::optional<double> playbackStartSeconds_;
  TaskHandle playbackTimer_;
  std::optional<double> overdubTargetElapsed_;
  std::optional<double> overdubStartElapsed_;
  TaskHandle metronomeTask_;
  TaskHandle clickRouteTask_;
  TaskHandle overdubTask_;
  std::vector<double> tapTimes_;
  std::optional<std::vector<LoopLayer>> quantizationBackup_;
  std::optional<Uuid> pendingLoopID_;
  std::optional<Uuid> pendingLayerID_;
  TaskHandle recordingEndTask_;
  // A completion that finds another value was overtaken by a stop or by newer work: it does not start playback.
  std::uint64_t asyncOperationGeneration_ = 0;
  // Which loop the looper holds: changes when a recording begins or a loop is loaded or cleared. A finished take
  // whose loop is still there is kept, whatever the transport did meanwhile.
  std::uint64_t loopToken_ = 0;
};

} // namespace zemtrio
