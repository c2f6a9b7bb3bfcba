#include <gtest/gtest.h>

#include <array>

#include "engine/base/cast.h"
#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"
#include "engine/base/same_bytes.h"
#include "support/expected_errors.h"

namespace kest {
namespace {

enum class EFruit { Apple = 1, Pear = 5 };
KEST_ENUM(EFruit, Apple, Pear);

struct Basket {
  int count = 0;
};

TEST(Base, MisuseThrowsAndIsReportedWithItsSource) {
  const List<int> numbers{1, 2};
  EXPECT_THROW(numbers[2], std::out_of_range);
  EXPECT_THROW(numbers[-1], std::out_of_range);
  EXPECT_THROW(List<int>().back(), std::out_of_range);

  test::ExpectError("Exception in Picking: an empty Basket was used");
  RunGuarded("Picking", [] { Ref<Basket>()->count = 1; });
}

TEST(Base, NullReadsAsEmptyButStaysDistinct) {
  List<int> list = nullptr;
  EXPECT_TRUE(list.IsNull() && list.empty());
  list.push_back(1);
  EXPECT_FALSE(list.IsNull());
  EXPECT_FALSE(List<int>().IsNull());

  NullableString text = nullptr;
  EXPECT_TRUE(text.IsNull() && text.empty());
  text = "";
  EXPECT_FALSE(text.IsNull());
}

TEST(Base, EnumNamesGoBothWays) {
  EXPECT_EQ(EnumName(EFruit::Pear), "Pear");
  EXPECT_EQ(EnumName(static_cast<EFruit>(-3)), "-3");
  EXPECT_EQ(ParseEnum<EFruit>("Apple"), EFruit::Apple);
  EXPECT_EQ(ParseEnum<EFruit>("apple"), std::nullopt);
}

// Names are found by their hashes, so every member must be found among many that share most of their bytes, the
// first of two alike wins, and a name that is none of them is not found.
TEST(Base, EnumNamesAreFoundAmongMany) {
  const EnumInfo info("Options",
                      "OPT_0, OPT_1, OPT_2, OPT_3, OPT_4, OPT_5, OPT_6, OPT_7, OPT_8, OPT_9, OPT_10, OPT_11, OPT_12, "
                      "OPT_13, OPT_14, OPT_15, OPT_16, OPT_17, OPT_18, OPT_19, Same, Same",
                      {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, -1, -2});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(info.ValueOf("OPT_" + std::to_string(i)), i * 3) << i;
  EXPECT_EQ(info.ValueOf("Same"), -1);
  for (const char* missing : {"", "OPT_", "OPT_20", "OPT_1 ", "opt_1", "Sam"}) {
    EXPECT_EQ(info.ValueOf(missing), std::nullopt) << missing;
  }
  EXPECT_EQ(EnumInfo("Empty", "", std::initializer_list<int>{}).ValueOf("x"), std::nullopt);
}

// A name held as two words is found by other steps than its text, so both must agree for every length a word can
// end at, and for names that differ from a member in any one byte.
TEST(Base, EnumNamesHeldAsWordsAreFoundAsTheirTextIs) {
  // A member of each length up to one past the most, all alike but for their last byte.
  const EnumInfo info(
      "Lengths",
      "b, Nc, NNd, NNNe, NNNNf, NNNNNg, NNNNNNh, NNNNNNNi, NNNNNNNNj, NNNNNNNNNk, NNNNNNNNNNl, NNNNNNNNNNNm, "
      "NNNNNNNNNNNNn, NNNNNNNNNNNNNo, NNNNNNNNNNNNNNp, NNNNNNNNNNNNNNNq, NNNNNNNNNNNNNNNNr",
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  std::vector<std::string> tried = {""};
  for (const EnumInfo::Member& member : info.Members()) {
    const std::string name(member.name);
    tried.push_back(name);
    for (std::size_t at = 0; at < name.size(); ++at) tried.push_back(std::string(name).replace(at, 1, "x"));
    tried.push_back(name + "N");
    tried.push_back(name.substr(1));
  }
  for (const std::string& name : tried) {
    if (name.size() > ShortBytes::kMost) continue;
    EXPECT_EQ(info.ValueOf(ShortBytesOf(name)), info.ValueOf(name)) << name;
  }
  EXPECT_EQ(info.ValueOf(ShortBytesOf("NNNNNNNi")), 8);
  EXPECT_EQ(info.ValueOf(ShortBytesOf("NNNNNNNNNNNNNNNq")), 16);
  EXPECT_EQ(EnumInfo("Empty", "", std::initializer_list<int>{}).ValueOf(ShortBytesOf("")), std::nullopt);
  const EnumInfo twice("Twice", "Same, Same", {1, 2});
  EXPECT_EQ(twice.ValueOf(ShortBytesOf("Same")), 1);
}

// Bases at offsets other than zero, a cross-cast and a class that is not one of them.
struct Shape {
  virtual ~Shape() = default;
  int corners = 0;
};
struct Sized {
  virtual ~Sized() = default;
  float size = 0;
};
struct Tinted {
  virtual ~Tinted() = default;
  int tint = 0;
};
struct Square : Shape, Sized {};
struct Badge : Tinted, Square {};
struct Circle : Shape {};

TEST(Base, ACachedCastAnswersAsADynamicCastDoes) {
  Square square;
  Badge badge;
  Circle circle;
  const std::array<Shape*, 3> shapes{&square, &badge, &circle};
  // Twice over, so that the second round reads what the first kept, for each type in turn.
  for (int round = 0; round < 2; ++round) {
    for (Shape* shape : shapes) {
      EXPECT_EQ(CachedCast<Sized>(shape), dynamic_cast<Sized*>(shape)) << round;
      EXPECT_EQ(CachedCast<Tinted>(shape), dynamic_cast<Tinted*>(shape)) << round;
      EXPECT_EQ(CachedCast<const Square>(static_cast<const Shape*>(shape)), dynamic_cast<const Square*>(shape));
      EXPECT_EQ(CachedCast<Circle>(shape), dynamic_cast<Circle*>(shape)) << round;
    }
  }
  EXPECT_NE(CachedCast<Sized>(shapes[1]), nullptr);
  EXPECT_NE(static_cast<void*>(CachedCast<Sized>(shapes[1])), static_cast<void*>(&badge));
  EXPECT_EQ(CachedCast<Sized>(static_cast<Shape*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace kest
