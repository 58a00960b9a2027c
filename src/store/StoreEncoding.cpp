#include "store/StoreEncoding.h"

#include "looper/LoopJson.h"
#include "store/StoreError.h"

#include <cmath>

namespace zemtrio {

namespace StoreEncoding {

namespace {

using Json = nlohmann::json;

constexpr unsigned indentStep = 2;

void requireFiniteNumbers(const Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    throw StoreError::encodingFailed("A number to store is not finite.");
  if (value.is_structured())
    for (const Json& element : value) requireFiniteNumbers(element);
}

// The value as dump(2) writes it when it stands `indent` spaces in.
void appendIndented(std::string& text, const Json& value, unsigned indent) {
  requireFiniteNumbers(value);
  nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(text), ' ',
                                                Json::error_handler_t::strict);
  serializer.dump(value, true, false, indentStep, indent);
}

} // namespace

std::string text(const Json& value) {
  std::string result;
  appendIndented(result, value, 0);
  return result;
}

void writeLoops(const std::vector<SavedLoop>& loops, const std::function<void(std::string_view)>& write) {
  const std::string envelope = text(LoopJson::envelopeToJson({}));
  // The envelope's empty list is where the loops go: `"values": []` becomes `"values": [` loops `]`.
  const std::size_t listEnd = envelope.rfind(']');
  if (loops.empty()) {
    write(envelope);
    return;
  }
  write(std::string_view(envelope).substr(0, listEnd));
  std::string piece;
  const std::string elementIndent(2 * indentStep, ' ');
  for (std::size_t i = 0; i < loops.size(); ++i) {
    piece.clear();
    if (i > 0) piece += ',';
    piece += '\n';
    piece += elementIndent;
    appendIndented(piece, LoopJson::toJson(loops[i]), 2 * indentStep);
    write(piece);
  }
  // Character by character: GCC 12 at -O3 warns falsely (-Wrestrict) about assigning or adding short texts.
  piece.clear();
  piece += '\n';
  piece.append(indentStep, ' ');
  piece.append(envelope, listEnd);
  write(piece);
}

} // namespace StoreEncoding

} // namespace zemtrio
