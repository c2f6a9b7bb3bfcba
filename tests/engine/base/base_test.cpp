#include <gtest/gtest.h>

#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"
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

}  // namespace
}  // namespace kest
