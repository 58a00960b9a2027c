/*
 * Parses JSON text and reads typed values out of it, refusing with DecodingError what does not
 * fit. parse feeds the text to DocumentBuilder, which builds the document event by event and
 * records why it stopped; parse turns that record into a message. The readers check a value's type
 * before taking it, because the library's own type errors are not DecodingError. readDate rests on
 * parseIso8601 and the calendar arithmetic under it. References and pointers that the readers
 * return point into the document passed in, so it must outlive them.
 */
#include "codec/JsonCoding.h"

#include <algorithm>
#include <utility>

namespace zemtrio {

namespace JsonCoding {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, so the leap day comes last and January and February belong to
  // the year before. 1970-01-01 becomes year 1969, day 306 after March 1: era 4, year 369 of it,
  // day 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned shiftedMonth = month > 2 ? month - 3 : month + 9;
  // The first term is the days before the month: 0 for March, 31 for April, 61 for May.
  const unsigned dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// month must be 1 to 12, since it indexes the table; 1900 has no leap day, 2000 has one.
int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Accepts digits only, so a sign or a space fails; on failure out may hold a partial number.
bool digitsAt(const std::string& text, std::size_t start, std::size_t count, int& out) {
  if (start + count > text.size()) return false;
  out = 0;
  for (std::size_t i = start; i < start + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// Internet date-time: YYYY-MM-DDTHH:MM:SS[.fff]Z or with a +HH:MM / -HH:MM offset.
std::optional<double> parseIso8601(const std::string& text, bool withFraction) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test precedes the first direct index, and 19 characters cover everything up to the
  // seconds.
  if (!digitsAt(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digitsAt(text, 5, 2, month) ||
      text[7] != '-' || !digitsAt(text, 8, 2, day) || text[10] != 'T' || !digitsAt(text, 11, 2, hour) ||
      text[13] != ':' || !digitsAt(text, 14, 2, minute) || text[16] != ':' || !digitsAt(text, 17, 2, second))
    return std::nullopt;
  // The month is tested before daysInMonth uses it as an index. Second 60, a leap second, is
  // accepted and counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::size_t position = 19;
  double fraction = 0;
  if (withFraction) {
    if (position >= text.size() || text[position] != '.') return std::nullopt;
    ++position;
    // One correctly rounded division (digits / 10^n) instead of a sum of rounded digit values; digits beyond the
    // fifteenth are below a double's resolution here and are read but not counted.
    std::int64_t digits = 0;
    double scale = 1;
    const std::size_t digitsStart = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
      // Up to fifteen digits, both digits and scale are exact in a double; .25 gives 25 / 100.
      if (position - digitsStart < 15) {
        digits = digits * 10 + (text[position] - '0');
        scale *= 10;
      }
      ++position;
    }
    if (position == digitsStart) return std::nullopt;
    fraction = static_cast<double>(digits) / scale;
  }
  int offsetSeconds = 0;
  if (position < text.size() && text[position] == 'Z' && position + 1 == text.size()) {
    offsetSeconds = 0;
  } else if (position + 6 == text.size() && (text[position] == '+' || text[position] == '-') &&
             text[position + 3] == ':') {
    int offsetHours = 0, offsetMinutes = 0;
    if (!digitsAt(text, position + 1, 2, offsetHours) || !digitsAt(text, position + 4, 2, offsetMinutes))
      return std::nullopt;
    offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (text[position] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // Local time minus offset is UTC: 01:00+02:00 is 23:00 of the day before. Before 1970 the
  // seconds are negative and the fraction still counts forward: 23:59:59.5Z on 1969-12-31 is -1 +
  // 0.5.
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
  return static_cast<double>(seconds) + fraction;
}

// Builds the document as nlohmann's own parser does, through its public event interface, and stops at the first
// bracket deeper than the limit or the first fault. Its callback parser could stop at the depth too, but it
// searches the whole parent for a discarded value after every object, which makes a long list of objects quadratic.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
  enum class Fault { none, tooDeep, notJson, numberBeyondDouble };

  explicit DocumentBuilder(Json& root) : root_(root) {}

  Fault fault() const { return fault_; }
  // The byte at which the text stopped being JSON.
  std::size_t faultByte() const { return faultByte_; }

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  // The parser clears its buffers before it reads on, so their text is taken rather than copied.
  bool string(string_t& value) override { return put(std::move(value)); }
  bool binary(binary_t& value) override { return put(std::move(value)); }
  bool start_object(std::size_t) override { return open(Json::value_t::object); }
  bool key(string_t& name) override {
    // operator[] adds a null member or finds the earlier one of the same name; the value event
    // that follows fills it.
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::value_t::array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t byte, const std::string&, const Json::exception& error) override {
    // The library reports a number too large for a double as out_of_range and broken syntax as
    // parse_error.
    fault_ = dynamic_cast<const Json::out_of_range*>(&error) ? Fault::numberBeyondDouble : Fault::notJson;
    faultByte_ = byte;
    return false;
  }

private:
  // The value at its place: the root, the next element of the innermost list, or the member just named (a
  // repeated key keeps its last value).
  template <typename Value> Json* place(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.emplace_back(std::forward<Value>(value));
      return &container.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }

  template <typename Value> bool put(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }

  bool open(Json::value_t kind) {
    // Tested before the container is placed: 64 may be open at once, and the 65th bracket stops
    // the parse.
    if (open_.size() >= static_cast<std::size_t>(deepestNesting)) {
      fault_ = Fault::tooDeep;
      return false;
    }
    // The stored pointers stay valid because only the innermost open container grows, so no list
    // moves its elements beneath an open child.
    open_.push_back(place(kind));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  // The objects and lists being read, innermost last.
  std::vector<Json*> open_;
  // Set by key and used by the very next value; inside an object the parser sends a name before
  // each value.
  Json* member_ = nullptr;
  Fault fault_ = Fault::none;
  std::size_t faultByte_ = 0;
};

} // namespace

Json parse(std::string_view text) {
  // nlohmann's own messages quote the bytes they read, so they are not passed on.
  Json result;
  DocumentBuilder builder(result);
  // Text after the first complete value also fails here, as sax_parse is strict by default.
  if (Json::sax_parse(text, &builder)) return result;
  switch (builder.fault()) {
  case DocumentBuilder::Fault::tooDeep:
    throw DecodingError("nests deeper than " + std::to_string(deepestNesting) + " levels");
  case DocumentBuilder::Fault::numberBeyondDouble:
    throw DecodingError("holds a number beyond the range of a double");
  case DocumentBuilder::Fault::none:
  case DocumentBuilder::Fault::notJson:
    break;
  }
  throw DecodingError("is not JSON (unreadable at byte " + std::to_string(builder.faultByte()) + ")");
}

DecodingError mismatch(const std::string& key, const std::string& expected) {
  return DecodingError("\"" + key + "\" must be " + expected);
}

const Json& requireObject(const Json& value, const std::string& what) {
  if (!value.is_object()) throw mismatch(what, "an object");
  return value;
}

const Json& require(const Json& object, const std::string& key) {
  auto found = object.find(key);
  if (found == object.end()) throw DecodingError("missing key \"" + key + "\"");
  return *found;
}

const Json* optionalMember(const Json& object, const std::string& key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string readString(const Json& value, const std::string& key) {
  if (!value.is_string()) throw mismatch(key, "a text");
  return value.get<std::string>();
}

bool readBool(const Json& value, const std::string& key) {
  if (!value.is_boolean()) throw mismatch(key, "true or false");
  return value.get<bool>();
}

double readDouble(const Json& value, const std::string& key) {
  if (!value.is_number()) throw mismatch(key, "a number");
  return value.get<double>();
}

const Json& readList(const Json& value, const std::string& key) {
  if (!value.is_array()) throw mismatch(key, "a list");
  return value;
}

std::vector<std::string> readStringList(const Json& value, const std::string& key) {
  std::vector<std::string> result;
  for (const Json& element : readList(value, key)) result.push_back(readString(element, key));
  return result;
}

// readInt takes JSON integers only: 3.0 is refused, and so is -1 for the unsigned reader below.
std::int64_t readInt64(const Json& value, const std::string& key) { return readInt<std::int64_t>(value, key); }

std::uint64_t readUInt64(const Json& value, const std::string& key) { return readInt<std::uint64_t>(value, key); }

Uuid readUuid(const Json& value, const std::string& key) {
  auto uuid = Uuid::parse(readString(value, key));
  if (!uuid) throw DecodingError("\"" + key + "\" is not a UUID");
  return *uuid;
}

Date readDate(const Json& value, const std::string& key) {
  if (value.is_object()) {
    if (const Json* seconds = optionalMember(value, "referenceSeconds"))
      return Date{readDouble(*seconds, key + ".referenceSeconds")};
    // A null referenceSeconds looks absent to optionalMember, so this test gives it the message
    // naming the key; an object without the key reaches the general one.
    if (value.contains("referenceSeconds")) throw mismatch(key + ".referenceSeconds", "a number");
  } else if (value.is_number()) {
    return Date::fromUnixSeconds(value.get<double>());
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // The first call demands a fraction and the second has no place for one, so at most one of
    // them accepts a text.
    if (auto seconds = parseIso8601(text, true)) return Date::fromUnixSeconds(*seconds);
    if (auto seconds = parseIso8601(text, false)) return Date::fromUnixSeconds(*seconds);
  }
  throw DecodingError("Expected a Unix timestamp or ISO-8601 date.");
}

// Writes the form whose number readDate puts into Date unchanged, with no conversion from Unix
// time.
Json writeDate(const Date& date) { return Json{{"referenceSeconds", date.referenceSeconds}}; }

std::string shownKey(const std::string& key) {
  constexpr std::size_t longestShown = 40;
  // Bytes outside ASCII fail whether char is signed or not, and a quote would end the shown text
  // early.
  const bool plain = std::all_of(key.begin(), key.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"'; });
  if (key.empty() || key.size() > longestShown || !plain) return "(not shown: too long or unprintable)";
  return "\"" + key + "\"";
}

} // namespace JsonCoding

} // namespace zemtrio
