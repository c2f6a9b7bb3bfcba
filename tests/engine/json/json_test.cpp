/*
 * Holds the JSON reader, writer and value tree to exact results: the offset at which bad text is
 * refused, the bits of a number, the bytes written. Tables of whole documents go through Parse,
 * and ErrorOffset turns a thrown ParseError into an offset to compare. Tests of single tokens
 * drive a Reader directly and loop over lengths and positions. The writer is checked against
 * literal text and by parsing what it wrote.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <random>
#include <vector>

#include "engine/json/reader.h"
#include "engine/json/value.h"
#include "engine/json/writer.h"

namespace kest::json {
namespace {

using namespace std::string_literals;

// Gives the offset that the ParseError carries, or nullopt when the text is taken, so that one
// table can hold good and bad input. The message must end in that same offset.
std::optional<std::size_t> ErrorOffset(std::string_view text) {
  try {
    Parse(text);
    return std::nullopt;
  } catch (const ParseError& error) {
    EXPECT_THAT(error.what(), testing::EndsWith("offset " + std::to_string(error.Offset())));
    return error.Offset();
  }
}

TEST(JsonReader, AllowsByteOrderMarkCommentsAndTrailingBytes) {
  // Parse stops after the first whole value, so the second closing brace and the word behind it
  // are left unread.
  EXPECT_EQ(Parse("\xEF\xBB\xBF // a\n{ /* b */ \"k\" /**/ :\t[ 1 //c\r\n, true ] } } junk").ToJson(),
            R"({"k":[1,true]})");
}

// Half of a surrogate pair on its own becomes U+FFFD and the text around it is kept, so the fourth
// case gives three characters. Control characters and // inside quotes are plain text. The s
// suffix keeps the zero byte, at which a plain literal would end.
TEST(JsonReader, DecodesEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("a\u0041\u00e9\uD55C\u0000z")", "aAé한\0z"s},
      {R"("\ud83d\ude00")", "😀"},
      {R"("\ud83d\u0041\ude00")", "\uFFFDA\uFFFD"},
      {"\"raw\n\x01 // text\"", "raw\n\x01 // text"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Parse(text).AsString(), expected) << text;
}

TEST(JsonReader, GivesTheOffsetOfBadInput) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"  nul", 2},
      {"[1,]", 3},
      {"[,1]", 1},
      {"[1 2]", 3},
      {"[[] 2]", 4},
      {"[1}", 2},
      {R"({"a" 1})", 5},
      {R"({"a":1,})", 7},
      {"{a:1}", 1},
      {R"("open)", 5},
      {R"("\x")", 2},
      {R"("\u12g4")", 5},
      {"\"\\", 2},
      {"[1 /* open", 10},
      {"[1 / 2]", 3},
      {"+1", 0},
      {"-", 1},
      {"1.", 2},
      {"1e+", 3},
      {"[1e999]", 1},
      {"[9223372036854775808]", 1},
      {"[-9223372036854775809]", 1},
      {"[18446744073709551617]", 1},
      {"[08]", 1},
      {"[1,007]", 3},
      {"[-00.5]", 2},
      {"[0.05,-0e1,00e1]", 11},
  };
  for (const auto& [text, offset] : cases) EXPECT_EQ(ErrorOffset(text), offset) << text;
}

// Digits are read eight at a time, so every length and whatever follows the last digit matters.
TEST(JsonReader, ReadsIntegersOfEveryLengthWhateverFollows) {
  // 0xFA plus 6 overflows a byte, so a digit test on a whole word could carry into the digit
  // behind it. The last follower has digits again after an x, and they must not join the number.
  const std::string followers[] = {"", ",", "]", " ", "}", "\xFA\x31", "\xFF", "x123456789"};
  std::string digits;
  std::int64_t value = 0;
  // Eighteen digits fit in 64 bits whatever they are, so value cannot overflow. The first digit is
  // 7, which keeps a leading zero out.
  for (int length = 1; length <= 18; ++length) {
    const int digit = (length * 7) % 10;
    digits += static_cast<char>('0' + digit);
    value = value * 10 + digit;
    for (const std::string& follower : followers) {
      for (const std::string& sign : {"", "-"}) {
        const std::string text = sign + digits + follower;
        EXPECT_EQ(Reader(text).ReadLong(), sign.empty() ? value : -value) << text;
      }
    }
  }
  EXPECT_EQ(Reader("9223372036854775807").ReadLong(), INT64_MAX);
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be read as a positive
  // number and then negated.
  EXPECT_EQ(Reader("-9223372036854775808").ReadLong(), INT64_MIN);
  EXPECT_EQ(Reader("2147483647").ReadInt(), INT32_MAX);
  EXPECT_EQ(Reader("-2147483648").ReadInt(), INT32_MIN);
  // All three fit in 64 bits, so ReadInt must check the range and not cut: 99999999999 cut to 32
  // bits would be 1215752191, which looks like a good answer.
  for (const char* tooLarge : {"2147483648", "-2147483649", "99999999999"}) {
    EXPECT_THROW(Reader(tooLarge).ReadInt(), ParseError) << tooLarge;
  }
  for (const char* notInteger : {"12345678.5", "1e3", "-", "x", "00000000012", "08", "-01"}) {
    EXPECT_THROW(Reader(notInteger).ReadLong(), ParseError) << notInteger;
  }
}

// Short decimals are read by a division of exact numbers, so they must round as the full conversion does, on both
// sides of the limits of that way: the digits a type holds exactly, and the powers of ten it holds exactly.
TEST(JsonReader, ReadsRealsAsTheFullConversionDoes) {
  const auto expectSame = [](const std::string& text) {
    float single = 0;
    double twice = 0;
    // The float is converted from the text and not from the double, because rounding twice can
    // change the last bit.
    std::from_chars(text.data(), text.data() + text.size(), single);
    std::from_chars(text.data(), text.data() + text.size(), twice);
    // Alone and, as in a document, with more input after it, where numbers are read by words.
    for (const std::string& input : {text, text + ",1234567890123456789]"}) {
      Reader singleReader(input);
      // Bits are compared because -0 and 0 are equal as numbers.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(singleReader.ReadFloat()), std::bit_cast<std::uint32_t>(single)) << input;
      EXPECT_EQ(singleReader.Offset(), text.size()) << input;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(Reader(input).ReadDouble()), std::bit_cast<std::uint64_t>(twice)) << input;
    }
  };
  // A float holds all integers up to 2^24 = 16777216, so 16777217 is a tie and goes to the even
  // neighbour; for a double the same happens just above 2^53 = 9007199254740992. The largest power
  // of ten that a float holds exactly is the tenth, for a double the 22nd, hence the fractions of
  // 10 and 11 places and of 22 and 23.
  for (const char* text : {"0",
                           "-0",
                           "-0.0",
                           "0.1",
                           "0.3",
                           "1234.56",
                           "16777216",
                           "16777217",
                           "16777219",
                           "1677721.7",
                           "0.16777217",
                           "1.0000001",
                           "0.0000000001",
                           "0.00000000001",
                           "3.4028235e38",
                           "9007199254740992",
                           "9007199254740993",
                           "900719925474099.3",
                           "0.1234567890123456789012",
                           "0.12345678901234567890123",
                           "123456789012345678901234567890",
                           "1E2",
                           "-7.25e-3"}) {
    expectSame(text);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 20'000; ++i) {
    const std::string whole = std::to_string(random() >> (random() % 64));
    const std::size_t point = random() % (whole.size() + 1);
    // For 1234, point 1 gives 1.234, point 0 gives 0.1234 and point 4 gives 1234, so no text
    // starts or ends with a bare point.
    const std::string integer = point == 0 ? "0" : whole.substr(0, point);
    const std::string fraction = point == whole.size() ? "" : "." + whole.substr(point);
    expectSame((random() % 2 ? "-" : "") + integer + fraction);
  }
}

// Strings are searched eight bytes at a time and keys compared a word at a time, so every length and every place of
// an escape or a difference matters, including the last bytes of the input.
TEST(JsonReader, ReadsStringsAndKeysOfEveryLength) {
  for (std::size_t length = 0; length <= 24; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(Reader('"' + plain + '"').ReadString(), plain);
    EXPECT_THROW(Reader('"' + plain).ReadString(), ParseError) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string text = plain;
      text.replace(at, 1, "\\\"");
      std::string expected = plain;
      expected[at] = '"';
      EXPECT_EQ(Reader('"' + text + '"').ReadString(), expected) << text;

      std::string other = plain;
      other[at] = 'b';
      EXPECT_FALSE(Reader(other).TryBytes(plain)) << length << " " << at;
      EXPECT_FALSE(Reader(plain).TryBytes(other)) << length << " " << at;
    }
    const std::string followed = plain + "!";
    Reader same(followed);
    EXPECT_TRUE(same.TryBytes(plain));
    EXPECT_TRUE(same.TryBytes("!"));
    // The whole input matches here but the key is one byte longer, so the comparison has to mind
    // where the input ends.
    EXPECT_FALSE(Reader(plain).TryBytes(plain + "a"));
  }
}

// A short string is read as two words, so its length, where an escape or a byte beyond ASCII falls, and how near the
// end of the input it lies all decide whether it is taken; one not taken leaves the reader where it was.
TEST(JsonReader, ReadsShortPlainStringsAsWords) {
  for (std::size_t length = 0; length <= ShortBytes::kMost + 2; ++length) {
    const std::string plain(length, 'a');
    for (std::size_t after = 0; after <= ShortBytes::kMost + 2; ++after) {
      const std::string text = '"' + plain + '"' + std::string(after, '!');
      // The text needs kMost + 2 bytes, quotes and followers counted. A string of kMost characters
      // has them by itself, an empty one only with kMost bytes after it.
      const bool isTaken = length <= ShortBytes::kMost && text.size() >= ShortBytes::kMost + 2;
      Reader reader(text);
      ShortBytes read;
      ASSERT_EQ(reader.TryShortPlainString(read), isTaken) << length << " " << after;
      if (!isTaken) {
        // Matching the whole text from its first quote shows that the refusal moved nothing.
        EXPECT_TRUE(reader.TryBytes(text)) << length << " " << after;
        continue;
      }
      EXPECT_EQ(read, ShortBytesOf(plain)) << length;
      EXPECT_TRUE(reader.TryBytes(std::string(after, '!'))) << length;
      EXPECT_EQ(reader.Offset(), text.size()) << length;
    }
    for (std::size_t at = 0; at < length; ++at) {
      for (const char* stop : {"\\n", "\xC3\xA9", "\""}) {
        const std::string text = '"' + std::string(plain).replace(at, 1, stop) + '"' + std::string(24, ' ');
        Reader reader(text);
        ShortBytes read;
        // A quotation mark put at 3 ends the string there, so three characters are read; one at
        // kMost + 1 comes too late. The string_view makes this a comparison of characters and not
        // of addresses.
        const bool isEnd = stop == std::string_view("\"") && at <= ShortBytes::kMost;
        ASSERT_EQ(reader.TryShortPlainString(read), isEnd) << text;
        if (isEnd) EXPECT_EQ(read, ShortBytesOf(plain.substr(0, at))) << text;
      }
    }
  }
  Reader notString(R"(12345678901234567890)");
  ShortBytes read;
  EXPECT_FALSE(notString.TryShortPlainString(read));
}

// Text on the wire is UTF-8, and a response that is not is refused whole. A string's bytes are searched eight at a
// time, so where in a word a character falls matters.
TEST(JsonReader, TakesOnlyUtf8InStrings) {
  // A refusal points at the first byte of the bad character, not at the byte that breaks it.
  // Refused are overlong forms such as C0 AF, the surrogate ED A0 80, code points above U+10FFFF
  // such as F4 90 80 80, and characters cut short by the quote or by the end of the input.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"\"\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF\"", std::nullopt},
      {"\"aaaaaaa\xC3\xA9\"", std::nullopt},
      {"{\"k\xC3\xA9\":\"\\u00e9\xC3\xA9\"}", std::nullopt},
      {"\"\xC3\"", 1},
      {"\"a\xFF\"", 2},
      {"\"ab\x80\"", 3},
      {"\"\xC0\xAF\"", 1},
      {"\"\xE0\x9F\xBF\"", 1},
      {"\"\xED\xA0\x80\"", 1},
      {"\"\xF0\x8F\xBF\xBF\"", 1},
      {"\"\xF4\x90\x80\x80\"", 1},
      {"\"\xF5\x80\x80\x80\"", 1},
      {"\"\xE2\x82\"", 1},
      {"\"\xF0\x9F\x98", 1},
      {"\"0123456789abcdefghij\xE9t\"", 21},
      {"\"\\n\xFE\"", 3},
      {"{\"k\xFF\":1}", 3},
  };
  for (const auto& [text, offset] : cases) EXPECT_EQ(ErrorOffset(text), offset) << text;
}

TEST(JsonReader, BoundsNestingButNotLength) {
  EXPECT_EQ(ErrorOffset(std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']')), std::nullopt);
  EXPECT_EQ(ErrorOffset(std::string(100'000, '[')), kMaxDepth);

  std::string siblings = "[";
  // Twice kMaxDepth objects side by side pass only if closing one gives its level back.
  for (int i = 0; i < 2 * kMaxDepth; ++i) siblings += "{},";
  EXPECT_EQ(ErrorOffset(siblings + "0]"), std::nullopt);
}

// The notation turns to an exponent somewhere between 0.0001 and 0.00001 and between 1e14 and
// 1e15. Negative zero and infinity are both written as 0, so neither reads back as it was.
TEST(JsonWriter, WritesTheShortestFloats) {
  const std::pair<float, std::string> cases[] = {
      {7, "7"},
      {2.5f, "2.5"},
      {-123.25f, "-123.25"},
      {0.1f, "0.1"},
      {100000, "100000"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-5"},
      {1.5e-5f, "1.5E-5"},
      {1e14f, "100000000000000"},
      {1e15f, "1E+15"},
      {3.4028235e38f, "3.4028235E+38"},
      {-0.0f, "0"},
      {INFINITY, "0"},
  };
  for (const auto& [value, expected] : cases) {
    Writer writer;
    writer.WriteFloat(value);
    EXPECT_EQ(writer.Text(), expected);
  }
}

// What it writes any strict reader takes, whatever the text held.
TEST(JsonWriter, EscapesTheQuotationMarkTheBackslashAndEveryControlCharacter) {
  EXPECT_EQ(Value("\"\\\b\t\n\f\r/\x7fé").ToJson(), R"("\"\\\b\t\n\f\r/)"
                                                    "\x7fé\"");
  std::string controls;
  for (char each = 0; each < 0x20; ++each) controls += each;
  const std::string written = Value(controls).ToJson();
  EXPECT_THAT(written, testing::StartsWith(R"("\u0000\u0001)"));
  EXPECT_THAT(written, testing::HasSubstr(R"(\u001b)"));
  EXPECT_THAT(written, testing::EndsWith(R"(\u001f")"));
  EXPECT_TRUE(std::ranges::none_of(written, [](char each) { return static_cast<unsigned char>(each) < 0x20; }));
  EXPECT_EQ(Parse(written).AsString(), controls);
}

// Streamed, the pieces join to the very text written whole, each but the last at least the piece asked for.
TEST(JsonWriter, StreamsTheSameTextInPieces) {
  const Value value = Parse(R"({"list":[{"a":1,"b":"x\ny"},{"a":2,"b":[]},{}],"tail":[null,true,2.5],"n":-3})");
  Writer whole;
  value.Write(whole);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{9}, std::size_t{40}, std::size_t{1} << 20}) {
    std::vector<std::string> pieces;
    Writer streamed;
    streamed.StreamTo([&](std::string_view text) { pieces.emplace_back(text); }, piece);
    value.Write(streamed);
    // With the largest piece size the text does not fill one piece, so Finish has to hand over
    // what is left.
    streamed.Finish();
    std::string joined;
    for (const std::string& each : pieces) joined += each;
    EXPECT_EQ(joined, whole.Text()) << piece;
    ASSERT_FALSE(pieces.empty());
    pieces.pop_back();
    for (const std::string& each : pieces) EXPECT_GE(each.size(), piece) << each;
    // The whole text is 77 bytes, so pieces of 40 leave at least one after the last is dropped,
    // and pieces of 1 MiB leave none.
    EXPECT_EQ(pieces.empty(), piece > whole.Text().size()) << piece;
  }
}

TEST(JsonValue, KeepsMemberOrderAndExactIntegers) {
  Value value = Parse(R"({"z":-9223372036854775808,"a":{},"\u006d":[null,0.25,[]]})");
  // Set replaces a where it stands and adds b at the end. The number is 2^53 + 1, which a double
  // could not carry.
  value.Set("a", 9007199254740993);
  value.Set("b", false);
  EXPECT_EQ(value.ToJson(), R"({"z":-9223372036854775808,"a":9007199254740993,"m":[null,0.25,[]],"b":false})");

  value = value["m"];
  value.Append("end");
  EXPECT_EQ(value, Value(Array{nullptr, 0.25, Array{}, "end"}));
}

TEST(JsonValue, FallsBackOnWhatIsNotThere) {
  const Value value = Parse(R"({"n":1,"n":2.9,"big":3000000000,"none":null,"list":["x"]})");
  // Of two members with one name the last counts, and 2.9 is cut to 2, not rounded.
  EXPECT_EQ(value["n"].AsInt(), 2);
  EXPECT_EQ(value["big"].AsInt(-1), -1);
  EXPECT_EQ(value["list"][0].AsString(), "x");
  EXPECT_EQ(value["list"][1]["deeper"].AsString("none"), "none");
  // Find tells a member that is null from one that is absent.
  EXPECT_NE(value.Find("none"), nullptr);
  EXPECT_EQ(value.Find("absent"), nullptr);
}

}  // namespace
}  // namespace kest::json
