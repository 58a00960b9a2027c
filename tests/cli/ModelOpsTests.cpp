// The modelSession batch op, through the batch loop: sessions of steps on the whole model, on the virtual clock.

#include "Batch.h"
#include "Groups.h"

#include "platform/TemporaryDirectory.h"
#include "store/StoreFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

Json ask(const Json& request) {
  // A new table for each request means that nothing kept in it can pass from one session to the
  // next; a test that needs memory between sessions has to use a store folder.
  BatchOpTable ops;
  addModelOps(ops);
  std::istringstream in(request.dump() + "\n");
  std::ostringstream out;
  runBatch(ops, in, out);
  return Json::parse(out.str());
}

// Without a store the request still carries the key, with null as its value.
Json session(const Json& actions, const Json& store = nullptr) {
  return ask({{"op", "modelSession"}, {"actions", actions}, {"store", store}});
}

// The entries of a session that must run, one per step.
Json entries(const Json& actions, const Json& store = nullptr) {
  const Json answer = session(actions, store);
  EXPECT_EQ(answer["ok"], true) << answer;
  // Entry i of the result belongs to step i, refused steps included. The tests below find their
  // answers by position and rely on this.
  EXPECT_EQ(answer["result"].size(), actions.size());
  return answer["result"];
}

// For sessions refused as a whole, where the answer has "ok" false and no entries. A single step
// that cannot run is different: its error is an entry inside a successful answer.
std::string refusal(const Json& actions, const Json& store = nullptr) {
  const Json answer = session(actions, store);
  EXPECT_EQ(answer["ok"], false) << answer;
  return answer.value("error", "");
}

// Arguments are a list in the order the operation takes them, without names; an error still names
// the argument it is about.
Json perform(const std::string& name, const Json& arguments) { return {{"do", name}, {"args", arguments}}; }
Json tap(int midi) { return perform("tapOnScreenKey", Json::array({midi})); }
Json advance(double seconds) { return {{"advance", seconds}}; }
Json read(const std::vector<std::string>& names) { return {{"read", names}}; }

// One gesture on the keyboard: the notes pressed together, held past the 0.35 s settle time, let go.
void playGesture(Json& actions, const std::vector<int>& notes) {
  // No time passes between these presses, so all the notes fall at the same moment of the virtual
  // clock. Only the advance below moves it, which makes each gesture exactly 0.4 s long, with no
  // gap before the next one.
  for (int note : notes) actions.push_back({{"midi", {0x90, note, 100}}});
  actions.push_back(advance(0.4));
  for (int note : notes) actions.push_back({{"midi", {0x80, note, 0}}});
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps just what a test can predict of each step, in order, so that ids and other fields do not
// matter.
Pairs namesAndRomans(const Json& progression) {
  Pairs result;
  for (const Json& step : progression) result.emplace_back(step["name"], step["roman"]);
  return result;
}

} // namespace

TEST(ModelSession, TappedKeysAreNamed) {
  const Json result = entries({tap(60), tap(64), tap(67), read({"detectedChord", "selectedMIDIs", "learnMode"})});
  // A step that only does something answers null; a read answers an object with the properties it
  // asked for.
  EXPECT_EQ(result[0], nullptr);
  EXPECT_EQ(result[3]["detectedChord"]["name"], "C");
  EXPECT_EQ(result[3]["selectedMIDIs"], Json({60, 64, 67}));
  EXPECT_EQ(result[3]["learnMode"], "identify");
}

TEST(ModelSession, ChordsPlayedTwiceOnTheKeyboardBuildTheProgression) {
  // Four gestures must give two steps: the repeat of a chord does not add a second step for it.
  const std::vector<std::vector<int>> gestures = {{60, 64, 67}, {60, 64, 67}, {57, 60, 64}, {57, 60, 64}};
  Json actions = Json::array({perform("selectLearnMode", Json::array({"progression"}))});
  for (const std::vector<int>& chord : gestures) playGesture(actions, chord);
  actions.push_back(read({"progression", "key", "now"}));
  // A step is named by its position as well as by its id.
  actions.push_back(perform("rewind", Json::array({0})));
  actions.push_back(read({"progression"}));

  const Json result = entries(actions);
  // The last three entries are the read, the rewind and the final read, so the first read is third
  // from the end however many steps the gestures took.
  const Json& built = result[result.size() - 3];
  EXPECT_EQ(namesAndRomans(built["progression"]), (Pairs{{"C", "I"}, {"Am", "vi"}}));
  EXPECT_EQ(built["key"], Json({{"tonic", "C"}, {"mode", "major"}, {"locked", false}}));
  // Four gestures of 0.4 s make 1.6 s; the tolerance is for the rounding of the repeated sums.
  EXPECT_NEAR(built["now"].get<double>(), 4 * 0.4, 1e-9);
  // Rewinding to position 0 keeps that step and drops the ones after it, so C stays and Am goes.
  EXPECT_EQ(namesAndRomans(result.back()["progression"]), (Pairs{{"C", "I"}}));
}

TEST(ModelSession, AStepThatCannotRunIsAnsweredWithAnErrorAndTheSessionGoesOn) {
  struct Case {
    Json step;
    const char* error;
  };
  // The texts are fragments to be found in the step's error, not whole messages. The overlong name
  // must not be repeated in the answer. Among the last rows, a step with none of the known kinds,
  // one with two kinds at once, and one that is not an object are all refused alike.
  const std::vector<Case> cases = {
      {{{"do", "playLouder"}}, "unknown operation \"playLouder\""},
      {{{"do", std::string(100, 'x')}}, "unknown operation (not shown"},
      {{{"do", 60}}, "\"do\" must be"},
      {{{"do", "tapOnScreenKey"}, {"args", {"C4"}}}, "\"midi\" must be a whole number"},
      {{{"do", "tapOnScreenKey"}, {"args", {60, 64}}}, "\"tapOnScreenKey\" takes 1 argument: midi"},
      {{{"do", "confirmChord"}, {"args", "now"}}, "\"args\" must be a list"},
      {{{"do", "selectLearnMode"}, {"args", {"loud"}}}, "\"mode\" must be one of identify or progression"},
      {{{"do", "stopProgressionPlayback"}}, "\"fade\" must be"},
      {{{"do", "applyTemplate"}, {"args", {"nowhere"}}}, "no template \"nowhere\""},
      {{{"do", "loadProgression"}, {"args", {0}}}, "\"progression\" is past the end of its list (0 entries)"},
      {{{"do", "loadLoop"}, {"args", {"0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90"}}}, "no entry of its list has that id"},
      {{{"do", "deleteStep"}, {"args", {true}}}, "\"step\" must be an id or a position"},
      {{{"do", "setKey"}, {"args", {{{"tonic", "D"}}}}}, "missing key \"mode\""},
      {{{"do", "updateSettings"}, {"args", {{{"soundEnabled", "yes"}}}}}, "\"soundEnabled\" must be"},
      {{{"do", "transposeProgression"}, {"args", {1000}}}, "\"semitones\" must be a whole number from -127 to 127"},
      {{{"do", "selectMIDIDevice"}, {"args", {7}}}, "no MIDI device has the id 7"},
      {{{"midi", {0x90, 60}}}, "a list of three bytes"},
      {{{"midi", {0x190, 60, 100}}}, "\"status\" must be a whole number from 0 to 255"},
      {read({"selectedMIDIs", "mood"}), "unknown property \"mood\""},
      {{{"read", "selectedMIDIs"}}, "\"read\" must be"},
      {{{"advance", "1"}}, "\"advance\" must be a number"},
      {{{"tap", 60}}, "a step must be one of"},
      {{{"do", "confirmChord"}, {"advance", 1}}, "a step must be one of"},
      {7, "a step must be one of"},
  };
  // Each refused step is followed by a tap that must still happen.
  Json actions = Json::array();
  // Each tap has its own key, from 40 for the first case to 63 for the last of the 24, so the
  // final list shows exactly which tap was lost if a refused step disturbed the session.
  Json tapped = Json::array();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    actions.push_back(cases[i].step);
    actions.push_back(tap(40 + static_cast<int>(i)));
    tapped.push_back(40 + static_cast<int>(i));
  }
  actions.push_back(read({"selectedMIDIs"}));

  const Json result = entries(actions);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Steps come in pairs: entry 2i is the refused step and entry 2i + 1 is the tap after it. The
    // check is an ASSERT because the next line reads the error text.
    const Json& entry = result[2 * i];
    ASSERT_TRUE(entry.is_object() && entry.contains("error")) << cases[i].step << " gave " << entry;
    EXPECT_NE(entry["error"].get<std::string>().find(cases[i].error), std::string::npos)
        << cases[i].step << " gave " << entry;
    EXPECT_EQ(result[2 * i + 1], nullptr);
  }
  EXPECT_EQ(result.back()["selectedMIDIs"], tapped);
}

TEST(ModelSession, AdvancesAreBoundedEachAndInAll) {
  // The first two are outside 0 to 600 and must not use up any of the total. Zero is allowed, and
  // the six steps of 600 then reach the 3600 of a whole session exactly, so even 0.5 more is
  // refused.
  Json actions = Json::array({advance(-1), advance(600.5), advance(0)});
  for (int i = 0; i < 6; ++i) actions.push_back(advance(600));
  actions.push_back(advance(0.5));
  actions.push_back(read({"now"}));

  const Json result = entries(actions);
  EXPECT_EQ(result[0]["error"], "\"advance\" must be a number of seconds from 0 to 600");
  EXPECT_EQ(result[1]["error"], "\"advance\" must be a number of seconds from 0 to 600");
  // Entries 2 to 8 are the zero advance and the six long ones; reaching the total exactly is still
  // allowed.
  for (std::size_t i = 2; i < 9; ++i) EXPECT_EQ(result[i], nullptr);
  EXPECT_EQ(result[9]["error"], "a session advances the clock by at most 3600 seconds in all; 0 are left");
  // The clock stands at 3600, which shows that none of the three refused advances moved it, not
  // even in part.
  EXPECT_NEAR(result[10]["now"].get<double>(), 3600, 1e-6);
}

TEST(ModelSession, ASecondSessionOnTheSameStoreFindsWhatTheFirstSaved) {
  TemporaryDirectory store;
  const Json axis = perform("applyTemplate", Json::array({"axis"}));
  const Json save = perform("saveCurrentProgression", Json::array({"Axis"}));
  // The first session has been answered completely before the second starts, and the two share
  // only the folder, so whatever the second finds must have been written there.
  EXPECT_EQ(entries(Json::array({axis, save}), store.path().string()), Json::array({nullptr, nullptr}));

  const Json found = entries(Json::array({read({"savedProgressions"})}), store.path().string());
  const Json& progressions = found[0]["savedProgressions"];
  ASSERT_EQ(progressions.size(), 1u);
  EXPECT_EQ(progressions[0]["name"], "Axis");
  EXPECT_EQ(progressions[0]["steps"].size(), 4u);
}

TEST(ModelSession, WhatASessionCannotBeGivenIsRefusedWhole) {
  TemporaryDirectory folder;
  const std::filesystem::path file = folder.path() / "settings.json";
  // The path exists but is a file, so a check for existence alone would let it through.
  std::ofstream(file) << "{}";
  EXPECT_NE(refusal(Json::array(), (folder.path() / "missing").string()).find("\"store\" must name an existing folder"),
            std::string::npos);
  EXPECT_NE(refusal(Json::array(), file.string()).find("\"store\" must name an existing folder"), std::string::npos);
  // This constructor makes a list of 10001 copies of the step, one more than a session may hold.
  EXPECT_NE(refusal(Json(10'001, read({"now"}))).find("\"actions\" holds at most 10000 steps"), std::string::npos);
  EXPECT_NE(refusal(Json::object()).find("\"actions\""), std::string::npos);
}

TEST(ModelSession, AnAnswerBeyondTheLimitIsRefusedWhole) {
  // Fifty saved copies of a four-chord progression read a thousand times: over a million values.
  Json actions = Json::array({perform("applyTemplate", Json::array({"axis"}))});
  // The saves share one name, and the test counts on each of them adding an entry instead of
  // replacing the last. With the reads there are 1051 steps, far below the 10000 allowed, so the
  // limit on steps cannot be what refuses the session.
  for (int i = 0; i < 50; ++i) actions.push_back(perform("saveCurrentProgression", Json::array({"Axis"})));
  for (int i = 0; i < 1000; ++i) actions.push_back(read({"savedProgressions"}));
  EXPECT_NE(refusal(actions).find("the answer could hold more than 1000000 values"), std::string::npos);
}

// Every duplicate of a large loop rewrites the whole loops file: the session stops once it has written a GiB,
// long before ten thousand such steps would have run for minutes.
TEST(ModelSession, TheWorkASessionMakesItsStoreDoIsBounded) {
  TemporaryDirectory store;
  SavedLoop large;
  large.id = Uuid::random();
  large.name = "Dense";
  large.duration = 60;
  LoopLayer base{Uuid::random(), "Base", {}, false, true};
  // The events are 0.1 ms apart, so the last one lies just before 40 s, inside the 60 s of the
  // loop.
  for (int i = 0; i < 400'000; ++i)
    base.events.push_back({Uuid::random(), i * 1e-4, static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80), 60,
                           static_cast<std::uint8_t>(i % 2 == 0 ? 100 : 0)});
  large.layers = {base};
  // The loop is written to the folder directly, before the session starts; the steps below refer
  // to it by its id.
  StoreFiles(store.path()).saveLoops({large});
  // Exactly 10000 steps, the most a session accepts, so it gets past the check on their number and
  // has to be stopped by what it writes.
  const Json actions(10'000, perform("duplicateLoop", Json::array({large.id.text()})));
  EXPECT_NE(refusal(actions, store.path().string()).find("the session wrote more than 1024 MiB to its store"),
            std::string::npos);
}

TEST(ModelSession, TheKeyboardAudioChoiceIsMadeByItsRawTextAndASourceByName) {
  const Json result = entries({perform("selectKeyboardAudio", Json::array({"none"})), read({"settings"}),
                               perform("selectKeyboardAudio", Json::array({"source", "Scarlett 2i2 USB"})),
                               read({"settings"}), perform("selectKeyboardAudio", Json::array({"none", "Scarlett"})),
                               perform("selectKeyboardAudio", Json::array({"source"})),
                               perform("selectKeyboardAudio", Json::array({"usb"})),
                               perform("setPresentedSheet", Json::array({"settings"})),
                               read({"audioServer", "captureSources", "audioInputDescription"})});
  EXPECT_EQ(result[1]["settings"]["keyboardAudio"], "none");
  // The source key is left out altogether when no source is chosen; it is not there with a null or
  // empty value.
  EXPECT_FALSE(result[1]["settings"].contains("keyboardAudioSource"));
  EXPECT_EQ(result[3]["settings"]["keyboardAudio"], "source");
  EXPECT_EQ(result[3]["settings"]["keyboardAudioSource"], "Scarlett 2i2 USB");
  // Refused are a source name beside "none", "source" without a name, and a choice that does not
  // exist.
  for (const std::size_t refused : {std::size_t{4}, std::size_t{5}, std::size_t{6}})
    EXPECT_TRUE(result[refused].contains("error")) << result[refused];
  EXPECT_EQ(result[8]["audioServer"], "Virtual audio server");
  EXPECT_EQ(result[8]["captureSources"], Json::array()) << "the session's server lists none";
  EXPECT_EQ(result[8]["audioInputDescription"], "MIDI only");
}

} // namespace zemtrio
