// The "Theory" batch operations of CLI.md, called through the op table and through runBatch.

#include "Batch.h"
#include "Groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// The table is built on first use and then shared by the tests of this file; it is const, so no
// test can change the ops another one sees. The lambda lets addTheoryOps fill a mutable table
// before the const one is initialised from it.
const BatchOpTable& theoryOps() {
  static const BatchOpTable ops = [] {
    BatchOpTable table;
    addTheoryOps(table);
    return table;
  }();
  return ops;
}

// One answer line per request, parsed.
Json answer(const std::string& request) {
  // runBatch reads requests by line, so the newline ends the single request and the request text
  // itself must hold none.
  std::istringstream in(request + "\n");
  std::ostringstream out;
  runBatch(theoryOps(), in, out);
  // Json::parse takes exactly one JSON value. If runBatch wrote nothing, or a second value after
  // the first, it would throw and fail the test, so this line also checks that one request gets
  // one answer.
  return Json::parse(out.str());
}

// A request and the result it must give. A result of "null" stands for a successful answer whose
// result is JSON null, which is not the same as a refused request; those go to expectErrors.
struct Case {
  const char* request;
  const char* result; // JSON text of the expected result
};

// Compares the whole answer object, so an additional member beside "ok" and "result" fails the
// case too. Both sides are parsed JSON, which makes key order and the line breaks inside the raw
// strings irrelevant, while the order of array elements still counts.
void expectResults(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const Json got = answer(c.request);
    EXPECT_EQ(got, (Json{{"ok", true}, {"result", Json::parse(c.result)}})) << c.request << "\n  got " << got.dump();
  }
}

// Checks that each request is refused with an answer and not with an exception out of runBatch.
// The wording of the error is left open; it only has to be a string.
void expectErrors(const std::vector<const char*>& requests) {
  for (const char* request : requests) {
    const Json got = answer(request);
    // The default of true makes an answer without "ok" fail here instead of passing as a refusal.
    EXPECT_EQ(got.value("ok", true), false) << request << "\n  got " << got.dump();
    // The contains check must come first: got is const, and operator[] on a const object must not
    // be asked for a key it lacks.
    EXPECT_TRUE(got.contains("error") && got["error"].is_string()) << request;
  }
}

} // namespace

// Looks up names only and runs nothing. A new op has to be added to this list by hand, since an op
// that is in the table but not named here goes unnoticed.
TEST(TheoryOps, EveryOpOfTheTableIsThere) {
  for (const char* op :
       {"spell",       "pitchClass",  "isBlackKey", "detect",    "parse",          "pitchClasses",     "midiVoicing",
        "transpose",   "infer",       "bestKey",    "degree",    "romanName",      "scaleDegreeLabel", "suggestions",
        "chordName",   "templateRun", "voice",      "fingering", "fingeringMIDIs", "ringingMIDIs",     "placeNote",
        "romanNumeral"})
    EXPECT_TRUE(theoryOps().contains(op)) << op;
}

// Numbers outside 0 to 11 wrap around the octave instead of failing: pitch class -1 becomes 11, a
// B, and MIDI -2 becomes 10, a black key. Names are computed the same way, E# as 4 + 1 = 5 and Cb
// as 0 - 1, which wraps to 11. A note name that can't be read, lower case included, gives null and
// not an error.
TEST(TheoryOps, NoteNaming) {
  expectResults({
      {R"({"op":"spell","pitchClass":10,"keyTonic":"F"})", R"("Bb")"},
      {R"({"op":"spell","pitchClass":10,"keyTonic":""})", R"("A#")"},
      {R"({"op":"spell","pitchClass":-1,"keyTonic":"C"})", R"("B")"},
      {R"({"op":"spell","pitchClass":11,"keyTonic":"Cb"})", R"("B")"},
      {R"({"op":"pitchClass","noteName":"E#"})", "5"},
      {R"({"op":"pitchClass","noteName":"Cb"})", "11"},
      {R"({"op":"pitchClass","noteName":"H"})", "null"},
      {R"({"op":"pitchClass","noteName":"c"})", "null"},
      {R"({"op":"isBlackKey","midi":61})", "true"},
      {R"({"op":"isBlackKey","midi":-1})", "false"},
      {R"({"op":"isBlackKey","midi":-2})", "true"},
  });
  // Missing arguments and wrong JSON types are errors, unlike an unknown note name. 4294967296 is
  // 2 to the 32nd: cut down to 32 bits it would turn into 0, a valid pitch class, so it has to be
  // refused before any narrowing.
  expectErrors({
      R"({"op":"spell","pitchClass":10})",
      R"({"op":"spell","keyTonic":"C"})",
      R"({"op":"spell","pitchClass":"10","keyTonic":"C"})",
      R"({"op":"spell","pitchClass":1.5,"keyTonic":"C"})",
      R"({"op":"spell","pitchClass":4294967296,"keyTonic":"C"})",
      R"({"op":"spell","pitchClass":1,"keyTonic":null})",
      R"({"op":"pitchClass"})",
      R"({"op":"pitchClass","noteName":5})",
      R"({"op":"isBlackKey","midi":null})",
  });
}

// The optional "strict" argument: the strict theory when true, the answers of the standard rule when false, null or
// left out.
TEST(TheoryOps, StrictTheory) {
  // Several requests appear with and without strict to pin the difference. Pitch class 10 in D is
  // Bb under the strict theory and A# otherwise; A7 in C major is VI7 against vi, and Bb there is
  // bVII against null. In the detect case 48, 56, 63 the pitch classes are 0, 8, 3: the root is 8
  // and the lowest note is 0, hence the name Ab/C with the tones listed from the root.
  expectResults({
      {R"({"op":"spell","pitchClass":10,"keyTonic":"Dm","strict":true})", R"("Bb")"},
      {R"({"op":"spell","pitchClass":10,"keyTonic":"D","strict":true})", R"("Bb")"},
      {R"({"op":"spell","pitchClass":10,"keyTonic":"D","strict":false})", R"("A#")"},
      {R"({"op":"spell","pitchClass":10,"keyTonic":"D","strict":null})", R"("A#")"},
      {R"({"op":"spell","pitchClass":5,"keyTonic":"F#m","strict":true})", R"("E#")"},
      {R"({"op":"spell","pitchClass":10,"keyTonic":"H","strict":true})", R"("A#")"},
      {R"({"op":"detect","midis":[61,65,69],"keyTonic":"A","ignoreBass":false,"strict":true})",
       R"({"name":"C#aug","tonic":"C#","quality":"Augmented","pitchClasses":[1,5,9],
           "tones":[{"note":"C#","role":"Root"},{"note":"E#","role":"maj 3rd"},{"note":"A","role":"♯5"}]})"},
      {R"({"op":"detect","midis":[48,56,63],"keyTonic":"C","ignoreBass":false,"strict":true})",
       R"({"name":"Ab/C","tonic":"Ab","quality":"Major","pitchClasses":[8,0,3],
           "tones":[{"note":"Ab","role":"Root"},{"note":"C","role":"maj 3rd"},{"note":"Eb","role":"5th"}]})"},
      {R"({"op":"infer","name":"Ebm","strict":true})", R"({"tonic":"Eb","mode":"minor","locked":false})"},
      {R"({"op":"infer","name":null,"strict":true})", R"({"tonic":"C","mode":"major","locked":false})"},
      {R"({"op":"bestKey","names":["F#m","D","A","E"],"strict":true})",
       R"({"tonic":"F#","mode":"minor","locked":false})"},
      {R"({"op":"bestKey","names":["F#m","D","A","E"],"strict":false})",
       R"({"tonic":"Gb","mode":"minor","locked":false})"},
      {R"({"op":"romanNumeral","name":"A7","key":{"tonic":"C","mode":"major","locked":false},"strict":true})",
       R"("VI7")"},
      {R"({"op":"romanNumeral","name":"Bm7b5","key":{"tonic":"C","mode":"major","locked":false},"strict":true})",
       R"("viiø7")"},
      {R"({"op":"romanNumeral","name":"Bb","key":{"tonic":"C","mode":"major","locked":false},"strict":true})",
       R"("bVII")"},
      {R"({"op":"romanNumeral","name":"Bb","key":{"tonic":"C","mode":"major","locked":false}})", "null"},
      {R"({"op":"romanNumeral","name":"A7","key":{"tonic":"C","mode":"major","locked":false}})", R"("vi")"},
      {R"({"op":"romanNumeral","name":"E","key":{"tonic":"A","mode":"minor","locked":false},"strict":true})", R"("V")"},
      {R"({"op":"romanNumeral","name":"Hm","key":{"tonic":"C","mode":"major","locked":false},"strict":true})", "null"},
      {R"({"op":"suggestions","names":["Dm"],"key":{"tonic":"D","mode":"minor","locked":false},"limit":2,)"
       R"("strict":true})",
       R"([{"name":"Bb","roman":"VI"},{"name":"C","roman":"VII"}])"},
      {R"({"op":"suggestions","names":["Dm"],"key":{"tonic":"D","mode":"minor","locked":false},"limit":2})",
       R"([{"name":"A#","roman":"VI"},{"name":"C","roman":"VII"}])"},
      {R"({"op":"chordName","tonic":2,"mode":"minor","degree":5,"spellingKey":"Dm","strict":true})", R"("Bb")"},
  });
  // strict has to be a JSON boolean, so 1 and "yes" are refused even though null is accepted. The
  // last request shows that romanName doesn't take the argument at all: it is refused there and
  // not silently ignored, though mode and degree are valid.
  expectErrors({
      R"({"op":"spell","pitchClass":10,"keyTonic":"D","strict":"yes"})",
      R"({"op":"detect","midis":[60,64,67],"keyTonic":"C","ignoreBass":false,"strict":1})",
      R"({"op":"romanNumeral","name":"C","strict":true})",
      R"({"op":"romanNumeral","key":{"tonic":"C","mode":"major","locked":false}})",
      R"({"op":"romanNumeral","name":"C","key":{"tonic":"C","mode":"dorian","locked":false}})",
      R"({"op":"romanName","mode":"major","degree":1,"strict":true})",
  });
}

// Detection reduces the MIDI numbers to pitch classes and lists them from the root, whatever the
// order played: 52, 55, 60 are 4, 7, 0 and come back as 0, 4, 7. ignoreBass only drops the "/E"
// from the name. Too few notes, or notes that form no known chord, give null. Names that can't be
// read give an empty result of the op's own kind: null from parse, an empty list from pitchClasses
// and midiVoicing, the unchanged name from transpose. An unreadable bass, as in C/X, loses the
// bass but keeps the chord.
TEST(TheoryOps, ChordEngine) {
  expectResults({
      {R"({"op":"detect","midis":[52,55,60],"keyTonic":"C","ignoreBass":false})",
       R"({"name":"C/E","tonic":"C","quality":"Major","pitchClasses":[0,4,7],
           "tones":[{"note":"C","role":"Root"},{"note":"E","role":"maj 3rd"},{"note":"G","role":"5th"}]})"},
      {R"({"op":"detect","midis":[52,55,60],"keyTonic":"C","ignoreBass":true})",
       R"({"name":"C","tonic":"C","quality":"Major","pitchClasses":[0,4,7],
           "tones":[{"note":"C","role":"Root"},{"note":"E","role":"maj 3rd"},{"note":"G","role":"5th"}]})"},
      {R"({"op":"detect","midis":[60,63,66,69],"keyTonic":"Eb","ignoreBass":false})",
       R"({"name":"Cdim7","tonic":"C","quality":"Diminished","pitchClasses":[0,3,6,9],
           "tones":[{"note":"C","role":"Root"},{"note":"Eb","role":"min 3rd"},{"note":"Gb","role":"♭5"},
                    {"note":"A","role":"♭♭7"}]})"},
      {R"({"op":"detect","midis":[60,64],"keyTonic":"C","ignoreBass":false})", "null"},
      {R"({"op":"detect","midis":[],"keyTonic":"C","ignoreBass":false})", "null"},
      {R"({"op":"detect","midis":[60,61,62],"keyTonic":"C","ignoreBass":false})", "null"},
      {R"({"op":"parse","name":"F#m7/C#"})", R"({"root":6,"rootName":"F#","suffix":"m7","bass":1})"},
      {R"({"op":"parse","name":"C/X"})", R"({"root":0,"rootName":"C","suffix":"","bass":null})"},
      {R"({"op":"parse","name":"Hm"})", "null"},
      {R"({"op":"parse","name":""})", "null"},
      {R"({"op":"pitchClasses","name":"Gsus4"})", "[7,0,2]"},
      {R"({"op":"pitchClasses","name":"Cfoo"})", "[]"},
      {R"({"op":"midiVoicing","name":"Am7","around":4})", "[69,72,76,79]"},
      {R"({"op":"midiVoicing","name":"Hm","around":4})", "[]"},
      {R"({"op":"transpose","name":"Bb/D","semitones":2,"preferFlats":null})", R"("C/E")"},
      {R"({"op":"transpose","name":"Bb/D","semitones":2})", R"("C/E")"},
      {R"({"op":"transpose","name":"C","semitones":-1})", R"("B")"},
      {R"({"op":"transpose","name":"C","semitones":1,"preferFlats":true})", R"("Db")"},
      {R"({"op":"transpose","name":"Db","semitones":-1,"preferFlats":false})", R"("C")"},
      {R"({"op":"transpose","name":"Hm","semitones":3})", R"("Hm")"},
  });
  // ignoreBass is required, while preferFlats may be left out or null but must otherwise be a
  // boolean. One element of midis that is not an integer refuses the whole list. A null name is an
  // error for parse, though a string it can't read is a null result.
  expectErrors({
      R"({"op":"detect","midis":[52,55,60],"keyTonic":"C"})",
      R"({"op":"detect","midis":[52,55,60],"ignoreBass":false})",
      R"({"op":"detect","keyTonic":"C","ignoreBass":false})",
      R"({"op":"detect","midis":52,"keyTonic":"C","ignoreBass":false})",
      R"({"op":"detect","midis":[52,"E",60],"keyTonic":"C","ignoreBass":false})",
      R"({"op":"detect","midis":[52,55.5,60],"keyTonic":"C","ignoreBass":false})",
      R"({"op":"detect","midis":[52,55,60],"keyTonic":"C","ignoreBass":"no"})",
      R"({"op":"parse","name":null})",
      R"({"op":"midiVoicing","name":"C"})",
      R"({"op":"transpose","name":"C","semitones":1,"preferFlats":"yes"})",
      R"({"op":"transpose","name":"C"})",
  });
}

// Degrees count from 0. D over tonic 9 in minor is 2 - 9 + 12 = 5 semitones up, the fourth step of
// the scale, so degree 3; Bb is not in C major and gives null. scaleDegreeLabel counts from 1
// instead: MIDI 70 in D minor is 8 semitones above D and is labelled "6", while 71, at 9
// semitones, lies outside the natural minor scale. infer falls back to C major when the name is
// null, left out or unreadable.
TEST(TheoryOps, KeysDegreesAndNumerals) {
  expectResults({
      {R"({"op":"infer","name":"Ebm"})", R"({"tonic":"D#","mode":"minor","locked":false})"},
      {R"({"op":"infer","name":"Bb"})", R"({"tonic":"Bb","mode":"major","locked":false})"},
      {R"({"op":"infer","name":null})", R"({"tonic":"C","mode":"major","locked":false})"},
      {R"({"op":"infer"})", R"({"tonic":"C","mode":"major","locked":false})"},
      {R"({"op":"infer","name":"Hm"})", R"({"tonic":"C","mode":"major","locked":false})"},
      {R"({"op":"bestKey","names":[]})", R"({"tonic":"C","mode":"major","locked":false})"},
      {R"({"op":"bestKey","names":["F#m","D","A","E"]})", R"({"tonic":"Gb","mode":"minor","locked":false})"},
      {R"({"op":"bestKey","names":["Am","C"]})", R"({"tonic":"A","mode":"minor","locked":false})"},
      {R"({"op":"degree","name":"G7","tonic":0,"mode":"major"})", "4"},
      {R"({"op":"degree","name":"Bb","tonic":0,"mode":"major"})", "null"},
      {R"({"op":"degree","name":"D","tonic":9,"mode":"minor"})", "3"},
      {R"({"op":"romanName","mode":"major","degree":6})", R"("vii°")"},
      {R"({"op":"romanName","mode":"minor","degree":1})", R"("ii°")"},
      {R"({"op":"romanName","mode":"minor","degree":2})", R"("III")"},
      {R"({"op":"scaleDegreeLabel","midi":70,"key":{"tonic":"D","mode":"minor","locked":false}})", R"("6")"},
      {R"({"op":"scaleDegreeLabel","midi":71,"key":{"tonic":"D","mode":"minor","locked":true}})", "null"},
      {R"({"op":"scaleDegreeLabel","midi":60,"key":{"tonic":"H","mode":"major","locked":false}})", "null"},
  });
  // A degree must be 0 to 6; 2147483647 is the largest 32-bit int, where adding to the degree
  // before the check would overflow. Modes are matched exactly, so "Major" is refused, and a key
  // object needs tonic, mode and locked together.
  expectErrors({
      R"({"op":"infer","name":5})",
      R"({"op":"bestKey","names":"C"})",
      R"({"op":"bestKey","names":["C",5]})",
      R"({"op":"bestKey"})",
      R"({"op":"degree","name":"G","tonic":0,"mode":"Major"})",
      R"({"op":"degree","name":"G","mode":"major"})",
      R"({"op":"romanName","mode":"major","degree":7})",
      R"({"op":"romanName","mode":"major","degree":-1})",
      R"({"op":"romanName","mode":"major","degree":2147483647})",
      R"({"op":"romanName","mode":"dorian","degree":1})",
      R"({"op":"romanName","mode":"major"})",
      R"({"op":"scaleDegreeLabel","midi":60,"key":{"tonic":"C","mode":"major"}})",
      R"({"op":"scaleDegreeLabel","midi":60,"key":{"tonic":"C","mode":"lydian","locked":false}})",
      R"({"op":"scaleDegreeLabel","midi":60,"key":"C"})",
      R"({"op":"scaleDegreeLabel","midi":60})",
  });
}

// In the first case the six answers are the chords of C major without Am, the last name given. A
// limit of 0 or an empty list of names gives an empty list, not an error. chordName adds the scale
// step to the tonic: 2 + 8 = 10 for degree 5 in D minor, spelled A# here. voice returns ascending
// MIDI numbers and picks the inversion by the previous voicing: C, E, G is 55, 60, 64 on its own
// and 64, 67, 72 after a single 72.
TEST(TheoryOps, Suggestions) {
  expectResults({
      {R"({"op":"suggestions","names":["C","G","Am"],"key":{"tonic":"C","mode":"major","locked":false},"limit":6})",
       R"([{"name":"F","roman":"IV"},{"name":"Em","roman":"iii"},{"name":"Dm","roman":"ii"},
           {"name":"G","roman":"V"},{"name":"C","roman":"I"},{"name":"Bdim","roman":"vii°"}])"},
      {R"({"op":"suggestions","names":["Am","E"],"key":{"tonic":"A","mode":"minor","locked":false},"limit":2})",
       R"([{"name":"Am","roman":"i"},{"name":"F","roman":"VI"}])"},
      {R"({"op":"suggestions","names":["C"],"key":{"tonic":"C","mode":"major","locked":false},"limit":0})", "[]"},
      {R"({"op":"suggestions","names":[],"key":{"tonic":"C","mode":"major","locked":false},"limit":6})", "[]"},
      {R"({"op":"chordName","tonic":9,"mode":"minor","degree":1,"spellingKey":"A"})", R"("Bdim")"},
      {R"({"op":"chordName","tonic":5,"mode":"major","degree":3,"spellingKey":"F"})", R"("Bb")"},
      {R"({"op":"chordName","tonic":2,"mode":"minor","degree":5,"spellingKey":"D"})", R"("A#")"},
      {R"({"op":"templateRun","degrees":[0,4,5],"candidate":3,"templates":"major"})", "3"},
      {R"({"op":"templateRun","degrees":[0,6],"candidate":5,"templates":"minor"})", "2"},
      {R"({"op":"templateRun","degrees":[],"candidate":0,"templates":"major"})", "0"},
      {R"({"op":"voice","pitchClasses":[0,4,7],"after":null})", "[55,60,64]"},
      {R"({"op":"voice","pitchClasses":[0,4,7]})", "[55,60,64]"},
      {R"({"op":"voice","pitchClasses":[0,4,7],"after":[72]})", "[64,67,72]"},
      {R"({"op":"voice","pitchClasses":[6],"after":[]})", "[54]"},
  });
  // A limit of -1 is refused although 0 is valid. The templates are chosen by name, so a list of
  // degrees in their place is an error, and after may be null or absent but not a bare number.
  expectErrors({
      R"({"op":"suggestions","names":["C"],"key":{"tonic":"C","mode":"major","locked":false},"limit":-1})",
      R"({"op":"suggestions","names":["C"],"key":{"tonic":"C","mode":"major","locked":false}})",
      R"({"op":"suggestions","names":["C"],"key":"C major","limit":6})",
      R"({"op":"chordName","tonic":0,"mode":"major","degree":7,"spellingKey":"C"})",
      R"({"op":"chordName","tonic":0,"mode":"major","degree":-1,"spellingKey":"C"})",
      R"({"op":"chordName","tonic":0,"mode":"major","degree":1})",
      R"({"op":"templateRun","degrees":[0],"candidate":4,"templates":"dorian"})",
      R"({"op":"templateRun","degrees":[0],"candidate":4,"templates":[[0,4]]})",
      R"({"op":"voice","pitchClasses":[0,4,7],"after":72})",
      R"({"op":"voice","after":[72]})",
  });
}

// Frets and MIDI numbers run from the string tuned to 69 through 64 and 60 to 55, so fret 3 on the
// first gives 72. Four nulls ring nothing, but as soon as one string has a fret, the null ones
// sound open. placeNote gives 67 as fret 3 on the 64 string, although fret 7 on the 60 string
// would sound the same; 54 lies below the lowest open string and has no place.
TEST(TheoryOps, Ukulele) {
  expectResults({
      {R"({"op":"fingering","name":"C"})", "[3,0,0,0]"},
      {R"({"op":"fingering","name":"Bb"})", "[1,1,2,3]"},
      {R"({"op":"fingering","name":"Cfoo"})", "[null,null,null,null]"},
      {R"({"op":"fingeringMIDIs","name":"C"})", "[72,64,60,55]"},
      {R"({"op":"fingeringMIDIs","name":"Hm"})", "[]"},
      {R"({"op":"ringingMIDIs","frets":[null,null,null,null]})", "[]"},
      {R"({"op":"ringingMIDIs","frets":[null,null,0,null]})", "[69,64,60,55]"},
      {R"({"op":"ringingMIDIs","frets":[3,0,0,0]})", "[72,64,60,55]"},
      {R"({"op":"placeNote","midi":60})", R"({"string":2,"fret":0})"},
      {R"({"op":"placeNote","midi":67})", R"({"string":1,"fret":3})"},
      {R"({"op":"placeNote","midi":54})", "null"},
  });
  // The list must hold exactly four entries. A null entry is allowed inside it, but null in place
  // of the list is an error.
  expectErrors({
      R"({"op":"fingering"})",
      R"({"op":"ringingMIDIs","frets":[0,0,0]})",
      R"({"op":"ringingMIDIs","frets":[0,0,0,0,0]})",
      R"({"op":"ringingMIDIs","frets":[0,"x",0,0]})",
      R"({"op":"ringingMIDIs","frets":null})",
      R"({"op":"placeNote","midi":"C4"})",
  });
}

// Works on the raw output text because answer() parses it, which would hide both an escaped "°"
// and a line break inside an answer.
TEST(TheoryOps, OutputIsOneLinePerRequestWithUtf8Kept) {
  // The middle request has a degree out of range, to show that a refused request still gets its
  // own line and the ones after it are answered.
  std::istringstream in("{\"op\":\"romanName\",\"mode\":\"major\",\"degree\":6}\n"
                        "{\"op\":\"romanName\",\"mode\":\"major\",\"degree\":9}\n"
                        "{\"op\":\"pitchClass\",\"noteName\":\"C\"}\n");
  std::ostringstream out;
  runBatch(theoryOps(), in, out);
  std::istringstream lines(out.str());
  std::vector<std::string> answers;
  // An answer spread over several lines would be split here and raise the count checked next.
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  // ASSERT and not EXPECT, since the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], "{\"ok\":true,\"result\":\"vii°\"}");
  EXPECT_EQ(Json::parse(answers[1])["ok"], false);
  EXPECT_EQ(answers[2], "{\"ok\":true,\"result\":0}");
}

} // namespace zemtrio
