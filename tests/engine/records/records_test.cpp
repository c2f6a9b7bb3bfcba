/*
 * Checks that records survive the way to JSON and back, that their field tables let them be
 * cloned, compared and walked, and that the memory blocks for records are sized, shared and
 * released rightly. Most tests decode kFull, change the result or a clone of it, and compare the
 * encoded text, so a mistake in one field shows up as a difference in the text. Sample has a read
 * function in its table and RichRow has none, so between them they cover both ways of reading. The
 * block tests at the end work on raw memory without any JSON.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/records/type_of.h"
#include "tests/engine/records/samples.h"

namespace kest::test {
namespace {

using records::Decode;
using records::Encode;
using testing::ElementsAre;

// The fields hold the awkward values: the smallest int, an integer past what a double holds
// exactly, an escaped quote, null as a string and as a list entry. A Shade without a name is
// written as its number in quotes, here "3". The field concept_ has the key concept, which C++
// keeps for itself.
constexpr std::string_view kFull =
    R"({"count":-2147483648,"big":9007199254740993,"rate":0.5,"flag":true,"name":null,"note":"a\"b","shade":"Dark",)"
    R"("leaf":{"id":1},"leaves":[{"id":2},null],"shades":["Light","3"],"concept":4})";

TEST(RecordCodec, WritesEveryFieldInOrder) {
  // The defaults differ between fields of like type: name is empty but note is null, leaves is
  // empty but shades is null.
  EXPECT_EQ(Encode(Sample{}), R"({"count":0,"big":0,"rate":0,"flag":false,"name":"","note":null,"shade":"SHADE_NONE",)"
                              R"("leaf":null,"leaves":[],"shades":null,"concept":0})");
  EXPECT_EQ(Encode(Sample{.count = INT_MIN,
                          .big = 9007199254740993,
                          .rate = 0.5f,
                          .flag = true,
                          .name = nullptr,
                          .note = "a\"b",
                          .shade = Shade::Dark,
                          .leaf = Share(Leaf{1}),
                          .leaves = {Share(Leaf{2}), nullptr},
                          .shades = {Shade::Light, Shade{3}},
                          .concept_ = 4}),
            kFull);
  EXPECT_EQ(Encode(Blank{}), "{}");
  EXPECT_EQ(Encode(Ref<Sample>()), "null");
}

// What a change to a saved record writes: the fields that it changed, down to null and nesting, and nothing else.
TEST(RecordCodec, EncodesAChangeAsTheFieldsThatDiffer) {
  const auto original = Decode<Sample>(kFull);
  // With no earlier record to compare with, the change is the whole record.
  const records::EncodedChange fresh = records::EncodeChange(original, {});
  EXPECT_EQ(fresh.whole, kFull);
  EXPECT_EQ(fresh.changed, kFull);
  EXPECT_EQ(records::EncodeChange(original, records::Clone(original)).changed, "{}");
  // Going from null to an empty string counts as a change. A list that differs is written whole,
  // not entry by entry.
  const std::pair<std::function<void(Sample&)>, std::string_view> changes[] = {
      {[](Sample& sample) { sample.count = 3; }, R"({"count":3})"},
      {[](Sample& sample) { sample.name = ""; }, R"({"name":""})"},
      {[](Sample& sample) { sample.leaf->id = 2; }, R"({"leaf":{"id":2}})"},
      {[](Sample& sample) { sample.leaves.pop_back(), sample.concept_ = 5; }, R"({"leaves":[{"id":2}],"concept":5})"},
  };
  for (const auto& [change, expected] : changes) {
    // Each change gets a fresh clone, so that the changes do not add up.
    const auto changed = records::Clone(original);
    change(*changed);
    const records::EncodedChange encoding = records::EncodeChange(changed, original);
    EXPECT_EQ(encoding.changed, expected);
    EXPECT_EQ(encoding.whole, Encode(changed));
  }
}

TEST(RecordCodec, ReadsWhatItWrites) { EXPECT_EQ(Encode(Decode<Sample>(kFull)), kFull); }

TEST(RecordCodec, TellsNullFromAbsentAndEmpty) {
  EXPECT_EQ(Encode(Decode<Sample>("{}")), Encode(Sample{}));
  EXPECT_EQ(Decode<Sample>("null"), nullptr);

  // Each of the four is given the opposite of its default, so a field that was passed over would
  // show.
  const auto sample = Decode<Sample>(R"({"name":null,"note":"","leaves":null,"shades":[]})");
  EXPECT_TRUE(sample->name.IsNull());
  EXPECT_FALSE(sample->note.IsNull());
  EXPECT_TRUE(sample->leaves.IsNull());
  EXPECT_FALSE(sample->shades.IsNull());
}

// Keys are compared as they are written, so the escaped spelling of count is an unknown key and
// count stays 0. Unknown values are skipped with their nesting, and -1e999 in one is not refused
// for its range. A repeated key replaces the earlier value and does not merge with it: shades ends
// with one entry, and the second leaf starts again from id 0.
TEST(RecordCodec, MatchesKeysByTheirBytesAndTakesTheLast) {
  const auto sample = Decode<Sample>(R"({"rate" : 2, "Count":1, "\u0063ount":1, "counts":1,
      "x\"y":{"count":[1,{"a":[[null,"]}"]]},-1e999]}, "shades":[1,1], "shades":["5"], "leaf":{"id":3}, "leaf":{},
      "big":8} trailing)");
  EXPECT_EQ(sample->rate, 2);
  EXPECT_EQ(sample->count, 0);
  EXPECT_THAT(sample->shades, ElementsAre(Shade::Light));
  EXPECT_EQ(sample->leaf->id, 0);
  EXPECT_EQ(sample->big, 8);
}

// Keys are tried where they should come, and whatever comes otherwise is read another way: both must agree.
TEST(RecordCodec, ReadsMembersInAnyOrderAlike) {
  // If Sample lost its read function, the texts below would no longer test that way of reading.
  ASSERT_NE(Sample::kInfo.read, nullptr);
  std::vector<std::string> members = {R"("count":-2147483648)",
                                      R"("big":9007199254740993)",
                                      R"("rate":0.5)",
                                      R"("flag":true)",
                                      R"("name":null)",
                                      R"("note":"a\"b")",
                                      R"("shade":"Dark")",
                                      R"("leaf":{"id":1})",
                                      R"("leaves":[{"id":2},null])",
                                      R"("shades":["Light","3"])",
                                      R"("concept":4)"};
  const auto join = [](const std::vector<std::string>& parts, std::string_view between = ",") {
    std::string text = "{";
    for (const std::string& part : parts) text += (text.size() > 1 ? std::string(between) : "") + part;
    return text + "}";
  };
  ASSERT_EQ(join(members), kFull);

  std::vector<std::string> texts = {join(members, " ,\n "), join({members.rbegin(), members.rend()})};
  // The unknown member goes first, in the middle, before the last and at the very end. The count
  // inside it must not reach the record's own count.
  for (const std::size_t at : {0, 1, 5, 10, 11}) {
    std::vector<std::string> withUnknown = members;
    withUnknown.insert(withUnknown.begin() + at, R"("unknown":{"count":[5]})");
    texts.push_back(join(withUnknown));
  }
  std::vector<std::string> twice = members;
  // This entry is replaced before the insertion below moves the indices. The early leaves has
  // three entries and the last one two, so leftovers of the longer list would show.
  twice[8] = R"("leaves":[{"id":7},{"id":8},{"id":9}])";
  twice.insert(twice.begin() + 3, R"("shades":["Dark"])");
  twice.push_back(members[8]);
  texts.push_back(join(twice));
  std::vector<std::string> swapped = members;
  std::swap(swapped[2], swapped[3]);
  swapped[7] = R"("leaf":{"x":[],"id":1})";
  texts.push_back(join(swapped));
  for (const std::string& text : texts) EXPECT_EQ(Encode(Decode<Sample>(text)), kFull) << text;

  std::vector<std::string> someMissing = members;
  // The later index goes first, since erasing the first member would shift the others.
  someMissing.erase(someMissing.begin() + 7);
  someMissing.erase(someMissing.begin());
  const auto sample = Decode<Sample>(join(someMissing));
  EXPECT_EQ(sample->count, 0);
  EXPECT_EQ(sample->leaf, nullptr);
  EXPECT_EQ(sample->concept_, 4);
}

TEST(RecordCodec, ReadsLongLists) {
  std::string leaves;
  for (int i = 0; i < 100'000; ++i) {
    leaves += i ? "," : "";
    leaves += i % 3 ? R"({"id":)" + std::to_string(i) + "}" : "null";
  }
  const auto sample = Decode<Sample>(R"({"leaves":[)" + leaves + R"(],"shades":["Dark","Light"]})");
  ASSERT_EQ(sample->leaves.size(), 100'000u);
  EXPECT_EQ(sample->leaves[0], nullptr);
  // Entry 99,998 is not a multiple of three, so it is a leaf and not null.
  EXPECT_EQ(sample->leaves[99'998]->id, 99'998);
  EXPECT_THAT(sample->shades, ElementsAre(Shade::Dark, Shade::Light));
}

// An integer field takes neither 1.0 nor 1e2, though both are whole. 2147483648 is one past the
// largest int, and 1e39 is beyond a float. Names of enumeration members are matched by case. The
// value of an unknown key is skipped but must still be valid JSON, so [1,] fails.
TEST(RecordCodec, RefusesValuesOfTheWrongType) {
  for (const std::string member :
       {R"("count":1.0)",   R"("count":1e2)",        R"("count":"1")", R"("count":null)", R"("count":+1)",
        R"("count":1x)",    R"("count":2147483648)", R"("big":true)",  R"("rate":"1")",   R"("rate":null)",
        R"("rate":1e39)",   R"("flag":1)",           R"("flag":null)", R"("name":1)",     R"("shade":"dark")",
        R"("shade":"")",    R"("shade":1.5)",        R"("leaf":[])",   R"("leaves":{})",  R"("shades":[null])",
        R"("unknown":[1,])"}) {
    EXPECT_THROW(Decode<Sample>("{" + member + "}"), json::ParseError) << member;
  }
  EXPECT_THROW(Decode<Sample>(""), json::ParseError);
  EXPECT_THROW(Decode<Blank>("[]"), json::ParseError);
}

// A plain name is looked up where it lies in the text; any other way of writing a value is read in full, and must
// give the same member or fail alike.
TEST(RecordCodec, ReadsEnumerationsHoweverTheyAreWritten) {
  // No Shade means that decoding must throw. Light followed by an escaped zero byte must not be
  // cut to Light, Dar must not pass as the start of Dark, and an x after the closing quote spoils
  // a name that did match. A number counts with or without quotes, so "5" is Light and 1 is Dark.
  const std::pair<std::string, std::optional<Shade>> cases[] = {
      {R"("Dark")", Shade::Dark},
      {R"( "Light")", Shade::Light},
      {R"("SHADE_NONE")", Shade::SHADE_NONE},
      {R"("D\u0061rk")", Shade::Dark},
      {R"("Light\u0000")", {}},
      {R"("5")", Shade::Light},
      {"1", Shade::Dark},
      {R"("Darker")", {}},
      {R"("Dar")", {}},
      {R"("")", {}},
      {"\"Dark\xC3\xA9\"", {}},
      {"\"Dar\xFFk\"", {}},
      {R"("Dark)", {}},
      {R"("Dark"x)", {}},
      {"\"Light\"\n", Shade::Light},
  };
  for (const auto& [value, expected] : cases) {
    // The last has enough after it that a short name is looked up as words.
    for (const std::string& text : {R"({"shade":)" + value + "}", R"({"shades":[)" + value + "]}",
                                    R"({"shades":[)" + value + R"(,"Dark","Dark","Dark","Dark"]})"}) {
      if (!expected) {
        EXPECT_THROW(Decode<Sample>(text), json::ParseError) << text;
        continue;
      }
      const auto sample = Decode<Sample>(text);
      // The prefix includes the closing quote of the key, as "shades" begins with the same
      // letters.
      EXPECT_EQ(text.starts_with(R"({"shade")") ? sample->shade : sample->shades.at(0), *expected) << text;
    }
  }
}

TEST(RecordCodec, SaysWhatWentWrongAndWhere) {
  // The value starts at byte 10, after the brace, seven bytes of key, the colon and the space.
  EXPECT_THAT([] { Decode<Sample>(R"({"count": "1"})"); },
              testing::ThrowsMessage<json::ParseError>("expected an integer but found '\"' at offset 10"));
  // This message does not name the offset, which can be had only from Offset().
  EXPECT_THAT([] { Decode<Sample>(R"({"shade": null})"); },
              testing::Throws<json::ParseError>(testing::AllOf(
                  testing::Property(&json::ParseError::Offset, 10),
                  testing::Property(&std::exception::what, testing::StrEq("Can't parse JSON to Enum format.")))));
}

// Tree knows the key child and Blank does not, so both reading and skipping must stop at a depth
// limit and throw before the stack runs out.
TEST(RecordCodec, BoundsTheNestingOfKnownAndUnknownValues) {
  std::string deep;
  for (int i = 0; i < 100'000; ++i) deep += R"({"child":)";
  EXPECT_THROW(Decode<Tree>(deep), json::ParseError);
  EXPECT_THROW(Decode<Blank>(deep), json::ParseError);
}

TEST(RecordCodec, ReadsRowsLoosely) {
  // Without a read function a row is read more freely than Sample: null leaves the default in
  // place, as with Share at 0.5, and 2.0 or 1E+10 is taken for an integer. The text written shows
  // another difference, since Shade comes out as the number 5 and not as its name.
  EXPECT_EQ(RichRow::kInfo.read, nullptr);
  const auto rows = records::DecodeList<RichRow>(
      R"([{"Id":1,"Leaf":null,"Share":null}, {"Gold":1E+10,"Id":2.0,"Shade":1,"Items":[3.0],"Usable":[true,false]}])");
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(Encode(rows[0]),
            R"({"Id":1,"Name":0,"Shade":5,"Leaf":{"id":0},"Gold":7,"Share":0.5,"Items":[],"Usable":[]})");
  EXPECT_EQ(rows[1]->Id, 2);
  EXPECT_EQ(rows[1]->Gold, 10'000'000'000);
  EXPECT_EQ(rows[1]->Shade, Shade::Dark);
  EXPECT_THAT(rows[1]->Items, ElementsAre(3));
  EXPECT_THAT(rows[1]->Usable, ElementsAre(true, false));

  // The freedom has limits: a null list, a null row, a number too large for an int and a number in
  // quotes are refused.
  for (const char* text : {"null", "[null]", R"([{"Id":3e9}])", R"([{"Id":"1"}])"}) {
    EXPECT_THROW(records::DecodeList<RichRow>(text), json::ParseError) << text;
  }
}

TEST(FieldTable, KeepsTextMarksAndReferences) {
  EXPECT_TRUE(RichRow::kInfo.Find("Name")->isText);
  EXPECT_FALSE(RichRow::kInfo.Find("Id")->isText);
  EXPECT_EQ(RichRow::kInfo.Find("Items")->references, "Item");
}

TEST(FieldTable, CloneSharesNothing) {
  const auto original = Decode<Sample>(kFull);
  const auto copy = records::Clone(original);
  // Changes are made to the original at each level, and the copy must still encode as it did.
  original->leaf->id = 9;
  original->leaves[0]->id = 9;
  original->shades.push_back(Shade::Dark);
  EXPECT_EQ(Encode(copy), kFull);
  // A list of plain values is copied whole, null or not.
  EXPECT_EQ(Encode(records::Clone(Share(Sample{}))), Encode(Sample{}));
}

// The server saves an account only where a request has left a record unequal to its copy.
TEST(FieldTable, EqualSeesEveryDifferenceDownToNullAndNesting) {
  const auto original = Decode<Sample>(kFull);
  EXPECT_TRUE(records::Equal(original, records::Clone(original)));
  // Two empty references are equal even if one has no record type.
  EXPECT_TRUE(records::Equal(Ref<Sample>(), records::AnyRecord()));
  EXPECT_FALSE(records::Equal(original, Ref<Sample>()));
  EXPECT_FALSE(records::Equal(original, Decode<Leaf>(R"({"id":1})")));
  const std::function<void(Sample&)> changes[] = {
      [](Sample& sample) { sample.big += 1; },          [](Sample& sample) { sample.rate = -0.5f; },
      [](Sample& sample) { sample.name = ""; },         [](Sample& sample) { sample.note = "a\"c"; },
      [](Sample& sample) { sample.leaf->id = 2; },      [](Sample& sample) { sample.leaves[1] = Share(Leaf{}); },
      [](Sample& sample) { sample.leaves.pop_back(); }, [](Sample& sample) { sample.shades = nullptr; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    const auto changed = records::Clone(original);
    changes[i](*changed);
    EXPECT_FALSE(records::Equal(original, changed)) << i;
  }
}

TEST(FieldTable, WalkReachesAndChangesNestedValues) {
  const auto sample = Decode<Sample>(kFull);
  std::vector<std::string> integers;
  records::Walk(sample, [&](const std::string& path, const records::FieldInfo&, records::Slot slot) {
    // Setting leaf to null while it is visited keeps the walk out of it, so the callback comes
    // before the descent and leaf.id is missing from the list below.
    if (path == "leaf") slot.SetNull();
    if (slot.Kind() != records::TypeKind::Int) return;
    integers.push_back(path);
    slot.Int() = 7;
    // A slot gives access only as its own type, so asking an int for a long throws. The field big
    // is a long and was passed over above.
    EXPECT_THROW(slot.Long(), std::logic_error);
  });
  EXPECT_THAT(integers, ElementsAre("count", "leaves[0].id", "concept"));
  EXPECT_EQ(sample->leaves[0]->id, 7);
  EXPECT_EQ(records::AnyRecord(sample).As<Leaf>(), nullptr);
}

// Every size has the smallest place that holds it.
TEST(RecordBlock, FitsEachSizeToItsPlace) {
  for (std::size_t size = 1; size <= records::kLargestSharedBlock; ++size) {
    const std::size_t place = records::PlaceFor(size);
    // A place may waste less than one granule, except the smallest, which also serves all lesser
    // sizes.
    EXPECT_GE(place, size);
    EXPECT_TRUE(place == records::kSmallestPlace || place - size < BlockPool::kGranule) << size;
  }
}

template <std::size_t Place>
void CheckBlock() {
  // Static, because the callbacks capture nothing; each Place has its own counter, set to zero at
  // the start of each call.
  static int destroyed;
  destroyed = 0;
  std::shared_ptr<void> block =
      records::MakeBlock<Place>([](void* place) { std::memset(place, 0x5a, Place); },
                                [](void* place) {
                                  // The last byte must still hold what was filled in when the last
                                  // owner lets go.
                                  EXPECT_EQ(static_cast<unsigned char*>(place)[Place - 1], 0x5a);
                                  ++destroyed;
                                });
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % alignof(void*), 0u) << Place;
  std::shared_ptr<void> other = block;
  block.reset();
  EXPECT_EQ(destroyed, 0) << Place;
  other.reset();
  EXPECT_EQ(destroyed, 1) << Place;
}

// Each place holds its bytes whole (the address sanitizer sees any byte past it), and the record in it is destroyed
// once, with its last owner.
TEST(RecordBlock, HoldsItsPlaceAndDestroysItsRecordOnce) {
  constexpr std::size_t kPlaces =
      (records::PlaceFor(records::kLargestSharedBlock) - records::kSmallestPlace) / BlockPool::kGranule + 1;
  // Place is a template argument, so a loop at run time could not go through the sizes; the index
  // sequence makes one call for each granule step, with both ends counted.
  []<std::size_t... Step>(std::index_sequence<Step...>) {
    (CheckBlock<records::kSmallestPlace + Step * BlockPool::kGranule>(), ...);
  }(std::make_index_sequence<kPlaces>());
}

TEST(RecordBlock, FreesTheBlockOfARecordThatThrows) {
  // The first callback throws before there is a record, so the second, which destroys it, must not
  // run, and the exception must reach the caller.
  static int destroyed = 0;
  EXPECT_THROW(records::MakeBlock<records::PlaceFor(64)>([](void*) { throw std::runtime_error("no"); },
                                                         [](void*) { ++destroyed; }),
               std::runtime_error);
  EXPECT_EQ(destroyed, 0);
}

}  // namespace
}  // namespace kest::test
