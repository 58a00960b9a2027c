/*
 * Checks the streaming reader of the loops file against the slower way of parsing the whole
 * document and decoding that, and checks the piecewise writer against a plain dump. Most texts
 * start from storedLoops(), are changed in one place and go through streamed(); readAsDocument()
 * supplies the result to compare with. Where the text is still JSON, both ways must agree on the
 * loops and on the damage reported. Where it is not, expectSalvage() asks that what was read is
 * genuine and that little was lost.
 */
#include "codec/LoopsFile.h"

#include "codec/JsonCoding.h"
#include "codec/StoreDecoding.h"
#include "codec/StoreEncoding.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace zemtrio {

using namespace StoreTestSupport;
using JsonCoding::Json;

namespace {

DecodedFile<std::vector<SavedLoop>> streamed(const std::string& text) {
  std::istringstream in(text);
  return LoopsFile::read(in);
}

// What StoreDecoding reads of the text's document, in the store's words; nothing when the text is not JSON.
std::optional<DecodedFile<std::vector<SavedLoop>>> readAsDocument(const std::string& text) {
  // The parse and the decoding have separate try blocks because their failures mean different
  // things. Text that is not JSON gives no result to compare with. JSON that cannot be decoded
  // gives a result with no loops and the error's message as its damage.
  DecodedFile<std::vector<SavedLoop>> loaded;
  Json document;
  try {
    document = JsonCoding::parse(text);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
  try {
    StoreDecoding::Salvaged<std::vector<SavedLoop>> salvaged = StoreDecoding::loops(document);
    loaded.value = std::move(salvaged.value);
    if (salvaged.skipped > 0) loaded.damage = StoreDecoding::unreadRecords(salvaged.skipped);
  } catch (const DecodingError& error) {
    loaded.damage = error.what();
  }
  return loaded;
}

// The promises of the streaming reader: a text that is JSON loads as its document does; of any other, every loop
// read is one of the loops written, and a damage of one place costs at most one loop.
void expectSalvage(const std::string& text, const std::vector<SavedLoop>& written, const std::string& label) {
  const DecodedFile<std::vector<SavedLoop>> fast = streamed(text);
  if (const std::optional<DecodedFile<std::vector<SavedLoop>>> document = readAsDocument(text)) {
    EXPECT_EQ(fast.value, document->value) << label;
    EXPECT_EQ(fast.damage, document->damage) << label;
    return;
  }
  EXPECT_TRUE(fast.damage) << label;
  // The one is added on the left because sizes are unsigned and a subtraction could wrap around.
  // With two loops written, reading one passes (2 >= 2) and reading none fails (1 >= 2).
  EXPECT_GE(fast.value.size() + 1, written.size()) << label;
  // Whole loops are compared, so a loop put together from half-read parts would be caught even if
  // the count is right.
  for (const SavedLoop& loop : fast.value)
    EXPECT_NE(std::find(written.begin(), written.end(), loop), written.end()) << label;
}

// Fills in the optional members as well, so that a nested stem list and a segment without a roman
// are in the text. The stem is made from the loop's own first layer, so the loop must exist first.
SavedLoop stemmedLoop(const std::string& name) {
  SavedLoop result = loop(name);
  result.audioStems = std::vector<AudioStemReference>{stem(result, result.layers[0])};
  result.playbackSource = LoopPlaybackSource::audio;
  result.associatedProgressionID = Uuid::random();
  result.chordSegments.push_back({Uuid::random(), 1, 1.875, "E7", std::nullopt});
  return result;
}

// The first name holds an escaped quote, a two-byte and a four-byte UTF-8 character. Identifiers
// are new on each call, so a test must derive both its text and its expected loops from one call.
Json storedLoops() { return LoopsFile::toJson({stemmedLoop("Verse \"one\" é 🎹"), loop("Chorus")}); }

// The members of every object in reverse order, as another writer might put them.
nlohmann::ordered_json reversedMembers(const Json& value) {
  // Json keeps its members sorted by key, so walking it backwards is enough to reverse them, and
  // ordered_json then keeps them as inserted. Arrays stay in order, since their order is part of
  // the data.
  if (value.is_object()) {
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    for (auto member = value.rbegin(); member != value.rend(); ++member)
      result[member.key()] = reversedMembers(member.value());
    return result;
  }
  if (value.is_array()) {
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    for (const Json& element : value) result.push_back(reversedMembers(element));
    return result;
  }
  // A plain value is carried over as text, because the two JSON classes are separate types.
  return nlohmann::ordered_json::parse(value.dump());
}

// Changes only the first occurrence. A pattern that is not found fails the test, as the case would
// otherwise run on unchanged text and prove nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(LoopsFile, ReadsEveryFileThatLoadsWholeAsTheStoreReadsIt) {
  const Json stored = storedLoops();
  Json extra = stored;
  // Unknown members go into the envelope, a loop, a layer and an event, some with nested values,
  // so the reader has to skip whole subtrees at each level.
  extra["written by"] = {{"app", "Zemtrio"}, {"build", {1, 2.5, nullptr, true}}};
  extra["values"][0]["note"] = "kept for later";
  extra["values"][0]["layers"][0]["colour"] = {{"r", 1}};
  extra["values"][0]["layers"][0]["events"][1]["channelName"] = "Piano";
  Json nulls = LoopsFile::toJson({loop("Plain")});
  nulls["values"][0]["key"] = nullptr;
  nulls["values"][0]["audioStems"] = nullptr;
  nulls["values"][0]["chordSegments"][0]["roman"] = nullptr;
  const std::string pretty = stored.dump(2);
  // The values stay the same and only their spelling changes: 96 for 96.0, 5E-1 for 0.5 and
  // 0.1875e+1 for 1.875. The patterns have no space after the colon because dump() without an
  // indent writes none.
  const std::string numbers =
      replaced(replaced(replaced(stored.dump(), "\"bpm\":96.0", "\"bpm\":96"), "\"time\":0.5", "\"time\":5E-1"),
               "\"duration\":1.875", "\"duration\":0.1875e+1");
  struct Case {
    const char* name;
    std::string text;
  };
  // The reversed members and the last row put the values ahead of schemaVersion, so the reader
  // cannot count on meeting the version first. The number 5e-400 is smaller than the smallest
  // positive double, yet must not count as damage.
  const std::vector<Case> cases = {
      {"as the store writes it", pretty},
      {"on one line", stored.dump()},
      {"escaped to ASCII (surrogate pairs too)", stored.dump(-1, ' ', true)},
      {"members in another order", reversedMembers(stored).dump(1, '\t')},
      {"unknown members anywhere", extra.dump(2)},
      {"null for absent", nulls.dump()},
      {"numbers in other forms", numbers},
      {"numbers below a double's range, or long", replaced(replaced(stored.dump(), "\"time\":0.5", "\"time\":5e-400"),
                                                           "\"bpm\":96.0", "\"bpm\":96." + std::string(400, '0'))},
      {"no loops", LoopsFile::toJson({}).dump(2)},
      {"space around everything", "\r\n { \"values\" : [ ] ,\t\"schemaVersion\" : 1 } \n"},
  };
  for (const Case& c : cases) {
    const DecodedFile<std::vector<SavedLoop>> fast = streamed(c.text);
    EXPECT_FALSE(fast.damage) << c.name;
    const std::optional<DecodedFile<std::vector<SavedLoop>>> whole = readAsDocument(c.text);
    ASSERT_TRUE(whole) << c.name;
    EXPECT_EQ(fast.value, whole->value) << c.name;
  }
  EXPECT_EQ(streamed(pretty).value.at(0).name, "Verse \"one\" é 🎹");
}

TEST(LoopsFile, ReadsEveryOtherFileAsFarAsItCan) {
  // With an indent, dump() puts a space after each colon, and the patterns below have to match
  // that.
  const std::string text = storedLoops().dump(2);
  const std::string event = "\"status\": 144";
  struct Case {
    const char* name;
    std::string text;
  };
  // Some rows are still JSON, such as a status of 400, and must give exactly the document's
  // result. Others, such as the trailing comma or 00.5, are not, and fall under the looser promise
  // in expectSalvage().
  const std::vector<Case> cases = {
      {"a repeated key", replaced(text, event, event + ", \"status\": 128")},
      {"a trailing comma", replaced(text, "\n  ]\n}", ",\n  ]\n}")},
      {"more after the end", text + " {}"},
      {"a byte order mark", "\xEF\xBB\xBF" + text},
      {"an invalid UTF-8 byte", replaced(text, "Chorus", "Chor\xFFus")},
      {"an overlong UTF-8 form", replaced(text, "Chorus", "Chor\xC0\xAFus")},
      {"a lone surrogate", replaced(text, "Chorus", "Chor\\udc00us")},
      {"a control character", replaced(text, "Chorus", "Chor\tus")},
      {"an unknown escape", replaced(text, "Chorus", "Chor\\qus")},
      {"a status written as a fraction", replaced(text, event, "\"status\": 144.0")},
      {"a status beyond a byte", replaced(text, event, "\"status\": 400")},
      {"a negative status", replaced(text, event, "\"status\": -1")},
      {"a time as text", replaced(text, "\"time\": 0.5", "\"time\": \"0.5\"")},
      {"an event that is not sent", replaced(text, event, "\"status\": 48")},
      {"an event after the loop", replaced(text, "\"time\": 0.5", "\"time\": 2.5")},
      {"a loop without tempo", replaced(text, "\"bpm\": 96.0", "\"bpm\": 0")},
      {"a number beyond a double", replaced(text, "\"time\": 0.5", "\"time\": 1e999")},
      {"a number with a leading zero", replaced(text, "\"time\": 0.5", "\"time\": 00.5")},
      {"an identifier that is not one", replaced(text, "\"id\": \"", "\"id\": \"X")},
      {"a missing list", replaced(text, "\"layers\": [", "\"layer\": [")},
      {"nesting too deep",
       replaced(text, "\"schemaVersion\"",
                "\"deep\": " + std::string(70, '[') + std::string(70, ']') + ", \"schemaVersion\"")},
      {"no version", replaced(text, "\"schemaVersion\": 2", "\"version\": 2")},
  };
  // The expected loops are read from the unchanged text, since another call of storedLoops() would
  // have other identifiers.
  const std::vector<SavedLoop> written = StoreDecoding::loops(JsonCoding::parse(text)).value;
  for (const Case& c : cases) expectSalvage(c.text, written, c.name);
  // Every cut short, wherever the cut falls: the loops before the cut are whole.
  const std::size_t firstEnd = text.find("\n    }") + 6;
  const std::size_t secondEnd = text.find("\n    }", firstEnd) + 6;
  // The full length is left out, so each cut lacks at least the last brace and must report damage,
  // even when both loops were read.
  for (std::size_t length = 0; length < text.size(); ++length) {
    const DecodedFile<std::vector<SavedLoop>> cut = streamed(text.substr(0, length));
    ASSERT_TRUE(cut.damage) << "cut at " << length;
    // A cut of firstEnd characters includes the first loop's closing brace and counts one loop; a
    // cut one character shorter counts none.
    const std::size_t whole = (length >= firstEnd ? 1u : 0u) + (length >= secondEnd ? 1u : 0u);
    ASSERT_EQ(cut.value.size(), whole) << "cut at " << length;
  }
}

TEST(LoopsFile, ADamagedByteCostsAtMostTheLoopItFallsIn) {
  const Json stored = storedLoops();
  const std::vector<SavedLoop> written = StoreDecoding::loops(stored).value;
  const std::string text = stored.dump();
  // Each offset is tried with bytes that can open or close a string or list, change a number,
  // start an escape, or break UTF-8 (0x80 cannot stand alone). Some changes leave valid JSON, and
  // expectSalvage() then compares with the document instead.
  for (std::size_t at = 0; at < text.size(); ++at)
    for (char byte : {'"', '}', ']', ',', '1', '-', 'e', 'x', '\\', ' ', '\x80'}) {
      std::string damaged = text;
      damaged[at] = byte;
      expectSalvage(damaged, written, std::to_string(at) + ": " + byte);
      // Inserting keeps every original byte and shifts the rest, which upsets the text in other
      // ways than overwriting does.
      expectSalvage(text.substr(0, at) + byte + text.substr(at), written,
                    "inserted " + std::to_string(at) + ": " + byte);
    }
}

TEST(StoreEncoding, TheLoopsFileIsWrittenPieceByPieceAsTheWholeDocumentWouldBe) {
  // The counts cover an empty list, a list without a separator and one with separators; with
  // three, the middle loop carries the stems.
  for (std::size_t count : {0u, 1u, 3u}) {
    std::vector<SavedLoop> loops;
    for (std::size_t i = 0; i < count; ++i) loops.push_back(i == 1 ? stemmedLoop("Stems") : loop("Loop"));
    std::string written;
    StoreEncoding::writeLoops(loops, [&](std::string_view piece) { written += piece; });
    // Text is compared, not parsed JSON, so indentation, key order and number format have to match
    // too.
    EXPECT_EQ(written, LoopsFile::toJson(loops).dump(2)) << count << " loops";
    EXPECT_EQ(streamed(written).value, loops);
  }
}

} // namespace zemtrio
