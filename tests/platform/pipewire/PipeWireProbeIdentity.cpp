/*
 * Fills in the three kinds of identity a probe can take, as plain values that touch no graph; what
 * makes each one new comes from uniqueClientName(), applied to the device for a keyboard and to
 * the node name for the others.
 */
#include "PipeWireProbeIdentity.h"

#include "platform/jack/UniqueClientName.h"

namespace zemtrio {

PipeWireProbeIdentity PipeWireProbeIdentity::keyboard(const std::string& device, std::optional<int> card) {
  PipeWireProbeIdentity identity;
  identity.device = uniqueClientName(device);
  // The same for every keyboard: two of them are told apart by the device in their port names and
  // alias.
  identity.nodeName = "Midi-Bridge";
  identity.description = "Midi-Bridge";
  identity.mediaClass = "Midi/Bridge";
  identity.audio = false;
  const std::string port = identity.device + " MIDI 1";
  identity.midiOutName = identity.device + ":(capture_0) " + port;
  identity.midiInName = identity.device + ":(playback_0) " + port;
  identity.alias = identity.device + ":" + port;
  identity.physical = true;
  identity.card = card;
  return identity;
}

PipeWireProbeIdentity PipeWireProbeIdentity::program(const std::string& name) {
  PipeWireProbeIdentity identity;
  identity.nodeName = uniqueClientName(name);
  identity.description = identity.nodeName;
  identity.midiInName = "midi_in";
  identity.midiOutName = "midi_out";
  return identity;
}

PipeWireProbeIdentity PipeWireProbeIdentity::captureSource(const std::string& description, std::optional<int> card) {
  PipeWireProbeIdentity identity = program("alsa_input");
  identity.description = description;
  identity.mediaClass = "Audio/Source";
  // midi_in and midi_out stay filled in from program(); this flag is what says there are no such
  // ports.
  identity.midi = false;
  identity.card = card;
  return identity;
}

} // namespace zemtrio
