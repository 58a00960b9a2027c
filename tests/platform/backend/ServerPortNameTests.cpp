/*
 * Checks how a full port name is split into the owner shown to the user and the port's own name.
 * An ordinary name splits at its first colon, while names made by a MIDI bridge are taken apart
 * further, so that the device becomes the owner instead of the bridge. A name that misses a
 * bridge's pattern in any detail is expected to fall back to the ordinary split.
 */
#include "platform/backend/ServerPortName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

TEST(ServerPortName, SplitsProgramPortsAndGivesBridgedPortsToTheirDevice) {
  struct Case {
    const char* what;
    std::string fullName;
    std::string owner;
    // Equals the owner when a bridged name carries no port text, or when the full name has no
    // colon.
    std::string endpoint;
  };
  // Sized to expose a matcher that recurses per character or rescans the rest of the name at each
  // candidate.
  const std::string longName(200'000, 'x');
  std::string falseDirections;
  // Each "(capture)" is followed by "x" rather than a colon, so none of the 20,000 may end the
  // device name.
  for (int i = 0; i < 20'000; ++i) falseDirections += "k (capture)x";
  // For "a2j:Midi Through [14] (capture): Midi Through: Port-0" the prefix goes, the first
  // direction followed by a colon and a space ends the device, and the bracketed number is
  // dropped, leaving "Midi Through" and "Midi Through: Port-0". Brackets without a number stay. In
  // the "Midi-Bridge:Dev:(capture_0) ..." form, digits must follow the underscore. An empty device
  // is no match, so the bridge itself stays the owner.
  const std::vector<Case> cases{
      {"a program's port", "system:midi_capture_1", "system", "midi_capture_1"},
      {"colons after the first belong to the port", "Ardour:MIDI in:1", "Ardour", "MIDI in:1"},
      {"a2jmidid capture", "a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1", "Yamaha P-125",
       "Yamaha P-125 MIDI 1"},
      {"a2jmidid playback", "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1", "Yamaha P-125",
       "Yamaha P-125 MIDI 1"},
      {"a2jmidid without client numbers", "a2j:Yamaha P-125 (capture): Yamaha P-125 MIDI 1", "Yamaha P-125",
       "Yamaha P-125 MIDI 1"},
      {"a2jmidid port with a colon", "a2j:Midi Through [14] (capture): Midi Through: Port-0", "Midi Through",
       "Midi Through: Port-0"},
      {"brackets that are no client number stay", "a2j:Synth [A] (capture): Out", "Synth [A]", "Out"},
      {"the first direction ends the device", "a2j:A (capture): B (playback): C", "A", "B (playback): C"},
      {"a direction not followed by a port is part of the device", "a2j:A (capture) (playback)", "A (capture)",
       "A (capture)"},
      {"a2jmidid without a port name", "a2j:Yamaha P-125 [20] (capture): ", "Yamaha P-125", "Yamaha P-125"},
      {"older PipeWire capture", "Midi-Bridge:Yamaha P-125 MIDI 1 (capture)", "Yamaha P-125 MIDI 1",
       "Yamaha P-125 MIDI 1"},
      {"older PipeWire playback", "Midi-Bridge:Yamaha P-125 MIDI 1 (playback)", "Yamaha P-125 MIDI 1",
       "Yamaha P-125 MIDI 1"},
      {"PipeWire capture", "Midi-Bridge:Yamaha P-125:(capture_0) Yamaha P-125 MIDI 1", "Yamaha P-125",
       "Yamaha P-125 MIDI 1"},
      {"PipeWire playback", "Midi-Bridge:Yamaha P-125:(playback_1) Yamaha P-125 MIDI 2", "Yamaha P-125",
       "Yamaha P-125 MIDI 2"},
      {"PipeWire without a port name", "Midi-Bridge:Yamaha P-125:(capture_0)", "Yamaha P-125", "Yamaha P-125"},
      {"PipeWire without a device", "Midi-Bridge::(capture_0) MIDI 1", "Midi-Bridge", ":(capture_0) MIDI 1"},
      {"PipeWire without a number", "Midi-Bridge:Dev:(capture_) MIDI 1", "Midi-Bridge", "Dev:(capture_) MIDI 1"},
      {"PipeWire with a word for a number", "Midi-Bridge:Dev:(capture_x) MIDI 1", "Midi-Bridge",
       "Dev:(capture_x) MIDI 1"},
      {"a direction inside a program's port", "synth:in (capture) left", "synth", "in (capture) left"},
      {"another word in parentheses", "synth:out (stereo)", "synth", "out (stereo)"},
      {"empty", "", "", ""},
      {"only a colon", ":", "", ""},
      {"no colon", "standalone", "standalone", "standalone"},
      {"a direction alone", "(capture)", "(capture)", "(capture)"},
      {"a direction without a device", "a2j: (capture): x", "a2j", " (capture): x"},
      {"a client number without a device", "a2j: [20] (capture): x", "a2j", " [20] (capture): x"},
      {"a long program port", "client:" + longName, "client", longName},
      {"a long device", "a2j:" + longName + " [20] (capture): MIDI 1", longName, "MIDI 1"},
      {"a long port of a device", "Midi-Bridge:Dev:(capture_0) " + longName, "Dev", longName},
      {"a long name that almost is a device", "a2j:" + longName + " (capture)x", "a2j", longName + " (capture)x"},
      {"many directions that end nothing", "a2j:" + falseDirections + " (playback): MIDI 1", falseDirections, "MIDI 1"},
  };
  for (const Case& test : cases) {
    // Labels both checks below with the case, since neither prints it itself.
    SCOPED_TRACE(test.what);
    const ServerPortName split = ServerPortName::of(test.fullName);
    EXPECT_EQ(split.owner, test.owner);
    EXPECT_EQ(split.endpoint, test.endpoint);
  }
}

} // namespace zemtrio
