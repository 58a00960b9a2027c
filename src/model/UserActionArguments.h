#pragma once

#include "model/UserActionArgument.h"
#include "model/UserActionParameter.h"
#include "model/UserActionRefusal.h"

#include "core/EnumTable.h"
#include "core/Uuid.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The arguments of one call of a user action, each read by its position as the kind its parameter takes: an
// argument left out reads as nothing, which only optional parameters take. Every refusal names the parameter.
class UserActionArguments {
public:
  UserActionArguments(const std::vector<UserActionArgument>& values, const std::vector<UserActionParameter>& parameters)
      : values_(values), parameters_(parameters) {}

  bool isAbsent(std::size_t index) const;
  bool isText(std::size_t index) const;

  bool boolean(std::size_t index) const;
  int wholeNumber(std::size_t index) const;
  // From -bound to bound.
  int wholeNumberWithin(std::size_t index, int bound) const;
  double number(std::size_t index) const;
  const std::string& text(std::size_t index) const;
  std::optional<std::string> optionalText(std::size_t index) const;
  // One of the enumeration's raw texts; the refusal lists them (never the text given).
  template <typename Enum, std::size_t Count>
  Enum choice(std::size_t index, const EnumTable<Enum, Count>& table) const {
    if (const std::optional<Enum> found = table.parse(text(index))) return *found;
    throw mismatch(index, "one of " + table.listing());
  }
  // A position in a list of `size` entries.
  std::size_t position(std::size_t index, std::size_t size) const;
  // Positions in a list, each from 0; those past its end are the model's to pass over.
  std::vector<std::size_t> positions(std::size_t index) const;
  const Suggestion& suggestion(std::size_t index) const;
  const KeyState& key(std::size_t index) const;
  const AppSettings& settings(std::size_t index) const;
  const ProgressionTemplate& progressionTemplate(std::size_t index) const;

  // An entry of `records` named by its id or by its position; the id is kept as given even when no entry has it
  // (the model leaves what it does not hold alone).
  template <typename Record> Uuid id(std::size_t index, const std::vector<Record>& records) const {
    if (isWhole(index)) return records[position(index, records.size())].id;
    if (!isText(index)) throw mismatch(index, "an id or a position in its list");
    return uuid(index);
  }
  // The same, refused when no entry has it. A copy: the model may change the list it came from while it uses it.
  template <typename Record> Record record(std::size_t index, const std::vector<Record>& records) const {
    const Uuid wanted = id(index, records);
    const auto found = std::ranges::find(records, wanted, &Record::id);
    if (found == records.end()) throw UserActionRefusal("\"" + name(index) + "\": no entry of its list has that id");
    return *found;
  }

private:
  const UserActionArgument::Value& at(std::size_t index) const;
  const std::string& name(std::size_t index) const { return parameters_.at(index).name; }
  UserActionRefusal mismatch(std::size_t index, const std::string& expected) const {
    return UserActionRefusal::mismatch(name(index), expected);
  }
  bool isWhole(std::size_t index) const;
  Uuid uuid(std::size_t index) const;
  template <typename Value> const Value& read(std::size_t index, const std::string& expected) const;

  const std::vector<UserActionArgument>& values_;
  const std::vector<UserActionParameter>& parameters_;
};

} // namespace zemtrio
