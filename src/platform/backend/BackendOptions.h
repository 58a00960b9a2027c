#pragma once

#include <string>

namespace zemtrio {

// Which audio server a program plays on. Automatic: a running jackd, else a running PipeWire (natively), else
// none until one starts.
enum class AudioServer { automatic, jack, pipewire };

// How a program opens its audio server.
struct BackendOptions {
  AudioServer server = AudioServer::automatic;
  // The JACK server to use; empty for the default one.
  std::string serverName{};
  // Our audio outputs join the default playback device, as a sound card's default device would, and our inputs
  // the keyboard's audio; off for users who route them themselves (with a patchbay, jack_connect or pw-link).
  bool connectPorts = true;
};

} // namespace zemtrio
