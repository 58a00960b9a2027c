/*
 * Loads piano banks to completion and checks which notes arrive as buffers and which as failures.
 * A helper runs the loader on a main loop until its completion callback stores the bank and quits
 * the loop. Sources are either a samples folder with a format or a decoder function, so the tests
 * can use generated recordings, broken files or functions that throw. Other tests cover the choice
 * of the piano's format and the conversion of notes to a bank's rate.
 */
#include "sampler/PianoBankLoader.h"

#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/MainLoop.h"
#include "sampler/SampleResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zemtrio {

namespace {

// Runs a loader made from `source` (a samples folder and format, or a decoder) to its completion on this
// thread's main loop.
template <typename... Source> PianoBank loadBank(Source&&... source) {
  MainLoop loop;
  std::optional<PianoBank> result;
  std::thread::id completedOn;
  // The callback writes to the locals above by reference. The loader is declared after them and so
  // is destroyed before them. The result is stored before the loop is told to quit, which is why
  // it can be dereferenced after the run.
  PianoBankLoader loader(std::forward<Source>(source)..., loop, [&](PianoBank bank) {
    result = std::move(bank);
    completedOn = std::this_thread::get_id();
    loop.quit();
  });
  loop.run();
  // The thread is compared here, after the run, to show that completion arrived on the thread
  // running the loop.
  EXPECT_EQ(completedOn, std::this_thread::get_id());
  return std::move(*result);
}

} // namespace

TEST(PianoBankLoader, LoadsEveryGeneratedPianoSample) {
  const std::filesystem::path samples = SampleResources::directory();
  const AudioFormat format = PianoBankLoader::pianoFormat(samples);
  const PianoBank bank = loadBank(samples, format);
  EXPECT_TRUE(bank.failures.empty());
  ASSERT_TRUE(bank.isComplete());
  for (const auto& [midi, buffer] : bank.buffers) {
    EXPECT_EQ(buffer->format(), format);
    EXPECT_EQ(static_cast<std::int64_t>(buffer->frameLength()),
              AudioFileReader(SampleResources::pianoFile(samples, midi)).length())
        << midi;
  }
}

TEST(PianoBankLoader, LeavesOutUnusableFilesAndSaysWhy) {
  TemporaryDirectory samples;
  std::filesystem::create_directories(samples.path() / "Piano88");
  const AudioFormat piano{44100, 2};
  // Of the keys 21 to 108, note 21 is usable, 22 has one channel instead of two, 23 is text and
  // the other 85 have no file: one buffer and 87 failures, 88 notes together.
  TestSignals::writeFile(SampleResources::pianoFile(samples.path(), 21), AudioFileType::m4a,
                         TestSignals::noise(piano, 3000));
  TestSignals::writeFile(SampleResources::pianoFile(samples.path(), 22), AudioFileType::m4a,
                         TestSignals::noise({44100, 1}, 3000));
  TestSignals::writeText(SampleResources::pianoFile(samples.path(), 23), "not a piano");

  const PianoBank bank = loadBank(samples.path(), piano);
  EXPECT_FALSE(bank.isComplete());
  ASSERT_EQ(bank.buffers.size(), 1U);
  EXPECT_EQ(bank.buffers.at(21)->frameLength(), 3000U);
  EXPECT_EQ(bank.failures.size(), 87U);
  EXPECT_NE(bank.failures.at(22).localizedDescription().find("not in the piano format"), std::string::npos);
  EXPECT_NE(bank.failures.at(23).localizedDescription().find("MIDI-23.m4a"), std::string::npos);
  EXPECT_NE(bank.failures.at(108).localizedDescription().find("MIDI-108.m4a"), std::string::npos);
}

TEST(PianoBankLoader, ThePianoFormatIsMiddleCsOrCDQualityStereo) {
  TemporaryDirectory samples;
  // With no middle C in the folder the default of 44100 and two channels applies. Once note 60
  // exists its own format wins, even with one channel.
  EXPECT_EQ(PianoBankLoader::pianoFormat(samples.path()), (AudioFormat{44100, 2}));
  std::filesystem::create_directories(samples.path() / "Piano88");
  TestSignals::writeFile(SampleResources::pianoFile(samples.path(), 60), AudioFileType::m4a,
                         TestSignals::noise({48000, 1}, 100));
  EXPECT_EQ(PianoBankLoader::pianoFormat(samples.path()), (AudioFormat{48000, 1}));
}

// A decoder may fail in ways nobody planned for: whatever it throws costs its note, not the program.
// A decoder that keeps its notes converted gives them at the bank's rate itself; any other one's notes are converted
// where they are in another rate.
TEST(PianoBankLoader, NotesComeAtTheBanksRate) {
  // Both buffers last a tenth of a second: 4410 frames at 44100 and 4800 at 48000.
  const auto recorded = std::make_shared<const PCMBuffer>(TestSignals::noise({44100, 2}, 4410));
  const auto kept = std::make_shared<const PCMBuffer>(TestSignals::noise({48000, 2}, 4800));
  std::vector<double> askedRates;
  const PianoDecoder keeping([&](int) { return recorded; },
                             [&](int, double rate) {
                               askedRates.push_back(rate);
                               return kept;
                             });
  // Comparing pointers shows that the decoder's own converted buffer is passed on as it is. The
  // list of rates shows that the decoder was asked once, for the bank's rate.
  EXPECT_EQ(PianoBankLoader::atRate(keeping, 48000)(60), kept);
  EXPECT_EQ(askedRates, (std::vector<double>{48000}));

  const PianoDecoder decoding = [&](int) { return recorded; };
  // At a matching rate the same buffer comes back, so no conversion took place. At 48000 a new one
  // is made, of 4410 × 48000 / 44100 = 4800 frames.
  EXPECT_EQ(PianoBankLoader::atRate(decoding, 44100)(60), recorded);
  const auto converted = PianoBankLoader::atRate(decoding, 48000)(60);
  EXPECT_EQ(converted->format(), (AudioFormat{48000, 2}));
  EXPECT_EQ(converted->frameLength(), 4800U);
}

TEST(PianoBankLoader, WhateverADecoderThrowsMakesItsNoteAFailure) {
  // An int does not derive from std::exception, so only a catch-all handler stops it. It and the
  // failed allocation get a general message naming the note, while a PlatformError keeps its own
  // description.
  const struct {
    int midi;
    std::function<void()> fail;
    std::string description;
  } failing[] = {
      {21, [] { throw 42; }, "The piano sample of MIDI note 21 could not be decoded."},
      {60, [] { throw std::bad_alloc(); }, "The piano sample of MIDI note 60 could not be decoded."},
      {108, [] { throw PlatformError(PlatformError::audioFileDomain, -1, "Not a piano."); }, "Not a piano."},
  };
  const auto sample = std::make_shared<const PCMBuffer>(TestSignals::noise({44100, 2}, 100));
  const PianoBank bank = loadBank([&](int midi) {
    for (const auto& note : failing)
      if (note.midi == midi) note.fail();
    return sample;
  });
  // The three failing notes leave 88 − 3 = 85; the others must load in spite of them.
  EXPECT_EQ(bank.buffers.size(), 85U);
  ASSERT_EQ(bank.failures.size(), 3U);
  for (const auto& note : failing)
    EXPECT_EQ(bank.failures.at(note.midi).localizedDescription(), note.description) << note.midi;
}

} // namespace zemtrio
