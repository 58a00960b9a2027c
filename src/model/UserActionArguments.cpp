/*
 * Turns loosely typed argument values into the exact types the actions need, or throws a refusal
 * naming the parameter. Access goes through at(), which makes a missing position look like an
 * empty value, and most readers build on read(), which demands one exact variant alternative.
 * Range checks follow the kind check, before any narrowing cast.
 */
#include "model/UserActionArguments.h"

#include <cstdint>
#include <limits>
#include <variant>

namespace zemtrio {

namespace {

// For a 32-bit int this reads "a whole number from -2147483648 to 2147483647"; for an unsigned
// type it starts at 0.
template <typename Int> std::string wholeNumbersOf() {
  return "a whole number from " + std::to_string(std::numeric_limits<Int>::min()) + " to " +
         std::to_string(std::numeric_limits<Int>::max());
}

} // namespace

const UserActionArgument::Value& UserActionArguments::at(std::size_t index) const {
  // A default variant holds its first alternative, monostate. It is static because a reference to
  // it is returned.
  static const UserActionArgument::Value absent;
  return index < values_.size() ? values_[index].value : absent;
}

template <typename Value> const Value& UserActionArguments::read(std::size_t index, const std::string& expected) const {
  // No conversion takes place: a stored whole number is not read as a double here, which is why
  // number() tests for it first.
  if (const Value* value = std::get_if<Value>(&at(index))) return *value;
  throw mismatch(index, expected);
}

bool UserActionArguments::isAbsent(std::size_t index) const {
  return std::holds_alternative<std::monostate>(at(index));
}

bool UserActionArguments::isText(std::size_t index) const { return std::holds_alternative<std::string>(at(index)); }

bool UserActionArguments::isWhole(std::size_t index) const { return std::holds_alternative<std::int64_t>(at(index)); }

bool UserActionArguments::boolean(std::size_t index) const { return read<bool>(index, "true or false"); }

int UserActionArguments::wholeNumber(std::size_t index) const {
  const std::int64_t value = read<std::int64_t>(index, wholeNumbersOf<int>());
  // Values are held in 64 bits, so 3000000000 passes read() but must be refused before the cast to
  // a 32-bit int.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw mismatch(index, wholeNumbersOf<int>());
  return static_cast<int>(value);
}

int UserActionArguments::wholeNumberWithin(std::size_t index, int bound) const {
  const int value = wholeNumber(index);
  // With a bound of 127, -127 and 127 pass and 128 is refused. The bound must not be negative, or
  // no value fits.
  if (value < -bound || value > bound)
    throw mismatch(index, "a whole number from " + std::to_string(-bound) + " to " + std::to_string(bound));
  return value;
}

double UserActionArguments::number(std::size_t index) const {
  if (isWhole(index)) return static_cast<double>(std::get<std::int64_t>(at(index)));
  return read<double>(index, "a number");
}

// The reference points into the caller's argument list and is valid only as long as that list.
const std::string& UserActionArguments::text(std::size_t index) const { return read<std::string>(index, "a text"); }

std::optional<std::string> UserActionArguments::optionalText(std::size_t index) const {
  // Only absence gives nullopt; a present value of another kind is still refused by text().
  if (isAbsent(index)) return std::nullopt;
  return text(index);
}

std::size_t UserActionArguments::position(std::size_t index, std::size_t size) const {
  const std::int64_t value = read<std::int64_t>(index, wholeNumbersOf<std::size_t>());
  // Must precede the cast, which would turn -1 into a huge position and give the wrong refusal.
  if (value < 0) throw mismatch(index, wholeNumbersOf<std::size_t>());
  const auto position = static_cast<std::size_t>(value);
  // In a list of 4, position 3 passes and 4 is refused; an empty list refuses every position.
  if (position >= size)
    throw UserActionRefusal("\"" + name(index) + "\" is past the end of its list (" + std::to_string(size) +
                            " entries)");
  return position;
}

std::vector<std::size_t> UserActionArguments::positions(std::size_t index) const {
  std::vector<std::size_t> result;
  const auto& list = read<UserActionArgument::List>(index, "a list");
  result.reserve(list.size());
  for (const UserActionArgument& element : list) {
    const std::int64_t* value = std::get_if<std::int64_t>(&element.value);
    // One bad element refuses the whole list, so no partial result gets out. Order and duplicates
    // are kept as given.
    if (value == nullptr || *value < 0) throw mismatch(index, wholeNumbersOf<std::size_t>());
    result.push_back(static_cast<std::size_t>(*value));
  }
  return result;
}

const Suggestion& UserActionArguments::suggestion(std::size_t index) const {
  return read<Suggestion>(index, "a suggestion");
}

const KeyState& UserActionArguments::key(std::size_t index) const { return read<KeyState>(index, "a key"); }

const AppSettings& UserActionArguments::settings(std::size_t index) const {
  return read<AppSettings>(index, "the settings");
}

const ProgressionTemplate& UserActionArguments::progressionTemplate(std::size_t index) const {
  return read<ProgressionTemplate>(index, "a template of the library");
}

Uuid UserActionArguments::uuid(std::size_t index) const {
  // Text of the wrong form gets its own refusal, while a value that is no text is refused inside
  // text() first.
  if (const std::optional<Uuid> parsed = Uuid::parse(text(index))) return *parsed;
  throw UserActionRefusal("\"" + name(index) + "\" is not a UUID");
}

} // namespace zemtrio
