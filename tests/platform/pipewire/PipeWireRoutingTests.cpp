// What our node plays on, records and offers as endpoints, read from graphs as a desktop's PipeWire lays them out:
// sound cards, a keyboard's USB audio, a loop-back, programs, MIDI bridged from ALSA.

#include "platform/pipewire/PipeWireRouting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Snapshot = PipeWireGraphSnapshot;

// The id our own node has in each graph here; the routing calls get it to tell our ports from
// everyone else's.
constexpr std::uint32_t ours = 40;

// A graph built node by node: each node's ports get the next ids, in their order.
struct Graph {
  Snapshot snapshot;
  // Ports count up from 100 and links from 1000, while the tests choose node ids between 40 and
  // 90, so an id of one kind does not equal an id of another in these graphs.
  std::uint32_t nextPort = 100;
  std::uint32_t nextLink = 1000;

  // Our node comes first in each graph, so its ports have the same ids throughout: out_1 is 100,
  // out_2 101, in_1 102 and in_2 103. It has no media class.
  Graph() { node(ours, "Zemtrio", "", {{"out_1", true}, {"out_2", true}, {"in_1", false}, {"in_2", false}}); }

  // Specs are written by position, so the order of the flags matters: {"monitor_FL", true, false,
  // false, true} is an output that is neither MIDI nor physical but is a monitor.
  struct PortSpec {
    std::string name;
    bool output;
    bool midi = false;
    bool physical = false;
    bool monitor = false;
    std::optional<int> card = std::nullopt;
  };

  // Adds a node and its ports. An id used twice would replace the node but leave the former one's
  // ports in the snapshot, so each id must be used once per graph.
  Graph& node(std::uint32_t id, const std::string& name, const std::string& mediaClass, std::vector<PortSpec> ports,
              const std::string& description = {}, int priority = 0, std::optional<int> card = std::nullopt) {
    // The snapshot takes the description before the media class, the reverse of this method's
    // parameters. Both are strings, so a swap would compile unnoticed.
    snapshot.nodes[id] = {id, name, description, mediaClass, priority, 0, card};
    // The index starts again at 0 for each node while the port id runs on through the graph: in
    // desktop() node 50 gets ports 104 to 107 with indexes 0 to 3.
    std::uint32_t index = 0;
    for (const PortSpec& spec : ports) {
      const std::uint32_t portID = nextPort++;
      // A port carries either MIDI or audio: the flag after the MIDI one is its opposite.
      snapshot.ports[portID] = {portID,     id,           index++,       spec.name,    spec.output,
                                spec.midi,  !spec.midi,   spec.physical, spec.monitor, spec.card};
    }
    return *this;
  }

  // Gives 0 for a name that is not in the graph. Ids start at 100, so a misspelt name in an
  // expected pair fails the comparison instead of matching some other port.
  std::uint32_t port(const std::string& fullName) const {
    const Snapshot::Port* found = snapshot.portNamed(fullName);
    return found != nullptr ? found->id : 0;
  }

  // Links two ports by their full names, the output first. Names are not checked here: an unknown
  // one makes a link with 0 at that end.
  Graph& link(const std::string& from, const std::string& to) {
    snapshot.links[nextLink] = {nextLink, port(from), port(to)};
    ++nextLink;
    return *this;
  }
};

// A laptop's sound card, a keyboard with USB audio (both directions), and the ALSA MIDI bridge with the keyboard
// and the loop-back Midi Through.
Graph desktop() {
  Graph graph;
  // The sink has both playback inputs and monitor outputs, so a direction alone does not tell a
  // sink from a source. It shares card 0 with the microphone source below.
  graph.node(50, "alsa_output.pci-0000_00_1f.3.analog-stereo", "Audio/Sink",
             {{"playback_FL", false, false, true}, {"playback_FR", false, false, true},
              {"monitor_FL", true, false, false, true}, {"monitor_FR", true, false, false, true}},
             "Built-in Audio Analog Stereo", 1009, 0);
  graph.node(51, "alsa_input.pci-0000_00_1f.3.analog-stereo", "Audio/Source",
             {{"capture_FL", true, false, true}, {"capture_FR", true, false, true}}, "Built-in Audio Analog Stereo",
             2009, 0);
  // Card 2 is the only thing that ties this source to the keyboard's MIDI ports in the bridge
  // below.
  graph.node(52, "alsa_input.usb-Yamaha_Corporation_P-125-00.analog-stereo", "Audio/Source",
             {{"capture_FL", true, false, true}, {"capture_FR", true, false, true}}, "P-125 Analog Stereo", 2000, 2);
  // The bridge node spans several devices and so has no card of its own; the keyboard's ports
  // carry card 2 and are physical, those of Midi Through have no card and are not.
  graph.node(53, "Midi-Bridge", "Midi/Bridge",
             {{"Midi Through:(capture_0) Midi Through Port-0", true, true, false},
              {"Midi Through:(playback_0) Midi Through Port-0", false, true, false},
              {"Yamaha P-125:(capture_0) Yamaha P-125 MIDI 1", true, true, true, false, 2},
              {"Yamaha P-125:(playback_0) Yamaha P-125 MIDI 1", false, true, true, false, 2}});
  return graph;
}

} // namespace

TEST(PipeWireRouting, OurOutputsPlayOnTheDefaultSinkElseTheMostPreferredOne) {
  Graph graph = desktop();
  // Priority 1000 lies just under the built-in card's 1009, and the headphones' 900 under both, so
  // without a default the choice must be node 50.
  graph.node(60, "alsa_output.usb-Yamaha_Corporation_P-125-00.analog-stereo", "Audio/Sink",
             {{"playback_FL", false}, {"playback_FR", false}}, "P-125 Analog Stereo", 1000);
  graph.node(61, "bluez_output.headphones", "Audio/Sink", {{"playback_MONO", false}}, "Headphones", 900);
  struct Case {
    const char* what;
    std::string defaultSink;
    std::uint32_t sink;
  };
  // The second case shows that a named default wins over priority: 61 has the lowest of the three.
  // The third shows that a name matching no node falls back to priority, not to nothing.
  const std::vector<Case> cases{
      {"no default: the highest session priority", "", 50},
      {"the default the session manager names", "bluez_output.headphones", 61},
      {"a default that is not there", "alsa_output.gone", 50},
  };
  for (const Case& c : cases) {
    graph.snapshot.defaultSink = c.defaultSink;
    const Snapshot::Node* sink = PipeWireRouting::playbackSink(graph.snapshot, ours);
    ASSERT_NE(sink, nullptr) << c.what;
    EXPECT_EQ(sink->id, c.sink) << c.what;
  }

  // The sink's monitor ports must not appear: only its inputs are targets, paired with our outputs
  // in port order, 100 to 104 and 101 to 105.
  const PipeWireRouting::PortPairs stereo = PipeWireRouting::outputsTo(graph.snapshot, ours, *graph.snapshot.node(50));
  const std::string card = "alsa_output.pci-0000_00_1f.3.analog-stereo";
  EXPECT_EQ(stereo, (PipeWireRouting::PortPairs{{graph.port("Zemtrio:out_1"), graph.port(card + ":playback_FL")},
                                                {graph.port("Zemtrio:out_2"), graph.port(card + ":playback_FR")}}));
  // With a single input, both our outputs go to it, so neither channel is lost: 100 to 118 and 101
  // to 118.
  const PipeWireRouting::PortPairs mono = PipeWireRouting::outputsTo(graph.snapshot, ours, *graph.snapshot.node(61));
  const std::uint32_t headphones = graph.port("bluez_output.headphones:playback_MONO");
  EXPECT_EQ(mono, (PipeWireRouting::PortPairs{{graph.port("Zemtrio:out_1"), headphones},
                                              {graph.port("Zemtrio:out_2"), headphones}}));
  // A graph that holds only our node has no sink, and the answer is null rather than our own node.
  EXPECT_EQ(PipeWireRouting::playbackSink(Graph().snapshot, ours), nullptr);
}

TEST(PipeWireRouting, CaptureSourcesAreSourcesSinkMonitorsAndProgramsButNeverOurs) {
  Graph graph = desktop();
  // Without a description, the source is expected under its node name.
  graph.node(70, "Firefox", "Stream/Output/Audio", {{"output_FL", true}, {"output_FR", true}});
  graph.node(71, "usb_keyboard", "Audio/Sink",
             {{"playback_FL", false}, {"playback_FR", false}, {"monitor_FL", true, false, false, true},
              {"monitor_FR", true, false, false, true}},
             "USB Keyboard Audio");
  // The expected order follows the node ids 50, 51, 52, 70, 71. Our outputs are left out, and so
  // is the bridge, whose outputs carry only MIDI.
  std::vector<std::string> names;
  for (const CaptureSource& source : PipeWireRouting::captureSources(graph.snapshot, ours)) names.push_back(source.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Monitor of Built-in Audio Analog Stereo", "Built-in Audio Analog Stereo",
                                             "P-125 Analog Stereo", "Firefox", "Monitor of USB Keyboard Audio"}));
  // The indexes below rest on the order checked above: 0 is the sink's monitor, 1 the microphone,
  // 2 the keyboard, 4 the second monitor.
  const std::vector<CaptureSource> sources = PipeWireRouting::captureSources(graph.snapshot, ours);
  EXPECT_EQ(sources[0].ports, (std::vector<std::string>{"alsa_output.pci-0000_00_1f.3.analog-stereo:monitor_FL",
                                                        "alsa_output.pci-0000_00_1f.3.analog-stereo:monitor_FR"}));
  EXPECT_EQ(sources[2].card, 2);
  EXPECT_TRUE(sources[0].isMonitor);
  EXPECT_FALSE(sources[1].isMonitor);
  EXPECT_EQ(sources[4].ports, (std::vector<std::string>{"usb_keyboard:monitor_FL", "usb_keyboard:monitor_FR"}));
}

// The P-125's USB audio is found by the ALSA card its MIDI ports share, though its name says nothing of the other.
TEST(PipeWireRouting, TheKeyboardsAudioIsTheSourceOfItsCardAndReachesOurInputsOnlyWhenLinked) {
  Graph graph = desktop();
  // Its speakers, listed first: their monitor, of the same card, is what we would play to it.
  graph.node(45, "alsa_output.usb-Yamaha_Corporation_P-125-00.analog-stereo", "Audio/Sink",
             {{"playback_FL", false}, {"playback_FR", false}, {"monitor_FL", true, false, false, true},
              {"monitor_FR", true, false, false, true}},
             "P-125 Analog Stereo", 1000, 2);
  // The name matches nothing in the graph and the card is left open, so the MIDI port is the only
  // lead to card 2.
  const KeyboardIdentity keyboard{"Digital Piano",
                                  {"Midi-Bridge:Yamaha P-125:(capture_0) Yamaha P-125 MIDI 1"},
                                  std::nullopt};
  const std::optional<int> card = PipeWireRouting::cardOf(graph.snapshot, keyboard);
  EXPECT_EQ(card, 2);
  // The identity is built again with the card just found. Two candidates have card 2, the
  // speakers' monitor (node 45, listed first) and the real input (node 52); the expected name has
  // no "Monitor of" and so tells them apart.
  const std::optional<CaptureSource> source = KeyboardAudio::sourceFor(
      {}, KeyboardIdentity{keyboard.name, keyboard.ports, card}, PipeWireRouting::captureSources(graph.snapshot, ours));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->name, "P-125 Analog Stereo");

  const std::string usb = "alsa_input.usb-Yamaha_Corporation_P-125-00.analog-stereo";
  EXPECT_EQ(PipeWireRouting::sourceToInputs(graph.snapshot, ours, *source),
            (PipeWireRouting::PortPairs{{graph.port(usb + ":capture_FL"), graph.port("Zemtrio:in_1")},
                                        {graph.port(usb + ":capture_FR"), graph.port("Zemtrio:in_2")}}));
  // Knowing the source is not enough: as long as no link joins it to our inputs, the route names
  // no keyboard audio.
  EXPECT_EQ(PipeWireRouting::route(graph.snapshot, ours, source).keyboardAudio, "");
  // One linked channel of the keyboard is enough for the route to name it, even with the built-in
  // microphone on the other input.
  graph.link(usb + ":capture_FL", "Zemtrio:in_1").link("alsa_input.pci-0000_00_1f.3.analog-stereo:capture_FL", "Zemtrio:in_2");
  const AudioRoute route = PipeWireRouting::route(graph.snapshot, ours, source);
  EXPECT_EQ(route.keyboardAudio, "P-125 Analog Stereo");
  EXPECT_EQ(route.inputs, (std::vector<std::string>{"P-125 Analog Stereo:capture_FL", "Built-in Audio Analog Stereo:capture_FL"}));
  // The links are the same, but with no keyboard source given none of them counts as the
  // keyboard's.
  EXPECT_EQ(PipeWireRouting::route(graph.snapshot, ours, std::nullopt).keyboardAudio, "");
}

// A recorder on our output is in the route but is not what we play on.
TEST(PipeWireRouting, TheRouteTellsPlaybackDevicesFromPrograms) {
  Graph graph = desktop();
  // A program's input stream, not an Audio/Sink: that class is what sets it apart from the card.
  graph.node(80, "recorder", "Stream/Input/Audio", {{"input_FL", false}});
  const std::string card = "alsa_output.pci-0000_00_1f.3.analog-stereo";
  graph.link("Zemtrio:out_1", card + ":playback_FL").link("Zemtrio:out_2", card + ":playback_FR");
  // Made last, yet expected second: the route goes through our ports in order and lists all links
  // of out_1 (1000 and 1002) before that of out_2 (1001).
  graph.link("Zemtrio:out_1", "recorder:input_FL");
  const AudioRoute route = PipeWireRouting::route(graph.snapshot, ours, std::nullopt);
  EXPECT_EQ(route.outputs, (std::vector<std::string>{"Built-in Audio Analog Stereo:playback_FL", "recorder:input_FL",
                                                      "Built-in Audio Analog Stereo:playback_FR"}));
  EXPECT_EQ(route.playbackDevices, (std::vector<std::string>{"Built-in Audio Analog Stereo:playback_FL",
                                                              "Built-in Audio Analog Stereo:playback_FR"}));
  EXPECT_EQ(route.description(),
            "Built-in Audio Analog Stereo:playback_FL, recorder:input_FL, Built-in Audio Analog Stereo:playback_FR");
}

TEST(PipeWireRouting, MIDIPortsBelongToTheDeviceTheBridgeNamesElseToTheirNode) {
  Graph graph = desktop();
  // This port's name holds no device part, so its owner must come from the node, by its
  // description rather than its name.
  graph.node(90, "midi-monitor", "", {{"input", false, true}}, "MIDI Monitor");
  struct Case {
    std::string port;
    std::string owner;
    std::string name;
    bool hardware;
  };
  // For a bridged port the owner is what stands before ":(capture_0)" or ":(playback_0)" and the
  // name what follows it. Midi Through is named the same way but is not hardware, as its ports are
  // not physical.
  const std::vector<Case> cases{
      {"Midi-Bridge:Yamaha P-125:(capture_0) Yamaha P-125 MIDI 1", "Yamaha P-125", "Yamaha P-125 MIDI 1", true},
      {"Midi-Bridge:Yamaha P-125:(playback_0) Yamaha P-125 MIDI 1", "Yamaha P-125", "Yamaha P-125 MIDI 1", true},
      {"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0", "Midi Through", "Midi Through Port-0", false},
      {"midi-monitor:input", "MIDI Monitor", "input", false},
  };
  for (const Case& c : cases) {
    const Snapshot::Port* port = graph.snapshot.portNamed(c.port);
    ASSERT_NE(port, nullptr) << c.port;
    // The 7 is an arbitrary reference that must come back unchanged in the endpoint.
    const MIDIEndpoint endpoint = PipeWireRouting::midiEndpoint(graph.snapshot, *port, 7);
    EXPECT_EQ(endpoint.ownerName, c.owner) << c.port;
    EXPECT_EQ(endpoint.name, c.name) << c.port;
    EXPECT_EQ(endpoint.portName, c.port) << "as pw-link names it";
    EXPECT_EQ(endpoint.isHardware, c.hardware) << c.port;
    EXPECT_EQ(endpoint.ref, 7U);
  }
}

} // namespace zemtrio
