/*
 * Pins down the exact results of number and date formatting, string helpers, parsing and random
 * draws, mostly by comparing literal inputs with literal outputs. Table loops check with EXPECT,
 * so one bad row does not hide the rows after it. Parsers report refused input through an empty
 * result, while the DateTime constructor throws. The time zone and the shared random seed are
 * process-wide state that outlives the test setting it, so tests that need repeatable draws seed
 * first.
 */
#include <gmock/gmock.h>

#include <set>
#include <thread>
#include <vector>

#include "engine/base/nullable_string.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

using testing::ElementsAre;

enum class Fruit { Pear, Plum };
KEST_ENUM(Fruit, Pear, Plum);

TEST(Format, WritesNumbers) {
  const struct {
    // The literal's own type matters here: a third as a float prints seven digits, as a double
    // fifteen, and -1 as an int gives eight hex digits.
    FormatArg value;
    const char* format;
    const char* expected;
  } cases[] = {
      {1234567, "N0", "1,234,567"},
      {-999, "n0", "-999"},
      {0, "N1", "0.0"},
      {999.95f, "N1", "1,000.0"},
      {INT64_MIN, "N0", "-9,223,372,036,854,775,808"},
      {UINT64_MAX, "", "18446744073709551615"},
      {2.5f, "F0", "3"},
      {1.005f, "F2", "1.01"},
      {-0.04, "F1", "0.0"},
      {0.005, "F2", "0.01"},
      {0.0004, "F2", "0.00"},
      {7, "D2", "07"},
      {-7, "D3", "-007"},
      {123, "00", "123"},
      {5, "00", "05"},
      {12.0f, "0.#", "12"},
      {12.35f, "0.#", "12.4"},
      {0.05, "0.##", "0.05"},
      {0.5, "#.#", ".5"},
      {1234.5, "#,##0.00", "1,234.50"},
      {0.256, "0.#%", "25.6%"},
      {10, "X2", "0A"},
      {-1, "x", "ffffffff"},
      {0.1f, "", "0.1"},
      {1.0f / 3, "", "0.3333333"},
      {1.0 / 3, "", "0.333333333333333"},
      {1234567.0f, "", "1234567"},
      {12345678.0f, "", "1.234568E+07"},
      {0.0001f, "", "0.0001"},
      {0.00001f, "", "1E-05"},
      {-0.0, "", "0"},
      {NAN, "N0", "NaN"},
      {true, "", "True"},
      {Fruit::Plum, "", "Plum"},
      {Fruit::Plum, "D", "1"},
  };
  for (const auto& [value, format, expected] : cases) EXPECT_EQ(ToString(value, format), expected) << format;
}

TEST(Format, FillsItemsAndLeavesBadOnes) {
  // Inserted text is not scanned again: argument 1 is itself "{0}" and must come out as written,
  // not as 1000. Doubled braces collapse to one, so the last item ends up inside a literal pair.
  EXPECT_EQ(Format("{1}{0:N0} {{{1}}}", 1000, NullableString("{0}")), "{0}1,000 {{0}}");
  // Width counts characters, not bytes: é takes two bytes in UTF-8 but still gets two spaces to
  // reach 3.
  EXPECT_EQ(Format("[{0,3}|{0,-3}]", "é"), "[  é|é  ]");
  // Only the first colon ends the index; the later ones belong to the format. Fractions are cut,
  // not rounded, so .678 gives 67.
  EXPECT_EQ(Format("{0:H:mm:ss.ff}", DateTime(2020, 1, 2, 3, 4, 5).AddSeconds(0.678)), "3:04:05.67");
  // A bad item leaves the whole text as it was. The width 2000000000 fits in an int but is still
  // refused, which avoids a gigantic padding.
  for (const char* bad : {"{1}", "{", "}", "{0", "{}", "{a}", "{-1}", "{0,x}", "{0,2000000000}", "{99999999999}"}) {
    EXPECT_EQ(Format(bad, 1), bad);
  }
}

TEST(Strings, SplitTrimAndReplace) {
  EXPECT_THAT(Split(",12,", ','), ElementsAre("", "12", ""));
  EXPECT_THAT(Split("", ','), ElementsAre(""));
  EXPECT_THAT(Split("a::::b", "::", EmptyParts::Drop), ElementsAre("a", "b"));
  // Replaced text is not searched again; otherwise this call would never end.
  EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  EXPECT_EQ(Trim("\u3000 é b\n"), "é b");
  EXPECT_EQ(Trim("///", "/"), "");
  EXPECT_TRUE(EqualsIgnoreCase("Été", "éTÉ"));
  EXPECT_EQ(UrlEncode("a b/é"), "a%20b%2F%C3%A9");
  EXPECT_EQ(UrlDecode("a%20%zz%4"), "a %zz%4");
}

TEST(Strings, ParsesOnlyWholeNumbersInRange) {
  EXPECT_EQ(ParseInt(" +12 "), 12);
  EXPECT_EQ(ParseInt("-2147483648"), INT32_MIN);
  for (const char* bad : {"", " ", "1x", "1.0", "+-1", "2147483648"}) EXPECT_FALSE(ParseInt(bad)) << bad;
  EXPECT_FALSE(ParseUInt32("-1"));
  EXPECT_EQ(ParseFloat("1.5e1"), 15);
  EXPECT_FALSE(ParseDouble("inf"));
  EXPECT_EQ(ParseBool(" tRUE"), true);
  EXPECT_FALSE(ParseBool("1").has_value());
}

TEST(Strings, CountsUtf16Units) {
  EXPECT_EQ(Utf16Length("a한😀\xFF"), 5);
  EXPECT_EQ(Utf16Substring("a한😀b", 1, 3), "한😀");
  // The emoji takes units 2 and 3, so this range would cut it in half. A split pair is left out
  // whole, at the end here and at the start in the next check.
  EXPECT_EQ(Utf16Substring("a한😀b", 0, 3), "a한");
  EXPECT_EQ(Utf16Substring("a한😀b", 3), "b");
  EXPECT_EQ(Utf16Substring("a", 5), "");
}

TEST(DateTime, KnowsTheCalendar) {
  EXPECT_EQ(DateTime::UnixEpoch().Ticks(), 621355968000000000);
  const DateTime leapDay = DateTime::FromUnixSeconds(1709210096);
  EXPECT_EQ(leapDay.ToString("yyyy-MM-dd HH:mm:ss"), "2024-02-29 12:34:56");
  EXPECT_EQ(leapDay.ToString("yy/M/d 'at' hh\\h tt"), "24/2/29 at 12h PM");
  EXPECT_EQ(leapDay.DayOfWeek(), 4);
  EXPECT_EQ(leapDay.DayOfYear(), 60);
  // February 2025 has no 29th, so the day is clamped to 28 instead of spilling into March.
  EXPECT_EQ(leapDay.AddMonths(12).Date(), DateTime(2025, 2, 28));
  // The fraction is dropped toward zero; rounding down would give -2.
  EXPECT_EQ(DateTime::FromUnixSeconds(-1.9).ToUnixSeconds(), -1);
  EXPECT_EQ(leapDay.AddSeconds(1e300).ToString(), "12/31/9999 23:59:59");
  EXPECT_EQ(leapDay.AddSeconds(-1e300), DateTime::MinValue());
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

TEST(DateTime, Parses) {
  // POSIX zone strings count westward, so "KST-9" means nine hours ahead of UTC.
  setenv("TZ", "KST-9", 1);
  tzset();
  const DateTime time(2021, 3, 4, 5, 6, 7);
  // Texts with a zone are converted to local time: 18:36:07 at -01:30 is 20:06:07 UTC, which is
  // 05:06:07 the next day at +09:00.
  for (const char* text : {"2021-03-04 05:06:07", " 2021/3/4 5:06:07", "03/04/2021 05:06:07", "2021-03-03T20:06:07Z",
                           "2021-03-03T18:36:07.000-01:30"}) {
    EXPECT_EQ(DateTime::Parse(text), time) << text;
  }
  for (const char* bad : {"", "soon", "2021-02-30", "2021-03-04 24:00", "2021-03-04 05:06x", "2021-03"}) {
    EXPECT_FALSE(DateTime::Parse(bad)) << bad;
  }
  EXPECT_EQ(time.ToString("yyyy-MM-ddTHH:mm:sszzz"), "2021-03-04T05:06:07+09:00");
  EXPECT_EQ(DateTime::ParseExact("20210304 05:06:07", "yyyyMMdd HH:mm:ss"), time);
  EXPECT_FALSE(DateTime::ParseExact("2021-3-04", "yyyy-MM-dd"));
}

TEST(TimeSpan, WritesAndParses) {
  // FromSeconds rounds to whole milliseconds, so 0.4996 becomes exactly 0.5.
  const TimeSpan span = -(TimeSpan(1, 2, 3, 4) + TimeSpan::FromSeconds(0.4996));
  EXPECT_EQ(span.ToString(), "-1.02:03:04.5000000");
  EXPECT_EQ(span.ToString("hh\\:mm:ss"), "02:03:04");
  EXPECT_EQ(TimeSpan::Parse("-1.02:03:04.5"), span);
  EXPECT_EQ(TimeSpan::Parse("5:30"), TimeSpan(5, 30, 0));
  EXPECT_FALSE(TimeSpan::Parse("5:60"));
}

TEST(Random, RepeatsFromASeedAndKeepsToItsRange) {
  Random::Seed(7);
  const std::string guid = Random::Guid();
  EXPECT_THAT(guid, testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  Random::Seed(7);
  EXPECT_EQ(Random::Guid(), guid);

  std::set<int> seen;
  // The upper bound is excluded, so 2 must not turn up.
  for (int i = 0; i < 100; ++i) seen.insert(Random::Range(-1, 2));
  EXPECT_THAT(seen, ElementsAre(-1, 0, 1));
  EXPECT_EQ(Random::Range(3, 3), 3);
}

// The local server's rolls must not shift when the client, on another thread, draws more or less.
TEST(Random, AScopedSourceRollsAloneOnItsThread) {
  const auto rolls = [](bool othersDraw) {
    Random::Source source(42);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) {
      if (othersDraw) std::thread([] { Random::Range(0, 100); }).join();
      const Random::Scope scope(&source);
      drawn.push_back(Random::Range(0, 1'000'000));
    }
    return drawn;
  };
  EXPECT_EQ(rolls(false), rolls(true));

  // Opening and closing a scope must not use up a shared draw: the first number after reseeding
  // has to match the one recorded here.
  Random::Seed(7);
  const int shared = Random::Range(0, 1'000'000);
  Random::Seed(7);
  Random::Source source(42);
  {
    const Random::Scope scope(&source);
  }
  EXPECT_EQ(Random::Range(0, 1'000'000), shared) << "the shared generator is back once the scope ends";
}

}  // namespace
}  // namespace kest
