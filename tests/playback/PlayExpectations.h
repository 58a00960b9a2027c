#pragma once

#include "keyboard/CLIProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace zemtrio {

// What `zemtrio-cli play` does, whatever the server.
namespace PlayExpectations {

// Once `playing` (started with --json) plays its first bar, the server stops (`stopServer()`): play ends with 1 and
// says why.
template <typename Stop> void endsWithAMessageWhenTheServerStops(CLIProcess& playing, Stop stopServer) {
  ASSERT_TRUE(playing.until([](const nlohmann::json& line) { return line.contains("barIndex"); }, 30));
  stopServer();
  const CLIProcess::Finished finished = playing.finish(15);
  EXPECT_EQ(finished.exitCode, 1);
  EXPECT_TRUE(std::ranges::any_of(finished.lines, [](const std::string& line) {
    return line.find("the audio server stopped; playback ended") != std::string::npos;
  })) << finished.lastLine();
}

} // namespace PlayExpectations

} // namespace zemtrio
