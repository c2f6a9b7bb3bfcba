/*
 * Plays a newcomer up to a guild's door, then checks that her party's power reads the same
 * wherever it is shown. The fixture edits her account on the test's server and restarts the
 * client; each case sets a party in the same way, takes the power from the client's data and looks
 * for that figure in the header, the members list and the ranking. The guild joined in the first
 * case serves the second as well.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/neighbours.h"
#include "support/new_player.h"
#include "title/tutorial/tutorial_manager.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kFriend = 1009;
constexpr int kSecondFriend = 1003;
constexpr int kGuildLevel = 11;

class NewcomerPower : public NewPlayer {
 protected:
  // After the tour, with two friends from her first pulls and the level that she had reached when she joined.
  void PlayToTwoFriends() {
    StartPlaying();
    WaitUntil([] { return !KeTutorialManager::Instance().IsPlaying(); }, "the tour's end");
    Edit([](Call& call) {
      server::AddSubChar(call, kFriend);
      server::AddSubChar(call, kSecondFriend);
      call.user.lv = kGuildLevel;
    });
    // Edit changes the account on the server, so the restart has to follow it for the client to
    // start from the edited one.
    Restart();
  }
  static std::int64_t Header() { return Data().GetPartyBattlePoint(PartyType::PARTY_NORMAL); }

  // The text in her own row of that list, beside her name.
  std::string HerRowText(std::string_view list, std::string_view field) {
    const std::string& name = Data().User->Name.Value();
    std::string found;
    // A list may fill after its window opens, so the search repeats until it yields a text. An
    // empty field counts as not found yet.
    WaitUntil(
        [&] {
          const auto rows = Wait(std::string(list));
          for (const auto& text : rows->GetAllInChildren<Text>(Include::Inactive)) {
            if (text->GetNode()->Name() != "m_txName" || text->PlainText() != name) continue;
            const auto row = text->GetNode()->Parent();
            // The field is looked up under the parent of the name's node, which keeps it to her
            // own row.
            if (const auto power = row ? row->Find(field) : nullptr) found = power->Get<Text>()->PlainText();
          }
          return !found.empty();
        },
        "her row");
    return found;
  }

  void JoinAnOpenGuild() {
    Tap("OnBtnAcademy");
    const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
    // The guild must take her at once: it accepts by itself, asks for no battle points and has a
    // place left.
    const auto open = std::ranges::find_if(guilds, [](const auto& g) {
      return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
    });
    ASSERT_TRUE(open != guilds.end());
    Wait("m_ISearchField");
    Tap("m_ISearchField");
    Type(std::to_string(open->guild->guild_idx));
    Tap("OnBtnGuildSearch");
    WaitForAnswers();
    Tap("m_txGulidIntroduce");
    Tap("ApplyButton");
    Wait("m_UISGuildMember");
  }
};

// Whether her hunt party names her or leaves her out, her power is one figure: in the header, in her guild's members
// list and in the job ranking, which the server counts.
TEST_F(NewcomerPower, IsOneFigureInTheHeaderTheMembersListAndTheRanking) {
  PlayToTwoFriends();
  const int daughter = Data().MainChar->CharId;
  struct Case {
    const char* what;
    List<int> party;
  };
  // The 0 in the second party names nobody: three entries, two members.
  const Case cases[] = {
      {"the friends alone", {kFriend, kSecondFriend}},
      {"herself and one friend", {daughter, 0, kFriend}},
  };
  bool joined = false;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    Edit([&](Call& call) { server::SetParty(call, PartyType::PARTY_NORMAL, each.party); });
    Restart();
    const std::int64_t power = Header();
    // A figure above her own battle points shows that the friends count in it.
    ASSERT_GT(power, Data().MainChar->Parameters->battle_point);
    WaitForText(ToNumberString(power));

    if (!joined) {
      JoinAnOpenGuild();
      joined = true;
    } else {
      Tap("OnBtnAcademy");
      Wait("m_UISGuildMember");
    }
    Tap("OnBtnMemberList");
    EXPECT_EQ(HerRowText("m_ScvMember", "m_txBp"), ToNumberString(power));
    Back();

    Tap("OnBtnHome");
    Tap("OnBtnRank");
    // The ranking's text need only contain the figure, whereas the members list must match it
    // exactly.
    EXPECT_THAT(HerRowText("scv", "m_txBattlePoint"), testing::HasSubstr(ToNumberString(power)));
  }
}

}  // namespace
}  // namespace kest::test
