#pragma once

#include "CLIProcess.h"
#include "platform/WaitUntil.h"
#include "platform/runtime/HostClock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace zemtrio {

// What `zemtrio-cli listen --json` shows of a test keyboard, whatever the server.
namespace ListenExpectations {

// The keyboard plays a note until listen shows it held: a server may run a new connection only from a later
// cycle. `play(status, note)` plays a message at once and gives the host time it left at.
template <typename Play> bool heard(CLIProcess& listen, Play& play, int note) {
  return waitUntil([&] {
    play(std::uint8_t{0x90}, note);
    return listen
        .until([&](const nlohmann::json& line) { return line["held"] == nlohmann::json({note}); }, 0.5)
        .has_value();
  });
}

// The keyboard plays C E G and lets go: C is named while held and after the release, and cleared three seconds after
// the last release's stamp, never sooner; listen ends well on Ctrl-C.
template <typename Play> void namesCAndClearsItThreeSecondsAfterTheRelease(CLIProcess& listen, Play play) {
  using Json = nlohmann::json;
  ASSERT_TRUE(heard(listen, play, 60));
  for (int note : {64, 67}) play(std::uint8_t{0x90}, note);
  const std::optional<Json> chord = listen.until([](const Json& line) { return line["held"] == Json({60, 64, 67}); });
  ASSERT_TRUE(chord);
  ASSERT_FALSE((*chord)["candidate"].is_null());
  EXPECT_EQ((*chord)["candidate"]["name"], "C");
  EXPECT_EQ((*chord)["candidateMIDIs"], Json({60, 64, 67}));

  std::uint64_t lastRelease = 0;
  for (int note : {60, 64, 67}) lastRelease = play(std::uint8_t{0x80}, note);
  const std::optional<Json> released = listen.until([](const Json& line) { return line["held"].empty(); });
  ASSERT_TRUE(released);
  EXPECT_EQ((*released)["candidate"]["name"], "C");
  const std::optional<Json> cleared = listen.until([](const Json& line) { return line["candidate"].is_null(); });
  ASSERT_TRUE(cleared);
  EXPECT_EQ((*cleared)["candidateMIDIs"], Json::array());
  // A loaded machine may show it a little later.
  const double lingered = (*cleared)["time"].get<double>() - HostClock::seconds(lastRelease);
  EXPECT_GE(lingered, 3.0);
  EXPECT_LT(lingered, 3.5);
  EXPECT_EQ(listen.interrupt(), 0);
}

} // namespace ListenExpectations

} // namespace zemtrio
