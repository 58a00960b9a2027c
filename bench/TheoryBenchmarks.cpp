// Speed of the music-theory core on the work the application repeats on every redraw.
// Goals (median): detect of a four-note chord < 1 us; suggestions after eight chords < 5 us;
// Ukulele fingering of any of the 216 chord names (12 roots x 18 suffixes) < 100 us.
// The strict theory (TheoryRules::strict) beside the standard rule on the same work, per chord.

#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"
#include "theory/Ukulele.h"
#include "theory/VoiceLeading.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

const std::vector<std::string>& allChordNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> result;
    for (int root = 0; root < 12; ++root)
      for (const auto& pattern : ChordEngine::patterns())
        result.push_back(std::string(NoteNaming::sharpNames[static_cast<std::size_t>(root)]) + pattern.suffix);
    return result;
  }();
  return names;
}

const std::vector<std::string> eightChords = {"C", "Am", "F", "G", "Em", "Am", "Dm", "G"};

void ChordEngineDetectFourNotes(benchmark::State& state) {
  const std::vector<int> notes = {64, 67, 69, 72}; // Am7/E
  for (auto _ : state) benchmark::DoNotOptimize(ChordEngine::detect(notes, "C", false));
}
BENCHMARK(ChordEngineDetectFourNotes);

void ChordEngineDetectFourNotesIgnoringBass(benchmark::State& state) {
  const std::vector<int> notes = {64, 67, 69, 72};
  for (auto _ : state) benchmark::DoNotOptimize(ChordEngine::detect(notes, "C", true));
}
BENCHMARK(ChordEngineDetectFourNotesIgnoringBass);

// The chord of the four notes with every name spelled by the key's signature, the tones from the root.
void ChordEngineDetectFourNotesStrict(benchmark::State& state) {
  const std::vector<int> notes = {64, 67, 69, 72};
  for (auto _ : state) benchmark::DoNotOptimize(ChordEngine::detect(notes, "C", false, TheoryRules::strict));
}
BENCHMARK(ChordEngineDetectFourNotesStrict);

void ChordEngineDetectNoChord(benchmark::State& state) {
  const std::vector<int> notes = {60, 61, 62, 63};
  for (auto _ : state) benchmark::DoNotOptimize(ChordEngine::detect(notes, "C", false));
}
BENCHMARK(ChordEngineDetectNoChord);

void ChordEngineParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ChordEngine::parse("F#m7/C#"));
}
BENCHMARK(ChordEngineParse);

void SuggestionEngineSuggestionsAfterEightChords(benchmark::State& state) {
  const KeyState key{"C", KeyMode::major, false};
  for (auto _ : state) benchmark::DoNotOptimize(SuggestionEngine::suggestions(eightChords, key, 6));
}
BENCHMARK(SuggestionEngineSuggestionsAfterEightChords);

void SuggestionEngineSuggestionsAfterEightChordsStrict(benchmark::State& state) {
  const KeyState key{"C", KeyMode::major, false};
  for (auto _ : state)
    benchmark::DoNotOptimize(SuggestionEngine::suggestions(eightChords, key, 6, TheoryRules::strict));
}
BENCHMARK(SuggestionEngineSuggestionsAfterEightChordsStrict);

// The roman numeral of each of the 216 names in Eb major (argument 0: the standard rule, 1: strict), per name.
void SuggestionEngineRomanNumeralOf216Names(benchmark::State& state) {
  const auto& names = allChordNames();
  const KeyState key{"Eb", KeyMode::major, false};
  const TheoryRules rules = state.range(0) == 0 ? TheoryRules::standard : TheoryRules::strict;
  for (auto _ : state)
    for (const auto& name : names) benchmark::DoNotOptimize(SuggestionEngine::romanNumeral(name, key, rules));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  state.SetLabel(rules == TheoryRules::standard ? "standard" : "strict");
}
BENCHMARK(SuggestionEngineRomanNumeralOf216Names)->Arg(0)->Arg(1);

// Each of the 216 chords named from its root-position notes in Eb major (argument 0: standard, 1: strict), per chord.
void ChordEngineDetect216Chords(benchmark::State& state) {
  std::vector<std::vector<int>> voicings;
  for (const auto& name : allChordNames()) voicings.push_back(ChordEngine::midiVoicing(name, 3));
  const TheoryRules rules = state.range(0) == 0 ? TheoryRules::standard : TheoryRules::strict;
  for (auto _ : state)
    for (const auto& notes : voicings) benchmark::DoNotOptimize(ChordEngine::detect(notes, "Eb", false, rules));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(voicings.size()));
  state.SetLabel(rules == TheoryRules::standard ? "standard" : "strict");
}
BENCHMARK(ChordEngineDetect216Chords)->Arg(0)->Arg(1);

void KeyEngineBestKeyOfEightChords(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(KeyEngine::bestKey(eightChords));
}
BENCHMARK(KeyEngineBestKeyOfEightChords);

void VoiceLeadingVoiceAfterAChord(benchmark::State& state) {
  const std::vector<int> pitchClasses = {9, 0, 4, 7};
  const std::optional<std::vector<int>> previous = std::vector<int>{55, 60, 64};
  for (auto _ : state) benchmark::DoNotOptimize(VoiceLeading::voice(pitchClasses, previous));
}
BENCHMARK(VoiceLeadingVoiceAfterAChord);

// One instance per chord name (argument = index into the 216 names, label = the name).
void UkuleleFingering(benchmark::State& state) {
  const std::string& name = allChordNames()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(Ukulele::fingering(name));
  state.SetLabel(name);
}
BENCHMARK(UkuleleFingering)->DenseRange(0, 215);

// All 216 names in one iteration: the mean per name is this time / 216.
void UkuleleFingeringAll216(benchmark::State& state) {
  const auto& names = allChordNames();
  for (auto _ : state)
    for (const auto& name : names) benchmark::DoNotOptimize(Ukulele::fingering(name));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(UkuleleFingeringAll216);

} // namespace

} // namespace zemtrio
