#pragma once

#include "platform/backend/Backend.h"
#include "platform/sim/PulledBackend.h"

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The headless model's backend: the pulled one, with the capture sources of a desktop's server and our inputs
// joined to them as a server's backend joins them. While it joins ports, our inputs are joined to the source that
// is the keyboard's audio (KeyboardAudio's policy) and to nothing else of its own; joins made by hand (a
// patchbay's) stay whatever it does, and so do its own once it stops joining. The route names the keyboard's audio
// whenever its ports reach our inputs.
//
// Threads: one, the session's.
class HeadlessServer final : public Backend {
public:
  HeadlessServer(PulledBackend& server, std::string name, std::vector<CaptureSource> sources);

  AudioGraph& audio() noexcept override { return server_.audio(); }
  MIDIPlatform& midi() noexcept override { return server_.midi(); }
  bool isSimulated() const noexcept override { return server_.isSimulated(); }
  bool lostItsServer() const noexcept override { return server_.lostItsServer(); }
  std::string serverName() const override { return name_; }
  void setAudioNotificationHandler(AudioGraph::NotificationHandler handler) override {
    server_.setAudioNotificationHandler(std::move(handler));
  }
  void setConnectsPorts(bool connects) override;
  std::vector<CaptureSource> captureSources() override { return sources_; }
  void setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard) override;

  // A source appears (a USB audio device plugged in) or goes.
  void addCaptureSource(const CaptureSource& source);
  void removeCaptureSource(const std::string& name);
  // The user joins these ports to our inputs, as with a patchbay.
  void joinByHand(const std::vector<std::string>& ports);

  // What the model told it last.
  const KeyboardAudioChoice& keyboardAudioChoice() const noexcept { return choice_; }
  const std::optional<KeyboardIdentity>& keyboard() const noexcept { return keyboard_; }

private:
  void rejoin();

  PulledBackend& server_;
  std::string name_;
  std::vector<CaptureSource> sources_;
  bool connectsPorts_ = true;
  KeyboardAudioChoice choice_;
  std::optional<KeyboardIdentity> keyboard_;
  std::vector<std::string> joinedByHand_;
  std::vector<std::string> joinedByUs_;
};

} // namespace zemtrio
