/*
 * Checks how JSON text becomes values and how those values become typed fields. Parsing is held
 * against nlohmann's own parser, for the values read and for the byte at which bad text is
 * refused, and then against two limits of its own, number range and nesting depth. The reader
 * tests pass single values with a field name and expect either the exact value or a DecodingError.
 * Dates are kept as seconds from a reference date, 978307200 seconds after the Unix epoch, so most
 * date cases compare the two scales. The small helpers turn a thrown error into its message, so
 * that wording can be compared.
 */
#include "codec/JsonCoding.h"

#include "core/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

using JsonCoding::Json;

namespace {

// Only DecodingError is caught: if an exception of nlohmann's own got through parse, it would
// escape and fail the test. The fixed text returned on success matches no real message.
std::string parseMessage(std::string_view text) {
  try {
    JsonCoding::parse(text);
  } catch (const DecodingError& error) {
    return error.what();
  }
  return "(no error)";
}

// Alternates arrays and objects so that both kinds count towards the depth: nested(3, "1") is
// [{"k":[1]}]. With an even number of levels the innermost is an object, which is valid JSON only
// if inside supplies the value for its key.
std::string nested(int levels, const std::string& inside = "") {
  std::string text;
  for (int i = 0; i < levels; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += inside;
  for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "}" : "]";
  return text;
}

std::string decodingMessage(const Json& value) {
  try {
    JsonCoding::readDate(value, "date");
  } catch (const DecodingError& error) {
    return error.what();
  }
  return "(no error)";
}

} // namespace

// The list covers escapes, surrogate pairs, a byte order mark, repeated keys and the ends of the
// 64-bit integer ranges. 5e-400 is too small for a double and is still accepted, unlike numbers
// that are too large.
TEST(JsonCodingParse, ReadsEveryTextAsNlohmannsParserDoes) {
  const char* texts[] = {
      "null",
      " true ",
      "\"caf\\u00e9 \\ud83c\\udfb9 \\\"quoted\\\" \\n\"",
      "[]",
      "{}",
      "[1, -2, 3.5, 1e3, -0, 18446744073709551615, -9223372036854775808, 5e-400, 1E+2]",
      "{\"b\": [true, false, null], \"a\": {\"x\": [{}, []]}, \"\": \"empty key\"}",
      "{\"repeated\": 1, \"other\": 2, \"repeated\": [3]}",
      "\r\n\t {\"spaced\" :\t[ 1 , 2 ]\n}\n",
      "\xEF\xBB\xBF{\"after a byte order mark\": 1}",
      "\"\xC3\xA9\xF0\x9F\x8E\xB9\"",
  };
  for (const char* text : texts) {
    const Json read = JsonCoding::parse(text);
    const Json expected = Json::parse(text);
    EXPECT_EQ(read, expected) << text;
    // Equality alone is not enough, because nlohmann compares numbers by value: 1 equals 1.0, but
    // the two print differently.
    EXPECT_EQ(read.dump(), expected.dump()) << text;
  }
  // When a key is repeated, the last value wins.
  EXPECT_EQ(JsonCoding::parse("{\"repeated\": 1, \"repeated\": [3]}")["repeated"], Json::array({3}));
  // This is 2 to the 64th less 1, which fits only the unsigned type; read as a double it would
  // lose its last digits.
  EXPECT_TRUE(JsonCoding::parse("18446744073709551615").is_number_unsigned());
  EXPECT_TRUE(JsonCoding::parse("-1").is_number_integer());
  EXPECT_TRUE(JsonCoding::parse("1.0").is_number_float());
}

// Bytes count from 1, and text that ends too early is reported one past its end: {"values": [1, 2
// has 16 bytes, so the fault is at 17. The message gives only the position, so that content of the
// input, such as a key name, can't leak into it.
TEST(JsonCodingParse, RefusesNamingTheByteNeverTheText) {
  struct Case {
    std::string text;
    std::size_t byte;
  };
  const std::vector<Case> cases = {
      {"", 1},          {"settings, please", 1}, {"{\"values\": [1, 2", 17}, {"[1, 2,]", 7}, {"{\"a\": 1} {}", 10},
      {"{\"a\" 1}", 6}, {"\"\xFF\"", 2},         {"\"\\udc00\"", 7},         {"[01]", 3},    {"{\"secret\": tru}", 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseMessage(c.text), "is not JSON (unreadable at byte " + std::to_string(c.byte) + ")") << c.text;
    try {
      const Json read = Json::parse(c.text);
      // Reached only if nlohmann accepts the text, which would make the case itself wrong.
      ADD_FAILURE() << c.text << ": nlohmann reads it as " << read.dump();
    } catch (const Json::parse_error& error) {
      EXPECT_EQ(error.byte, c.byte) << c.text << ": the byte nlohmann's parser names";
    }
  }
  EXPECT_EQ(parseMessage("{\"secret\": tru}").find("secret"), std::string::npos);
}

// The largest double is about 1.798e308, so 1.8e308 is refused and 1.7e308 is read. The limit
// holds at any depth and for negative numbers too.
TEST(JsonCodingParse, RefusesNumbersBeyondADouble) {
  for (const char* text : {"1e999", "[0, -1e400]", "{\"bpm\": 1.8e308}"})
    EXPECT_EQ(parseMessage(text), "holds a number beyond the range of a double") << text;
  EXPECT_EQ(JsonCoding::parse("1.7e308"), Json(1.7e308));
}

TEST(JsonCodingParse, RefusesNestingDeeperThanTheLimit) {
  const int deepest = JsonCoding::deepestNesting;
  EXPECT_EQ(JsonCoding::parse(nested(deepest, "1")), Json::parse(nested(deepest, "1")));
  // 65 levels end in an empty array, so this text is valid JSON and depth is the only reason to
  // refuse it.
  EXPECT_EQ(parseMessage(nested(deepest + 1)), "nests deeper than 64 levels");
  // The depth is refused where it is reached: what follows is never read.
  EXPECT_EQ(parseMessage(nested(deepest + 1) + " not JSON"), "nests deeper than 64 levels");
  EXPECT_EQ(parseMessage("[" + std::string(100000, '[')), "nests deeper than 64 levels");
  // A fault before the depth is named first.
  EXPECT_EQ(parseMessage("[x" + nested(deepest + 1)), "is not JSON (unreadable at byte 2)");
}

// 978307200 seconds lie between the start of 1970 and the start of 2001. The check on now() fails
// if its value is not moved to the Unix scale, since it would then be smaller by that amount.
TEST(Date, UnixAndReferenceSecondsDifferByTheEpochOffset) {
  EXPECT_EQ(Date::fromUnixSeconds(978307200).referenceSeconds, 0);
  EXPECT_EQ(Date::fromUnixSeconds(0).referenceSeconds, -978307200);
  EXPECT_EQ((Date{12.5}).unixSeconds(), 978307212.5);
  EXPECT_LT(Date{1}, Date{2});
  EXPECT_GT(Date::now().unixSeconds(), 1.7e9);
}

// A bare number counts from the Unix epoch, the referenceSeconds object from the reference date:
// 736259400.25 + 978307200 = 1714566600.25. The fractions are quarters and halves, which a double
// holds exactly, so the results can be compared without a tolerance.
TEST(JsonCodingDates, ReadsTheThreeForms) {
  struct Case {
    const char* what;
    Json value;
    double unixSeconds;
  };
  const Case cases[] = {
      {"number 0", Json(0), 0},
      {"whole number", Json(1714566600), 1714566600},
      {"negative number", Json(-86400), -86400},
      {"fractional number", Json(1714566600.25), 1714566600.25},
      {"ISO without fraction", Json("2024-05-01T12:30:00Z"), 1714566600},
      {"ISO with milliseconds", Json("2024-05-01T12:30:00.250Z"), 1714566600.25},
      {"ISO with one fraction digit", Json("2024-05-01T12:30:00.5Z"), 1714566600.5},
      {"ISO with an offset", Json("2024-05-01T14:30:00+02:00"), 1714566600},
      {"ISO with a negative offset", Json("2024-05-01T07:30:00-05:00"), 1714566600},
      {"ISO epoch", Json("1970-01-01T00:00:00Z"), 0},
      {"ISO leap day", Json("2024-02-29T00:00:00Z"), 1709164800},
      {"reference object", Json{{"referenceSeconds", 0}}, 978307200},
      {"reference object with fraction", Json{{"referenceSeconds", 736259400.25}}, 1714566600.25},
      {"reference object with other keys", Json{{"referenceSeconds", 1}, {"extra", "x"}}, 978307201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonCoding::readDate(c.value, "date").unixSeconds(), c.unixSeconds);
  }
}

TEST(JsonCodingDates, NumberZeroIsTheUnixEpoch) {
  const Date date = JsonCoding::readDate(Json(0), "date");
  EXPECT_EQ(date.unixSeconds(), 0);
  EXPECT_EQ(date.referenceSeconds, -978307200);
}

// Text that is no date, impossible calendar days and wrong JSON types all end in the same message,
// which doesn't include the field name.
TEST(JsonCodingDates, UnreadableDatesFailWithTheStoreMessage) {
  const Json rejected[] = {
      Json("May 1"),
      Json(""),
      Json("2024-05-01"),               // no time
      Json("2024-05-01T12:30:00"),      // no time zone
      Json("2024-05-01 12:30:00Z"),     // space instead of T
      Json("2024-05-01T12:30:00.Z"),    // empty fraction
      Json("2024-13-01T12:30:00Z"),     // month 13
      Json("2023-02-29T12:30:00Z"),     // not a leap year
      Json("2024-04-31T12:30:00Z"),     // April has 30 days
      Json("2024-05-01T24:00:00Z"),     // hour 24
      Json("2024-05-01T12:30:00Zjunk"), // trailing text
      Json(true),
      Json::array(),
      Json::object(), // an object without referenceSeconds falls through and fails
      Json{{"seconds", 1}},
      Json(nullptr),
  };
  for (const Json& value : rejected)
    EXPECT_EQ(decodingMessage(value), "Expected a Unix timestamp or ISO-8601 date.") << value.dump();
}

// Once the key referenceSeconds is present the object is taken as that form, so a bad value is
// reported as such and not with the general date message.
TEST(JsonCodingDates, ReferenceSecondsThatAreNotANumberAreAnError) {
  for (const Json& value : {Json{{"referenceSeconds", "12"}}, Json{{"referenceSeconds", nullptr}},
                            Json{{"referenceSeconds", Json::array()}}}) {
    SCOPED_TRACE(value.dump());
    EXPECT_THROW(JsonCoding::readDate(value, "date"), DecodingError);
    // This would also hold for "(no error)", so the EXPECT_THROW before it is needed.
    EXPECT_NE(decodingMessage(value), "Expected a Unix timestamp or ISO-8601 date.");
  }
}

// Goes through the printed text and not just the Json value, so the digits written must be enough
// to restore the identical double. The values include a negative, a very small one and one beyond
// 32 bits.
TEST(JsonCodingDates, WrittenDatesReadBackToTheSameInstant) {
  for (double seconds : {0.0, -1.5, 736259400.25, 1e-9, 123456789.123456789, 5e9}) {
    const Date date{seconds};
    const Json written = JsonCoding::writeDate(date);
    EXPECT_EQ(written, (Json{{"referenceSeconds", seconds}}));
    EXPECT_EQ(JsonCoding::readDate(Json::parse(written.dump()), "date"), date) << written.dump();
  }
}

// The range is checked before narrowing: 256 cut to 8 bits would pass as 0. Only JSON integers
// count, so 60.0 is refused although it is whole, and true is not taken as 1.
TEST(JsonCoding, ReadIntChecksTheRangeOfTheType) {
  EXPECT_EQ(JsonCoding::readInt<std::uint8_t>(Json(255), "v"), 255);
  EXPECT_THROW(JsonCoding::readInt<std::uint8_t>(Json(256), "v"), DecodingError);
  EXPECT_THROW(JsonCoding::readInt<std::uint8_t>(Json(-1), "v"), DecodingError);
  EXPECT_EQ(JsonCoding::readInt<int>(Json(-2147483648LL), "v"), std::numeric_limits<int>::min());
  EXPECT_THROW(JsonCoding::readInt<int>(Json(2147483648LL), "v"), DecodingError);
  EXPECT_EQ(JsonCoding::readInt<std::int32_t>(Json::parse("-5"), "v"), -5);
  EXPECT_EQ(JsonCoding::readUInt64(Json::parse("18446744073709551615"), "seed"), 18446744073709551615ULL);
  EXPECT_THROW(JsonCoding::readUInt64(Json::parse("-1"), "seed"), DecodingError);
  EXPECT_EQ(JsonCoding::readInt64(Json::parse("-9223372036854775808"), "v"), std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(JsonCoding::readInt64(Json::parse("9223372036854775808"), "v"), DecodingError);
  for (const Json& value : {Json(1.5), Json(60.0), Json("60"), Json(true), Json(nullptr), Json::array()})
    EXPECT_THROW(JsonCoding::readInt<int>(value, "v"), DecodingError) << value.dump();
}

// Nothing is converted between types, with one exception: readDouble takes an integer such as 120,
// while readInt doesn't take 60.0. UUIDs are read in lower case and given back in upper case. One
// bad element refuses a whole list.
TEST(JsonCoding, StrictReadersRejectOtherTypes) {
  EXPECT_EQ(JsonCoding::readString(Json("x"), "k"), "x");
  EXPECT_THROW(JsonCoding::readString(Json(1), "k"), DecodingError);
  EXPECT_THROW(JsonCoding::readString(Json(nullptr), "k"), DecodingError);
  EXPECT_TRUE(JsonCoding::readBool(Json(true), "k"));
  EXPECT_THROW(JsonCoding::readBool(Json(1), "k"), DecodingError);
  EXPECT_THROW(JsonCoding::readBool(Json("true"), "k"), DecodingError);
  EXPECT_EQ(JsonCoding::readDouble(Json(120), "bpm"), 120.0);
  EXPECT_EQ(JsonCoding::readDouble(Json(0.1), "bpm"), 0.1);
  EXPECT_THROW(JsonCoding::readDouble(Json("120"), "bpm"), DecodingError);
  EXPECT_THROW(JsonCoding::readDouble(Json(false), "bpm"), DecodingError);
  EXPECT_EQ(JsonCoding::readUuid(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "id").text(),
            "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_THROW(JsonCoding::readUuid(Json("not-a-uuid"), "id"), DecodingError);
  EXPECT_THROW(JsonCoding::readUuid(Json(5), "id"), DecodingError);
  EXPECT_EQ(JsonCoding::readIntList<int>(Json::parse("[1, -2, 3]"), "l"), (std::vector<int>{1, -2, 3}));
  EXPECT_THROW(JsonCoding::readIntList<int>(Json::parse("[1, 2.5]"), "l"), DecodingError);
  EXPECT_THROW(JsonCoding::readIntList<int>(Json::parse("{}"), "l"), DecodingError);
}

// require accepts a member that is present but null and throws only when it is absent.
// optionalMember gives nullptr in both cases, so its callers can't tell them apart.
TEST(JsonCoding, RequiredAndOptionalMembers) {
  const Json object = Json::parse(R"({"a": 1, "n": null})");
  EXPECT_EQ(JsonCoding::require(object, "a"), 1);
  EXPECT_EQ(JsonCoding::require(object, "n"), nullptr);
  EXPECT_THROW(JsonCoding::require(object, "b"), DecodingError);
  EXPECT_NE(JsonCoding::optionalMember(object, "a"), nullptr);
  EXPECT_EQ(JsonCoding::optionalMember(object, "n"), nullptr);
  EXPECT_EQ(JsonCoding::optionalMember(object, "b"), nullptr);
  EXPECT_THROW(JsonCoding::requireObject(Json::array(), "record"), DecodingError);
  EXPECT_NO_THROW(JsonCoding::requireObject(Json::object(), "record"));
}

} // namespace zemtrio
