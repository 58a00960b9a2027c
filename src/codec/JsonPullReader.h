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
// document of all of it. It reads text as nlohmann's parser (JsonCoding::parse) reads it, to the same values, and
// throws Unsupported where that parser would refuse it (bad syntax, invalid UTF-8, a lone surrogate, a number
// beyond a double, nesting deeper than the given limit), at a number longer than a mebibyte, and at a read error.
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

  // Skips a UTF-8 byte order mark at the start, which nlohmann's parser skips too.
  void skipByteOrderMark();
  // The next value, read for its syntax only: nothing is kept.
  void skipValue();
  // For salvage, which reads a damaged file again from a record's start. The stream offset of the next byte, and
  // how many objects and lists are open there.
  std::uint64_t offset() const { return bufferOffset_ + static_cast<std::uint64_t>(position_ - buffer_.get()); }
  std::size_t depth() const { return open_.size(); }
  // Reads on from `offset` (seeking the stream if it is not in the chunk), with the innermost objects and lists
  // closed down to `depth`.
  void seek(std::uint64_t offset, std::size_t depth);
  // Moves to the next `byte` at or after the next one read, ignoring all structure; false at the end.
  bool skipTo(char byte);
  // Whether what follows, past whitespace, may follow an element of a list: a comma, the list's end, or the end
  // of the text (a cut one).
  bool atElementEnd();
  // Whether the text has ended (after a throw: whether the text ended early).
  bool atEnd() { return peekByte() == -1; }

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
  // The stream offset of the chunk's first byte.
  std::uint64_t bufferOffset_ = 0;
  std::vector<Container> open_;
  std::string text_;
  std::string numberText_;
};

} // namespace zemtrio
