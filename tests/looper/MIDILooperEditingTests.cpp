// The edits of the loop and of the next recording: tap tempo, playback source, quantization with preview and undo,
// undoing and deleting overdubs, muting, chord names, loading and clearing.

#include "LooperTestFixture.h"

#include "loops/LoopTestSupport.h"

#include "loops/Quantizer.h"
#include "theory/SuggestionEngine.h"

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;
using namespace LoopTestSupport;

// The stem is tied to its layer by layerID alone, which is how a test can expect a layer and its
// stem to go together. The filename is just text here: no audio is written.
AudioStemReference stemOf(const Uuid& layerID) {
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.layerID = layerID;
  stem.relativeFilename = "Loops/loop/" + layerID.text() + ".m4a";
  return stem;
}

// Two bars at 120 with notes off the grid, a base and two overdubs; stems when asked.
SavedLoop layeredLoop(bool withStems) {
  // The loop and stem ids are random, so two calls give loops that never compare equal. A test
  // that compares before and after must keep the copy it loaded.
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 4;
  std::vector<TimedMIDIEvent> base;
  addNote(base, 60, 0.03, 0.9);
  addNote(base, 64, 1.04, 1.8);
  loop.layers.push_back(layer(base));
  std::vector<TimedMIDIEvent> first;
  addNote(first, 67, 2.02, 2.5);
  loop.layers.push_back(layer(first, false, "Overdub 1"));
  std::vector<TimedMIDIEvent> second;
  addNote(second, 72, 3.1, 3.4);
  loop.layers.push_back(layer(second, false, "Overdub 2"));
  if (withStems) {
    // audioStems is an optional list: it has to be created before stems go in, and without stems
    // it stays unset rather than empty.
    loop.audioStems.emplace();
    for (const LoopLayer& each : loop.layers) loop.audioStems->push_back(stemOf(each.id));
  }
  return loop;
}

// Times in stored order, leaving out ids and bytes, so a quantized layer can be compared with one
// built separately.
std::vector<double> timesOf(const LoopLayer& layer) {
  std::vector<double> times;
  for (const TimedMIDIEvent& each : layer.events) times.push_back(each.time);
  return times;
}

} // namespace

TEST_F(LooperTest, TapTempoFollowsTheLastSixTapsAndRestartsAfterAPause) {
  struct Case {
    const char* name;
    std::vector<double> taps;
    double bpm;
  };
  // Half a second between taps is 60 / 0.5 = 120. The 3 s gap before 4.5 is not averaged in: that
  // would give 4 intervals over 4.5 s, about 53. Of eight taps the last six span 2 to 4.5, five
  // intervals of 0.5; a mean over all eight would give about 93. Taps 0.1 s apart would be 600 and
  // are held to 260.
  const std::vector<Case> cases = {
      {"four taps half a second apart", {0, 0.5, 1, 1.5}, 120},
      {"a pause restarts the measurement", {0, 0.5, 1, 1.5, 4.5}, 120},
      {"only the last six count", {0, 1, 2, 2.5, 3, 3.5, 4, 4.5}, 120},
      {"fast taps stop at 260", {0, 0.1, 0.2}, 260},
      {"slow taps stop at 30", {0, 2, 4}, 30},
      {"one tap changes nothing", {0}, 100},
  };
  for (const Case& tapCase : cases) {
    SCOPED_TRACE(tapCase.name);
    // Each case gets a new looper because the clock runs on: the first tap of a case falls at the
    // very instant of the last tap of the case before, and would be measured with it. The 100 set
    // next is the value a lone tap must leave alone.
    looper = MIDILooper::make(*midi, audio, main, scheduling, clock);
    looper->setBpm(100);
    const double begin = now();
    for (const double tap : tapCase.taps) {
      advanceTo(begin + tap);
      looper->tapTempo();
    }
    EXPECT_NEAR(looper->bpm(), tapCase.bpm, 1e-6);
  }
}

// Comparing the whole loop shows that a refused change leaves nothing behind, not even a stored
// choice. With stems the source is unset and audio is what counts, so asking for audio stores
// nothing either.
TEST_F(LooperTest, ThePlaybackSourceChangesOnlyForALoopWithStems) {
  looper->replaceCurrentLoop(layeredLoop(false));
  const SavedLoop withoutStems = *looper->currentLoop();
  looper->setPlaybackSource(LoopPlaybackSource::audio);
  EXPECT_EQ(*looper->currentLoop(), withoutStems);

  looper->replaceCurrentLoop(layeredLoop(true));
  looper->setPlaybackSource(LoopPlaybackSource::audio);
  EXPECT_FALSE(looper->currentLoop()->playbackSource) << "audio is already the effective source";
  looper->playPauseTapped();
  // Forgets the calls made by loading and starting, so that the comparison below sees just what
  // the switch to MIDI asks of the engine.
  audio.calls.clear();
  looper->setPlaybackSource(LoopPlaybackSource::midi);
  EXPECT_EQ(looper->currentLoop()->playbackSource, LoopPlaybackSource::midi);
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"stopLoop"}));
  looper->setPlaybackSource(LoopPlaybackSource::audio);
  // rfind from position 0 is a prefix test: the fake appends the start position to "startLoop",
  // and that number does not matter here.
  EXPECT_EQ(audio.calls.back().rfind("startLoop", 0), 0U);
}

TEST_F(LooperTest, QuantizationPreviewsFromTheRecordingAndUndoesInOneStep) {
  const SavedLoop loop = layeredLoop(false);
  looper->replaceCurrentLoop(loop);
  looper->previewQuantization(0.5);
  ASSERT_TRUE(looper->quantizationPreview());
  looper->previewQuantization(1.0);
  EXPECT_EQ(looper->currentLoop()->layers, loop.layers) << "a preview leaves the layers";
  looper->applyQuantization();
  EXPECT_TRUE(looper->canUndoQuantization());
  EXPECT_FALSE(looper->quantizationPreview());
  // The expected times come from the events as loaded, not from the looper, whose first preview at
  // 0.5 must leave no trace in the result.
  const std::vector<TimedMIDIEvent> fully = Quantizer::quantize(loop.layers[0].events, loop.bpm, loop.duration, 1, 4);
  EXPECT_EQ(timesOf(looper->currentLoop()->layers[0]), timesOf(layer(fully))) << "strength 1 from the recording";

  // A second application on top of the first. The undo has to go back to the layers as loaded, not
  // to the state between the two, and then there is nothing left to undo.
  looper->previewQuantization(0.5);
  looper->applyQuantization();
  looper->undoQuantization();
  EXPECT_EQ(looper->currentLoop()->layers, loop.layers) << "two applications undone at once";
  EXPECT_FALSE(looper->canUndoQuantization());
}

TEST_F(LooperTest, AudioPlaybackRefusesAPreview) {
  looper->replaceCurrentLoop(layeredLoop(true));
  // No source was chosen and the loop has stems, so this plays audio, which a preview of moved
  // MIDI notes could not change.
  looper->playPauseTapped();
  looper->previewQuantization(1);
  EXPECT_FALSE(looper->quantizationPreview());
}

TEST_F(LooperTest, UndoingOverdubsRemovesTheLastOneAndItsStem) {
  const SavedLoop loop = layeredLoop(true);
  looper->replaceCurrentLoop(loop);
  looper->previewQuantization(1);
  looper->undoLastOverdub();
  ASSERT_EQ(looper->currentLoop()->layers.size(), 2U);
  EXPECT_EQ(looper->currentLoop()->layers[1].name, "Overdub 1");
  EXPECT_EQ(looper->currentLoop()->audioStems->size(), 2U);
  looper->undoLastOverdub();
  const SavedLoop baseOnly = *looper->currentLoop();
  EXPECT_EQ(baseOnly.layers.size(), 1U);

  // MIDI is chosen first so that a preview can open at all. The undo that follows finds just the
  // base: it must keep the layer and still close the preview.
  looper->setPlaybackSource(LoopPlaybackSource::midi);
  looper->previewQuantization(1);
  ASSERT_TRUE(looper->quantizationPreview());
  looper->undoLastOverdub();
  EXPECT_EQ(looper->currentLoop()->layers.size(), 1U) << "the base is never undone";
  EXPECT_FALSE(looper->quantizationPreview()) << "but the preview is dropped";
}

TEST_F(LooperTest, DeletingALayerRemovesItsStemButNeverTheBase) {
  const SavedLoop loop = layeredLoop(true);
  looper->replaceCurrentLoop(loop);
  // Deletes the middle layer of three, so that removing by id differs from removing the last:
  // "Overdub 2" moves down to index 1. The base's id and an unknown id are then both ignored.
  looper->deleteLayer(loop.layers[1].id);
  ASSERT_EQ(looper->currentLoop()->layers.size(), 2U);
  EXPECT_EQ(looper->currentLoop()->layers[1].id, loop.layers[2].id);
  EXPECT_EQ(looper->currentLoop()->audioStems->size(), 2U);
  looper->deleteLayer(loop.layers[0].id);
  looper->deleteLayer(Uuid::random());
  EXPECT_EQ(looper->currentLoop()->layers.size(), 2U);
}

TEST_F(LooperTest, MutingTheOnlyLayerSilencesPlaybackAndUnmutingBringsItBack) {
  SavedLoop loop = layeredLoop(false);
  loop.layers.resize(1);
  looper->replaceCurrentLoop(loop);
  looper->playPauseTapped();
  looper->toggleMute(loop.layers[0].id);
  EXPECT_TRUE(looper->currentLoop()->layers[0].muted);
  EXPECT_TRUE(looper->currentLoop()->chordSegments.empty()) << "nothing audible, nothing named";
  // sent() leaves panics out, so the silencing that comes with a mute does not disturb the count.
  // The 4 s that follow are one whole loop, in which each note would have come round once.
  const std::size_t before = sent().size();
  clock.advance(4);
  EXPECT_EQ(sent().size(), before);
  looper->toggleMute(loop.layers[0].id);
  clock.advance(4);
  EXPECT_GT(sent().size(), before);
}

TEST_F(LooperTest, RenamingAChordKeepsOnlyReadableNamesWithTheirRomanNumeral) {
  SavedLoop loop = layeredLoop(false);
  AnalyzedChordSegment segment;
  segment.id = Uuid::random();
  segment.name = "C";
  segment.roman = "I";
  segment.end = 2;
  loop.chordSegments = {segment};
  // With no key in the loop a numeral is still expected, read in a major mode. The name is stored
  // without the blanks and line break around it.
  loop.key.reset();
  looper->replaceCurrentLoop(loop);
  looper->updateChordSegment(segment.id, "  G7 \n");
  EXPECT_EQ(looper->currentLoop()->chordSegments[0].name, "G7");
  EXPECT_EQ(looper->currentLoop()->chordSegments[0].roman, SuggestionEngine::romanName(KeyMode::major, 4));
  const SavedLoop renamed = *looper->currentLoop();
  looper->updateChordSegment(segment.id, "not a chord");
  looper->updateChordSegment(Uuid::random(), "Am");
  EXPECT_EQ(*looper->currentLoop(), renamed);
}

TEST_F(LooperTest, ANewRecordingNeverRestoresThePreviousLoopsLayers) {
  looper->replaceCurrentLoop(layeredLoop(false));
  looper->previewQuantization(1);
  looper->applyQuantization();
  ASSERT_TRUE(looper->canUndoQuantization());
  looper->clearLoop();
  record({{0, 0x90, 60, 100}, {1, 0x80, 60, 0}}, 1.5);
  const SavedLoop recorded = *looper->currentLoop();
  // The undo state belonged to the cleared loop. Had it survived, this call would put that loop's
  // layers in place of the new take.
  looper->undoQuantization();
  EXPECT_EQ(looper->currentLoop()->layers, recorded.layers);

  looper->stopPlayback();
  looper->previewQuantization(1);
  looper->applyQuantization();
  looper->recordTapped(); // a new recording over the applied quantization
  // Ends the take at once, with no note played. record() has already switched the count-in off, so
  // the two taps are a start and a stop.
  looper->recordTapped();
  EXPECT_FALSE(looper->canUndoQuantization());
}

TEST_F(LooperTest, LoadingAndClearingALoopStopEverything) {
  const SavedLoop loop = layeredLoop(false);
  // A tempo other than the loop's 70, so the check below proves that loading replaces the looper's
  // own setting.
  looper->setBpm(140);
  SavedLoop slow = loop;
  slow.bpm = 70;
  slow.meter = MusicalMeter::threeFour;
  looper->replaceCurrentLoop(slow);
  EXPECT_EQ(looper->bpm(), 70);
  EXPECT_EQ(looper->meter(), MusicalMeter::threeFour);
  looper->playPauseTapped();
  clock.advance(1);
  looper->clearLoop();
  EXPECT_FALSE(looper->currentLoop());
  EXPECT_EQ(looper->playhead(), 0);
  EXPECT_EQ(phase(), Phase::idle);
  const std::size_t before = sent().size();
  clock.advance(4);
  EXPECT_EQ(sent().size(), before);
  looper->playPauseTapped();
  EXPECT_EQ(phase(), Phase::idle) << "nothing to play";
}

} // namespace zemtrio
