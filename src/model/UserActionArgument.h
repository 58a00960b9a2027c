#pragma once

#include "progression/ProgressionTemplate.h"
#include "store/AppSettings.h"
#include "theory/KeyState.h"
#include "theory/Suggestion.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zemtrio {

// One argument of a user action as a caller read it from its own form (a JSON value, a QVariant): nothing (left
// out, or null), a truth value, a whole number, a number, a text, a list, or one of the records a caller reads
// whole in its own form. The action checks that it is of the kind its parameter takes.
struct UserActionArgument {
  // A value of no kind an action takes (an object where a text was wanted): every parameter refuses it.
  struct Unreadable {};
  using List = std::vector<UserActionArgument>;
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Suggestion, KeyState,
                             AppSettings, ProgressionTemplate, Unreadable>;

  Value value;
};

} // namespace zemtrio
