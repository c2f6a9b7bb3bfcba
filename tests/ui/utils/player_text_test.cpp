/*
 * Checks that text written by players appears literally, whether it is put in a label or passed as
 * an argument to a formatted string. PlayerText does this by adding invisible word joiners, which
 * Visible strips again before a comparison.
 */
#include <gmock/gmock.h>

#include "engine/records/codec.h"
#include "engine/render/text.h"
#include "engine/scene/node.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/guild_member.h"
#include "support/sample_tables.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

using KeUIUtils::kPlayerTextLimit;
using KeUIUtils::PlayerText;

std::string Visible(std::string_view text) { return Replace(text, kWordJoiner, ""); }

TEST(PlayerText, TagsAndExpressionsShowAsWrittenInLabelsAndArguments) {
  test::LoadSampleTables();
  const std::string name = "<color=red><b>Ann</b></color> $Daughter.Name {$0} $Method.Give(1) \\$1 <size=900>";
  // The three control characters at the end must vanish, while the line break further down is
  // kept.
  const std::string shown = PlayerText(name + "\x01\t\x7f");

  const StyledText label = StyledText::Parse(shown, {});
  EXPECT_EQ(Visible(label.plain), name);
  // A single span means that no tag in the name started a style.
  EXPECT_EQ(label.spans.size(), 1);
  EXPECT_EQ(Visible(GetString("From {$0}:", shown)), "From " + name + ":");
  EXPECT_EQ(Visible(GetString("$0 and $1", shown, "<b>x</b>")), name + " and <b>x</b>");
  // Marking text that is already marked changes nothing, so doing it twice is harmless.
  EXPECT_EQ(PlayerText(shown), shown);
  EXPECT_EQ(Visible(PlayerText("line one\nline two")), "line one\nline two");
}

// A field that the schema marks as player text needs no care from the screen, in a label or as an argument.
TEST(PlayerText, ARecordsPlayerTextShowsAsWrittenByItself) {
  test::LoadSampleTables();
  const std::string name = "<b>Ann</b> $Daughter.Name";
  const auto member = records::Decode<GuildMemberProto>(R"({"member_name": "<b>Ann</b> $Daughter.Name"})");
  // The decoded field equals the raw text; the marks appear only when it is shown.
  ASSERT_EQ(member->member_name, name);
  EXPECT_EQ(Visible(GetString("Hello $0", member->member_name)), "Hello " + name);
  const Handle<Text> text = Node::Create("Text")->Add<Text>();
  text->SetText(member->member_name);
  EXPECT_EQ(Visible(text->PlainText()), name);
  // Other strings keep their markup.
  EXPECT_EQ(GetString("$0", std::string("<b>x</b>")), "<b>x</b>");
  text->SetText(std::string("<b>x</b>"));
  EXPECT_EQ(text->PlainText(), "x");
}

TEST(PlayerText, TheMarksTakeNoRoomAndLongTextIsCut) {
  const Handle<Text> text = Node::Create("Text")->Add<Text>();
  text->GetNode()->SetSize({400, 60});
  text->SetText(PlayerText("<b>"));
  // Each glyph is a quad of four vertices, so this counts three letters and none for the joiners.
  EXPECT_EQ(text->GetMesh().vertices.size() / 4, 3);
  text->SetText("<b>");
  // Without the marks the same string is a tag and draws nothing.
  EXPECT_EQ(text->GetMesh().vertices.size(), 0);

  EXPECT_EQ(PlayerText(std::string(500, 'a')), std::string(kPlayerTextLimit, 'a'));
  // A letter that the limit would cut in half goes whole.
  EXPECT_EQ(PlayerText(std::string(kPlayerTextLimit - 1, 'a') + "\xF0\x9F\x98\x80"),
            std::string(kPlayerTextLimit - 1, 'a'));
}

}  // namespace
}  // namespace kest
