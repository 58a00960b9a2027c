// Working on a progression: suggestions, the library's templates, transposing, the strip's edits, and saving,
// reopening and deleting saved progressions.

#include "Story.h"

#include <cmath>
#include <functional>

namespace zemtrio {

namespace {

using Names = std::vector<std::string>;

// Copies the names in the model's own order, so comparing the result checks the list's order as
// well as its contents.
Names savedNames(AppModel& model) {
  Names names;
  for (const SavedProgression& progression : model.savedProgressions()) names.push_back(progression.name);
  return names;
}

// The first, second and third progressions saved in that order (the list shows the newest first).
void saveThree(Story& story) {
  // The strip must hold something first, since saving an empty one adds nothing. All three saves
  // then have the same steps and differ by name and id.
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  for (const char* name : {"First", "Second", "Third"}) story.model().saveCurrentProgression(name);
  story.wait(0.2);
}

} // namespace

TEST(EditingProgressions, ASuggestionPreviewedIsHeardAndJoinsWhenAccepted) {
  Story story;
  EXPECT_TRUE(story.model().suggestions().empty()) << "nothing to follow yet";
  story.model().selectLearnMode(LearnMode::progression);
  story.playChordTwice(Story::C);
  // A copy, so the chosen suggestion outlives whatever the preview and the commit do to the
  // model's own list.
  const std::vector<Suggestion> suggestions = story.model().suggestions();
  ASSERT_FALSE(suggestions.empty());
  EXPECT_LE(suggestions.size(), 6U);
  // With several on offer, taking the last catches a model that previews the first whatever it is
  // given.
  const Suggestion chosen = suggestions.back();
  const KeyState key = story.model().key();

  // Marked before the preview, so the notes of the chord played twice above are not counted as
  // part of the strum.
  const std::size_t mark = story.keyboardMark();
  story.model().previewSuggestion(chosen);
  EXPECT_EQ(story.model().previewedSuggestion(), chosen);
  EXPECT_EQ(story.model().progression().size(), 1U) << "a preview only sounds";
  // At 9 ms a note, three notes need 18 ms. 0.1 s has room for eleven such gaps, so the strum is
  // complete when it is read.
  story.wait(0.1);
  const std::vector<Story::Sent> strum = story.noteOnsSince(mark);
  ASSERT_GE(strum.size(), 3U) << "the chord is played on the keyboard";
  // Each note is timed against the one before it, so the loop starts at the second. 0x90 is a
  // note-on on the first MIDI channel.
  for (std::size_t k = 1; k < strum.size(); ++k) {
    EXPECT_EQ(strum[k].bytes[0], 0x90);
    EXPECT_NEAR(strum[k].time - strum[k - 1].time, 0.009, 0.001) << "a fast strum, 9 ms a note";
  }

  story.model().commitSuggestion(chosen);
  // The size is asserted because the next line reads index 1, which must exist.
  ASSERT_EQ(story.model().progression().size(), 2U);
  const ProgressionStep& added = story.model().progression()[1];
  EXPECT_EQ(added.name, chosen.name);
  EXPECT_EQ(added.roman, chosen.roman);
  // A suggestion is accepted as a name and a numeral without played notes. A chord played by hand
  // does carry its notes in this field, and transposing moves them.
  EXPECT_FALSE(added.voicingMIDIs);
  EXPECT_FALSE(story.model().previewedSuggestion());
  EXPECT_EQ(story.model().key(), key) << "accepting a suggestion keeps the key";
}

// The tonic comes from the key in force and the mode from the template. "axis" in G gives I V vi
// IV as G D Em C, while "andalusian" turns A major into A minor.
TEST(EditingProgressions, ATemplateIsRealisedInTheCurrentKeyWithItsOwnMode) {
  struct Case {
    const char* templateID;
    const char* tonic;
    Names names;
    Names romans;
    const char* key;
  };
  const Case cases[] = {
      {"axis", "G", {"G", "D", "Em", "C"}, {"I", "V", "vi", "IV"}, "G major"},
      {"andalusian", "A", {"Am", "G", "F", "Em"}, {"i", "VII", "VI", "v"}, "A minor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateID);
    Story story;
    // Major is set for both cases, so the A minor expected of the second can come from nowhere but
    // the template.
    story.model().setKey({c.tonic, KeyMode::major, false});
    // The library is opened first; otherwise the closing check at the end would pass with nothing
    // having been closed.
    story.model().setPresentedSheet(PresentedSheet::library);
    story.model().applyTemplate(Story::libraryTemplate(c.templateID));
    EXPECT_EQ(story.chordNames(), c.names);
    EXPECT_EQ(story.romans(), c.romans);
    EXPECT_EQ(story.keyName(), c.key);
    EXPECT_EQ(story.model().learnMode(), LearnMode::progression);
    EXPECT_FALSE(story.model().presentedSheet()) << "the library closes";
  }
}

TEST(EditingProgressions, TransposingMovesEveryChordAndTheKeySpellingDownWithFlatsAndUpWithSharps) {
  struct Case {
    int semitones;
    Names names;
    const char* key;
  };
  // One semitone below Am is spelled Abm and below G is Gb, while one above Am is A#m and above G
  // is G#. The 0 case shows that an empty move respells nothing.
  const Case cases[] = {
      {-1, {"B", "Abm", "E", "Gb"}, "B major"},
      {+1, {"C#", "A#m", "F#", "G#"}, "C# major"},
      {0, {"C", "Am", "F", "G"}, "C major"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.semitones);
    Story story;
    story.model().applyTemplate(Story::libraryTemplate("doowop"));
    // The expected names are all counted from C major, so the case stops here if the template was
    // realised in another key.
    ASSERT_EQ(story.chordNames(), (Names{"C", "Am", "F", "G"}));
    story.model().transposeProgression(c.semitones);
    EXPECT_EQ(story.chordNames(), c.names);
    EXPECT_EQ(story.romans(), (Names{"I", "vi", "IV", "V"})) << "the numerals stay";
    EXPECT_EQ(story.keyName(), c.key);
    // Each case has a fresh story with a single move, so the running total equals that move.
    EXPECT_EQ(story.model().transpose(), c.semitones);
  }
}

TEST(EditingProgressions, TransposingAPlayedChordMovesItsNotesAndKeepsThemOnTheKeyboard) {
  Story story;
  story.model().selectLearnMode(LearnMode::progression);
  story.playChordTwice({120, 124, 127}); // C at the very top
  ASSERT_EQ(story.chordNames(), Names{"C"});
  // A semitone up would make 120, 124, 127 into 121, 125, 128. 128 is not a MIDI note, so the top
  // one stays at 127. The clamped notes no longer spell a C# major triad, so the name has to move
  // with the root and cannot be read back from them.
  story.model().transposeProgression(1);
  EXPECT_EQ(story.chordNames(), Names{"C#"});
  EXPECT_EQ(story.model().progression()[0].voicingMIDIs, (std::vector<int>{121, 125, 127})) << "no note past 127";
  // Moves add up: +1 and then -1 bring the running total back to 0.
  story.model().transposeProgression(-1);
  EXPECT_EQ(story.chordNames(), Names{"C"});
  EXPECT_EQ(story.model().transpose(), 0);
}

TEST(EditingProgressions, RewindingDeletingAndClearingTheStrip) {
  Story story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  // A copy, because the steps' ids are still needed after rewinding and deleting have shortened
  // the model's own list.
  const std::vector<ProgressionStep> steps = story.model().progression();

  story.model().rewind(Uuid::random());
  EXPECT_EQ(story.model().progression(), steps) << "an unknown step changes nothing";
  // Rewinding keeps the named step and drops those after it: C G Am F rewound to G leaves C G,
  // with G selected.
  story.model().rewind(steps[1].id);
  EXPECT_EQ(story.chordNames(), (Names{"C", "G"}));
  EXPECT_EQ(story.model().selectedProgressionStepID(), steps[1].id);

  // Deleted one at a time to show when the mode changes: with G still in the strip it stays in
  // progression, and taking out the last step ends it.
  story.model().deleteStep(steps[0].id);
  EXPECT_EQ(story.chordNames(), Names{"G"});
  EXPECT_EQ(story.model().learnMode(), LearnMode::progression);
  story.model().deleteStep(steps[1].id);
  EXPECT_TRUE(story.model().progression().empty());
  EXPECT_EQ(story.model().learnMode(), LearnMode::identify) << "an empty strip goes back to naming chords";

  story.model().applyTemplate(Story::libraryTemplate("iivv"));
  // The move makes the total 2 before clearing, so the 0 expected below must come from the
  // clearing itself.
  story.model().transposeProgression(2);
  story.model().clearProgression();
  EXPECT_TRUE(story.model().progression().empty());
  EXPECT_EQ(story.model().learnMode(), LearnMode::identify);
  EXPECT_EQ(story.model().transpose(), 0);
}

// A template or Clear replaces the progression whole; Undo brings back what there was (steps, key, transposition and
// mode) while the progression is still what replaced it.
TEST(EditingProgressions, UndoBringsBackTheProgressionATemplateOrClearReplaced) {
  struct Case {
    const char* what;
    std::function<void(AppModel&)> replace;
    ReplacedProgression::By by;
  };
  // Each replacement takes the model as an argument because every case builds its own story. Both
  // kinds then go through the same steps.
  const std::vector<Case> cases = {
      {"a template", [](AppModel& m) { m.applyTemplate(Story::libraryTemplate("andalusian")); },
       ReplacedProgression::By::templateApplied},
      {"clearing", [](AppModel& m) { m.clearProgression(); }, ReplacedProgression::By::clearing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    AppModel& model = story.model();
    EXPECT_EQ(model.undoableReplacement(), nullptr);
    model.applyTemplate(Story::libraryTemplate("axis"));
    EXPECT_EQ(model.undoableReplacement(), nullptr) << "an empty progression leaves nothing to bring back";
    // Moving by 2 gives the key and the running total values that Undo has to restore, where a
    // total left at 0 would prove nothing.
    model.transposeProgression(2);
    const std::vector<ProgressionStep> before = model.progression();
    const KeyState key = model.key();

    // The first of two replacements. This one is undone at once, which uses up the offer, so the
    // second part of the case has to replace again.
    c.replace(model);
    ASSERT_NE(model.undoableReplacement(), nullptr);
    EXPECT_EQ(model.undoableReplacement()->by, c.by);
    model.undoProgressionReplacement();
    EXPECT_EQ(model.progression(), before);
    EXPECT_EQ(model.key(), key);
    EXPECT_EQ(model.transpose(), 2);
    EXPECT_EQ(model.learnMode(), LearnMode::progression);
    EXPECT_EQ(model.undoableReplacement(), nullptr) << "undone once";

    c.replace(model);
    // Clearing leaves the model in identify mode, so progression mode is chosen again for the
    // played chord to join the strip and change it.
    model.selectLearnMode(LearnMode::progression);
    story.playChordTwice(Story::C);
    EXPECT_EQ(model.undoableReplacement(), nullptr) << "a later change of the progression ends the offer";
    const std::vector<ProgressionStep> after = model.progression();
    model.undoProgressionReplacement();
    EXPECT_EQ(model.progression(), after) << "and Undo does nothing then";
  }
}

TEST(EditingProgressions, ASavedProgressionIsThereWhenTheAppIsOpenedAgain) {
  Story story;
  story.model().saveCurrentProgression("Nothing");
  EXPECT_TRUE(story.model().savedProgressions().empty()) << "an empty strip is not saved";

  story.model().applyTemplate(Story::libraryTemplate("doowop"));
  // Moved from C to B first, so the saved tonic must be the key in force and not the one the
  // template was applied in.
  story.model().transposeProgression(-1);
  story.model().saveCurrentProgression("Doo-wop in B");
  ASSERT_EQ(story.model().savedProgressions().size(), 1U);
  // Taken by value, since it is compared with the list after another save and after the restart.
  const SavedProgression saved = story.model().savedProgressions()[0];
  EXPECT_EQ(saved.name, "Doo-wop in B");
  EXPECT_EQ(saved.tonic, "B");
  EXPECT_EQ(saved.mode, KeyMode::major);
  EXPECT_EQ(saved.steps, story.model().progression());
  story.model().saveCurrentProgression("Doo-wop in B");
  EXPECT_EQ(savedNames(story.model()), (Names{"Doo-wop in B", "Doo-wop in B"})) << "the same name twice: two";
  EXPECT_NE(story.model().savedProgressions()[0].id, saved.id) << "the newest first";
  // Lets time pass before the restart, so that what is read back afterwards is what was stored.
  story.wait(0.2);

  story.restart();
  ASSERT_EQ(story.model().savedProgressions().size(), 2U);
  // The newest is first, so the progression saved first, the one copied above, is now at index 1.
  const SavedProgression reopened = story.model().savedProgressions()[1];
  EXPECT_EQ(reopened.id, saved.id);
  EXPECT_EQ(reopened.name, saved.name);
  EXPECT_EQ(reopened.tonic, "B");
  EXPECT_EQ(reopened.steps, saved.steps) << "names, numerals and identities as saved";
  // The time may lose a little precision in storage, so a millisecond is allowed. The id, name and
  // steps must match exactly.
  EXPECT_NEAR(reopened.updatedAt.referenceSeconds, saved.updatedAt.referenceSeconds, 0.001);
  EXPECT_TRUE(story.model().progression().empty()) << "the strip itself is not kept";

  // The strip is empty after the restart, so the steps, the B major key and the mode seen below
  // all come from loading.
  story.model().loadProgression(reopened);
  EXPECT_EQ(story.model().progression(), saved.steps);
  EXPECT_EQ(story.keyName(), "B major");
  EXPECT_EQ(story.model().learnMode(), LearnMode::progression);
}

// Positions mean places in the list as it stood before the call, in whatever order they are given.
// Deleting 0 and then 1 one by one would remove Third and First, because Second moves up; the
// expected result removes Third and Second.
TEST(EditingProgressions, DeletingSavedProgressionsByTheirPlacesInTheListDeletesThoseShown) {
  struct Case {
    std::vector<std::size_t> positions;
    Names left;
  };
  // The list shows Third, Second, First.
  const Case cases[] = {
      {{0, 1}, {"First"}},
      {{1, 0}, {"First"}},
      {{2, 7, 0}, {"Second"}},
      {{1, 1}, {"Third", "First"}},
      {{}, {"Third", "Second", "First"}},
  };
  // Position 7 is past the end and is ignored. A repeated 1 counts once, as a second deletion
  // there would take First too. No positions leave the list whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.positions));
    Story story;
    saveThree(story);
    ASSERT_EQ(savedNames(story.model()), (Names{"Third", "Second", "First"}));
    story.model().deleteSavedProgressions(c.positions);
    EXPECT_EQ(savedNames(story.model()), c.left);
    story.wait(0.2);
    // Reading the list again after a restart shows that the deletion reached storage and not just
    // the list in memory.
    story.restart();
    EXPECT_EQ(savedNames(story.model()), c.left) << "as stored";
  }
}

TEST(EditingProgressions, DeletingOneSavedProgressionLeavesTheOthersInTheirOrder) {
  Story story;
  saveThree(story);
  // The id is copied before the deletion. Unlike a position, it still names the same progression
  // when the list changes, and an unknown one deletes nothing.
  const Uuid second = story.model().savedProgressions()[1].id;
  story.model().deleteSavedProgression(second);
  EXPECT_EQ(savedNames(story.model()), (Names{"Third", "First"}));
  story.model().deleteSavedProgression(Uuid::random());
  EXPECT_EQ(savedNames(story.model()), (Names{"Third", "First"}));
}

} // namespace zemtrio
