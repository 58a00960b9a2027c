// Playing a progression: one chord a bar (2 s at 120 in 4/4), through the keyboard's own sound when the piano
// plays and a keyboard can receive, else through the speakers; stopping; and a start that cannot be heard.

#include "Story.h"

#include <stdexcept>

namespace zemtrio {

namespace {

// The two levels are a factor of ten apart and are compared with the largest absolute sample, so a
// peak between them, such as 0.0005, passes neither check instead of counting as sound or as
// silence.
constexpr float audible = 0.001F;
constexpr float silent = 0.0001F;

// Channel 1 note-ons, by their status byte.
std::size_t channelOneNoteOns(const std::vector<Story::Sent>& noteOns) {
  // The whole status byte is compared, so a note-on for another channel (0x91 to 0x9F) is left
  // out. Comparing this count with the size of the list then shows whether any note strayed to
  // another channel.
  return static_cast<std::size_t>(
      std::count_if(noteOns.begin(), noteOns.end(), [](const Story::Sent& sent) { return sent.bytes[0] == 0x90; }));
}

} // namespace

// The checks fall in the middle of bars: with two-second bars, 1 s lies in bar 0, 3 s in bar 1 and
// 5 s in bar 2. A full second on either side keeps a small scheduling delay from changing the
// index that is read.
TEST(PlayingProgressions, ThePianoPlaysOnTheKeyboardAndEverythingElseThroughTheSpeakers) {
  struct Case {
    const char* what;
    bool keyboard;
    Instrument instrument;
    bool onTheKeyboard;
  };
  const Case cases[] = {
      {"piano with a keyboard that receives", true, Instrument::piano, true},
      {"piano without a keyboard", false, Instrument::piano, false},
      {"ukulele with a keyboard that receives", true, Instrument::ukulele, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    // A story starts with the virtual keyboard plugged in, so only the case without one has to
    // act.
    if (!c.keyboard) story.session.unplug();
    story.model().switchInstrument(c.instrument);
    story.model().applyTemplate(Story::libraryTemplate("axis"));
    // The half second lets anything set off by the setup finish. The read below is made only to
    // throw away the samples heard so far, and the mark does the same for the keyboard's log, so
    // both later measurements cover playback alone.
    story.wait(0.5);
    story.loudestHeard();
    const std::size_t mark = story.keyboardMark();

    story.model().toggleProgressionPlayback();
    EXPECT_TRUE(story.model().isProgressionPlaying());
    story.wait(1);
    EXPECT_EQ(story.model().progressionPlayIndex(), 0);
    EXPECT_FALSE(story.model().progressionSoundingMIDIs().empty()) << "the first chord's notes light up";
    story.wait(2);
    EXPECT_EQ(story.model().progressionPlayIndex(), 1) << "a bar is two seconds";
    story.wait(2);
    EXPECT_EQ(story.model().progressionPlayIndex(), 2);
    EXPECT_TRUE(story.model().isProgressionPlaying());
    EXPECT_FALSE(story.model().errorMessage());

    // Reading the loudest sample also empties what was heard, so it is read once and kept for
    // whichever branch needs it.
    const float loudest = story.loudestHeard();
    const std::vector<Story::Sent> noteOns = story.noteOnsSince(mark);
    if (c.onTheKeyboard) {
      // Without this check the next one would also pass with nothing played, as 0 equals 0.
      EXPECT_GT(noteOns.size(), 0U);
      EXPECT_EQ(channelOneNoteOns(noteOns), noteOns.size()) << "every note on channel 1";
      EXPECT_LT(loudest, silent) << "the speakers stay quiet";
    } else {
      EXPECT_TRUE(noteOns.empty()) << "nothing is played on the keyboard";
      EXPECT_GT(loudest, audible) << "the progression is heard";
    }
  }
}

TEST(PlayingProgressions, StoppingSilencesTheKeyboardAndReturnsToTheFirstBar) {
  Story story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().toggleProgressionPlayback();
  // Half a second into the second bar the index is 1, which makes the return to 0 after stopping
  // visible. Stopping within the first bar would prove nothing about the index.
  story.wait(2.5);
  ASSERT_EQ(story.model().progressionPlayIndex(), 1);

  // The mark comes before the stop, so the releases that stopping sends are counted.
  const std::size_t mark = story.keyboardMark();
  story.model().toggleProgressionPlayback();
  // These four checks run before the clock moves: the model's state must be cleared within the
  // call itself. Only the messages to the keyboard are given time to arrive, by the short wait
  // that follows.
  EXPECT_FALSE(story.model().isProgressionPlaying());
  EXPECT_EQ(story.model().progressionPlayIndex(), 0);
  EXPECT_TRUE(story.model().progressionSoundingMIDIs().empty());
  EXPECT_TRUE(story.model().progressionMelodyMIDIs().empty());
  story.wait(0.1);
  EXPECT_FALSE(story.allNotesOffChannelsSince(mark).empty()) << "held notes on the keyboard are released";
  const std::size_t stopped = story.keyboardMark();
  // Playback would have crossed a bar line at 4 s, and this wait runs from 2.6 s to 5.6 s, so a
  // chord left in the schedule would show up as a note-on.
  story.wait(3);
  EXPECT_TRUE(story.noteOnsSince(stopped).empty()) << "nothing scheduled earlier still plays";
  EXPECT_EQ(story.model().progressionPlayIndex(), 0);
}

TEST(PlayingProgressions, StoppingTheSpeakersFadesToSilence) {
  Story story;
  story.session.unplug();
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().toggleProgressionPlayback();
  story.wait(2.5);
  // This shows that there was sound to stop; otherwise the silence checked at the end could come
  // from a progression that never played.
  EXPECT_GT(story.loudestHeard(), audible);
  story.model().toggleProgressionPlayback();
  // The fade gets one second, and its samples are discarded by the read that follows. Only the two
  // seconds after that must be silent, so the tail of the fade cannot fail the test.
  story.wait(1);
  story.loudestHeard();
  story.wait(2);
  EXPECT_LT(story.loudestHeard(), silent);
  EXPECT_FALSE(story.model().isProgressionPlaying());
}

TEST(PlayingProgressions, PlayWithAnEmptyStripDoesNothing) {
  Story story;
  story.model().toggleProgressionPlayback();
  story.wait(0.5);
  // With no chords there is nothing to start, and this is not an error: no message is expected
  // either.
  EXPECT_FALSE(story.model().isProgressionPlaying());
  EXPECT_FALSE(story.model().errorMessage());
}

TEST(PlayingProgressions, EditingTheStripStartsItAgainButTheTempoDoesNot) {
  Story story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().toggleProgressionPlayback();
  story.wait(2.5);
  ASSERT_EQ(story.model().progressionPlayIndex(), 1);

  // At 90 a bar lasts 4 × 60 / 90, about 2.67 s. Playback is a quarter into bar 1, and 0.2 s more
  // adds less than a tenth of a bar, so the index must still be 1, while a restart would show 0.
  story.model().setProgressionBPM(90);
  story.wait(0.2);
  EXPECT_TRUE(story.model().isProgressionPlaying());
  EXPECT_EQ(story.model().progressionPlayIndex(), 1) << "a new tempo goes on from where it is";

  // Adding a suggested chord serves as the edit. The strip must offer at least one suggestion, as
  // the first is taken without a check.
  story.model().commitSuggestion(story.model().suggestions().front());
  story.wait(0.2);
  EXPECT_TRUE(story.model().isProgressionPlaying());
  EXPECT_EQ(story.model().progressionPlayIndex(), 0) << "an edited strip plays from its beginning";
}

TEST(PlayingProgressions, AKeyboardComingOrGoingStopsPlayback) {
  struct Case {
    const char* what;
    bool pluggedAtStart;
  };
  for (const Case& c : {Case{"the keyboard pulled out while it plays", true},
                        Case{"a keyboard plugged in while the speakers play", false}}) {
    SCOPED_TRACE(c.what);
    Story story;
    if (!c.pluggedAtStart) story.session.unplug();
    story.model().applyTemplate(Story::libraryTemplate("axis"));
    story.model().toggleProgressionPlayback();
    story.wait(1);
    ASSERT_TRUE(story.model().isProgressionPlaying());
    // Each case changes the connection the other way, and the checks after it run without a wait,
    // so playback must stop inside the plug or unplug call. The later second of waiting would
    // reveal a restart on the newly available output.
    if (c.pluggedAtStart)
      story.session.unplug();
    else
      story.session.plugKeyboard();
    EXPECT_FALSE(story.model().isProgressionPlaying());
    EXPECT_EQ(story.model().progressionPlayIndex(), 0);
    EXPECT_FALSE(story.model().errorMessage());
    story.wait(1);
    EXPECT_FALSE(story.model().isProgressionPlaying()) << "and it stays stopped";
  }
}

// Without a keyboard, the speakers are the only way; when they cannot play either, Play says so rather than
// showing a progression playing in silence.
TEST(PlayingProgressions, PlayWithNoWayToBeHeardSaysSo) {
  EngineSamples withoutMiddleC = HeadlessModel::syntheticSamples();
  // The capture copies the original loader before the new one is assigned, so the wrapper calls
  // the old function and not itself. Every note but 60 still loads, so a single unreadable
  // recording is enough to refuse playback.
  withoutMiddleC.piano = [tones = withoutMiddleC.piano](int midi) {
    if (midi == 60) throw std::runtime_error("MIDI-60.m4a is damaged");
    return tones(midi);
  };
  struct Case {
    const char* what;
    std::optional<EngineSamples> samples;
    std::function<void(HeadlessModel&)> silence;
    std::string message;
  };
  const Case cases[] = {
      {"the audio output taken by another program", std::nullopt,
       [](HeadlessModel& session) { session.backend().device.beginInterruption(); },
       NativeAudioEngine::outputUnavailable.localizedDescription()},
      {"a piano recording that cannot be read", withoutMiddleC, [](HeadlessModel&) {},
       NativeAudioEngine::pianoNotLoaded.localizedDescription()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The samples and the absent keyboard have to be chosen before the story is built, because it
    // opens the session in its constructor. The interruption needs a session that exists, so it is
    // a function called afterwards.
    HeadlessModel::Options options;
    options.samples = c.samples;
    options.plugKeyboard = false;
    Story story(options);
    c.silence(story.session);
    story.wait(0.1);
    story.model().applyTemplate(Story::libraryTemplate("axis"));
    story.model().toggleProgressionPlayback();
    story.wait(1);
    EXPECT_FALSE(story.model().isProgressionPlaying());
    // An empty optional never equals a string, so this fails for a missing message as well as for
    // a wrong one.
    EXPECT_EQ(story.model().errorMessage(), c.message);
  }
}

} // namespace zemtrio
