#include "platform/backend/KeyboardAudio.h"

#include <algorithm>
#include <string_view>

namespace zemtrio {

namespace KeyboardAudio {

namespace {

// Device names are ASCII in practice (ALSA's card names, a bridge's port names); case is all that differs.
std::string folded(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return result;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (space != 0) result.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return result;
}

// "P-125", "MPK249", "2i2": letters and digits together name a model; a word alone ("Audio", "32") does not.
bool isModelNumber(std::string_view word) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  return std::any_of(word.begin(), word.end(), digit) && std::any_of(word.begin(), word.end(), letter);
}

bool isNamedAfter(std::string_view source, std::string_view keyboard) {
  return source.starts_with(keyboard) && (source.size() == keyboard.size() || source[keyboard.size()] == ' ');
}

bool sharesModelNumber(std::string_view source, std::string_view keyboard) {
  const std::vector<std::string_view> sourceWords = words(source);
  for (const std::string_view word : words(keyboard))
    if (isModelNumber(word) && std::find(sourceWords.begin(), sourceWords.end(), word) != sourceWords.end())
      return true;
  return false;
}

} // namespace

// What we play into the keyboard's own speakers comes back on its sink's monitor: that is never its sound.
bool belongsTo(const CaptureSource& source, const KeyboardIdentity& keyboard) {
  if (source.isMonitor) return false;
  if (source.card && keyboard.card) return *source.card == *keyboard.card;
  const std::string sourceName = folded(source.name);
  const std::string keyboardName = folded(keyboard.name);
  if (keyboardName.empty()) return false;
  return isNamedAfter(sourceName, keyboardName) || sharesModelNumber(sourceName, keyboardName);
}

std::optional<CaptureSource> sourceFor(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard,
                                       const std::vector<CaptureSource>& sources) {
  const auto found = [&](auto accepts) -> std::optional<CaptureSource> {
    const auto source = std::find_if(sources.begin(), sources.end(), accepts);
    return source == sources.end() ? std::nullopt : std::optional(*source);
  };
  switch (choice.mode) {
  case KeyboardAudioChoice::Mode::none:
    return std::nullopt;
  case KeyboardAudioChoice::Mode::source:
    return found([&](const CaptureSource& source) { return source.name == choice.source; });
  case KeyboardAudioChoice::Mode::automatic:
    if (!keyboard) return std::nullopt;
    return found([&](const CaptureSource& source) { return belongsTo(source, *keyboard); });
  }
  return std::nullopt;
}

} // namespace KeyboardAudio

} // namespace zemtrio
