#pragma once

#include "codec/DecodedFile.h"
#include "codec/JsonCoding.h"
#include "codec/JsonPullReader.h"
#include "codec/StoreDecoding.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Reads the list of a store file {"schemaVersion": n, "values": [...]} streaming, record by record, so that only
// one record is in memory at once. A text that is JSON loads as StoreDecoding loads its document. Where the text
// itself is damaged (a flipped byte, a cut), the damaged record is skipped and reading starts again at the next
// object that reads as a record, so that damage costs only the records it falls in; after damage the structure
// around is unknown, and each try reads at most the object it starts (a few levels nest), so that this stays
// within a few readings of the file. `in` must be seekable.
template <typename Record> class StoreListReader {
public:
  struct Format {
    // The record that starts at the reader, read through its end: nothing when it is skipped, which it counts in
    // `skipped` with the parts of it skipped. It may read again from `start` with `depth` objects and lists open
    // around it. Throws JsonPullReader::Unsupported where the text is damaged.
    std::function<std::optional<Record>(JsonPullReader& reader, std::uint64_t start, std::size_t depth,
                                        std::size_t& skipped)>
        readRecord;
    // Members that only a record holds, not the objects inside it: after damage, an object with all of them is
    // taken for a record.
    std::vector<std::string_view> ownMembers;
    // StoreDecoding's reading of an envelope (its list left empty): throws at what it finds wrong.
    std::function<void(const nlohmann::json& envelope)> decodeEnvelope;
  };

  using Decode = std::function<std::optional<Record>(const nlohmann::json& record, std::size_t& skipped)>;

  // The record that starts at the reader as a document, as StoreDecoding reads each element of its list: what
  // `decode` gives, or nothing (counted in `skipped`) when it throws or gives nothing. Throws Unsupported where the
  // text is damaged.
  static std::optional<Record> readAsDocument(JsonPullReader& reader, const Decode& decode, std::size_t& skipped) {
    const nlohmann::json record = reader.readValue();
    try {
      if (std::optional<Record> read = decode(record, skipped)) return read;
    } catch (const DecodingError&) {
    } catch (const nlohmann::json::exception&) {
    }
    ++skipped;
    return std::nullopt;
  }

  StoreListReader(std::istream& in, Format format)
      : reader_(in, JsonCoding::deepestNesting), format_(std::move(format)) {}

  // Throws nothing for the file's own faults; a read error leaves the stream bad.
  DecodedFile<std::vector<Record>> read() {
    using Json = nlohmann::json;
    std::optional<Json> version;
    std::optional<Json> values;
    // Where reading starts again after damage: the value being read, or the next record of the list.
    std::uint64_t resumeAt = 0;
    try {
      reader_.skipByteOrderMark();
      if (reader_.peek() != JsonPullReader::Kind::object) {
        reader_.skipValue();
        reader_.finish();
        return result(envelopeFault(Json(nullptr)));
      }
      reader_.beginObject();
      while (std::optional<std::string_view> key = reader_.nextKey()) {
        resumeAt = reader_.offset();
        if (*key == "values") {
          // As nlohmann's parser: a repeated key keeps its last value.
          records_.clear();
          skipped_ = 0;
          if (reader_.peek() != JsonPullReader::Kind::array) {
            values = reader_.readValue();
            continue;
          }
          values = Json::array();
          reader_.beginArray();
          const std::size_t depth = reader_.depth();
          resumeAt = reader_.offset();
          while (reader_.nextElement()) {
            const std::uint64_t start = reader_.offset();
            try {
              readElement(start, depth);
            } catch (const JsonPullReader::Unsupported&) {
              noteDamage();
              ++skipped_;
              readOnPastDamage(start + 1);
              return result(std::nullopt);
            }
            resumeAt = reader_.offset();
          }
        } else if (*key == "schemaVersion") {
          version = reader_.readValue();
        } else {
          reader_.skipValue();
        }
      }
      reader_.finish();
    } catch (const JsonPullReader::Unsupported&) {
      noteDamage();
      readOnPastDamage(resumeAt);
      return result(std::nullopt);
    }
    Json shell = Json::object();
    if (version) shell["schemaVersion"] = *version;
    if (values) shell["values"] = *values;
    return result(envelopeFault(shell));
  }

private:
  // A record ends where an element of the list may: an object closed early by damage is not one.
  void readElement(std::uint64_t start, std::size_t depth) {
    std::size_t skipped = 0;
    std::optional<Record> record = format_.readRecord(reader_, start, depth, skipped);
    if (!reader_.atElementEnd()) throw JsonPullReader::Unsupported{};
    skipped_ += skipped;
    if (record) records_.push_back(std::move(*record));
  }

  void readOnPastDamage(std::uint64_t from) {
    reader_.seek(from, 0);
    while (reader_.skipTo('{')) {
      const std::uint64_t start = reader_.offset();
      try {
        if (holdsOwnMembers()) {
          reader_.seek(start, 0);
          readElement(start, 0);
          continue;
        }
      } catch (const JsonPullReader::Unsupported&) {
      }
      reader_.seek(start + 1, 0);
    }
  }

  // Whether the object at the reader holds every member of a record's own; reads its syntax only.
  bool holdsOwnMembers() {
    if (reader_.peek() != JsonPullReader::Kind::object) return false;
    std::size_t found = 0;
    reader_.beginObject();
    while (std::optional<std::string_view> key = reader_.nextKey()) {
      for (std::string_view member : format_.ownMembers)
        if (*key == member) ++found;
      reader_.skipValue();
    }
    return found >= format_.ownMembers.size();
  }

  // What StoreDecoding finds wrong with the envelope, in its words.
  std::optional<std::string> envelopeFault(const nlohmann::json& envelope) const {
    try {
      format_.decodeEnvelope(envelope);
    } catch (const DecodingError& error) {
      return error.what();
    } catch (const nlohmann::json::exception&) {
      return "the file does not hold what the store wrote";
    }
    return std::nullopt;
  }

  void noteDamage() {
    if (damagedAt_) return;
    damagedAt_ = reader_.offset();
    endsEarly_ = reader_.atEnd();
  }

  // The records read count only in a good envelope.
  DecodedFile<std::vector<Record>> result(const std::optional<std::string>& envelopeFault) {
    DecodedFile<std::vector<Record>> loaded;
    if (envelopeFault && !damagedAt_) {
      loaded.damage = envelopeFault;
      return loaded;
    }
    std::string damage;
    if (damagedAt_)
      damage = std::string(endsEarly_ ? "the file ends early, at byte " : "the file is damaged near byte ") +
               std::to_string(*damagedAt_);
    if (skipped_ > 0) damage += (damage.empty() ? "" : "; ") + StoreDecoding::unreadRecords(skipped_);
    if (!damage.empty()) loaded.damage = std::move(damage);
    loaded.value = std::move(records_);
    return loaded;
  }

  JsonPullReader reader_;
  Format format_;
  std::vector<Record> records_;
  std::size_t skipped_ = 0;
  // Where the text is first damaged, and whether it ends there.
  std::optional<std::uint64_t> damagedAt_;
  bool endsEarly_ = false;
};

} // namespace zemtrio
