#pragma once

#include "loops/SavedLoop.h"
#include "platform/audio/AudioGraph.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zemtrio {

// A loop's stems played with it: one player per unmuted layer's stem, all started at one host time, each repeating
// exactly the loop's length (a stem's tail past it is never heard). Stems are decoded on the decoding executor and
// kept while their loop plays, so that a restart (a layer muted, an overdub added) starts at once. A stem that
// cannot be found or read is left out; the others play.
//
// Threads: every method on `main`. Made with make(); tasks hold it weakly.
class StemPlayback : public std::enable_shared_from_this<StemPlayback> {
public:
  // All stems start together this far ahead, and beyond what the server has already rendered (its playback
  // latency): a start the graph learns of too late would be moved, and the stems would lag the loop.
  static constexpr double startLead = 0.01;

  static std::shared_ptr<StemPlayback> make(Executor& main, Executor& decoding, const Clock& clock);

  // Plays the stems of `loop` under `storeRoot` on `mixer` of `graph`, the loop being `position` seconds in at
  // `whenSeconds` on the clock (the moment the caller read its position).
  void start(AudioGraph& graph, MixerNode& mixer, const SavedLoop& loop, double position, double whenSeconds,
             const std::filesystem::path& storeRoot);
  void stop();
  std::size_t playerCount() const noexcept { return players_.size(); }

private:
  struct Stem {
    std::filesystem::path file;
    double logicalDuration = 0;
  };
  using Decoded = std::map<std::filesystem::path, std::shared_ptr<const PCMBuffer>>;

  StemPlayback(Executor& main, Executor& decoding, const Clock& clock);

  static std::vector<Stem> playableStems(const SavedLoop& loop, const std::filesystem::path& storeRoot);
  void decodeThenPlay(std::vector<Stem> stems, std::vector<std::filesystem::path> missing, double loopDuration,
                      double position, double requestedAt);
  void play(const std::vector<Stem>& stems, double loopDuration, double position, double requestedAt);
  void playStem(const std::shared_ptr<const PCMBuffer>& decoded, double logicalDuration, double position,
                std::uint64_t startHostTime);
  void queueFullPass(PlayerNode& player, std::shared_ptr<const PCMBuffer> pass, std::uint64_t generation);

  Executor& main_;
  Executor& decoding_;
  const Clock& clock_;
  Decoded decoded_;
  std::shared_ptr<AudioGraph> graph_;
  MixerNode* mixer_ = nullptr;
  std::vector<PlayerNode*> players_;
  std::uint64_t generation_ = 0;
};

} // namespace zemtrio
