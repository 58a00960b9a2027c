/*
 * Checks that ProgressionEnvelope wraps progressions in an object with schemaVersion and values
 * and reads them back. Reading is strict: a malformed envelope or a single bad element throws
 * DecodingError for the whole list.
 */
#include "store/ProgressionEnvelope.h"

#include "StoreTestSupport.h"
#include "progression/DecodingError.h"

#include <gtest/gtest.h>

namespace zemtrio {

using StoreTestSupport::progression;

TEST(ProgressionEnvelope, WritesVersionTwoAroundTheValuesAndReadsThemBack) {
  const std::vector<SavedProgression> progressions = {progression("Verse", {"G", "Em", "C", "D"}),
                                                      progression("Empty", {})};
  const nlohmann::json json = ProgressionEnvelope::toJson(progressions);
  EXPECT_EQ(json["schemaVersion"], 2);
  ASSERT_EQ(json["values"].size(), 2u);
  // A date is stored as an object that names its unit, not as a bare number.
  EXPECT_EQ(json["values"][0]["updatedAt"], nlohmann::json({{"referenceSeconds", 736000000.5}}));
  EXPECT_EQ(ProgressionEnvelope::fromJson(json), progressions);
  EXPECT_TRUE(ProgressionEnvelope::fromJson(ProgressionEnvelope::toJson({})).empty());
}

TEST(ProgressionEnvelope, OtherVersionsReadTheirValues) {
  nlohmann::json json = ProgressionEnvelope::toJson({progression("Verse", {"G"})});
  // The version has to be an integer, but its value does not decide how the list is read.
  json["schemaVersion"] = 7;
  EXPECT_EQ(ProgressionEnvelope::fromJson(json).size(), 1u);
}

TEST(ProgressionEnvelope, AnythingElseIsUnreadable) {
  const nlohmann::json good = ProgressionEnvelope::toJson({progression("Verse", {"G"})});
  // The envelope around this element is intact; the missing steps member alone must make the read
  // throw.
  nlohmann::json badElement = good;
  badElement["values"][0].erase("steps");
  for (const nlohmann::json& json :
       {nlohmann::json::array({good["values"][0]}), nlohmann::json({{"values", good["values"]}}),
        nlohmann::json({{"schemaVersion", 2}}), nlohmann::json({{"schemaVersion", "2"}, {"values", good["values"]}}),
        nlohmann::json({{"schemaVersion", 2}, {"values", nlohmann::json::object()}}), badElement,
        nlohmann::json(nullptr)})
    EXPECT_THROW(ProgressionEnvelope::fromJson(json), DecodingError) << json.dump();
}

} // namespace zemtrio
