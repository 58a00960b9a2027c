#pragma once

#include "playback/ActiveCapture.h"
#include "playback/ArmedCapture.h"
#include "playback/CaptureFolderLock.h"
#include "playback/CapturedAudioBuffer.h"

#include "loops/AudioCaptureState.h"
#include "loops/LoopAudioManaging.h"
#include "platform/audio/AudioGraph.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/PlatformError.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The keyboard's sound recorded beside the looper's passes. The keyboard's own audio reaching our inputs (the route
// names it) makes the input; it is tapped in 1024-frame buffers, of which the last half second is kept while no
// capture runs, so that a capture starting at a note already played begins before it. A capture is armed, begun
// (its raw file opens with that pre-roll), and finished (0.15 s later, for the last buffers still on their way,
// its file is made into a stem on the finalizing executor) or cancelled while it runs. A capture finishing does not
// hold up the next: an overdub can begin while the previous stem is being made.
//
// Threads: every method and the observable state on `main`; the raw files are written there too, stems are made on
// `finalizing`. Made with make(); tasks hold it weakly.
class LoopAudioCapture : public std::enable_shared_from_this<LoopAudioCapture> {
public:
  static constexpr const char* midiOnly = "MIDI only";
  static constexpr const char* inputUnavailable = "USB audio unavailable · MIDI only";
  static constexpr const char* unnamedInput = "USB audio";
  static constexpr const char* rawFilePrefix = "Zemtrio-capture-";
  static constexpr std::size_t tapBufferFrames = 1024;
  static constexpr double preRollSeconds = 0.5;
  static constexpr double lastBuffersWait = 0.15;
  static constexpr double largestFineAdjustment = 100;

  static inline const PlatformError noInputFormat{PlatformError::audioDomain, 1, "Audio input has no active format."};

  struct Folders {
    // Where raw recordings are written.
    std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // The store's root, under which stems go; without it nothing is armed.
    std::optional<std::filesystem::path> store;
  };

  static std::shared_ptr<LoopAudioCapture> make(Executor& main, Executor& finalizing, const Clock& clock);

  AudioCaptureState captureState() const noexcept { return captureState_; }
  // Peak of the last input buffer, 0 to 1.
  float inputLevel() const noexcept { return inputLevel_; }
  const std::string& audioInputDescription() const noexcept { return audioInputDescription_; }
  bool hasUSBAudioInput() const noexcept { return hasUSBAudioInput_; }
  // Set when an input is found: the user confirms the keyboard's audio loop-back setting before recording.
  bool needsLoopbackConfirmation() const noexcept { return needsLoopbackConfirmation_; }
  void confirmLoopback();
  // Layers whose stems are being made: their files are not the store's to remove yet.
  std::vector<Uuid> layersBeingFinalised() const;
  // Any of the above changed.
  ChangeSignal& changed() noexcept { return changed_; }

  void setFolders(Folders folders) { folders_ = std::move(folders); }
  const Folders& folders() const noexcept { return folders_; }
  // Moves the expected loop time zero later in the recording; clamped to ±100 ms.
  void setLatencyFineAdjustmentMilliseconds(double milliseconds);

  // Captures become possible on `graph`, with its input when the keyboard's audio reaches our inputs.
  void prepare(AudioGraph& graph);
  // Captures end and the input is let go.
  void leave();
  // After a route change, on the backend's current graph: the input found, changed or gone.
  void refreshRoute(AudioGraph& graph);

  void arm(const Uuid& loopID, const Uuid& layerID, CaptureStart start);
  // `latencySeconds`: how much later than its moment a sound reaches the input.
  void begin(std::uint64_t anchorHostTime, double latencySeconds);
  void cancel();
  void finish(double logicalDuration, LoopAudioManaging::CaptureCompletion completion);
  // Deletes raw recordings a previous run left behind in `temporary`: only while no program captures there (the
  // folder's CaptureFolderLock), and only by the program that holds the store.
  static void discardIncompleteCaptures(const std::filesystem::path& temporary);

  // The main thread: a buffer of input and the host time of its first frame (0: now).
  void consume(const PCMBuffer& buffer, std::uint64_t hostTime);

private:
  LoopAudioCapture(Executor& main, Executor& finalizing, const Clock& clock);

  bool canCapture() const noexcept;
  void installTap(AudioGraph& graph);
  void removeTap();
  bool tapIsOn(const AudioGraph& graph) const;
  void useInput(AudioGraph& graph, const std::string& sourceName);
  void dropInput();
  std::string describe(const std::string& sourceName, const AudioGraph& graph) const;
  void keepInPreRoll(const PCMBuffer& buffer, double hostSeconds);
  bool writeTo(ActiveCapture& capture, const PCMBuffer& buffer);
  void discard(ActiveCapture& capture);
  void finishAfterWait(const std::shared_ptr<ActiveCapture>& capture, double logicalDuration,
                       LoopAudioManaging::CaptureCompletion completion);
  void finalized(const Uuid& layerID, const LoopAudioManaging::CaptureOutcome& outcome);
  void settle();
  double hostSeconds(std::uint64_t hostTime) const;
  template <typename Value> void publish(Value& field, Value value);

  Executor& main_;
  Executor& finalizing_;
  const Clock& clock_;
  Folders folders_;
  double fineAdjustmentMilliseconds_ = 0;

  AudioCaptureState captureState_ = AudioCaptureState::unavailable;
  float inputLevel_ = 0;
  std::string audioInputDescription_ = midiOnly;
  bool hasUSBAudioInput_ = false;
  bool needsLoopbackConfirmation_ = false;
  ChangeSignal changed_;

  bool prepared_ = false;
  // Held from the first capture on: another program does not delete ours.
  std::optional<CaptureFolderLock> folderLock_;
  std::weak_ptr<AudioGraph> tapGraph_;
  std::deque<CapturedAudioBuffer> preRoll_;
  std::int64_t preRollFrames_ = 0;
  std::optional<ArmedCapture> armed_;
  std::shared_ptr<ActiveCapture> active_;
  // Finished, still taking the last buffers.
  std::vector<std::shared_ptr<ActiveCapture>> finishing_;
  std::vector<Uuid> layersFinalizing_;
};

} // namespace zemtrio
