/*
 * Checks how a scan turns MIDI sources and destinations into a list of devices, the one chosen as
 * the keyboard and the set of sources to listen to. Most tests are tables of ScanCase rows, built
 * with the endpoint helpers and run by expectScans. The tests after the tables look at single
 * rules: what counts as a keyboard, what a joined device carries, and where its name and id come
 * from. No MIDI server is needed, as the scan works on plain values.
 */
#include "keyboard/DeviceScan.h"

#include "platform/backend/ServerPortName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// An endpoint of `owner` (a device: hardware, as a bridge's port is) with reference `ref`.
MIDIEndpoint endpoint(MIDIEndpointRef ref, const std::string& owner, const std::string& name = "MIDI 1") {
  // The empty fourth argument is the server's port name, so devices made from these endpoints list
  // no ports; the last argument marks hardware.
  return MIDIEndpoint::make(ref, owner, name, {}, true);
}

// An endpoint of another program (a monitor, a soft synth).
MIDIEndpoint program(MIDIEndpointRef ref, const std::string& owner, const std::string& name = "midi_in") {
  // Leaving out the last two arguments gives an endpoint that is not hardware and has no port
  // name.
  return MIDIEndpoint::make(ref, owner, name);
}

// A device's endpoint as the server names its port, split as the JACK platform splits it.
MIDIEndpoint bridged(MIDIEndpointRef ref, const std::string& portName) {
  // The split decides which ports share an owner and so become one device. The capture and
  // playback ports of "a2j:Yamaha P-125 [20]" must both give "Yamaha P-125". The whole port name
  // is passed on as well.
  const ServerPortName split = ServerPortName::of(portName);
  return MIDIEndpoint::make(ref, split.owner, split.endpoint, portName, true);
}

// A device's id is derived from its owner's name, so a test can name a preferred device without
// scanning first.
std::int32_t idOf(const std::string& owner) { return MIDIUniqueID::of(owner); }

// Keeps the order of the devices, so comparing the result checks the display order as well as
// which devices are there.
std::vector<std::string> names(const std::vector<MIDIDevice>& devices) {
  std::vector<std::string> result;
  for (const MIDIDevice& device : devices) result.push_back(device.name);
  return result;
}

// A scan of some endpoints: the devices it lists, the one it chooses and the sources it listens to.
struct ScanCase {
  const char* what;
  std::vector<MIDIEndpoint> sources;
  std::vector<MIDIEndpoint> destinations;
  // The id of the device the user picked; empty when there is no pick, which is not the same as a
  // pick that is absent from the scan.
  std::optional<std::int32_t> preferred;
  // Names in display order, one for each device after sources and destinations have been joined.
  std::vector<std::string> listed;
  // Empty when nothing in the scan may be taken for the keyboard.
  std::optional<std::string> chosen;
  // References of sources only. A destination never belongs here, even when its device is the
  // chosen one.
  std::set<MIDIEndpointRef> listened;
};

void expectScans(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    // Adds the row's description to each failure below, since all rows share the same three
    // checks.
    SCOPED_TRACE(c.what);
    const DeviceScanResult result = DeviceScan::scan(c.sources, c.destinations, c.preferred);
    EXPECT_EQ(names(result.devices), c.listed);
    // Reduces the chosen device to its name, so that no device on one side matches an empty name
    // on the other.
    EXPECT_EQ(result.chosen ? std::optional<std::string>(result.chosen->name) : std::nullopt, c.chosen);
    EXPECT_EQ(result.sources, c.listened);
  }
}

} // namespace

// A P-125 comes first in the list and the rest follow by name without regard to case. Comparing
// plain characters would put "Zed Keys" before "alpha pad", because capitals have lower codes than
// small letters. With no pick, the first device in that order is chosen.
TEST(DeviceScan, ChoosesTheKeyboardAndWhatToListenTo) {
  // Without a pick every source here is listened to, so a keyboard other than the chosen one is
  // still heard. With a pick, present or not, only the chosen device's source counts: "Gone" is
  // absent, so the P-125 is chosen and the set is {1}, without Arturia's 2. A lone source and a
  // lone destination become one device with the source's name, but with two sources and one
  // destination there is no telling which belongs to it, so all three stay apart.
  const std::vector<ScanCase> cases = {
      {"nothing", {}, {}, std::nullopt, {}, std::nullopt, {}},
      {"one keyboard: source and destination of one device",
       {endpoint(1, "Yamaha P-125")},
       {endpoint(2, "Yamaha P-125")},
       std::nullopt,
       {"Yamaha P-125"},
       "Yamaha P-125",
       {1}},
      {"P-125 first, then by name regardless of case",
       {endpoint(1, "b synth"), endpoint(2, "A Synth"), endpoint(3, "Yamaha P-125")},
       {},
       std::nullopt,
       {"Yamaha P-125", "A Synth", "b synth"},
       "Yamaha P-125",
       {1, 2, 3}},
      {"without a P-125 the first in display order",
       {endpoint(1, "Zed Keys"), endpoint(2, "alpha pad")},
       {},
       std::nullopt,
       {"alpha pad", "Zed Keys"},
       "alpha pad",
       {1, 2}},
      {"the preferred device, present: only its source",
       {endpoint(1, "Yamaha P-125"), endpoint(2, "Arturia")},
       {},
       idOf("Arturia"),
       {"Yamaha P-125", "Arturia"},
       "Arturia",
       {2}},
      {"the preferred device, absent: the first candidate, and only it",
       {endpoint(1, "Yamaha P-125"), endpoint(2, "Arturia")},
       {},
       idOf("Gone"),
       {"Yamaha P-125", "Arturia"},
       "Yamaha P-125",
       {1}},
      {"output only: chosen, nothing listened to",
       {},
       {endpoint(5, "Sound Module")},
       std::nullopt,
       {"Sound Module"},
       "Sound Module",
       {}},
      {"a split keyboard is joined under its source",
       {endpoint(1, "Keys In")},
       {endpoint(2, "Keys Out")},
       std::nullopt,
       {"Keys In"},
       "Keys In",
       {1}},
      {"two senders and one receiver: nothing joined",
       {endpoint(1, "Keys A"), endpoint(2, "Keys B")},
       {endpoint(3, "Module")},
       std::nullopt,
       {"Keys A", "Keys B", "Module"},
       "Keys A",
       {1, 2}},
      {"a destination joins a source entry of the same name in another case",
       {endpoint(1, "Digital Piano"), endpoint(2, "Pad")},
       {endpoint(3, "DIGITAL PIANO"), endpoint(4, "Pad")},
       std::nullopt,
       {"Digital Piano", "Pad"},
       "Digital Piano",
       {1, 2}},
  };
  expectScans(cases);
}

// Only hardware is the keyboard by itself: other programs' ports and the ALSA loop-back are listed, and taken only
// when picked; what is listened to without a pick is the keyboards' sources.
TEST(DeviceScan, OnlyHardwareIsTakenForTheKeyboardUnlessPicked) {
  // What a pick does depends on whether the picked device sends. "Sequencer" has source 2, so only
  // {2} is listened to; "FLUID Synth" has just a destination, so the keyboard's source 1 stays in
  // the set. Programs and the loop-back do not hinder the joining of a split keyboard: source 1
  // and destination 2 become "Keys In" beside a DAW that has both directions. The P-125 rule
  // orders programs too, so "P-125 Editor" is listed first, yet the Arturia is chosen because it
  // is hardware.
  const std::vector<ScanCase> cases = {
      {"a monitor program alone: listed, neither chosen nor listened to",
       {},
       {program(1, "midi-monitor")},
       std::nullopt,
       {"midi-monitor"},
       std::nullopt,
       {}},
      {"a program that sends alone: nothing chosen, nothing listened to",
       {program(1, "Sequencer", "midi_out")},
       {program(2, "Sequencer")},
       std::nullopt,
       {"Sequencer"},
       std::nullopt,
       {}},
      {"Midi Through alone: a hardware loop-back, never the keyboard",
       {endpoint(1, "Midi Through", "Midi Through Port-0")},
       {endpoint(2, "Midi Through", "Midi Through Port-0")},
       std::nullopt,
       {"Midi Through"},
       std::nullopt,
       {}},
      {"Midi Through sorting before the keyboard, in another case",
       {endpoint(1, "MIDI THROUGH"), endpoint(3, "Roland A-49")},
       {endpoint(2, "MIDI THROUGH"), endpoint(4, "Roland A-49")},
       std::nullopt,
       {"MIDI THROUGH", "Roland A-49"},
       "Roland A-49",
       {3}},
      {"a name that only begins like the loop-back is a keyboard",
       {endpoint(1, "Midi Throughput Keys")},
       {},
       std::nullopt,
       {"Midi Throughput Keys"},
       "Midi Throughput Keys",
       {1}},
      {"a soft synth beside a keyboard that sorts after it",
       {endpoint(2, "Yamaha Keys")},
       {program(1, "FLUID Synth"), endpoint(3, "Yamaha Keys")},
       std::nullopt,
       {"FLUID Synth", "Yamaha Keys"},
       "Yamaha Keys",
       {2}},
      {"a program is never a keyboard's destination: a keyboard that only sends stays alone",
       {endpoint(1, "Keys In")},
       {program(2, "midi-monitor")},
       std::nullopt,
       {"Keys In", "midi-monitor"},
       "Keys In",
       {1}},
      {"a split hardware keyboard is joined beside a program with both directions",
       {endpoint(1, "Keys In"), program(3, "DAW", "midi_out")},
       {endpoint(2, "Keys Out"), program(4, "DAW")},
       std::nullopt,
       {"DAW", "Keys In"},
       "Keys In",
       {1}},
      {"a split keyboard beside Midi Through is still joined",
       {endpoint(1, "Keys In"), endpoint(3, "Midi Through")},
       {endpoint(2, "Keys Out"), endpoint(4, "Midi Through")},
       std::nullopt,
       {"Keys In", "Midi Through"},
       "Keys In",
       {1}},
      {"a program named like the keyboard stays apart from it",
       {endpoint(1, "Yamaha P-125")},
       {program(2, "Yamaha P-125")},
       std::nullopt,
       {"Yamaha P-125", "Yamaha P-125"},
       "Yamaha P-125",
       {1}},
      {"two keyboards beside a program: the P-125, both listened to",
       {endpoint(1, "Arturia KeyLab"), endpoint(2, "Yamaha P-125"), program(3, "Sequencer", "midi_out")},
       {},
       std::nullopt,
       {"Yamaha P-125", "Arturia KeyLab", "Sequencer"},
       "Yamaha P-125",
       {1, 2}},
      {"a program named P-125 is not preferred over a keyboard",
       {program(1, "P-125 Editor", "midi_out"), endpoint(2, "Arturia KeyLab")},
       {},
       std::nullopt,
       {"P-125 Editor", "Arturia KeyLab"},
       "Arturia KeyLab",
       {2}},
      {"a soft synth picked is chosen: the keyboards are still listened to",
       {endpoint(1, "Yamaha P-125")},
       {endpoint(2, "Yamaha P-125"), program(3, "FLUID Synth")},
       idOf("FLUID Synth"),
       {"Yamaha P-125", "FLUID Synth"},
       "FLUID Synth",
       {1}},
      {"a program that sends, picked: chosen, and only it listened to",
       {endpoint(1, "Yamaha P-125"), program(2, "Sequencer", "midi_out")},
       {},
       idOf("Sequencer"),
       {"Yamaha P-125", "Sequencer"},
       "Sequencer",
       {2}},
      {"Midi Through picked is chosen",
       {endpoint(1, "Midi Through"), endpoint(2, "Yamaha P-125")},
       {},
       idOf("Midi Through"),
       {"Yamaha P-125", "Midi Through"},
       "Midi Through",
       {1}},
      {"named as a2jmidid names them",
       {bridged(1, "a2j:Midi Through [14] (capture): Midi Through Port-0"),
        bridged(3, "a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1")},
       {bridged(2, "a2j:Midi Through [14] (playback): Midi Through Port-0"),
        bridged(4, "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1")},
       std::nullopt,
       {"Yamaha P-125", "Midi Through"},
       "Yamaha P-125",
       {3}},
      {"named as PipeWire's bridge names them, in its newer and older forms",
       {bridged(1, "Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0"),
        bridged(3, "Midi-Bridge:Midi Through Port-0 (capture)"),
        bridged(5, "Midi-Bridge:Digital Piano:(capture_0) Digital Piano MIDI 1")},
       {bridged(2, "Midi-Bridge:Midi Through:(playback_0) Midi Through Port-0"),
        bridged(6, "Midi-Bridge:Digital Piano:(playback_0) Digital Piano MIDI 1")},
       std::nullopt,
       {"Digital Piano", "Midi Through", "Midi Through Port-0"},
       "Digital Piano",
       {5}},
  };
  // In the last row PipeWire's older form yields a device of its own, "Midi Through Port-0". It
  // too must count as the loop-back, so its source 3 is left out and only the piano's 5 is
  // listened to.
  expectScans(cases);
}

TEST(DeviceScan, AKeyboardIsHardwareAndNotTheLoopBack) {
  // Builds a device with a source and no destination, so only the name and the hardware flag
  // differ between the checks.
  const auto device = [](const std::string& name, bool isHardware) {
    MIDIDevice made{idOf(name), name, 1, std::nullopt};
    made.isHardware = isHardware;
    return made;
  };
  // The same name gives opposite answers here: the flag decides, and a keyboard's name on a
  // program is not enough.
  EXPECT_TRUE(DeviceScan::isKeyboard(device("Yamaha P-125", true)));
  EXPECT_FALSE(DeviceScan::isKeyboard(device("Yamaha P-125", false)));
  // The loop-back is recognised in either case and with its port number after the name, so a plain
  // comparison for equality would miss two of these.
  for (const char* loopBack : {"Midi Through", "midi through", "Midi Through Port-0"})
    EXPECT_FALSE(DeviceScan::isKeyboard(device(loopBack, true))) << loopBack;
  // Comparing only the beginning would go wrong the other way: this name starts with the same
  // letters but goes on within the word.
  EXPECT_TRUE(DeviceScan::isKeyboard(device("Midi Throughput", true)));
}

TEST(DeviceScan, JoinedDevicesCarryBothEndpointsAndTheirOwnersId) {
  // The empty last argument means that no device is preferred.
  const DeviceScanResult one = DeviceScan::scan({endpoint(1, "Yamaha P-125")}, {endpoint(2, "Yamaha P-125")}, {});
  // The values are the id, name, source, destination, port names and hardware flag, in that order.
  // The whole device is compared, so a field that the scan fills wrongly fails here.
  EXPECT_EQ(one.devices, (std::vector<MIDIDevice>{{idOf("Yamaha P-125"), "Yamaha P-125", 1, 2, {}, true}}));
  // The two owners differ, and the joined device takes both its id and its name from the source. A
  // pick stored by id therefore has to be the id of "Keys In", not of "Keys Out".
  const DeviceScanResult split = DeviceScan::scan({endpoint(1, "Keys In")}, {endpoint(2, "Keys Out")}, {});
  EXPECT_EQ(split.devices, (std::vector<MIDIDevice>{{idOf("Keys In"), "Keys In", 1, 2, {}, true}}));
  // Owners are matched without regard to case and the endpoint names play no part: "MIDI 1" and
  // "other port" still join, under the source's spelling "Piano".
  const DeviceScanResult named = DeviceScan::scan({endpoint(1, "Piano")}, {endpoint(3, "piano", "other port")}, {});
  EXPECT_EQ(named.devices, (std::vector<MIDIDevice>{{idOf("Piano"), "Piano", 1, 3, {}, true}}));
  // A device that only receives has no source, and as a program it keeps the hardware flag false.
  const DeviceScanResult synth = DeviceScan::scan({}, {program(4, "FLUID Synth")}, {});
  EXPECT_EQ(synth.devices, (std::vector<MIDIDevice>{{idOf("FLUID Synth"), "FLUID Synth", std::nullopt, 4, {}, false}}));
}

// What a patchbay calls them: a keyboard's ports on the server, its capture first, even when its two directions have
// different owners.
TEST(DeviceScan, DevicesCarryTheServersNamesOfTheirPorts) {
  // Unlike the helper endpoint, this one sets the server's port name, which is what the test
  // follows into the devices.
  const auto port = [](MIDIEndpointRef ref, const std::string& owner, const std::string& portName) {
    return MIDIEndpoint::make(ref, owner, "MIDI 1", portName, true);
  };
  const DeviceScanResult bridged = DeviceScan::scan(
      {port(1, "Yamaha P-125", "a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1"), port(5, "Pad", "")},
      {port(2, "Yamaha P-125", "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1")}, {});
  // Stops the test before the list is indexed, as reading past its end would be undefined.
  ASSERT_EQ(bridged.devices.size(), 2U);
  // The P-125 sorts first, so it is device 0. Its capture name comes from source 1 and its
  // playback name from destination 2, in that order.
  EXPECT_EQ(bridged.devices[0].ports, (std::vector<std::string>{"a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1",
                                                                "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1"}));
  // "Pad" was given an empty port name, which is left out instead of being stored as an empty
  // entry.
  EXPECT_TRUE(bridged.devices[1].ports.empty());
  // One source and one destination with different owners are joined into a single device. It has
  // the source's name only, but must keep the port names of both sides.
  const DeviceScanResult split =
      DeviceScan::scan({port(1, "Keys In", "keys:capture")}, {port(2, "Keys Out", "keys-out:playback")}, {});
  ASSERT_EQ(split.devices.size(), 1U);
  EXPECT_EQ(split.devices[0].ports, (std::vector<std::string>{"keys:capture", "keys-out:playback"}));
}

TEST(DeviceScan, IdentityIsTheOwnersWithTheEndpointNameForAnUnnamedOwner) {
  // The owner has a name, so the endpoint's own "Port 1" is not used; the id on the next line
  // comes from the owner as well.
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "Yamaha P-125", "Port 1")).name, "Yamaha P-125");
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "Yamaha P-125", "Port 1")).id, idOf("Yamaha P-125"));
  // "MIDI device" counts as an owner without a name, so the endpoint's name takes its place.
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "MIDI device", "Port 1")).name, "Port 1");
  // Filled in directly instead of through make(), so that it has no owner and an id of its own.
  // Both that id, 1234, and the endpoint's name must then become the identity.
  const MIDIEndpoint ownerless{7, "Lonely", "", 1234, 0};
  EXPECT_EQ(DeviceScan::identity(ownerless).id, 1234);
  EXPECT_EQ(DeviceScan::identity(ownerless).name, "Lonely");
}

} // namespace zemtrio
