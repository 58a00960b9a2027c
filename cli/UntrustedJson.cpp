#include "UntrustedJson.h"

#include "UsageError.h"

namespace UntrustedJson {

nlohmann::json parse(const std::string& text, const std::string& what) {
  using Event = nlohmann::json::parse_event_t;
  // `depth` counts the objects and lists around the one that opens.
  const auto refuseDeepValues = [&](int depth, Event event, const nlohmann::json&) {
    if ((event == Event::object_start || event == Event::array_start) && depth >= maximumDepth)
      throw UsageError(what + " nests deeper than " + std::to_string(maximumDepth) + " levels");
    return true;
  };
  // The library's own messages quote the bytes they read.
  try {
    return nlohmann::json::parse(text, refuseDeepValues);
  } catch (const nlohmann::json::parse_error& error) {
    throw UsageError(what + " is not JSON (unreadable at byte " + std::to_string(error.byte) + ")");
  } catch (const nlohmann::json::out_of_range&) {
    throw UsageError(what + " holds a number beyond the range of a double");
  }
}

} // namespace UntrustedJson
