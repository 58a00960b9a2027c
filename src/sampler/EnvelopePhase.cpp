#include "sampler/EnvelopePhase.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

// The first frame k >= 0 whose time k / sampleRate passes `seconds` (strictly when `strict`), found with the
// very comparison the level formula makes, so that both agree on every frame.
std::int64_t firstFrameBeyond(double seconds, double sampleRate, bool strict) {
  const auto beyond = [&](std::int64_t k) {
    const double x = static_cast<double>(k) / sampleRate;
    return strict ? x > seconds : x >= seconds;
  };
  // The product may round to a neighbouring frame, so the estimate is moved until the comparison
  // itself holds at k and not at k - 1.
  auto k = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(seconds * sampleRate)));
  while (k > 0 && beyond(k - 1)) --k;
  while (!beyond(k)) ++k;
  return k;
}

} // namespace

// Rest 1 with sign -1 makes the level start at 0 and climb.
EnvelopePhase EnvelopePhase::attack(const NoteEnvelope& envelope, double sampleRate) {
  return {envelope.attack, envelope.attackConstant, 1, -1, sampleRate};
}

EnvelopePhase EnvelopePhase::release(const NoteEnvelope& envelope, double sampleRate) {
  return {envelope.release, envelope.releaseConstant, 0, 1, sampleRate};
}

// The members are initialized in the order of their declaration, which the later ones rely on: the
// line needs kneeLevel_, and lineStart_ needs restStart_. The minimum keeps lineStart_ from
// passing restStart_ when a phase is too short to have a frame on the line; fill subtracts the two
// parts unsigned and would wrap otherwise.
EnvelopePhase::EnvelopePhase(double length, double timeConstant, double rest, double sign, double sampleRate)
    : length_(length), timeConstant_(timeConstant), rest_(rest), sign_(sign), sampleRate_(sampleRate),
      kneeLevel_(std::exp(-0.9 * length / timeConstant)), restStart_(firstFrameBeyond(length, sampleRate, false)),
      lineStart_(std::min(restStart_, firstFrameBeyond(0.9 * length, sampleRate, true))),
      lineOrigin_(rest + sign * kneeLevel_ * length / (0.1 * length)),
      lineSlope_(-sign * kneeLevel_ / (0.1 * length * sampleRate)),
      groupStep_(std::exp(-static_cast<double>(lanes * lanes) / (timeConstant * sampleRate))) {
  for (std::size_t n = 0; n <= lanes; ++n) steps_[n] = std::exp(-static_cast<double>(n) / (timeConstant * sampleRate));
}

double EnvelopePhase::curve(std::int64_t frame) const noexcept {
  return std::exp(-(static_cast<double>(frame) / sampleRate_) / timeConstant_);
}

double EnvelopePhase::level(std::int64_t frame) const noexcept {
  const double x = static_cast<double>(frame) / sampleRate_;
  if (x >= length_) return rest_;
  if (x <= 0.9 * length_) return rest_ + sign_ * curve(frame);
  return rest_ + sign_ * kneeLevel_ * (length_ - x) / (0.1 * length_);
}

void EnvelopePhase::fill(std::int64_t first, std::size_t count, double scale, float* out) const noexcept {
  // How many of the block's frames lie before `end`, from 0 to count. With first 190, count 64 and
  // boundaries 199 and 221, the parts are 9 and 31: 9 frames of curve, 22 of line and 33 at rest.
  const auto part = [&](std::int64_t end) {
    return std::min(count, static_cast<std::size_t>(std::max<std::int64_t>(0, end - first)));
  };
  const std::size_t curved = part(lineStart_);
  fillCurve(first, curved, scale, out);
  const std::size_t lined = part(restStart_) - curved;
  fillLine(first + static_cast<std::int64_t>(curved), lined, scale, out + curved);
  std::fill(out + curved + lined, out + count, static_cast<float>(scale * rest_));
}

// Groups of `lanes` × `lanes` frames: each group starts from a double-precision anchor, inside it eight float
// lanes advance by e^(−8 / (τ sampleRate)) per step, so rounding never grows beyond a few float steps.
void EnvelopePhase::fillCurve(std::int64_t first, std::size_t count, double scale, float* out) const noexcept {
  if (count == 0) return;
  constexpr std::size_t group = lanes * lanes;
  const auto offset = static_cast<float>(scale * rest_);
  const double factor = scale * sign_;
  const auto step = static_cast<float>(steps_[lanes]);
  double anchor = curve(first);
  for (std::size_t at = 0; at < count; at += group, anchor *= groupStep_) {
    std::array<float, lanes> decay;
    // Lane l starts at the group's frame l; each multiplication by `step` moves every lane 8
    // frames on.
    for (std::size_t l = 0; l < lanes; ++l) decay[l] = static_cast<float>(factor * anchor * steps_[l]);
    const std::size_t end = std::min(count, at + group);
    std::size_t t = at;
    for (; t + lanes <= end; t += lanes) {
      for (std::size_t l = 0; l < lanes; ++l) out[t + l] = offset + decay[l];
      for (std::size_t l = 0; l < lanes; ++l) decay[l] *= step;
    }
    // Fewer than eight frames are left, and decay already holds their values: with count 9, the
    // ninth frame takes lane 0 after one step.
    for (std::size_t l = 0; t < end; ++t, ++l) out[t] = offset + decay[l];
  }
}

void EnvelopePhase::fillLine(std::int64_t first, std::size_t count, double scale, float* out) const noexcept {
  // Each frame is computed from the origin rather than from the frame before, so rounding does not
  // add up along the line.
  const double origin = scale * (lineOrigin_ + lineSlope_ * static_cast<double>(first));
  const double slope = scale * lineSlope_;
  for (std::size_t t = 0; t < count; ++t) out[t] = static_cast<float>(origin + slope * static_cast<double>(t));
}

} // namespace zemtrio
