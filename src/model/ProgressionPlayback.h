#pragma once

#include "model/AppEnvironment.h"
#include "model/ErrorAlert.h"
#include "model/ModelServices.h"

#include "core/Uuid.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/TaskHandle.h"
#include "playback/ProgressionMIDITransport.h"
#include "progression/Instrument.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionPosition.h"
#include "progression/ProgressionStep.h"
#include "store/AppSettings.h"
#include "theory/KeyState.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// The progression being built, its key and how it is played (tempo, solo, chords, the solo's seed), and its
// playback: on the keyboard through the MIDI transport when the piano plays and the keyboard can sound, else through
// the audio engine's transport. Each start is a generation of its own: what an older run reports is dropped. A run
// that fails stops and says why in the alert.
//
// Threads: the main executor for everything here; the transports report on their queues and are heard on main.
// Made with make(); what they report holds the part weakly.
class ProgressionPlayback : public std::enable_shared_from_this<ProgressionPlayback> {
public:
  static constexpr const char* noProgressionOutput = "No way to play the progression: connect a MIDI keyboard or an "
                                                     "audio output and try again.";

  // What the snapshot reads from the rest of the model, at every start and update. Must outlive the part.
  struct Surroundings {
    const AppSettings& settings;
    const Instrument& instrument;
  };

  static std::shared_ptr<ProgressionPlayback> make(const AppEnvironment& environment, ModelServices& services,
                                                   Surroundings surroundings, ChangeSignal& changed, ErrorAlert& alert,
                                                   std::uint64_t melodySeed);
  // A run left going would hold the keyboard's keys down; the transport releases them on its queue.
  ~ProgressionPlayback();
  ProgressionPlayback(const ProgressionPlayback&) = delete;
  ProgressionPlayback& operator=(const ProgressionPlayback&) = delete;

  // ----- The progression: a running playback starts again with new steps, and plays on with the rest -----
  const std::vector<ProgressionStep>& steps() const noexcept { return steps_; }
  void setSteps(std::vector<ProgressionStep> steps);
  const KeyState& key() const noexcept { return key_; }
  void setKey(KeyState key);
  // Semitones the progression was moved since it was made.
  int transpose() const noexcept { return transpose_; }
  void setTranspose(int semitones);
  bool soloMode() const noexcept { return soloMode_; }
  void setSoloMode(bool on);
  bool chordsMode() const noexcept { return chordsMode_; }
  void setChordsMode(bool on);
  double bpm() const noexcept { return bpm_; }
  void setBPM(double bpm);
  std::uint64_t melodySeed() const noexcept { return melodySeed_; }
  void newMelody(std::uint64_t seed);
  ProgressionPlaybackSnapshot snapshot() const;

  // ----- Playback -----
  // Nothing while there are no steps.
  void start();
  void stop(bool fade);
  // The play button: stops with a fade while playing, else starts.
  void toggle();
  // The settings or the instrument changed: a running playback plays the snapshot from its next bar.
  void update();
  bool isPlaying() const noexcept { return isPlaying_; }
  int playIndex() const noexcept { return playIndex_; }
  const std::set<int>& soundingMIDIs() const noexcept { return soundingMIDIs_; }
  const std::set<int>& melodyMIDIs() const noexcept { return melodyMIDIs_; }

private:
  ProgressionPlayback(const AppEnvironment& environment, ModelServices& services, Surroundings surroundings,
                      ChangeSignal& changed, ErrorAlert& alert, std::uint64_t melodySeed);

  void startAudioRoute(const Uuid& generation);
  void applyPosition(const Uuid& generation, const ProgressionPosition& position);
  void fail(const Uuid& generation, const std::string& message);
  void restartIfPlaying();
  void panicAfterMIDIHalt();

  Executor& main_;
  Executor& midiQueue_;
  MIDIService& midi_;
  NativeAudioEngine& audio_;
  Surroundings surroundings_;
  ChangeSignal& changed_;
  ErrorAlert& alert_;
  std::shared_ptr<ProgressionMIDITransport> midiTransport_;

  std::vector<ProgressionStep> steps_;
  KeyState key_;
  int transpose_ = 0;
  bool soloMode_ = false;
  bool chordsMode_ = false;
  double bpm_ = 120;
  std::uint64_t melodySeed_;

  bool isPlaying_ = false;
  int playIndex_ = 0;
  std::set<int> soundingMIDIs_;
  std::set<int> melodyMIDIs_;
  // The audio engine's preparation for the run starting.
  TaskHandle preparation_;
  // The MIDI transport has a run whose halt is still to come.
  bool midiRouteRunning_ = false;
  Uuid generation_ = Uuid::random();
};

} // namespace zemtrio
