#include "headless/ModelOperations.h"

#include "codec/DecodingError.h"
#include "codec/JsonCoding.h"
#include "codec/TheoryJson.h"
#include "model/UserActions.h"
#include "progression/ProgressionLibrary.h"
#include "store/AppSettings.h"
#include "store/AppSettingsJson.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zemtrio {

namespace ModelOperations {

namespace {

using Json = nlohmann::json;
using Kind = UserActionParameter::Kind;

// Truth values, whole numbers, numbers, texts and lists as they are; anything else reads as unreadable, which every
// parameter refuses. A whole number beyond the widest an argument holds reads as the widest: every parameter that
// takes whole numbers refuses or passes over both alike (beyond its range, past the end of any list).
UserActionArgument plainArgument(const Json& value) {
  switch (value.type()) {
  case Json::value_t::null:
    return {};
  case Json::value_t::boolean:
    return {value.get<bool>()};
  case Json::value_t::number_unsigned:
    return {static_cast<std::int64_t>(
        std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))};
  case Json::value_t::number_integer:
    return {value.get<std::int64_t>()};
  case Json::value_t::number_float:
    return {value.get<double>()};
  case Json::value_t::string:
    return {value.get<std::string>()};
  case Json::value_t::array: {
    UserActionArgument::List list;
    list.reserve(value.size());
    for (const Json& element : value) list.push_back(plainArgument(element));
    return {std::move(list)};
  }
  default:
    return {UserActionArgument::Unreadable{}};
  }
}

// The changes go over the current settings in their stored form and are read back whole, as the settings file is.
AppSettings changedSettings(const AppSettings& current, const Json& changes, const std::string& name) {
  Json settings = toJson(current);
  settings.update(JsonCoding::requireObject(changes, name));
  return fromJson<AppSettings>(settings);
}

const ProgressionTemplate& libraryTemplate(const Json& value, const std::string& name) {
  const std::string id = JsonCoding::readString(value, name);
  if (const ProgressionTemplate* found = ProgressionLibrary::find(id)) return *found;
  throw DecodingError("no template " + JsonCoding::shownKey(id) + " in the library (the library op lists them)");
}

// Records are read whole in their JSON forms, here; numbers keep their full range; the rest as they are.
UserActionArgument argument(const AppModel& model, const UserActionParameter& parameter, const Json& value) {
  switch (parameter.kind) {
  case Kind::number:
    if (value.is_number()) return {value.get<double>()};
    break;
  case Kind::suggestion:
    return {fromJson<Suggestion>(value)};
  case Kind::key:
    return {fromJson<KeyState>(value)};
  case Kind::settings:
    return {changedSettings(model.settings(), value, parameter.name)};
  case Kind::progressionTemplate:
    return {libraryTemplate(value, parameter.name)};
  default:
    break;
  }
  return plainArgument(value);
}

} // namespace

void perform(AppModel& model, const std::string& name, const Json& arguments) {
  const UserAction* action = UserActions::find(name);
  if (action == nullptr) throw DecodingError("unknown operation " + JsonCoding::shownKey(name));
  if (!arguments.is_null()) JsonCoding::readList(arguments, "args");
  UserActions::checkArgumentCount(*action, arguments.size());
  static const Json null;
  std::vector<UserActionArgument> values;
  values.reserve(action->parameters.size());
  for (std::size_t i = 0; i < action->parameters.size(); ++i)
    values.push_back(argument(model, action->parameters[i], i < arguments.size() ? arguments[i] : null));
  UserActions::perform(model, *action, values);
}

} // namespace ModelOperations

} // namespace zemtrio
