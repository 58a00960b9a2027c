/*
 * Rewords a DecodingError as a UsageError: `what`, a space, then the reason, so `what` must read
 * as its subject.
 */
#include "UntrustedJson.h"

#include "UsageError.h"

#include "codec/JsonCoding.h"

namespace zemtrio {

namespace UntrustedJson {

nlohmann::json parse(const std::string& text, const std::string& what) {
  try {
    return JsonCoding::parse(text);
  } catch (const DecodingError& error) {
    throw UsageError(what + " " + error.what());
  }
}

} // namespace UntrustedJson

} // namespace zemtrio
