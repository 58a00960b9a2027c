// The arguments of the live commands: which server, which capture source, and what record is asked to record.

#include "Arguments.h"
#include "RecordJob.h"
#include "UsageError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Args = std::vector<std::string>;

// Returns the text of the UsageError thrown while reading, or "(read)" when the arguments are
// accepted. An accepted command then shows up as an ordinary string mismatch in the tables below,
// while an exception of another type escapes and fails the test.
std::string refusal(const Args& args) {
  try {
    RecordJob::read(args);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "(read)";
}

} // namespace

TEST(LiveArguments, TheServerIsAutomaticUnlessNamed) {
  struct Case {
    Args args;
    AudioServer server;
  };
  for (const Case& c : std::vector<Case>{{{}, AudioServer::automatic},
                                         {{"--server", "jack"}, AudioServer::jack},
                                         {{"--server", "pipewire"}, AudioServer::pipewire}})
    EXPECT_EQ(readServer(CommandLine(c.args, {"--server"}, {})), c.server);
  EXPECT_THROW(readServer(CommandLine({"--server", "pulse"}, {"--server"}, {})), UsageError);
  // Server names are matched exactly: "jack" is accepted above, but "JACK" is refused. Only
  // capture sources are looked up regardless of case.
  EXPECT_THROW(readServer(CommandLine({"--server", "JACK"}, {"--server"}, {})), UsageError);
}

TEST(LiveArguments, ACaptureSourceIsFoundByItsNameOrAPartOfItRegardlessOfCase) {
  // The names overlap on purpose: "P-125" is part of the second name and the whole of the third,
  // and "Analog Stereo" is part of the first two.
  const std::vector<CaptureSource> sources{
      {"Built-in Audio Analog Stereo", {}, std::nullopt}, {"P-125 Analog Stereo", {}, 2}, {"P-125", {}, std::nullopt}};
  struct Case {
    const char* text;
    std::optional<std::string> found;
  };
  // "P-125" must find the third source, so a whole name wins over an earlier partial match.
  // "Analog Stereo" fits two names only in part, and then the first listed wins.
  const std::vector<Case> cases{
      {"P-125 Analog Stereo", "P-125 Analog Stereo"},
      {"p-125 analog", "P-125 Analog Stereo"},
      {"P-125", "P-125"},
      {"Analog Stereo", "Built-in Audio Analog Stereo"},
      {"Scarlett", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<CaptureSource> source = findCaptureSource(sources, c.text);
    EXPECT_EQ(source ? std::optional(source->name) : std::nullopt, c.found) << c.text;
  }
  EXPECT_FALSE(findCaptureSource({}, "P-125"));
}

TEST(LiveArguments, RecordTakesTheKeyboardsAudioOrANamedSource) {
  const RecordJob plain = RecordJob::read({});
  EXPECT_FALSE(plain.audio);
  EXPECT_FALSE(plain.audioSource);
  EXPECT_TRUE(plain.connectPorts);

  const RecordJob own = RecordJob::read({"--audio", "--save", "Evening"});
  EXPECT_TRUE(own.audio);
  EXPECT_FALSE(own.audioSource) << "the keyboard's own, as the app's automatic choice";

  // Here --audio-source stands before the --audio it depends on, so the check for the pair has to
  // look at the whole command line, not at what was read so far.
  const RecordJob named = RecordJob::read(
      {"--save", "Evening", "--audio-source", "Scarlett", "--audio", "--no-connect", "--server", "jack"});
  EXPECT_TRUE(named.audio);
  EXPECT_EQ(named.audioSource, "Scarlett");
  EXPECT_FALSE(named.connectPorts);
  EXPECT_EQ(named.server, AudioServer::jack);
}

TEST(LiveArguments, RecordRefusesAudioItCannotKeepOrASourceWithoutAudio) {
  struct Case {
    Args args;
    const char* refusal;
  };
  // Rows about the source also give --save, so that the refusal for a missing --save cannot take
  // the place of the message under test.
  const std::vector<Case> cases{
      {{"--audio"}, "--audio keeps the keyboard's sound with the loop: give --save NAME"},
      {{"--audio-source", "Scarlett", "--save", "x"}, "--audio-source names the sound --audio records: give --audio"},
      {{"--audio", "--audio-source", "", "--save", "x"}, "--audio-source needs a capture source's name"},
      {{"--audio", "--save", "x", "--server", "alsa"}, "--server must be jack or pipewire, not 'alsa'"},
      {{"--bars", "2", "--seconds", "4"}, "give --bars or --seconds, not both"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + ' ';
    EXPECT_EQ(refusal(c.args), c.refusal) << line;
  }
  // The option is last, with nothing after it, unlike the empty value in the table. Only the
  // refusal is required, not its wording.
  EXPECT_NE(refusal({"--audio", "--save", "x", "--audio-source"}), "(read)") << "a value is needed";
}

} // namespace zemtrio
