#pragma once

#include "headless/HeadlessModel.h"

#include <nlohmann/json.hpp>

namespace zemtrio {

// Replays steps on a HeadlessModel, one JSON object each, and answers each with one JSON entry (CLI.md, "The
// application model, headless"):
//   {"do": NAME, "args": [...]}      an operation of the model or a button of its looper -> null
//   {"midi": [status, data1, data2]} the virtual keyboard plays the message              -> null
//   {"advance": seconds}             the virtual clock moves on                           -> null
//   {"read": [NAME, ...]}            {NAME: value, ...}, each in its JSON form
// A step that cannot run (an unknown name, unreadable arguments, a refused advance) is answered with
// {"error": message} and the session goes on. Steps come from outside: every value is checked before it reaches
// the model, and virtual time is bounded, because each of its seconds pulls the simulated output and runs the
// model's timers.
//
// Threads: the HeadlessModel's (the caller's).
class ModelSession {
public:
  // Seconds of virtual time one advance, and all of a session's advances, may take.
  static constexpr double longestAdvance = 600;
  static constexpr double longestSession = 3600;

  explicit ModelSession(HeadlessModel& headless) : headless_(headless) {}

  // Runs one step and gives its entry; never throws for what a step holds.
  nlohmann::json run(const nlohmann::json& step);

private:
  nlohmann::json runChecked(const nlohmann::json& step);
  void perform(const nlohmann::json& step);
  void play(const nlohmann::json& message);
  void advance(const nlohmann::json& seconds);
  nlohmann::json read(const nlohmann::json& names);

  HeadlessModel& headless_;
  double advanced_ = 0;
};

} // namespace zemtrio
