/*
 * Feeds JSON requests, one per line, through the batch loop within the test process and checks the
 * parsed answers. Expected values are either written out or computed by calling the planner and
 * the melody generator directly with the same arguments. The later tests cover refusals: malformed
 * requests must each get an error answer, and requests that could produce too many records must be
 * turned down with a message naming the limit.
 */
#include "Batch.h"
#include "Groups.h"

#include "progression/MelodyGenerator.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "core/Uuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Runs request lines through the batch loop with the progression operations and returns the answers.
std::vector<Json> batch(const std::vector<std::string>& lines) {
  // Each call builds its own table and streams, so one test's requests cannot affect another's.
  BatchOpTable ops;
  addProgressionOps(ops);
  std::string input;
  // One request per line: the literals below are wrapped for reading, so their line breaks become spaces.
  for (std::string line : lines) {
    std::replace(line.begin(), line.end(), '\n', ' ');
    input += line + "\n";
  }
  std::istringstream in(input);
  std::ostringstream out;
  runBatch(ops, in, out);
  std::vector<Json> answers;
  std::istringstream answerLines(out.str());
  // Answers are kept in output order, which lets callers match them to requests by index. A line
  // that is not JSON makes parse throw and so fails the test.
  for (std::string line; std::getline(answerLines, line);) answers.push_back(Json::parse(line));
  return answers;
}

// For a single request that should succeed: checks the ok flag and unwraps the result. It uses
// EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
Json result(const std::string& line) {
  const auto answers = batch({line});
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["ok"], true) << answers[0].dump();
  return answers[0]["result"];
}

// Comparing the set of member names catches both missing and extra fields, whatever their order.
std::set<std::string> keys(const Json& object) {
  std::set<std::string> result;
  for (const auto& [key, value] : object.items()) result.insert(key);
  return result;
}

// These are pieces of JSON text that get spliced into requests, so each must be a complete object.
const std::string cMajor = R"({"tonic": "C", "mode": "major", "locked": false})";
const std::string stepC = R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C"})";
const std::string stepG = R"({"id": "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10", "name": "G"})";

// Takes the steps and the seed as JSON text, not as values, so that a test can splice in something
// invalid such as a seed of -5. The tempo of 120 gives bars of 2 seconds, which the times in the
// sequence tests rely on.
std::string snapshotJson(const std::string& steps, bool melody, const std::string& seed = "5") {
  return R"({"steps": )" + steps + R"(, "key": )" + cMajor +
         R"(, "bpm": 120, "style": "block", "accompaniment": true, "melody": )" + (melody ? "true" : "false") +
         R"(, "difficulty": "beginner", "soloLoop": "once", "seed": )" + seed +
         R"(, "instrument": "piano", "ukuleleStyle": "island"})";
}

} // namespace

TEST(ProgressionOps, RandomSeedsAreExactUnsigned64BitIntegers) {
  // The first value is above 9223372036854775807, the largest signed 64-bit integer, and a double
  // could not hold it exactly either, so a detour through either type would show.
  EXPECT_EQ(result(R"({"op": "random", "seed": 0, "count": 3})"),
            Json::parse("[16294208416658607535, 7960286522194355700, 487617019471545679]"));
  const auto answers = batch({R"({"op": "random", "seed": 18446744073709551615, "count": 1})"});
  EXPECT_EQ(answers[0]["result"][0].get<std::uint64_t>(), 16490336266968443936ULL);
  // A count of zero is valid and gives an empty array, whereas a negative count is refused further
  // down.
  EXPECT_EQ(result(R"({"op": "random", "seed": 3, "count": 0})"), Json::array());
}

TEST(ProgressionOps, LibraryAndRealize) {
  const Json library = result(R"({"op": "library"})");
  ASSERT_EQ(library.size(), 12u);
  // Checking the first entry and the last id fixes the order of the library as well as its size.
  EXPECT_EQ(library[0], Json::parse(R"json({"id": "axis", "name": "Axis (pop)", "roman": "I–V–vi–IV", "mode": "major",
                                            "degrees": [0, 4, 5, 3]})json"));
  EXPECT_EQ(library[11]["id"], "miniv");

  // Degrees count from zero, so 0, 4, 5, 3 are I, V, vi, IV, which in G major are G, D, Em and C.
  const Json steps = result(R"({"op": "realize", "degrees": [0, 4, 5, 3], "key": {"tonic": "G", "mode": "major",
                                "locked": false}})");
  ASSERT_EQ(steps.size(), 4u);
  const char* names[] = {"G", "D", "Em", "C"};
  const char* romans[] = {"I", "V", "vi", "IV"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(keys(steps[i]), (std::set<std::string>{"id", "name", "roman"}));
    EXPECT_EQ(steps[i]["name"], names[i]);
    EXPECT_EQ(steps[i]["roman"], romans[i]);
    // The request supplies no ids, so the test checks their form rather than their value: each
    // must parse and print back as the same text.
    const std::string id = steps[i]["id"];
    ASSERT_TRUE(Uuid::parse(id));
    EXPECT_EQ(Uuid::parse(id)->text(), id) << "canonical upper-case text";
  }
}

// A template of the library in a tonic, in its own mode: the standard realisation of its degrees, or (strict) the
// chords its label names.
TEST(ProgressionOps, Template) {
  struct Case {
    const char* request;
    std::vector<std::string> names;
    std::vector<std::string> romans;
  };
  // The first two cases differ in strict alone. The strict one ends on G (V) and spells Bb and Ab,
  // while the standard one ends on Gm (v) and spells A# and G#. A null strict counts as absent,
  // which is why minrise then gives A# and not Bb.
  const std::vector<Case> cases = {
      {R"({"op": "template", "id": "andalusian", "tonic": "C", "strict": true})",
       {"Cm", "Bb", "Ab", "G"},
       {"i", "VII", "VI", "V"}},
      {R"({"op": "template", "id": "andalusian", "tonic": "C"})", {"Cm", "A#", "G#", "Gm"}, {"i", "VII", "VI", "v"}},
      {R"({"op": "template", "id": "miniv", "tonic": "A", "strict": true})", {"Bdim", "E", "Am"}, {"ii°", "V", "i"}},
      {R"({"op": "template", "id": "blues", "tonic": "C", "strict": true})",
       {"C7", "C7", "C7", "C7", "F7", "F7", "C7", "C7", "G7", "F7", "C7", "G7"},
       {"I7", "I7", "I7", "I7", "IV7", "IV7", "I7", "I7", "V7", "IV7", "I7", "V7"}},
      {R"({"op": "template", "id": "minrise", "tonic": "D", "strict": null})", {"Dm", "A#", "C"}, {"i", "VI", "VII"}},
      {R"({"op": "template", "id": "minrise", "tonic": "D", "strict": true})", {"Dm", "Bb", "C"}, {"i", "VI", "VII"}},
  };
  for (const Case& c : cases) {
    const Json steps = result(c.request);
    std::vector<std::string> names, romans;
    for (const Json& step : steps) {
      EXPECT_EQ(keys(step), (std::set<std::string>{"id", "name", "roman"}));
      names.push_back(step["name"]);
      romans.push_back(step["roman"]);
    }
    EXPECT_EQ(names, c.names) << c.request;
    EXPECT_EQ(romans, c.romans) << c.request;
  }
}

TEST(ProgressionOps, StepVoicing) {
  // A step's own voicing is used when it has one: 130 lies above the MIDI maximum of 127 and is
  // dropped, and the rest come back in ascending order. The second request has no voicing, so the
  // chord is built around octave 4, from 60.
  EXPECT_EQ(result(R"({"op": "stepVoicing", "step": {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C",
                       "voicingMIDIs": [130, 64, 60]}, "around": 4})"),
            Json::parse("[60, 64]"));
  EXPECT_EQ(result(R"({"op": "stepVoicing", "step": )" + stepC + R"(, "around": 4})"), Json::parse("[60, 64, 67]"));
}

TEST(ProgressionOps, AccompanimentAndUkulelePlans) {
  // The voicing is given out of order, yet the lowest note comes first. The third starts 0.016
  // after the bar begins, so the notes of a block chord are slightly staggered.
  const Json block = result(R"({"op": "accompaniment", "voicing": [67, 60, 64], "rootPitchClass": 0,
                                "barDuration": 2, "style": "block", "expressionSeed": null})");
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[0], Json::parse(R"({"midi": 60, "offset": 0.0, "endOffset": 1.9, "velocity": 89, "gain": 0.7,
                                      "layer": "accompaniment"})"));
  EXPECT_EQ(block[2]["offset"], 0.016);

  const Json seeded = result(R"({"op": "accompaniment", "voicing": [60, 64, 67], "rootPitchClass": 0,
                                 "barDuration": 2, "style": "arpeggio", "expressionSeed": 7})");
  // The same arguments as in the request, so the answer must match the planner note for note.
  const auto plans = ProgressionPlaybackPlanner::accompaniment({60, 64, 67}, 0, 2, PianoPlayStyle::arpeggio, 7);
  ASSERT_EQ(seeded.size(), plans.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    EXPECT_EQ(seeded[i]["offset"].get<double>(), plans[i].offset) << "doubles read back exactly";
    EXPECT_EQ(seeded[i]["gain"].get<double>(), *plans[i].gain);
  }

  const Json ukulele = result(R"({"op": "ukulele", "midis": [67, 60, 64, 69], "barDuration": 1.2, "style": "strum",
                                  "velocity": 0.72})");
  ASSERT_EQ(ukulele.size(), 4u);
  // 0.72 of the MIDI maximum of 127 is 91.44, which comes out as 91.
  EXPECT_EQ(ukulele[0]["velocity"], 91);
  EXPECT_EQ(keys(ukulele[0]), (std::set<std::string>{"midi", "offset", "endOffset", "velocity", "gain", "layer"}));
}

TEST(ProgressionOps, Melody) {
  // The seed is the largest unsigned 64-bit value, so it also has to survive the parsing of the
  // request intact.
  const Json bars = result(R"({"op": "melody", "progression": [)" + stepC + "," + stepG + R"(], "key": )" + cMajor +
                           R"(, "difficulty": "beginner", "seed": 18446744073709551615})");
  ProgressionStep c, g;
  c.name = "C";
  g.name = "G";
  // The default KeyState has to lead to the same melody as the C major key in the request. The
  // steps here have names but not the request's ids, so the melody must not depend on ids.
  const auto expected = MelodyGenerator::generate({c, g}, KeyState{}, Difficulty::beginner, 18446744073709551615ULL);
  ASSERT_EQ(bars.size(), 2u);
  for (std::size_t b = 0; b < 2; ++b) {
    ASSERT_EQ(bars[b].size(), expected[b].size());
    for (std::size_t i = 0; i < expected[b].size(); ++i) {
      // Comparing whole objects also fails on a field that should not be there.
      EXPECT_EQ(bars[b][i], (Json{{"midi", expected[b][i].midi},
                                  {"startBeat", expected[b][i].startBeat},
                                  {"durationBeats", expected[b][i].durationBeats},
                                  {"velocity", expected[b][i].velocity}}));
    }
  }
  // Both sides above come from the same generator, so a changed melody would go unnoticed without
  // this fixed note.
  EXPECT_EQ(bars[0][0]["midi"], 72);
}

TEST(ProgressionOps, SequenceActions) {
  // The actions run in order on one sequence, and each gives one answer. With bars of 2 seconds,
  // preparing through 0 yields the bar at 0, and time 1 lies in bar 0. Preparing through 2.5 adds
  // the bar at 2, and time 2.5 lies in bar 1. Replacing the snapshot answers null, and the empty
  // progression then has nothing to prepare.
  const Json answer =
      result(R"({"op": "sequence", "snapshot": )" + snapshotJson("[" + stepC + "," + stepG + "]", true) +
             R"(, "actions": [{"prepareThrough": 0}, {"barIndexAt": 1}, {"prepareThrough": 2.5},
                             {"barIndexAt": 2.5}, {"replaceSnapshot": )" +
             snapshotJson("[]", false) + R"(}, {"prepareThrough": 10}]})");
  ASSERT_EQ(answer.size(), 6u);
  ASSERT_EQ(answer[0].size(), 1u);
  EXPECT_EQ(answer[0][0]["at"], 0.0);
  const Json& plans = answer[0][0]["plans"];
  ASSERT_EQ(plans.size(), 5u) << "three block notes and two beginner melody notes";
  // Indexes 0 to 2 are the block notes, so 3 is the first melody note.
  EXPECT_EQ(plans[3]["layer"], "melody");
  EXPECT_FALSE(plans[3].contains("gain")) << "absent gain is left out";
  EXPECT_EQ(plans[3]["midi"], 72);
  EXPECT_EQ(plans[3]["endOffset"], 0.9);
  EXPECT_EQ(answer[1], 0);
  // The bar at 0 was already handed out by the first action and must not come again.
  EXPECT_EQ(answer[2].size(), 1u);
  EXPECT_EQ(answer[2][0]["at"], 2.0);
  EXPECT_EQ(answer[3], 1);
  EXPECT_EQ(answer[4], nullptr);
  EXPECT_EQ(answer[5], Json::array()) << "an empty progression prepares nothing";
}

TEST(ProgressionOps, BadRequestsAnswerNotOk) {
  // Most lines break a single rule. The third seed is 2 to the power 64, one more than fits;
  // degree 7 is outside the seven that start at 0; one key lacks its locked field; one template
  // request carries a field it does not take; and style names are case-sensitive. In the last
  // line, 1e12 seconds would mean 500 billion bars of 2 seconds.
  const std::vector<std::string> lines = {
      R"({"op": "random", "seed": -1, "count": 2})",
      R"({"op": "random", "seed": 1.5, "count": 2})",
      R"({"op": "random", "seed": 18446744073709551616, "count": 2})",
      R"({"op": "random", "seed": 1, "count": -1})",
      R"({"op": "realize", "degrees": [7], "key": )" + cMajor + "}",
      R"({"op": "realize", "degrees": [0], "key": {"tonic": "C", "mode": "major"}})",
      R"({"op": "template", "id": "nope", "tonic": "C"})",
      R"({"op": "template", "id": "axis", "tonic": "H"})",
      R"({"op": "template", "id": "axis"})",
      R"({"op": "template", "id": "axis", "tonic": "C", "strict": "yes"})",
      R"({"op": "template", "id": "axis", "tonic": "C", "key": )" + cMajor + "}",
      R"({"op": "stepVoicing", "step": {"name": "C"}, "around": 4})",
      R"({"op": "accompaniment", "voicing": [60], "rootPitchClass": 0, "barDuration": 2, "style": "Block"})",
      R"({"op": "accompaniment", "voicing": [60], "rootPitchClass": 0, "barDuration": "2", "style": "block"})",
      R"({"op": "ukulele", "midis": [60], "barDuration": 2, "style": "island strum", "velocity": 0.72})",
      R"({"op": "melody", "progression": [], "key": )" + cMajor + R"(, "difficulty": "expert", "seed": 1})",
      R"({"op": "sequence", "snapshot": {}, "actions": []})",
      R"({"op": "sequence", "snapshot": )" + snapshotJson("[]", false, "-5") + R"(, "actions": []})",
      R"({"op": "sequence", "snapshot": )" + snapshotJson("[]", false) + R"(, "actions": [{"rewind": 1}]})",
      R"({"op": "sequence", "snapshot": )" + snapshotJson("[" + stepC + "]", false) +
          R"(, "actions": [{"prepareThrough": 1e12}]})",
  };
  // All the lines go through one batch, so a refused request must not stop the loop or shift the
  // answers that follow.
  const auto answers = batch(lines);
  ASSERT_EQ(answers.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(answers[i]["ok"], false) << lines[i];
    EXPECT_TRUE(answers[i]["error"].is_string()) << lines[i];
  }
}

// Each answer holds at most 100000 records; a request that could ask for more is refused before the work.
TEST(ProgressionOps, RequestsForMoreThanTheLimitAreRefused) {
  // Builds the text of a JSON array holding the same item count times: "60" and 3 give [60,60,60],
  // and a count of 0 gives [].
  const auto repeated = [](const std::string& item, std::size_t count) {
    std::string list = "[";
    for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + item;
    return list + "]";
  };
  Json silentSnapshot = Json::parse(snapshotJson("[" + stepC + "]", false));
  // With the melody off as well, the bars hold no notes, so the bars themselves have to count
  // towards the limit.
  silentSnapshot["accompaniment"] = false;
  struct Case {
    std::string request;
    const char* limit; // what the message names
  };
  // At eight records an item, 12501 items could make 100008, just over the limit. The last case
  // has no actions at all, so the melody limit must apply to the snapshot itself.
  const std::vector<Case> cases = {
      {R"({"op": "accompaniment", "voicing": )" + repeated("60", 12'501) +
           R"(, "rootPitchClass": 0, "barDuration": 2, "style": "block"})",
       "100000 plans"},
      {R"({"op": "ukulele", "midis": )" + repeated("60", 12'501) +
           R"(, "barDuration": 2, "style": "island", "velocity": 0.72})",
       "100000 plans"},
      {R"({"op": "melody", "progression": )" + repeated(stepC, 12'501) + R"(, "key": )" + cMajor +
           R"(, "difficulty": "advanced", "seed": 1})",
       "100000 melody notes"},
      {R"({"op": "realize", "degrees": )" + repeated("0", 100'001) + R"(, "key": )" + cMajor + "}", "100000 steps"},
      // Two actions of 50000 bars each: every one below the old limit per action, together above the total.
      {R"({"op": "sequence", "snapshot": )" + silentSnapshot.dump() +
           R"(, "actions": [{"prepareThrough": 100000}, {"prepareThrough": 200000}]})",
       "100000 entries"},
      {R"({"op": "sequence", "snapshot": )" + silentSnapshot.dump() + R"(, "actions": )" +
           repeated(R"({"barIndexAt": 1})", 100'001) + "}",
       "100000 entries"},
      {R"({"op": "sequence", "snapshot": )" + snapshotJson(repeated(stepC, 12'501), true) + R"(, "actions": []})",
       "100000 melody notes"},
  };
  for (const Case& c : cases) {
    const auto answers = batch({c.request});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["ok"], false) << c.limit;
    // An answer without an error text falls back to an empty string, which fails the search
    // instead of throwing. The failure output is cut to 300 characters because an answer that
    // wrongly succeeded could be huge.
    EXPECT_NE(answers[0].value("error", "").find(c.limit), std::string::npos) << answers[0].dump().substr(0, 300);
  }
  // One note fewer than the refused request, and at eight plans a note exactly 100000. The block
  // style returns one plan per note, so the limit goes by what a request could produce, not by
  // what it does produce.
  EXPECT_EQ(result(R"({"op": "accompaniment", "voicing": )" + repeated("60", 12'500) +
                   R"(, "rootPitchClass": 0, "barDuration": 2, "style": "block"})")
                .size(),
            12'500u)
      << "a request within the limit is answered";
}

} // namespace zemtrio
