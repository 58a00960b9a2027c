#pragma once

#include <string>

namespace zemtrio {

// How a program opens its audio server.
struct BackendOptions {
  // The JACK server to use; empty for the default one.
  std::string serverName;
  // Our audio ports join the first physical playback and capture ports, as a sound card's default device would;
  // off for users who route them themselves (with a patchbay, jack_connect or pw-link).
  bool connectPorts = true;
};

} // namespace zemtrio
