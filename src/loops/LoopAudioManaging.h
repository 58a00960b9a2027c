#pragma once

#include "loops/AudioStemReference.h"
#include "loops/CaptureStart.h"
#include "loops/SavedLoop.h"
#include "core/Uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zemtrio {

// What the looper asks of the audio engine: the keyboard's audio recorded beside each pass (a stem per layer),
// stems played with the loop, the metronome click, and silence when the looper stops. Main thread throughout.
class LoopAudioManaging {
public:
  // How a capture ended: the stem written, none when nothing was captured, or why it failed (the stem is then
  // none and the MIDI of the pass stands).
  struct CaptureOutcome {
    std::optional<AudioStemReference> stem;
    std::optional<std::string> error;
  };
  using CaptureCompletion = std::function<void(const CaptureOutcome& outcome)>;

  virtual ~LoopAudioManaging() = default;

  // Whether the keyboard's audio is recorded with the loop.
  virtual bool hasUSBAudioInput() const = 0;
  // The ids of the next capture and where its loop time zero lies; ignored when nothing can be captured.
  virtual void armCapture(const Uuid& loopID, const Uuid& layerID, CaptureStart start) = 0;
  // Starts writing the armed capture with `anchorHostTime` (0: now) as loop time zero; ignored when unarmed.
  virtual void beginCapture(std::uint64_t anchorHostTime) = 0;
  // Drops the armed or running capture and its file.
  virtual void cancelCapture() = 0;
  // Ends the running capture as a stem `logicalDuration` seconds long. `completion` runs once, later, on the main
  // thread.
  virtual void finishCapture(double logicalDuration, CaptureCompletion completion) = 0;
  // Plays the loop's stems from `position` seconds into the loop, repeating.
  virtual void startLoopPlayback(const SavedLoop& loop, double position) = 0;
  virtual void stopLoopPlayback() = 0;
  // One metronome click at `atSeconds` (host seconds; at once when that has passed), handed over ahead of it.
  virtual void playClick(bool accent, double atSeconds) = 0;
  // The clicks handed over that have not sounded yet are dropped.
  virtual void stopClicks() = 0;
  // Progression playback stops without a fade and every live voice is silenced.
  virtual void stopInstrumentSound() = 0;
};

} // namespace zemtrio
