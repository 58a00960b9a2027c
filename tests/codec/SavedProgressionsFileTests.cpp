/*
 * Checks the envelope around saved progressions: an object with a numeric schemaVersion and a list
 * called values. Writing gives version 2, and reading takes the values under other version numbers
 * too. Reading is all or nothing, so a wrong envelope or a single bad progression throws a
 * DecodingError.
 */
#include "codec/SavedProgressionsFile.h"

#include "codec/DecodingError.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace zemtrio {

using StoreTestSupport::progression;

TEST(SavedProgressionsFile, WritesVersionTwoAroundTheValuesAndReadsThemBack) {
  // The second progression has no steps, which must read back as an empty list.
  const std::vector<SavedProgression> progressions = {progression("Verse", {"G", "Em", "C", "D"}),
                                                      progression("Empty", {})};
  const nlohmann::json json = SavedProgressionsFile::toJson(progressions);
  EXPECT_EQ(json["schemaVersion"], 2);
  ASSERT_EQ(json["values"].size(), 2u);
  EXPECT_EQ(json["values"][0]["updatedAt"], nlohmann::json({{"referenceSeconds", 736000000.5}}));
  EXPECT_EQ(SavedProgressionsFile::fromJson(json), progressions);
  EXPECT_TRUE(SavedProgressionsFile::fromJson(SavedProgressionsFile::toJson({})).empty());
}

TEST(SavedProgressionsFile, OtherVersionsReadTheirValues) {
  nlohmann::json json = SavedProgressionsFile::toJson({progression("Verse", {"G"})});
  json["schemaVersion"] = 7;
  EXPECT_EQ(SavedProgressionsFile::fromJson(json).size(), 1u);
}

TEST(SavedProgressionsFile, AnythingElseIsUnreadable) {
  const nlohmann::json good = SavedProgressionsFile::toJson({progression("Verse", {"G"})});
  nlohmann::json badElement = good;
  // Only one element is damaged and the envelope stays correct, so the error has to come from
  // decoding the progression.
  badElement["values"][0].erase("steps");
  // Besides the bad element, these are a bare list, a missing version, missing values, a version
  // as text, values that are an object, and a null document.
  for (const nlohmann::json& json :
       {nlohmann::json::array({good["values"][0]}), nlohmann::json({{"values", good["values"]}}),
        nlohmann::json({{"schemaVersion", 2}}), nlohmann::json({{"schemaVersion", "2"}, {"values", good["values"]}}),
        nlohmann::json({{"schemaVersion", 2}, {"values", nlohmann::json::object()}}), badElement,
        nlohmann::json(nullptr)})
    EXPECT_THROW(SavedProgressionsFile::fromJson(json), DecodingError) << json.dump();
}

} // namespace zemtrio
