/*
 * Formats a playback position, read against the snapshot it belongs to, as one line of text or as
 * a JSON object, and rewords the reason playback ended. Both formats look the chord up through the
 * same helper, so they agree on its name, and an index outside the snapshot's steps yields an
 * empty name. The text splits the sounding notes into accompaniment and melody, while the JSON
 * gives the full sounding set beside the melody. Nothing is kept between calls.
 */
#include "PlayStatus.h"

#include "NoteArgument.h"

#include "playback/NativeAudioEngine.h"
#include "playback/ProgressionAudioTransport.h"

#include <array>
#include <utility>
#include <vector>

namespace zemtrio {

namespace PlayStatus {

namespace {

std::string chordOf(const ProgressionPosition& position, const ProgressionPlaybackSnapshot& snapshot) {
  // A negative barIndex turns into a huge unsigned value here, so the one comparison below rejects
  // it as well as an index past the last step.
  const auto index = static_cast<std::size_t>(position.barIndex);
  return index < snapshot.steps.size() ? snapshot.steps[index].name : std::string();
}

std::string spelled(const std::set<int>& notes, const std::string& keyTonic) {
  std::string text;
  // A set iterates in ascending order, so the notes read from lowest to highest.
  for (int midi : notes) {
    if (!text.empty()) text.append(" ");
    text.append(noteNameWithOctave(midi, keyTonic));
  }
  return text;
}

} // namespace

// Appended piece by piece: GCC at -O3 warns falsely about concatenated temporaries.
std::string line(const ProgressionPosition& position, const ProgressionPlaybackSnapshot& snapshot) {
  // Melody notes are taken out so that they are not shown twice: sounding 55 59 62 74 with melody
  // 74 leaves 55 59 62 before the bar.
  std::set<int> accompaniment;
  for (int midi : position.sounding)
    if (!position.melody.contains(midi)) accompaniment.insert(midi);
  std::string text = "Bar ";
  // barIndex counts from zero, so index 1 of four steps shows as 2/4.
  text.append(std::to_string(position.barIndex + 1)).append("/").append(std::to_string(snapshot.steps.size()));
  text.append("  ").append(chordOf(position, snapshot));
  const std::string chordNotes = spelled(accompaniment, snapshot.key.tonic);
  if (!chordNotes.empty()) text.append("  ").append(chordNotes);
  if (!position.melody.empty()) text.append(" | ").append(spelled(position.melody, snapshot.key.tonic));
  return text;
}

nlohmann::ordered_json json(const ProgressionPosition& position, const ProgressionPlaybackSnapshot& snapshot,
                            double time) {
  return {{"time", time},
          {"barIndex", position.barIndex},
          {"chord", chordOf(position, snapshot)},
          {"sounding", std::vector<int>(position.sounding.begin(), position.sounding.end())},
          {"melody", std::vector<int>(position.melody.begin(), position.melody.end())}};
}

std::string endedBecause(const std::string& reason) {
  // The keys are compared as whole strings, so each must be the very text the engine or transport
  // reports; a partial match does not count.
  const std::array<std::pair<std::string, const char*>, 6> words = {{
      {ProgressionAudioTransport::couldNotKeepUp,
       "the sound could not be prepared in time (the computer was too busy); playback ended"},
      {ProgressionAudioTransport::ukuleleNotLoaded, "the ukulele samples were not loaded in time; playback ended"},
      {ProgressionAudioTransport::couldNotPrepare, "there was not enough memory to prepare the sound; playback ended"},
      {NativeAudioEngine::pianoNotLoaded.localizedDescription(), "the piano samples could not be loaded"},
      {NativeAudioEngine::ukuleleNotLoaded.localizedDescription(), "the ukulele samples could not be loaded"},
      {NativeAudioEngine::outputUnavailable.localizedDescription(), "the audio server has no output to play on"},
  }};
  for (const auto& [appWords, ours] : words)
    if (reason == appWords) return ours;
  return reason;
}

} // namespace PlayStatus

} // namespace zemtrio
