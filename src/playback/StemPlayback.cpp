/*
 * Plays the recorded stems of a saved loop in step with it, repeating each until the next start or
 * stop. A start first ends the previous playback, picks the stems to play and looks them up in the
 * decoded cache; if some are absent, their files are read on the decoding executor and playback
 * resumes on the main one. The start position is worked out only when playback is about to begin,
 * so time spent decoding is made up for. A generation counter, raised by each stop, lets late
 * tasks and buffer callbacks find that their playback is over.
 */
#include "playback/StemPlayback.h"

#include "loops/StemPath.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace zemtrio {

namespace {

// Frames [from, to) of `source` in a buffer of their own.
std::shared_ptr<const PCMBuffer> framesOf(const PCMBuffer& source, std::size_t from, std::size_t to) {
  auto part = std::make_shared<PCMBuffer>(source.format(), to - from);
  part->setFrameLength(to - from);
  for (std::size_t c = 0; c < source.format().channelCount; ++c)
    std::copy(source.channel(c).begin() + static_cast<std::ptrdiff_t>(from),
              source.channel(c).begin() + static_cast<std::ptrdiff_t>(to), part->channel(c).begin());
  return part;
}

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one loop:
// with a 4 s loop, 9 gives 1 and -0.5 gives 3.5.
double positionIn(double seconds, double loopDuration) {
  const double position = std::fmod(seconds, loopDuration);
  return position < 0 ? position + loopDuration : position;
}

} // namespace

// The constructor is private, which rules out std::make_shared; a shared_ptr must own the object
// for weak_from_this() to work in the posted tasks.
std::shared_ptr<StemPlayback> StemPlayback::make(Executor& main, Executor& decoding, const Clock& clock) {
  return std::shared_ptr<StemPlayback>(new StemPlayback(main, decoding, clock));
}

StemPlayback::StemPlayback(Executor& main, Executor& decoding, const Clock& clock)
    : main_(main), decoding_(decoding), clock_(clock) {}

void StemPlayback::start(AudioGraph& graph, MixerNode& mixer, const SavedLoop& loop, double position,
                         double whenSeconds, const std::filesystem::path& storeRoot) {
  stop();
  // The negated comparison also turns away a NaN duration; a zero one would make the fmod in
  // positionIn NaN. The previous playback has already ended by this point.
  if (loop.effectivePlaybackSource() != LoopPlaybackSource::audio || !(loop.duration > 0)) return;
  std::vector<Stem> stems = playableStems(loop, storeRoot);
  if (stems.empty()) return;
  graph_ = graph.shared_from_this();
  mixer_ = &mixer;
  // Only this loop's stems stay decoded.
  Decoded kept;
  std::vector<std::filesystem::path> missing;
  for (const Stem& stem : stems) {
    // An entry holding null, left by a failed read, counts as found too, so the file is not read
    // again while its entry is kept.
    if (const auto found = decoded_.find(stem.file); found != decoded_.end())
      kept.insert(*found);
    else
      missing.push_back(stem.file);
  }
  decoded_ = std::move(kept);
  if (missing.empty())
    play(stems, loop.duration, position, whenSeconds);
  else
    decodeThenPlay(std::move(stems), std::move(missing), loop.duration, position, whenSeconds);
}

// In stem order, the stems of layers that are there and not muted, whose names stay inside the store.
std::vector<StemPlayback::Stem> StemPlayback::playableStems(const SavedLoop& loop,
                                                          const std::filesystem::path& storeRoot) {
  std::vector<Stem> stems;
  for (const AudioStemReference& stem : loop.audioStems.value_or(std::vector<AudioStemReference>{})) {
    const auto layer = std::find_if(loop.layers.begin(), loop.layers.end(),
                                    [&](const LoopLayer& candidate) { return candidate.id == stem.layerID; });
    if (layer == loop.layers.end() || layer->muted) continue;
    if (const auto file = StemPath::resolve(storeRoot, stem.relativeFilename))
      stems.push_back({*file, stem.logicalDuration});
  }
  return stems;
}

// A file that cannot be read is remembered as nothing, and left out.
void StemPlayback::decodeThenPlay(std::vector<Stem> stems, std::vector<std::filesystem::path> missing,
                                  double loopDuration, double position, double requestedAt) {
  // The task works on its own copies and touches members only after posting back to main, so the
  // cache needs no lock.
  decoding_.post([weak = weak_from_this(), &main = main_, stems = std::move(stems), missing = std::move(missing),
                  loopDuration, position, requestedAt, generation = generation_] {
    auto decoded = std::make_shared<Decoded>();
    for (const std::filesystem::path& file : missing) {
      std::shared_ptr<const PCMBuffer> buffer;
      try {
        buffer = std::make_shared<const PCMBuffer>(AudioFileReader(file).readAll());
      } catch (const std::exception&) {
      }
      decoded->emplace(file, std::move(buffer));
    }
    main.post(weakly(weak, [=](StemPlayback& playback) {
      // The result is cached even if a newer start or a stop came meanwhile; only playing depends
      // on the generation. Entries already present are not replaced.
      playback.decoded_.insert(decoded->begin(), decoded->end());
      if (playback.generation_ == generation) playback.play(stems, loopDuration, position, requestedAt);
    }));
  });
}

// The loop was `position` seconds in at `requestedAt`: every stem starts where the loop is when they start.
void StemPlayback::play(const std::vector<Stem>& stems, double loopDuration, double position, double requestedAt) {
  const double rendered = graph_->latency().playbackFrames / graph_->outputFormat().sampleRate;
  const double startSeconds = clock_.nowSeconds() + startLead + rendered;
  // For example, a 4 s loop at 3.5 s when requested at clock time 10, with stems starting at 11,
  // gives 4.5, which wraps to 0.5.
  const double startPosition = positionIn(position + startSeconds - requestedAt, loopDuration);
  const std::uint64_t startHostTime = HostClock::hostTime(startSeconds);
  for (const Stem& stem : stems)
    if (const auto& decoded = decoded_[stem.file]) playStem(decoded, stem.logicalDuration, startPosition, startHostTime);
}

void StemPlayback::playStem(const std::shared_ptr<const PCMBuffer>& decoded, double logicalDuration, double position,
                            std::uint64_t startHostTime) {
  const double rate = decoded->format().sampleRate;
  const std::size_t passFrames =
      std::min(decoded->frameLength(), static_cast<std::size_t>(std::max(std::floor(logicalDuration * rate), 0.0)));
  if (passFrames < 1) return;
  // Keeps at least one frame for the first, partial pass. At 44100 Hz with an 88200-frame pass,
  // position 0.5 starts at frame 22050, leaving 66150 frames before the full passes follow.
  const auto from = std::min(static_cast<std::size_t>(std::max(std::floor(position * rate), 0.0)), passFrames - 1);
  const std::shared_ptr<const PCMBuffer> pass =
      passFrames == decoded->frameLength() ? decoded : framesOf(*decoded, 0, passFrames);
  PlayerNode& player = graph_->attachPlayer(decoded->format(), *mixer_);
  players_.push_back(&player);
  player.scheduleBuffer(from == 0 ? pass : framesOf(*pass, from, passFrames));
  queueFullPass(player, pass, generation_);
  player.play(startHostTime);
}

// One more pass always waits behind the one playing; a pass of an earlier start queues nothing.
void StemPlayback::queueFullPass(PlayerNode& player, std::shared_ptr<const PCMBuffer> pass,
                                 std::uint64_t generation) {
  player.scheduleBuffer(pass, {}, [weak = weak_from_this(), &main = main_, &player, pass, generation] {
    // Rescheduling happens on main, where the generation check keeps a player already detached by
    // stop() from being used again.
    main.post(weakly(weak, [&player, pass, generation](StemPlayback& playback) {
      if (playback.generation_ == generation) playback.queueFullPass(player, pass, generation);
    }));
  });
}

void StemPlayback::stop() {
  // Raised even when nothing plays, so that a decode still under way does not start playing
  // afterwards. The decoded buffers stay for the next start.
  ++generation_;
  if (graph_)
    for (PlayerNode* player : players_) graph_->detach(*player);
  players_.clear();
  graph_.reset();
  mixer_ = nullptr;
}

} // namespace zemtrio
