// People commands of the looper and MIDI files: analyze (the chords and key of a MIDI file) and export-midi
// (a progression as it plays, written as a Standard MIDI File).

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "TerminalText.h"
#include "UsageError.h"

#include "codec/LoopJson.h"
#include "codec/TheoryJson.h"
#include "loops/LoopAnalyzer.h"
#include "loops/MIDIFileImport.h"
#include "midi/MIDIFileError.h"
#include "midi/MIDIStatus.h"
#include "midi/MIDITrackWriter.h"
#include "midi/StandardMIDIFile.h"
#include "progression/ProgressionSequence.h"
#include "theory/NoteNaming.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Files from this size on (some twenty minutes of dense playing) show their progress.
constexpr std::size_t longFileBytes = 64 * 1024;

// Progress goes to stderr, and only for a person watching a terminal.
bool showsProgress(std::size_t fileBytes) { return fileBytes >= longFileBytes && isatty(STDERR_FILENO); }

// Draws a bar of 20 cells, one for each 5%, so 50 gives 10 marks. percent must stay within 0 to
// 100, or a count of cells turns negative before its cast to size_t. The carriage return redraws
// over the previous state and the escape sequence erases what a longer stage name left behind.
void showProgress(bool shown, int percent, const char* stage) {
  if (!shown) return;
  const int filled = percent / 5;
  std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(20 - filled), ' ') << "] " << percent << "% " << stage << "\033[K"
            << std::flush;
}

void clearProgress(bool shown) {
  if (shown) std::cerr << "\r\033[K" << std::flush;
}

// Pads on the left to the given width, so 12.5 becomes two spaces and "12.500" in the segment
// table; width 0 gives the bare number for running text.
std::string seconds(double value, int width = 8) {
  char text[48];
  std::snprintf(text, sizeof text, "%*.3f", width, value);
  return text;
}

// Without a key the segments are not looked at: the answer is "no chords".
void printAnalysis(const LoopAnalysis& analysis, double bpm, double duration) {
  std::cout << "tempo " << bpm << " bpm, length " << seconds(duration, 0) << " s\n";
  if (!analysis.key) {
    std::cout << "no chords\n";
    return;
  }
  std::cout << "key " << analysis.key->tonic << ' ' << toString(analysis.key->mode) << '\n';
  for (const AnalyzedChordSegment& segment : analysis.chordSegments) {
    std::string name = segment.name;
    // Pads to 8 characters to align the numerals; the max keeps resize from cutting a longer name.
    name.resize(std::max<std::size_t>(name.size(), 8), ' ');
    std::cout << seconds(segment.start) << " - " << seconds(segment.end) << "  " << name << segment.roman.value_or("")
              << '\n';
  }
}

// Carries the progress flag along with the contents because it was decided from the byte count,
// which the caller no longer has.
struct ReadMIDIFile {
  MIDIFileContents contents;
  bool progressShown = false;
};

// A file that is not a MIDI file the reader can use is unreadable input. Its bytes are let go once read: the
// analysis needs only the events.
ReadMIDIFile readMIDIFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readInputFile(path);
  const bool progressShown = showsProgress(bytes.size());
  showProgress(progressShown, 0, "reading");
  try {
    return {MIDIFileImport::read(bytes), progressShown};
  } catch (const MIDIFileError& error) {
    // The bar is erased first so that the error message does not land on the same terminal line.
    clearProgress(progressShown);
    throw UsageError(path + ": " + error.what());
  }
}

int analyzeFile(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--bpm"}, {"--json"});
  if (line.positional().size() != 1) throw UsageError("name one MIDI file");
  const auto givenTempo = line.value("--bpm");
  // Read before the file is opened, so a bad tempo is refused without the work of reading. The 0
  // only fills the variable when no tempo was given, and is not used then.
  const double givenBpm = givenTempo ? readTempo(*givenTempo) : 0;
  const std::string& path = line.positional()[0];
  const auto [contents, progressShown] = readMIDIFile(path);
  // The slice grid follows the given tempo; the notes keep the times of the file's own tempo map.
  const double bpm = givenTempo ? givenBpm : contents.bpm;
  showProgress(progressShown, 50, "analysing");
  const LoopAnalysis analysis =
      LoopAnalyzer::analyze(MIDIFileImport::layers(contents), contents.duration, bpm, std::nullopt);
  clearProgress(progressShown);
  if (line.has("--json")) {
    const Json result = {{"bpm", bpm},
                         {"duration", contents.duration},
                         {"key", analysis.key ? toJson(*analysis.key) : Json(nullptr)},
                         {"chordSegments", JsonCoding::writeRecords(analysis.chordSegments)}};
    std::cout << result.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  } else {
    printAnalysis(analysis, bpm, contents.duration);
  }
  return 0;
}

// export-midi

constexpr std::uint16_t ticksPerQuarterNote = 480;
// 4 quarter notes of 480 ticks make 1920 ticks a bar.
constexpr std::uint64_t ticksPerBar = 4 * ticksPerQuarterNote; // progressions play in 4/4
constexpr int mostBars = 10'000;
// This and the four constants below are the type bytes of Standard MIDI File meta events.
constexpr std::uint8_t trackName = 0x03;
constexpr std::uint8_t marker = 0x06;
constexpr std::uint8_t setTempo = 0x51;
constexpr std::uint8_t timeSignature = 0x58;
constexpr std::uint8_t keySignature = 0x59;
// General MIDI programs: the ukulele samples are made from the nylon guitar.
constexpr std::uint8_t pianoProgram = 0;
constexpr std::uint8_t nylonGuitarProgram = 24;

// Collects the bars the sequencer prepares.
class BarCollector : public ProgressionNoteSink {
public:
  struct Bar {
    double start = 0;
    std::vector<ProgressionPlaybackNotePlan> plans;
  };

  // Keeps a copy of the plans, so the collected bars do not depend on the caller's vector.
  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override {
    bars.push_back({barStart, plans});
  }

  std::vector<Bar> bars;
};

// Runs the sequencer without a clock, asking each time for whatever is due by the start of its
// next bar, until enough bars have been collected.
std::vector<BarCollector::Bar> playedBars(const ProgressionPlaybackSnapshot& snapshot, int count) {
  ProgressionSequence sequence(snapshot);
  BarCollector collector;
  while (collector.bars.size() < static_cast<std::size_t>(count)) sequence.prepare(sequence.nextBarStart(), collector);
  // One prepare call may deliver more than one bar, so any surplus is cut off.
  collector.bars.resize(static_cast<std::size_t>(count));
  return collector.bars;
}

// Sharps (positive) or flats (negative) of the key signature; the tonic's own accidental picks the side.
std::int8_t keySignatureAccidentals(const KeyState& key) {
  // A minor key shares its signature with the major key three semitones higher: G minor (7)
  // becomes 10, B flat. A tonic that cannot be read counts as C.
  const int majorTonic = NoteNaming::pitchClass(key.tonic).value_or(0) + (key.mode == KeyMode::minor ? 3 : 0);
  // Multiplying by 7 modulo 12 turns semitones into steps on the circle of fifths. For G minor, 10
  // * 7 % 12 is 10, which the next line folds to -2, two flats.
  int fifths = majorTonic * 7 % 12;
  if (fifths > 6) fifths -= 12;
  const bool sharpTonic = key.tonic.find('#') != std::string::npos;
  const bool flatTonic = key.tonic.find('b') != std::string::npos;
  // C# major comes out as -5 and becomes 7 sharps, while Db major stays at -5. G# major would need
  // 8 sharps, more than a signature can hold, so it keeps the -4 of A flat.
  if (sharpTonic && fifths < 0 && fifths + 12 <= 7) fifths += 12;
  // The mirror case: Eb minor comes out as 6 and becomes -6, six flats.
  if (flatTonic && fifths > 0 && fifths - 12 >= -7) fifths -= 12;
  return static_cast<std::int8_t>(fifths);
}

// Builds the track without notes that comes first in the file: title, tempo, time and key
// signature at tick 0, then a marker with the chord name at each bar. The snapshot needs at least
// one step if there are bars, since the marker index is taken modulo the step count.
std::vector<std::uint8_t> conductorTrack(const ProgressionPlaybackSnapshot& snapshot,
                                         const std::vector<BarCollector::Bar>& bars, double bpm) {
  MIDITrackWriter track;
  std::string title;
  for (const ProgressionStep& step : snapshot.steps) title += (title.empty() ? "" : " ") + step.name;
  track.text(0, trackName, title);
  // Microseconds per quarter note, stored below as three bytes, highest first: 100 bpm gives
  // 600000, or 09 27 C0.
  const auto tempo = static_cast<std::uint32_t>(std::lround(60'000'000 / bpm));
  track.meta(0, setTempo,
             std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                                         static_cast<std::uint8_t>(tempo)});
  // The denominator is stored as a power of two, so 4, 2 means 4/4; then come 24 MIDI clocks per
  // metronome click and 8 thirty-second notes per quarter.
  track.meta(0, timeSignature, std::array<std::uint8_t, 4>{4, 2, 24, 8});
  // The cast keeps the two's complement form the file format expects: -2 becomes 0xFE.
  const auto accidentals = static_cast<std::uint8_t>(keySignatureAccidentals(snapshot.key));
  track.meta(0, keySignature, std::array<std::uint8_t, 2>{accidentals, snapshot.key.mode == KeyMode::minor});
  // The steps repeat when there are more bars than chords: with 4 steps, the fifth bar is marked
  // with the first chord again.
  for (std::size_t bar = 0; bar < bars.size(); ++bar)
    track.text(bar * ticksPerBar, marker, snapshot.steps[bar % snapshot.steps.size()].name);
  return track.finish(bars.size() * ticksPerBar);
}

// A note-on or note-off at an absolute tick, kept in this form so that the whole part can be
// sorted before it is written.
struct TrackNote {
  std::uint64_t tick = 0;
  bool isOn = false;
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
};

// Times before zero are held at tick 0, since the result is unsigned. At 100 bpm, 0.6 s is one
// quarter note, so 480 ticks.
std::uint64_t ticksAt(double seconds, double bpm) {
  return static_cast<std::uint64_t>(std::lround(std::max(seconds, 0.0) * bpm / 60 * ticksPerQuarterNote));
}

// One instrument part: the plans of one layer as notes on one channel, note-offs first at equal ticks.
std::vector<std::uint8_t> partTrack(const std::vector<BarCollector::Bar>& bars,
                                    ProgressionPlaybackNotePlan::Layer layer, const char* name, std::uint8_t channel,
                                    std::uint8_t program, double bpm) {
  std::vector<TrackNote> notes;
  for (const BarCollector::Bar& bar : bars) {
    for (const ProgressionPlaybackNotePlan& plan : bar.plans) {
      // The range check must come before the cast below, which would wrap a number such as 300 to
      // 44.
      if (plan.layer != layer || plan.endOffset <= plan.offset || plan.midi < 0 || plan.midi > 127) continue;
      const auto note = static_cast<std::uint8_t>(plan.midi);
      // At least 1, because a MIDI note-on with velocity 0 means note-off.
      const auto velocity = static_cast<std::uint8_t>(std::clamp<int>(plan.velocity, 1, 127));
      notes.push_back({ticksAt(bar.start + plan.offset, bpm), true, note, velocity});
      notes.push_back({ticksAt(bar.start + plan.endOffset, bpm), false, note, 0});
    }
  }
  // false sorts before true, so a pitch struck again on the tick where it ends is released first;
  // the other way round, the old note's end would silence the new one. The stable sort keeps the
  // planned order among equals.
  std::stable_sort(notes.begin(), notes.end(), [](const TrackNote& a, const TrackNote& b) {
    return std::tie(a.tick, a.isOn) < std::tie(b.tick, b.isOn);
  });
  MIDITrackWriter track;
  track.text(0, trackName, name);
  // A program change has a single data byte in MIDI; the 0 only fills the second argument.
  track.message(0, MIDIStatus::of(MIDIStatus::programChange, channel), program, 0);
  for (const TrackNote& note : notes)
    track.message(note.tick, MIDIStatus::of(note.isOn ? MIDIStatus::noteOn : MIDIStatus::noteOff, channel), note.note,
                  note.velocity);
  // Ends on the last bar line, the same tick as the conductor track.
  return track.finish(bars.size() * ticksPerBar);
}

int exportMidi(const std::vector<std::string>& args) {
  const CommandLine line(args,
                         {"--bpm", "--bars", "--style", "--instrument", "--ukulele-style", "--difficulty",
                          "--solo-loop", "--seed", "--key", "--mode", "--out"},
                         {"--melody", "--no-accompaniment"});
  const std::string out = line.required("--out");
  const ProgressionPlaybackSnapshot snapshot = readPlaybackSnapshot(line);
  // Without --bars the progression is written once through, one bar per step.
  const int barCount = line.intValue("--bars", static_cast<int>(snapshot.steps.size()));
  if (barCount < 1 || barCount > mostBars) throw UsageError("--bars must be between 1 and 10000");
  // The sequencer keeps the tempo within its range; the file's tempo is the one that plays.
  const double bpm = 240 / ProgressionSequence::barDuration(snapshot.bpm);
  // Collected once and shared by all the tracks, so the markers and both parts describe the same
  // performance.
  const auto bars = playedBars(snapshot, barCount);

  // The conductor track goes first because a format 1 file carries its tempo map in the first
  // track.
  std::vector<std::vector<std::uint8_t>> tracks = {conductorTrack(snapshot, bars, bpm)};
  const bool ukulele = snapshot.instrument == Instrument::ukulele;
  if (snapshot.accompaniment)
    tracks.push_back(partTrack(bars, ProgressionPlaybackNotePlan::Layer::accompaniment, ukulele ? "Ukulele" : "Piano",
                               0, ukulele ? nylonGuitarProgram : pianoProgram, bpm));
  // The melody has channel 1 to itself, so its program change leaves the accompaniment on channel
  // 0 alone.
  if (snapshot.melody)
    tracks.push_back(partTrack(bars, ProgressionPlaybackNotePlan::Layer::melody, "Melody", 1, pianoProgram, bpm));
  const OutputFile::Destination written = OutputFile::write(out, standardMIDIFile(1, ticksPerQuarterNote, tracks));
  OutputFile::report(written) << "wrote " << TerminalText::escaped(out) << ": " << barCount << " bars at " << bpm
                              << " bpm, key " << snapshot.key.tonic << ' ' << toString(snapshot.key.mode) << '\n';
  return 0;
}

} // namespace

// The usage strings repeat the options that each handler passes to CommandLine, so a new option
// has to be added in both places.
void addLoopCommands(CommandTable& commands) {
  commands["analyze"] = {"analyze FILE.mid [--bpm N] [--json]",
                         "The key and chords of a MIDI file, with roman numerals.", analyzeFile};
  commands["export-midi"] = {"export-midi [--bpm N] [--bars N] [--style S] [--instrument piano|ukulele] "
                             "[--ukulele-style S] [--melody] [--no-accompaniment] [--difficulty D] [--solo-loop L] "
                             "[--seed N] [--key T --mode M] --out FILE.mid CHORD...",
                             "Writes the progression as it plays (accompaniment and solo) as a Standard MIDI File.",
                             exportMidi};
}

} // namespace zemtrio
