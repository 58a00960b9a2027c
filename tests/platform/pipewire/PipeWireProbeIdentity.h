#pragma once

#include <optional>
#include <string>

namespace zemtrio {

// What a probe client looks like to the rest of the graph: its node and the names and properties of its ports.
// Every name is new to the test run (the process id and a counter in it), so that tests never meet each other's
// devices or programs.
struct PipeWireProbeIdentity {
  std::string nodeName;    // node.name
  std::string description; // node.description
  std::string mediaClass;  // media.class; none when empty
  bool audio = true;       // whether it has the ports audio_in and audio_out
  bool secondInput = false; // whether it also has audio_in_2, recorded beside audio_in (a stereo recorder)
  bool midi = true;        // whether it has the MIDI ports below
  std::string midiInName;  // port.name of the MIDI input
  std::string midiOutName; // port.name of the MIDI output
  // A keyboard's: its device name, the ports' alias, port.physical and port.terminal.
  std::string device;
  std::string alias;
  bool physical = false;
  // api.alsa.card: on a keyboard's ports, or on the node of another with a media class (a sound card's source).
  std::optional<int> card;

  // A keyboard as PipeWire's ALSA MIDI bridge shows it: a "Midi/Bridge" node named "Midi-Bridge" with only MIDI
  // ports, "<Device>:(capture_0) <Device> MIDI 1" (what the keys play) and "<Device>:(playback_0) <Device> MIDI 1",
  // physical and terminal, "8 bit raw midi", alias "<Device>:<Device> MIDI 1"; the device is `device` made unique.
  static PipeWireProbeIdentity keyboard(const std::string& device, std::optional<int> card = std::nullopt);
  // A program (a monitor, a synth): a node named `name` made unique, with audio_in, audio_out, midi_in and
  // midi_out, none of them physical.
  static PipeWireProbeIdentity program(const std::string& name);
  // A sound card's capture source: an "Audio/Source" node described as `description`, with audio ports only
  // (audio_out is what it captures), of that ALSA card.
  static PipeWireProbeIdentity captureSource(const std::string& description, std::optional<int> card = std::nullopt);
};

} // namespace zemtrio
