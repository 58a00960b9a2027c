/*
 * Splits a server's full port name into an owner and an endpoint, both copied out of views into
 * the caller's string. The text after the first colon is tried as the numbered PipeWire form, then
 * as a name with a direction in parentheses. A form that doesn't fit returns nothing, and when
 * both fail the name is split at its first colon.
 */
#include "platform/backend/ServerPortName.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace zemtrio {

namespace {

// Plain string search rather than std::regex: a backtracking regex overflows the stack on a long name.

constexpr std::string_view directions[] = {"capture", "playback"};

bool allDigits(std::string_view text) {
  // all_of is true for empty text, so the first test is what rejects " []" and "capture_)".
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// a2jmidid puts the ALSA client number after the device: "Yamaha P-125 [20]".
std::string_view withoutClientNumber(std::string_view device) {
  const std::size_t open = device.rfind(" [");
  if (open == std::string_view::npos || !device.ends_with(']')) return device;
  // For "Yamaha P-125 [20]", open is 12 and the size 17, so the two characters from 14 are tested
  // and the first 12 kept.
  return allDigits(device.substr(open + 2, device.size() - open - 3)) ? device.substr(0, open) : device;
}

// a2jmidid "<device>[ [N]] (capture): <port>" and older PipeWire "<device> (capture)"; the first direction
// that ends the name or is followed by ": " ends the device.
std::optional<ServerPortName> directionSuffix(std::string_view port) {
  std::size_t end = std::string_view::npos;
  std::size_t rest = 0;
  for (const std::string_view direction : directions) {
    const std::string marker = " (" + std::string(direction) + ")";
    // The bound on end lets the second direction win only where it stands earlier in the name than
    // the first.
    for (std::size_t at = port.find(marker); at != std::string_view::npos && at < end; at = port.find(marker, at + 1)) {
      const std::string_view after = port.substr(at + marker.size());
      if (after.empty() || after.starts_with(": ")) {
        end = at;
        rest = at + marker.size() + (after.empty() ? 0 : 2);
        break;
      }
    }
  }
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view device = withoutClientNumber(port.substr(0, end));
  if (device.empty()) return std::nullopt;
  const std::string_view endpoint = port.substr(rest);
  // With nothing after the direction, as in "Yamaha P-125 MIDI 1 (capture)", the device serves as
  // endpoint too.
  return ServerPortName{std::string(device), std::string(endpoint.empty() ? device : endpoint)};
}

// Newer PipeWire: "<device>:(capture_<N>) <port>".
std::optional<ServerPortName> numberedDirection(std::string_view port) {
  for (const std::string_view direction : directions) {
    const std::string marker = ":(" + std::string(direction) + "_";
    const std::size_t at = port.find(marker);
    // A marker at the very start would leave the device without a name.
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view after = port.substr(at + marker.size());
    const std::size_t close = after.find(')');
    if (close == std::string_view::npos || !allDigits(after.substr(0, close))) continue;
    const std::string_view tail = after.substr(close + 1);
    if (!tail.empty() && !tail.starts_with(' ')) continue;
    const std::string_view device = port.substr(0, at);
    const std::string_view endpoint = tail.empty() ? tail : tail.substr(1);
    return ServerPortName{std::string(device), std::string(endpoint.empty() ? device : endpoint)};
  }
  return std::nullopt;
}

} // namespace

ServerPortName ServerPortName::of(const std::string& fullName) {
  const std::size_t colon = fullName.find(':');
  const std::string_view port =
      colon == std::string::npos ? std::string_view(fullName) : std::string_view(fullName).substr(colon + 1);
  if (auto bridged = numberedDirection(port)) return *bridged;
  if (auto bridged = directionSuffix(port)) return *bridged;
  // Without a colon, substr takes up to npos, so owner and endpoint are both the whole name.
  return {fullName.substr(0, colon), std::string(port)};
}

} // namespace zemtrio
