/*
 * Splits a full port name into owner and endpoint, preferring a device named in the port over the
 * client before the first colon.
 */
#include "platform/jack/JackPortName.h"

#include <regex>

namespace zemtrio {

namespace {

// "<device>[ [N]] (capture|playback)[: <port>]"
const std::regex& bridgedPort() {
  static const std::regex pattern(R"(^(.*?)(?: \[\d+\])? \((?:capture|playback)\)(?:: (.*))?$)");
  return pattern;
}

} // namespace

JackPortName JackPortName::of(const std::string& fullName) {
  const std::size_t colon = fullName.find(':');
  const std::string client = fullName.substr(0, colon);
  // Without a colon the whole name is both client and port.
  const std::string port = colon == std::string::npos ? fullName : fullName.substr(colon + 1);
  std::smatch parts;
  if (std::regex_match(port, parts, bridgedPort()) && parts[1].length() > 0) {
    const std::string device = parts[1].str();
    // With no text after the direction the device is also the endpoint: "a2j:Synth [20] (capture)"
    // gives Synth twice.
    return {device, parts[2].matched ? parts[2].str() : device};
  }
  return {client, port};
}

} // namespace zemtrio
