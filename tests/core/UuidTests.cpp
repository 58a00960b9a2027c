/*
 * Checks the identifiers from three sides: what random() makes, what parse() takes, and how text,
 * bytes, equality and hash agree. Text is written in upper case with hyphens; parsing takes either
 * case but no other variation, and answers with an empty optional instead of throwing.
 */
#include "core/Uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <unordered_set>

namespace zemtrio {

TEST(Uuid, RandomIsVersionFourInCanonicalUpperCaseText) {
  // The values are random, so many are drawn: a wrong version or variant digit could be right by
  // chance in a single one.
  for (int i = 0; i < 200; ++i) {
    const Uuid uuid = Uuid::random();
    const std::string text = uuid.text();
    ASSERT_EQ(text.size(), 36u);
    // The groups have 8, 4, 4, 4 and 12 digits, so the hyphens fall at 8, 8+1+4 = 13, 18 and 23,
    // and 32 digits with 4 hyphens make 36 characters.
    for (std::size_t position : {8u, 13u, 18u, 23u}) EXPECT_EQ(text[position], '-') << text;
    for (std::size_t position = 0; position < text.size(); ++position) {
      if (text[position] == '-') continue;
      const char c = text[position];
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
    }
    // Byte 6 starts the third group, just after the hyphen at 13, so its high four bits are the
    // digit at 14.
    EXPECT_EQ(text[14], '4') << "version nibble of " << text;
    // Byte 8 starts the fourth group, at 19. Its two top bits are 1 and 0, which leaves 1000 to
    // 1011, the digits 8, 9, A and B.
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << "variant nibble of " << text;
    EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
    EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
  }
}

TEST(Uuid, RandomValuesDiffer) {
  // insert() tells by its second value whether the element was new, so a repeated value fails at
  // once.
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(seen.insert(Uuid::random()).second);
}

TEST(Uuid, ParseAcceptsEitherCaseAndWritesUpperCase) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"e621E1f8-C36c-495A-93fC-0c247a3E6e5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto uuid = Uuid::parse(c.text);
    ASSERT_TRUE(uuid.has_value());
    EXPECT_EQ(uuid->text(), c.canonical);
  }
  // The digits rise in order, so a byte out of place would show. The pattern starts again after 8
  // bytes, which is why bytes 7 and 15 are both EF.
  auto uuid = Uuid::parse("01234567-89AB-CDEF-0123-456789ABCDEF");
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->bytes()[0], 0x01);
  EXPECT_EQ(uuid->bytes()[7], 0xEF);
  EXPECT_EQ(uuid->bytes()[15], 0xEF);
}

TEST(Uuid, ParseIsStrict) {
  // The bad digit, the misplaced hyphen and the wrong separator all keep the length at 36, so
  // checking the length alone would let them in.
  const char* rejected[] = {
      "",
      "E621E1F8C36C495A93FC0C247A3E6E5F",       // no hyphens
      "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", // braces
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5",    // one digit short
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",  // one digit long
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",   // not hexadecimal
      "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",   // hyphen misplaced
      "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",   // wrong separator
      " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",  // leading space
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5F ",  // trailing space
      "urn:uuid:E621E1F8-C36C-495A-93FC-0C247A3E",
  };
  for (const char* text : rejected) EXPECT_FALSE(Uuid::parse(text).has_value()) << '"' << text << '"';
}

TEST(Uuid, TextRoundTripsAndEqualityFollowsTheBytes) {
  for (int i = 0; i < 100; ++i) {
    const Uuid uuid = Uuid::random();
    EXPECT_EQ(Uuid::parse(uuid.text()), uuid);
  }
  EXPECT_EQ(Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
  EXPECT_NE(Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E50"));
  // Equal values must have equal hashes, or the unordered set above could hold the same value
  // twice.
  EXPECT_EQ(std::hash<Uuid>{}(*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
            std::hash<Uuid>{}(*Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")));
}

} // namespace zemtrio
