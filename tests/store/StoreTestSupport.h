/*
 * Builds loops, progressions and files for tests, and measures encoded loops without storing them.
 * The larger builders start from the smaller ones: a loop is made of layers, a layer of two
 * events, and the dense loop is an ordinary loop whose events are replaced. The ids set here are
 * drawn at random on each call, so a test has to keep the object it built and compare against
 * that, not against a second call.
 */
#pragma once

#include "codec/StoreEncoding.h"
#include "loops/SavedLoop.h"
#include "progression/SavedProgression.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Records and files for the store's tests.
namespace StoreTestSupport {

inline TimedMIDIEvent event(double time, int status, int note, int velocity) {
  return {Uuid::random(), time, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
          static_cast<std::uint8_t>(velocity)};
}

inline LoopLayer layer(const std::string& name, int note) {
  return {Uuid::random(), name, {event(0, 0x90, note, 100), event(0.5, 0x80, note, 0)}, false, name == "Base"};
}

// A two-layer loop without audio.
inline SavedLoop loop(const std::string& name) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = name;
  loop.createdAt = Date{735000000.25};
  loop.updatedAt = Date{735000100.125};
  loop.bpm = 96;
  loop.meter = MusicalMeter::threeFour;
  loop.duration = 1.875;
  loop.layers = {layer("Base", 60), layer("Overdub 1", 64)};
  loop.key = KeyState{"A", KeyMode::minor, false};
  loop.chordSegments = {{Uuid::random(), 0, 1.875, "Am", std::string("i")}};
  return loop;
}

inline AudioStemReference stem(const SavedLoop& loop, const LoopLayer& layer) {
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.layerID = layer.id;
  stem.relativeFilename = "Loops/" + loop.id.text() + "/" + layer.id.text() + ".m4a";
  stem.format = "m4a/aac";
  stem.sampleRate = 48000;
  stem.channels = 2;
  // 90000 frames at 48000 per second make 1.875 seconds, the duration loop() sets; the count is
  // fixed and does not follow a loop of another length.
  stem.frameCount = 90000;
  stem.logicalDuration = loop.duration;
  stem.tailDuration = 0.02;
  stem.alignmentOffset = 0.125;
  return stem;
}

// A loop of `count` events in one layer; copies of it (copied()) encode to the same number of bytes.
inline SavedLoop loopOfEvents(const std::string& name, std::size_t count) {
  SavedLoop result = loop(name);
  // Events lie 0.001 apart and the loop ends past the last one: 1000 events run to 0.999 in a loop
  // of 2.
  result.duration = static_cast<double>(count) * 0.001 + 1;
  result.layers.resize(1);
  std::vector<TimedMIDIEvent>& events = result.layers.front().events;
  events.clear();
  events.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    events.push_back(event(static_cast<double>(i) * 0.001, i % 2 ? 0x80 : 0x90, 60, i % 2 ? 0 : 100));
  return result;
}

// Draws new ids for the loop, its layers, events and chord segments after a full copy. Names and
// times stay, so copies can sit in one store without sharing these ids.
inline SavedLoop copied(const SavedLoop& original) {
  SavedLoop copy = original;
  copy.id = Uuid::random();
  for (LoopLayer& layer : copy.layers) {
    layer.id = Uuid::random();
    for (TimedMIDIEvent& each : layer.events) each.id = Uuid::random();
  }
  for (AnalyzedChordSegment& segment : copy.chordSegments) segment.id = Uuid::random();
  return copy;
}

// What the encoder hands on for a loops file: how many bytes, in how many pieces.
struct Written {
  std::uintmax_t bytes = 0;
  std::size_t pieces = 0;
  std::size_t largestPiece = 0;
};

// Adds up the pieces as the encoder hands them over and keeps none, so measuring a very large
// store needs no buffer of that size here.
inline Written written(const std::vector<SavedLoop>& loops) {
  Written result;
  StoreEncoding::writeLoops(loops, [&](std::string_view piece) {
    result.bytes += piece.size();
    ++result.pieces;
    result.largestPiece = std::max(result.largestPiece, piece.size());
  });
  return result;
}

inline SavedProgression progression(const std::string& name, std::vector<std::string> chords) {
  SavedProgression progression;
  progression.name = name;
  progression.tonic = "G";
  for (std::string& chord : chords) {
    ProgressionStep step;
    step.name = std::move(chord);
    progression.steps.push_back(std::move(step));
  }
  progression.updatedAt = Date{736000000.5};
  return progression;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, before the function returns; an
  // existing file is overwritten.
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace StoreTestSupport

} // namespace zemtrio
