// Batch operations of the "Progressions" table of CLI.md: arguments by the engine's
// names, records in their stored JSON form, seeds as exact unsigned 64-bit integers.

#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"
#include "MelodyJson.h"
#include "UsageError.h"

#include "codec/JsonCoding.h"
#include "codec/ProgressionJson.h"
#include "codec/TheoryJson.h"
#include "progression/MelodyGenerator.h"
#include "progression/PlaybackRandom.h"
#include "progression/ProgressionLibrary.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionSequence.h"
#include "progression/StepVoicing.h"
#include "progression/TemplateRealization.h"
#include "theory/NoteNaming.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Guards against requests whose answer would not fit in memory.
constexpr std::int64_t maximumRandomCount = 1'000'000;
// The busiest figures (the island strum, the bass style's beats) play each note at most eight times a bar, and
// the advanced solo plays at most eight notes a bar.
constexpr std::size_t mostNotesPerBar = 8;

// Decodes the elements one at a time in request order, which matters because a step's place in the
// list is its bar. The key is handed to the list reader too, not just to the lookup.
std::vector<ProgressionStep> stepsArgument(const Json& request, const std::string& key) {
  return JsonArgs::read(request, key, [&](const Json& value) {
    std::vector<ProgressionStep> steps;
    for (const Json& step : JsonCoding::readList(value, key)) steps.push_back(fromJson<ProgressionStep>(step));
    return steps;
  });
}

KeyState keyArgument(const Json& request) { return JsonArgs::read(request, "key", fromJson<KeyState>); }

// Exact: a seed never passes through a double.
std::optional<std::uint64_t> optionalSeed(const Json& request, const std::string& key) {
  return JsonArgs::readOptional(request, key, [&](const Json& value) { return JsonCoding::readUInt64(value, key); });
}

Json stepsJson(const std::vector<ProgressionStep>& steps) {
  // Starts as an explicit array: a default Json is null, so an empty list of steps would otherwise
  // answer null instead of [].
  Json result = Json::array();
  for (const ProgressionStep& step : steps) result.push_back(toJson(step));
  return result;
}

Json planJson(const ProgressionPlaybackNotePlan& plan) {
  Json result = {{"midi", plan.midi},
                 {"offset", plan.offset},
                 {"endOffset", plan.endOffset},
                 {"velocity", plan.velocity},
                 {"layer", std::string(toString(plan.layer))}};
  // The gain is left out when the plan has none, so a reader can tell an absent gain from a gain
  // of zero.
  if (plan.gain) result["gain"] = *plan.gain;
  return result;
}

Json plansJson(const std::vector<ProgressionPlaybackNotePlan>& plans) {
  Json result = Json::array();
  for (const ProgressionPlaybackNotePlan& plan : plans) result.push_back(planJson(plan));
  return result;
}

// A note sink that writes each delivered bar as {at, plans}, spending the request's budget on the bar and its
// plans before it writes them.
class JsonSink : public ProgressionNoteSink {
public:
  // The budget is held by reference: it must outlive the sink, and what is spent here also counts
  // for every other user of the same budget.
  explicit JsonSink(AnswerBudget& budget) : budget_(budget) {}

  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override {
    // One for the bar and one for each plan, so a bar with 12 plans costs 13 and an empty bar
    // still costs 1.
    budget_.spend(1 + plans.size());
    bars_.push_back({{"at", barStart}, {"plans", plansJson(plans)}});
  }
  // Moves the bars out, so it is meant as the last call on a sink.
  Json take() { return std::move(bars_); }

private:
  AnswerBudget& budget_;
  // An array from the start, so that a call which delivers no bar answers [].
  Json bars_ = Json::array();
};

// The sequence makes a snapshot's whole solo at once, whether or not its bars are asked for: it is bounded like
// the answer of the melody op.
ProgressionPlaybackSnapshot snapshotValue(const Json& value, const std::string& what) {
  ProgressionPlaybackSnapshot snapshot;
  // The decoding error is rethrown as a usage error that starts with the caller's name for the
  // value, which tells the initial snapshot from one given in an action.
  try {
    snapshot = fromJson<ProgressionPlaybackSnapshot>(value);
  } catch (const DecodingError& error) {
    throw UsageError(what + ": " + error.what());
  }
  // A budget of its own, gone after this statement: the solo's notes are bounded but do not use up
  // the entries of the sequence's answer. 100 steps spend 800.
  AnswerBudget(AnswerBudget::records, "melody notes").spend(snapshot.steps.size() * mostNotesPerBar);
  return snapshot;
}

// Accepts integers and fractions alike and returns both as double. Callers test that the key is
// present first, since at() throws the JSON library's own exception for a missing one.
double numberIn(const Json& action, const std::string& key) {
  const Json& value = action.at(key);
  if (!value.is_number()) throw UsageError("\"" + key + "\" must be a number");
  return value.get<double>();
}

// Runs the actions in order on one sequence, so each sees the state the earlier ones left, and
// reordering them can change the answer. Every action adds exactly one result, so results[i]
// belongs to actions[i].
Json sequenceOp(const Json& request) {
  ProgressionSequence sequence(snapshotValue(JsonArgs::required(request, "snapshot"), "\"snapshot\""));
  const Json& actions = JsonArgs::required(request, "actions");
  if (!actions.is_array()) throw UsageError("\"actions\" must be a list");
  AnswerBudget budget(AnswerBudget::records, "entries (action results, bars and plans)");
  Json results = Json::array();
  for (const Json& action : actions) {
    // Exactly one key per action leaves no doubt about which operation is meant, and guarantees
    // that begin() below points at a key when the name is unknown.
    if (!action.is_object() || action.size() != 1)
      throw UsageError("each action must be one of {\"prepareThrough\": t}, {\"replaceSnapshot\": S}, "
                       "{\"barIndexAt\": s}");
    // Charges the action itself, so a long list of actions that deliver no bars is bounded too.
    // The bars and plans of prepareThrough are charged on top by the sink.
    budget.spend(1);
    if (action.contains("prepareThrough")) {
      // A new sink for each action, so that its result holds only the bars delivered during this
      // call; the budget behind it is shared by all of them.
      JsonSink sink(budget);
      sequence.prepare(numberIn(action, "prepareThrough"), sink);
      results.push_back(sink.take());
    } else if (action.contains("replaceSnapshot")) {
      sequence.replaceSnapshot(snapshotValue(action.at("replaceSnapshot"), "\"replaceSnapshot\""));
      // A null holds the action's place in the results, since replacing a snapshot has nothing to
      // report.
      results.push_back(nullptr);
    } else if (action.contains("barIndexAt")) {
      results.push_back(sequence.barIndex(numberIn(action, "barIndexAt")));
    } else {
      throw UsageError("unknown action " + JsonCoding::shownKey(action.begin().key()));
    }
  }
  return results;
}

Json randomOp(const Json& request) {
  PlaybackRandom random(JsonArgs::unsignedInteger(request, "seed"));
  const int count = JsonArgs::integer(request, "count");
  // Checked before the first draw. Both ends are allowed, and a count of 0 answers an empty list.
  if (count < 0 || count > maximumRandomCount) throw UsageError("\"count\" must be 0-1000000");
  Json values = Json::array();
  // All values come from one generator in turn, so the list shows the order of its draws.
  for (int i = 0; i < count; ++i) values.push_back(random.next());
  return values;
}

Json libraryOp(const Json&) {
  Json templates = Json::array();
  for (const ProgressionTemplate& entry : ProgressionLibrary::entries())
    templates.push_back(toJson(entry));
  return templates;
}

Json realizeOp(const Json& request) {
  // The degrees are indices from zero, 0 to 6 for the seven notes of a scale, and are checked
  // before the key is read.
  const std::vector<int> degrees = JsonArgs::integerList(request, "degrees");
  for (int degree : degrees)
    if (degree < 0 || degree > 6) throw UsageError("\"degrees\" must hold degree indices 0-6");
  // One step is counted for each degree, before any of them is built.
  AnswerBudget(AnswerBudget::records, "steps").spend(degrees.size());
  return stepsJson(SuggestionEngine::realize(degrees, keyArgument(request)));
}

Json templateOp(const Json& request) {
  const std::string id = JsonArgs::text(request, "id");
  const ProgressionTemplate* found = ProgressionLibrary::find(id);
  if (!found) throw UsageError("\"id\" must name a template of the library");
  const std::string tonic = JsonArgs::text(request, "tonic");
  // The pitch class serves only as a test that the name is valid; the tonic goes on as the text
  // given, so its spelling is kept.
  if (!NoteNaming::pitchClass(tonic)) throw UsageError("\"tonic\" must be a note name");
  // The mode is taken from the template, so the request names only a tonic.
  return stepsJson(ProgressionLibrary::realize(*found, {tonic, found->mode, false}, JsonArgs::theoryRules(request)));
}

Json stepVoicingOp(const Json& request) {
  const ProgressionStep step = JsonArgs::read(request, "step", fromJson<ProgressionStep>);
  // The voicing the engine returns converts directly to the JSON answer.
  return ChordEngine::midiVoicing(step, JsonArgs::integer(request, "around"));
}

Json accompanimentOp(const Json& request) {
  const std::vector<int> voicing = JsonArgs::integerList(request, "voicing");
  // Spends the upper bound before planning, not the number of plans that result: a voicing of 4
  // notes spends 32 even if the style plays fewer.
  AnswerBudget(AnswerBudget::records, "plans").spend(voicing.size() * mostNotesPerBar);
  return plansJson(ProgressionPlaybackPlanner::accompaniment(
      voicing, JsonArgs::integer(request, "rootPitchClass"), JsonArgs::number(request, "barDuration"),
      JsonArgs::enumeration(request, "style", pianoPlayStyleTexts), optionalSeed(request, "expressionSeed")));
}

Json ukuleleOp(const Json& request) {
  const std::vector<int> midis = JsonArgs::integerList(request, "midis");
  // The same bound as for the piano accompaniment: each note at most eight times a bar, so 4
  // strings spend 32.
  AnswerBudget(AnswerBudget::records, "plans").spend(midis.size() * mostNotesPerBar);
  return plansJson(ProgressionPlaybackPlanner::ukulele(
      midis, JsonArgs::number(request, "barDuration"), JsonArgs::enumeration(request, "style", ukuleleStyleTexts),
      optionalSeed(request, "expressionSeed"), JsonArgs::number(request, "velocity")));
}

Json melodyOp(const Json& request) {
  const std::vector<ProgressionStep> progression = stepsArgument(request, "progression");
  // Bounds the solo by its length before it is generated: 16 steps spend 128, whatever the
  // difficulty.
  AnswerBudget(AnswerBudget::records, "melody notes").spend(progression.size() * mostNotesPerBar);
  return melodyJson(MelodyGenerator::generate(progression, keyArgument(request),
                                              JsonArgs::enumeration(request, "difficulty", difficultyTexts),
                                              JsonArgs::unsignedInteger(request, "seed")));
}

} // namespace

// Enters each operation under its request name, with its argument names and its handler. The list
// also holds optional arguments such as expressionSeed, so a name a handler reads belongs here
// whether or not it must be given.
void addProgressionOps(BatchOpTable& ops) {
  ops["random"] = {{"seed", "count"}, randomOp};
  ops["library"] = {{}, libraryOp};
  ops["realize"] = {{"degrees", "key"}, realizeOp};
  // A template of the library in a tonic, as applying it makes it (strict: as its label names the chords).
  ops["template"] = {{"id", "tonic", "strict"}, templateOp};
  ops["stepVoicing"] = {{"step", "around"}, stepVoicingOp};
  ops["accompaniment"] = {{"voicing", "rootPitchClass", "barDuration", "style", "expressionSeed"}, accompanimentOp};
  ops["ukulele"] = {{"midis", "barDuration", "style", "expressionSeed", "velocity"}, ukuleleOp};
  ops["melody"] = {{"progression", "key", "difficulty", "seed"}, melodyOp};
  ops["sequence"] = {{"snapshot", "actions"}, sequenceOp};
}

} // namespace zemtrio
