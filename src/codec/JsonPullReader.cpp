/*
 * Pulls bytes from the stream in 64 KiB chunks and turns them into JSON tokens on demand. The
 * readers of strings, numbers and literals take bytes through next() and peekByte(), which refill
 * the chunk when it runs out. A stack of open containers tells nextKey and nextElement whether a
 * comma is due, so a caller has to take turns: begin a container, ask for a key or an element,
 * read its value, ask again. Keys and strings share text_, so each overwrites the one before. The
 * chunk's stream offset is tracked so that seek can go back to an earlier place.
 */
#include "codec/JsonPullReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zemtrio {

namespace {

constexpr std::size_t chunkBytes = std::size_t{1} << 16;
// No stored number comes near; a longer one is taken for damage.
constexpr std::size_t longestNumber = std::size_t{1} << 20;

bool isDigit(int byte) { return byte >= '0' && byte <= '9'; }

int hexDigit(int byte) {
  if (isDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// Writes one to four bytes: the lead byte carries the top bits and each later byte six more, so
// U+20AC becomes E2 82 AC. Surrogates are not checked here; readEscape has to rule them out first.
void appendUtf8(std::string& text, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool isNumberByte(int byte) {
  return isDigit(byte) || byte == '-' || byte == '+' || byte == '.' || byte == 'e' || byte == 'E';
}

// Whether the text is a JSON number without a fraction or an exponent; nothing when it is no JSON number.
std::optional<bool> wholeIfNumber(std::string_view text) {
  std::size_t at = 0;
  const auto is = [&](char expected) { return at < text.size() && text[at] == expected; };
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at > from;
  };
  if (is('-')) ++at;
  // A leading zero must stand alone: for "01" the scan stops after the 0, and the length check at
  // the end refuses the text.
  if (is('0')) {
    ++at;
  } else if (!digits()) {
    return std::nullopt;
  }
  bool whole = true;
  if (is('.')) {
    whole = false;
    ++at;
    if (!digits()) return std::nullopt;
  }
  if (is('e') || is('E')) {
    whole = false;
    ++at;
    if (is('+') || is('-')) ++at;
    if (!digits()) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return whole;
}

// The parse has to use up the text, not just start well: from_chars reads "1.5" into an integer as
// 1 without an error, stopping at the point.
template <typename Value> bool parsesWhole(std::string_view text, Value& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

} // namespace

double JsonPullReader::Number::asDouble() const {
  switch (form) {
  case Form::positiveWhole:
    return static_cast<double>(positiveWhole);
  case Form::negativeWhole:
    return static_cast<double>(negativeWhole);
  case Form::other:
    return other;
  }
  return other;
}

// Hands over the member that the form names in its own type, so a 64-bit whole number keeps its
// digits where asDouble may round beyond 2^53.
nlohmann::json JsonPullReader::Number::asJson() const {
  switch (form) {
  case Form::positiveWhole:
    return positiveWhole;
  case Form::negativeWhole:
    return negativeWhole;
  case Form::other:
    return other;
  }
  return other;
}

// The chunk starts empty (position_ equals end_), so the first byte asked for causes a refill
// before the uninitialised buffer is read. Offsets count from 0, so the stream has to stand at its
// start for seek to match them.
JsonPullReader::JsonPullReader(std::istream& in, int deepestNesting)
    : in_(in), deepestNesting_(static_cast<std::size_t>(deepestNesting)),
      buffer_(std::make_unique_for_overwrite<char[]>(chunkBytes)), position_(buffer_.get()), end_(buffer_.get()) {}

// Call it only when the chunk is used up, as unread bytes would be lost. It may be called again at
// the end of the text: the empty chunk then adds 0 to the offset.
bool JsonPullReader::refill() {
  bufferOffset_ += static_cast<std::uint64_t>(end_ - buffer_.get());
  in_.read(buffer_.get(), static_cast<std::streamsize>(chunkBytes));
  // Only bad() is a failure: a last chunk shorter than 65536 bytes sets eofbit and failbit as
  // well, and its bytes still count.
  if (in_.bad()) throw Unsupported{};
  position_ = buffer_.get();
  end_ = position_ + in_.gcount();
  return position_ != end_;
}

int JsonPullReader::nextAfterWhitespace() {
  for (;;) {
    const int byte = next();
    if (byte != ' ' && byte != '\n' && byte != '\r' && byte != '\t') return byte;
  }
}

void JsonPullReader::expect(int byte) {
  if (nextAfterWhitespace() != byte) throw Unsupported{};
}

// Decides by the first byte alone and leaves it unread, so "txt" passes for a boolean until
// readLiteral refuses it. Only the whitespace before it is consumed.
JsonPullReader::Kind JsonPullReader::peek() {
  int byte = peekByte();
  while (byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t') {
    ++position_;
    byte = peekByte();
  }
  switch (byte) {
  case '{':
    return Kind::object;
  case '[':
    return Kind::array;
  case '"':
    return Kind::string;
  case 't':
  case 'f':
    return Kind::boolean;
  case 'n':
    return Kind::null;
  default:
    if (byte == '-' || isDigit(byte)) return Kind::number;
    throw Unsupported{};
  }
}

void JsonPullReader::open(Container container) {
  // With a limit of 2, two brackets open at sizes 0 and 1 and a third throws. This also bounds the
  // recursion of readValue and skipValue.
  if (open_.size() >= deepestNesting_) throw Unsupported{};
  open_.push_back(container);
}

void JsonPullReader::beginObject() {
  expect('{');
  open(Container::objectFirst);
}

void JsonPullReader::beginArray() {
  expect('[');
  open(Container::arrayFirst);
}

// Returns with the colon consumed, so the reader stands before the member's value, which has to be
// read before the next key is asked for.
std::optional<std::string_view> JsonPullReader::nextKey() {
  if (open_.empty() || (open_.back() != Container::objectFirst && open_.back() != Container::object))
    throw Unsupported{};
  int byte = nextAfterWhitespace();
  if (byte == '}') {
    open_.pop_back();
    return std::nullopt;
  }
  // A comma is due only after an earlier member. A quote must follow it, so {"a":1,} throws at the
  // brace instead of ending the object.
  if (open_.back() == Container::object) {
    if (byte != ',') throw Unsupported{};
    byte = nextAfterWhitespace();
  }
  open_.back() = Container::object;
  if (byte != '"') throw Unsupported{};
  readStringBody();
  expect(':');
  return std::string_view(text_);
}

// A trailing comma is not caught here: for [1,] this returns true after the comma, and the value
// read that follows throws at the bracket.
bool JsonPullReader::nextElement() {
  if (open_.empty() || (open_.back() != Container::arrayFirst && open_.back() != Container::array)) throw Unsupported{};
  const int byte = nextAfterWhitespace();
  if (byte == ']') {
    open_.pop_back();
    return false;
  }
  if (open_.back() == Container::array) {
    if (byte != ',') throw Unsupported{};
  } else {
    // The first element's own first byte, read back (it is still in the chunk).
    if (byte == -1) throw Unsupported{};
    --position_;
  }
  open_.back() = Container::array;
  return true;
}

std::string_view JsonPullReader::readString() {
  expect('"');
  readStringBody();
  return text_;
}

void JsonPullReader::readStringBody() {
  text_.clear();
  for (;;) {
    // The plain run up to the next byte that needs a look, in one append.
    const char* run = position_;
    while (run != end_) {
      // Unsigned, since char may be signed and a byte such as 0xC3 would then compare as below
      // 0x20.
      const auto byte = static_cast<unsigned char>(*run);
      if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
      ++run;
    }
    // Has to come before next(), which may refill the chunk and overwrite the bytes of this run.
    text_.append(position_, run);
    position_ = run;
    const int byte = next();
    if (byte == '"') return;
    if (byte == '\\') {
      readEscape();
    } else if (byte >= 0x80) {
      readMultibyte(byte);
    } else if (byte >= 0x20) {
      // A plain byte gets here only when the run stopped at the chunk's end and next() gave the
      // first byte of a new chunk.
      text_ += static_cast<char>(byte);
    } else {
      // A control character, or the end of the text.
      throw Unsupported{};
    }
  }
}

void JsonPullReader::readEscape() {
  const int byte = next();
  switch (byte) {
  case '"':
  case '\\':
  case '/':
    text_ += static_cast<char>(byte);
    return;
  case 'b':
    text_ += '\b';
    return;
  case 'f':
    text_ += '\f';
    return;
  case 'n':
    text_ += '\n';
    return;
  case 'r':
    text_ += '\r';
    return;
  case 't':
    text_ += '\t';
    return;
  case 'u':
    break;
  default:
    throw Unsupported{};
  }
  std::uint32_t codePoint = readHexQuad();
  if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) throw Unsupported{};
  if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
    if (next() != '\\' || next() != 'u') throw Unsupported{};
    const std::uint32_t low = readHexQuad();
    if (low < 0xDC00 || low > 0xDFFF) throw Unsupported{};
    // Each half of the pair carries ten bits: D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(text_, codePoint);
}

std::uint32_t JsonPullReader::readHexQuad() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexDigit(next());
    if (digit < 0) throw Unsupported{};
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF.
void JsonPullReader::readMultibyte(int lead) {
  // The range for the next byte. Only the first one after the lead can be narrower: ED allows at
  // most 9F, because ED A0 would begin U+D800. The end of the text gives -1, which is below the
  // range and throws.
  int low = 0x80;
  int high = 0xBF;
  int continuations = 0;
  // C0 and C1 are left out, as they could only encode code points below 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    throw Unsupported{};
  }
  text_ += static_cast<char>(lead);
  for (int i = 0; i < continuations; ++i) {
    const int byte = next();
    if (byte < low || byte > high) throw Unsupported{};
    text_ += static_cast<char>(byte);
    low = 0x80;
    high = 0xBF;
  }
}

JsonPullReader::Number JsonPullReader::readNumber() {
  if (peek() != Kind::number) throw Unsupported{};
  // Every byte that may stand in a number: valid text always follows one with another byte.
  const char* run = position_;
  while (run != end_ && isNumberByte(*run)) ++run;
  std::string_view text(position_, static_cast<std::size_t>(run - position_));
  position_ = run;
  // The number may go on in the next chunk. Its first part is copied before peekByte can refill,
  // since the view points into the chunk.
  if (run == end_) {
    // Across chunks, rarely: gathered first.
    numberText_.assign(text);
    while (isNumberByte(peekByte()) && numberText_.size() <= longestNumber) numberText_ += static_cast<char>(next());
    text = numberText_;
  }
  // Gathering stops at most one byte over the limit, so an overlong number is refused without
  // being held whole.
  if (text.size() > longestNumber) throw Unsupported{};
  const std::optional<bool> whole = wholeIfNumber(text);
  if (!whole) throw Unsupported{};
  Number number;
  // A whole number too large for 64 bits falls through to the double: 18446744073709551615 stays
  // whole, 18446744073709551616 does not.
  if (*whole && text.front() != '-' && parsesWhole(text, number.positiveWhole)) {
    number.form = Number::Form::positiveWhole;
  } else if (*whole && text.front() == '-' && parsesWhole(text, number.negativeWhole)) {
    number.form = Number::Form::negativeWhole;
  } else if (!parsesWhole(text, number.other)) {
    // Beyond a double: as nlohmann's parser, which reads with strtod, refusing overflow and keeping underflow.
    numberText_.assign(text);
    // strtod tells the two ends of the range apart: 1e400 gives infinity and throws, 1e-400 gives
    // 0 and is kept.
    number.other = std::strtod(numberText_.c_str(), nullptr);
    if (!std::isfinite(number.other)) throw Unsupported{};
  }
  return number;
}

// Takes the rest of a word whose first byte is already consumed. In "truex" the x is left for the
// next structural call to refuse.
void JsonPullReader::readLiteral(std::string_view rest) {
  for (char expected : rest)
    if (next() != expected) throw Unsupported{};
}

nlohmann::json JsonPullReader::readValue() {
  switch (peek()) {
  case Kind::object: {
    beginObject();
    nlohmann::json object = nlohmann::json::object();
    while (std::optional<std::string_view> key = nextKey()) {
      // Copied, because reading the value overwrites text_, which the key points into.
      std::string name(*key);
      // As nlohmann's parser: a repeated key keeps its last value.
      object[std::move(name)] = readValue();
    }
    return object;
  }
  case Kind::array: {
    beginArray();
    nlohmann::json array = nlohmann::json::array();
    while (nextElement()) array.push_back(readValue());
    return array;
  }
  case Kind::string:
    return std::string(readString());
  case Kind::number:
    return readNumber().asJson();
  case Kind::boolean:
    if (next() == 't') {
      readLiteral("rue");
      return true;
    }
    readLiteral("alse");
    return false;
  case Kind::null:
    next();
    readLiteral("ull");
    return nullptr;
  }
  throw Unsupported{};
}

// Looks at one byte before consuming, so text without a mark needs no seek. A partial mark such as
// EF BB 41 is rewound to its start, where peek then throws.
void JsonPullReader::skipByteOrderMark() {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (peekByte() != static_cast<unsigned char>(mark[0])) return;
  const std::uint64_t start = offset();
  for (char expected : mark)
    if (next() != static_cast<unsigned char>(expected)) return seek(start, depth());
}

void JsonPullReader::skipValue() {
  switch (peek()) {
  case Kind::object:
    beginObject();
    while (nextKey()) skipValue();
    return;
  case Kind::array:
    beginArray();
    while (nextElement()) skipValue();
    return;
  case Kind::string:
    readString();
    return;
  case Kind::number:
    readNumber();
    return;
  case Kind::boolean:
    readLiteral(next() == 't' ? "rue" : "alse");
    return;
  case Kind::null:
    next();
    readLiteral("ull");
    return;
  }
}

// Drops containers but cannot reopen them, so it can return only to a place whose open containers
// are still on the stack.
void JsonPullReader::seek(std::uint64_t offset, std::size_t depth) {
  if (depth < open_.size()) open_.resize(depth);
  const auto chunk = static_cast<std::uint64_t>(end_ - buffer_.get());
  // The chunk's end counts as inside it: position_ then equals end_ and the next read refills.
  if (offset >= bufferOffset_ && offset <= bufferOffset_ + chunk) {
    position_ = buffer_.get() + (offset - bufferOffset_);
    return;
  }
  // Reading up to the end leaves failbit set, and seekg would fail on it.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  if (!in_) throw Unsupported{};
  bufferOffset_ = offset;
  // An empty chunk at the new offset, so the next refill adds 0 to bufferOffset_.
  position_ = end_ = buffer_.get();
}

// Stops on the byte without consuming it, so a second call finds the same one unless the caller
// reads past it. The stack stays as it was, even if brackets were crossed; seek can lower the
// depth.
bool JsonPullReader::skipTo(char byte) {
  for (;;) {
    if (position_ == end_ && !refill()) return false;
    const void* found = std::memchr(position_, byte, static_cast<std::size_t>(end_ - position_));
    if (found) {
      position_ = static_cast<const char*>(found);
      return true;
    }
    position_ = end_;
  }
}

bool JsonPullReader::atElementEnd() {
  int byte = peekByte();
  while (byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t') {
    ++position_;
    byte = peekByte();
  }
  return byte == ',' || byte == ']' || byte == -1;
}

void JsonPullReader::finish() {
  if (!open_.empty() || nextAfterWhitespace() != -1) throw Unsupported{};
}

} // namespace zemtrio
