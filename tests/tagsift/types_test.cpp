/*
 * Checks the text forms of the tag and release type enums and the list membership helper Is. The
 * cases cast plain integers, so they also pin the number behind each listed name.
 */
#include <gtest/gtest.h>

#include "tagsift/types.hpp"

namespace tagsift {
namespace {

// A number outside the enum still gets a readable form that contains it, such as "TagType(28)".
TEST(TagTypeTest, TextForms) {
  const struct {
    int Value;
    const char* Text;
  } cases[] = {
      {0, "Whitespace"}, {1, "Delim"},     {2, "Text"},      {3, "Platform"},  {7, "Collection"},
      {8, "Date"},       {13, "HDR"},      {15, "Channels"}, {19, "Language"}, {24, "ID"},
      {25, "Group"},     {26, "Meta"},     {27, "Ext"},      {28, "TagType(28)"},
      {-1, "TagType(-1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String(static_cast<TagType>(c.Value)), c.Text) << c.Value;
  }
  EXPECT_EQ(fmt::format("{}", TagType::Resolution), "Resolution");
}

// Unlike TagType, a number without a name gives empty text, the same as 0 does.
TEST(TypeTest, TextForms) {
  const struct {
    int Value;
    const char* Text;
  } cases[] = {
      {0, ""},      {1, "app"},    {2, "audiobook"}, {3, "book"},   {4, "comic"},
      {5, "education"}, {6, "episode"}, {7, "game"}, {8, "magazine"}, {9, "movie"},
      {10, "music"}, {11, "series"}, {12, ""},       {-3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String(static_cast<Type>(c.Value)), c.Text) << c.Value;
  }
}

TEST(IsTest, MembershipAndEmptyList) {
  EXPECT_TRUE(Is(TagType::Date, {TagType::Series, TagType::Date}));
  EXPECT_FALSE(Is(TagType::Date, {TagType::Series}));
  // An empty list matches nothing, not even Type::Unknown below.
  EXPECT_FALSE(Is(TagType::Date, {}));
  EXPECT_TRUE(Is(Type::Movie, {Type::Movie}));
  EXPECT_FALSE(Is(Type::Unknown, {}));
}

}  // namespace
}  // namespace tagsift
