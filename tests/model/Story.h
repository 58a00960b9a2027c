#pragma once

#include "headless/HeadlessModel.h"

#include "loops/LooperTransportState.h"
#include "platform/runtime/HostClock.h"
#include "progression/ProgressionLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemtrio {

// A musician at the whole app, on the virtual clock: the virtual keyboard played by hand, the screen tapped, and
// what the keyboard and the speakers received read back. Each story makes its own, on a folder of its own unless
// told otherwise.
struct Story {
  // C major and friends, as played on the keyboard.
  static inline const std::vector<int> C = {60, 64, 67};
  static inline const std::vector<int> COverE = {64, 67, 72};
  static inline const std::vector<int> Am = {57, 60, 64};
  static inline const std::vector<int> G = {55, 59, 62};
  static inline const std::vector<int> Cmaj7 = {60, 64, 67, 71};

  // A message that reached the keyboard: when (seconds on the virtual clock) and its bytes.
  struct Sent {
    double time = 0;
    std::array<int, 3> bytes{};
  };

  explicit Story(HeadlessModel::Options options = {}) : session(std::move(options)) {}
  // The app opened on the data folder `folder`.
  static HeadlessModel::Options onFolder(const std::filesystem::path& folder) {
    HeadlessModel::Options options;
    options.storeFolder = folder;
    return options;
  }

  HeadlessModel session;

  AppModel& model() { return session.model(); }
  MIDILooper& looper() { return session.model().looper(); }
  double now() const { return session.now(); }
  void wait(double seconds) { session.advance(seconds); }
  void restart() { session.restart(); }

  // Waits in small steps until `done` holds, at most `limit` seconds; whether it did.
  bool waitUntil(const std::function<bool()>& done, double limit) {
    for (double waited = 0; waited < limit && !done(); waited += 0.01) wait(0.01);
    return done();
  }

  // ----- The keyboard -----
  void press(const std::vector<int>& notes, int channel = 0, int velocity = 90) {
    for (int note : notes) session.play(0x90 | channel, note, velocity);
  }
  void release(const std::vector<int>& notes, int channel = 0) {
    for (int note : notes) session.play(0x80 | channel, note, 0);
  }
  // Pressed together, held, released together; then a short breath before the next gesture.
  void playChord(const std::vector<int>& notes, double hold = 0.1) {
    press(notes);
    wait(hold);
    release(notes);
    wait(0.15);
  }
  void playChordTwice(const std::vector<int>& notes, double hold = 0.1) {
    playChord(notes, hold);
    playChord(notes, hold);
  }

  // ----- The screen -----
  void tap(const std::vector<int>& keys) {
    for (int key : keys) model().tapOnScreenKey(key);
  }
  // The ukulele's C shape: the A string at the third fret, the others open; its lowest note is the low G.
  void fretTheCShape() {
    for (const auto& [string, fret] : {std::pair{0, 3}, std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 0}})
      model().tapFret(string, fret);
  }
  static const ProgressionTemplate& libraryTemplate(std::string_view id) {
    const ProgressionTemplate* found = ProgressionLibrary::find(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
  }
  std::vector<std::string> chordNames() {
    std::vector<std::string> names;
    for (const ProgressionStep& step : model().progression()) names.push_back(step.name);
    return names;
  }
  std::vector<std::string> romans() {
    std::vector<std::string> result;
    for (const ProgressionStep& step : model().progression()) result.push_back(step.roman.value_or("(none)"));
    return result;
  }
  std::string shownChord() {
    const std::optional<DetectedChord> chord = model().detectedChord();
    return chord ? chord->name : "(nothing)";
  }
  // The key as the screen shows it: "A minor", "G major (locked)".
  std::string keyName() {
    const KeyState& key = model().key();
    return key.tonic + (key.mode == KeyMode::major ? " major" : " minor") + (key.locked ? " (locked)" : "");
  }
  LooperTransportState::Phase looperPhase() { return looper().transport().phase; }

  // ----- What the keyboard received -----
  // Where the keyboard's log stands now; the helpers below read what came after.
  std::size_t keyboardMark() const { return session.keyboardReceived().size(); }
  std::vector<Sent> sentSince(std::size_t mark) const {
    std::vector<Sent> result;
    const std::vector<VirtualMIDIDevice::Delivery> received = session.keyboardReceived();
    for (std::size_t k = mark; k < received.size(); ++k) {
      const auto& bytes = received[k].message.bytes;
      result.push_back({HostClock::seconds(received[k].hostTime), {bytes[0], bytes[1], bytes[2]}});
    }
    return result;
  }
  // Note-ons and note-offs only (panics and clicks are controllers or channel 16).
  std::vector<std::array<int, 3>> notesSince(std::size_t mark, int channel = 0) const {
    std::vector<std::array<int, 3>> result;
    for (const Sent& sent : sentSince(mark))
      if ((sent.bytes[0] & 0xE0) == 0x80 && (sent.bytes[0] & 0x0F) == channel) result.push_back(sent.bytes);
    return result;
  }
  std::vector<Sent> noteOnsSince(std::size_t mark) const {
    std::vector<Sent> result;
    for (const Sent& sent : sentSince(mark))
      if ((sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] > 0) result.push_back(sent);
    return result;
  }
  // The channels that received "all notes off".
  std::vector<int> allNotesOffChannelsSince(std::size_t mark) const {
    std::vector<int> channels;
    for (const Sent& sent : sentSince(mark))
      if ((sent.bytes[0] & 0xF0) == 0xB0 && sent.bytes[1] == 123) channels.push_back(sent.bytes[0] & 0x0F);
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
  }

  // ----- What the speakers played -----
  // The loudest sample heard since the last call.
  float loudestHeard() {
    float loudest = 0;
    for (float sample : session.takeHeard()) loudest = std::max(loudest, std::abs(sample));
    return loudest;
  }

  // ----- The looper -----
  // The record button, then the count-in (one bar of four beats at 120) when it is on, until the looper waits for
  // the first note.
  void startTake() {
    const double tapped = now();
    looper().recordTapped();
    EXPECT_TRUE(waitUntil([this] { return looperPhase() == LooperTransportState::Phase::armed; }, 3));
    if (looper().countInEnabled()) {
      EXPECT_NEAR(now() - tapped, 2.0, 0.011) << "the count-in lasts one bar";
    }
  }
  // A two-bar take at 120 once the looper waits for it: C for a bar, then A minor a little late (60 ms after the
  // bar line) to the end of the second bar; then the record button. Returns the loop as the looper holds it once
  // the take is processed.
  SavedLoop playCThenAmAndStop() {
    press(C);
    wait(1.98);
    release(C);
    wait(0.08);
    press(Am);
    wait(1.94);
    release(Am);
    wait(0.3);
    looper().recordTapped();
    EXPECT_TRUE(waitUntil([this] { return looperPhase() == LooperTransportState::Phase::playing; }, 1));
    EXPECT_TRUE(looper().currentLoop());
    return looper().currentLoop().value_or(SavedLoop{});
  }
  SavedLoop recordCThenAm() {
    startTake();
    return playCThenAmAndStop();
  }
};

} // namespace zemtrio
