#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Reads JSON one value at a time from a stream, so that a large file is read without holding its text or a
// document of all of it. It accepts only text that nlohmann's parser (JsonCoding::parse) reads to the same values,
// and throws Unsupported at anything else: bad syntax, invalid UTF-8, a lone surrogate, a number beyond a double
// or longer than it reads, nesting deeper than the given limit, a read error. Callers then read the text with
// JsonCoding, which names the fault.
class JsonPullReader {
public:
  struct Unsupported {};

  enum class Kind { object, array, string, number, boolean, null };

  // A number in the form nlohmann keeps it: a whole number without a sign, one with a minus sign, or any other.
  struct Number {
    enum class Form { positiveWhole, negativeWhole, other };
    Form form = Form::other;
    std::uint64_t positiveWhole = 0;
    std::int64_t negativeWhole = 0;
    double other = 0;

    double asDouble() const;
    nlohmann::json asJson() const;
  };

  JsonPullReader(std::istream& in, int deepestNesting);

  // The kind of the next value.
  Kind peek();
  void beginObject();
  // The next member's key (valid until the next read), or nothing once the object has ended.
  std::optional<std::string_view> nextKey();
  void beginArray();
  // Whether another element follows; false once the list has ended.
  bool nextElement();
  // The next value, which must be of that kind.
  std::string_view readString();
  Number readNumber();
  // The next value whole, as a document.
  nlohmann::json readValue();
  // After the outermost value: only whitespace may follow.
  void finish();

private:
  enum class Container : std::uint8_t { objectFirst, object, arrayFirst, array };

  int next() {
    if (position_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(*position_++);
  }
  int peekByte() {
    if (position_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(*position_);
  }
  bool refill();
  int nextAfterWhitespace();
  void expect(int byte);
  void open(Container container);
  // After its opening quote.
  void readStringBody();
  void readEscape();
  void readMultibyte(int lead);
  std::uint32_t readHexQuad();
  void readLiteral(std::string_view rest);

  std::istream& in_;
  std::size_t deepestNesting_;
  std::unique_ptr<char[]> buffer_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  std::vector<Container> open_;
  std::string text_;
  std::string numberText_;
};

} // namespace zemtrio
