/*
 * Feeds made-up MIDI endpoints to the device scan and checks what comes out: the list of devices
 * in display order, the one chosen as the keyboard, and the sources to listen to. A table of cases
 * covers ordering, preference and the joining of a source with a destination; the tests after it
 * look at the ids, endpoint references and port names a joined device carries, and at how one
 * endpoint gets its name and id. No MIDI server is involved, since the scan works on plain lists.
 */
#include "keyboard/DeviceScan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// An endpoint of `owner` (the device) with reference `ref`.
MIDIEndpoint endpoint(MIDIEndpointRef ref, const std::string& owner, const std::string& name = "MIDI 1") {
  return MIDIEndpoint::make(ref, owner, name);
}

// Expected ids are derived from the owner's name, so the tests need no literal numbers.
std::int32_t idOf(const std::string& owner) { return MIDIUniqueID::of(owner); }

// Keeps the scan's order, so that comparing the result checks the sorting as well as the contents.
std::vector<std::string> names(const std::vector<MIDIDevice>& devices) {
  std::vector<std::string> result;
  for (const MIDIDevice& device : devices) result.push_back(device.name);
  return result;
}

} // namespace

TEST(DeviceScan, ChoosesTheKeyboardAndWhatToListenTo) {
  struct Case {
    const char* what;
    std::vector<MIDIEndpoint> sources;
    std::vector<MIDIEndpoint> destinations;
    // Without a preference the sources of all devices are listened to. With one, only the chosen
    // device's source is, even when the preferred device is absent and another was chosen in its
    // place.
    std::optional<std::int32_t> preferred;
    std::vector<std::string> listed;
    // Empty only when there is no device at all; a device without a source can still be chosen.
    std::optional<std::string> chosen;
    // References of sources, never of destinations, so the output-only case expects an empty set.
    std::set<MIDIEndpointRef> listened;
  };
  // In the ordering case, references 1, 2 and 3 belong to b synth, A Synth and Yamaha P-125. The
  // list puts 3 first, then 2, then 1, and with no preference all three are listened to.
  const std::vector<Case> cases = {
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
  for (const Case& c : cases) {
    // A failed EXPECT does not stop the loop, so each failure has to say which case it belongs to.
    SCOPED_TRACE(c.what);
    const DeviceScanResult result = DeviceScan::scan(c.sources, c.destinations, c.preferred);
    EXPECT_EQ(names(result.devices), c.listed);
    EXPECT_EQ(result.chosen ? std::optional<std::string>(result.chosen->name) : std::nullopt, c.chosen);
    EXPECT_EQ(result.sources, c.listened);
  }
}

TEST(DeviceScan, JoinedDevicesCarryBothEndpointsAndTheirOwnersId) {
  const DeviceScanResult one = DeviceScan::scan({endpoint(1, "Yamaha P-125")}, {endpoint(2, "Yamaha P-125")}, {});
  // The expected fields are the id, the name, the source's reference and then the destination's.
  // Both endpoints have one owner, so they make a single entry.
  EXPECT_EQ(one.devices, (std::vector<MIDIDevice>{{idOf("Yamaha P-125"), "Yamaha P-125", 1, 2}}));
  const DeviceScanResult split = DeviceScan::scan({endpoint(1, "Keys In")}, {endpoint(2, "Keys Out")}, {});
  // The owners differ, but one lone source and one lone destination count as one keyboard. The id
  // and name come from the source's side, and reference 2 from Keys Out.
  EXPECT_EQ(split.devices, (std::vector<MIDIDevice>{{idOf("Keys In"), "Keys In", 1, 2}}));
  const DeviceScanResult named = DeviceScan::scan({endpoint(1, "Piano")}, {endpoint(3, "piano", "other port")}, {});
  // The names match apart from case, and the entry keeps the spelling and id of the source's
  // owner, Piano.
  EXPECT_EQ(named.devices, (std::vector<MIDIDevice>{{idOf("Piano"), "Piano", 1, 3}}));
}

// What a patchbay calls them: a keyboard's ports on the server, its capture first, even when its two directions have
// different owners.
TEST(DeviceScan, DevicesCarryTheServersNamesOfTheirPorts) {
  const auto port = [](MIDIEndpointRef ref, const std::string& owner, const std::string& portName) {
    return MIDIEndpoint::make(ref, owner, "MIDI 1", portName);
  };
  const DeviceScanResult bridged = DeviceScan::scan(
      {port(1, "Yamaha P-125", "a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1"), port(5, "Pad", "")},
      {port(2, "Yamaha P-125", "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1")}, {});
  // ASSERT and not EXPECT, because the lines below index into the list.
  ASSERT_EQ(bridged.devices.size(), 2U);
  EXPECT_EQ(bridged.devices[0].ports, (std::vector<std::string>{"a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1",
                                                                "a2j:Yamaha P-125 [20] (playback): Yamaha P-125 MIDI 1"}));
  // An empty port name is left out of the list and not kept as an empty string.
  EXPECT_TRUE(bridged.devices[1].ports.empty());
  const DeviceScanResult split =
      DeviceScan::scan({port(1, "Keys In", "keys:capture")}, {port(2, "Keys Out", "keys-out:playback")}, {});
  ASSERT_EQ(split.devices.size(), 1U);
  // Each direction keeps its own port name, although the device itself goes by the source's name
  // alone.
  EXPECT_EQ(split.devices[0].ports, (std::vector<std::string>{"keys:capture", "keys-out:playback"}));
}

TEST(DeviceScan, IdentityIsTheOwnersWithTheEndpointNameForAnUnnamedOwner) {
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "Yamaha P-125", "Port 1")).name, "Yamaha P-125");
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "Yamaha P-125", "Port 1")).id, idOf("Yamaha P-125"));
  // The owner name "MIDI device" counts as no name, so the endpoint's own name is used.
  EXPECT_EQ(DeviceScan::identity(endpoint(1, "MIDI device", "Port 1")).name, "Port 1");
  // With an empty owner there is nothing to derive an id from: the endpoint's own id, 1234, and
  // its own name stand in.
  const MIDIEndpoint ownerless{7, "Lonely", "", 1234, 0};
  EXPECT_EQ(DeviceScan::identity(ownerless).id, 1234);
  EXPECT_EQ(DeviceScan::identity(ownerless).name, "Lonely");
}

} // namespace zemtrio
