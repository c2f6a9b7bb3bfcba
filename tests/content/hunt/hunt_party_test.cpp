/*
 * Follows a new player from being alone to having a friend, and checks that the party's guided
 * lead plays only then and does not return after a restart. The party saved in the lead must be
 * the one that the hunt's next battle and the power shown at login are built on.
 */
#include "protocol/battle_guild/deck.h"

#include <gmock/gmock.h>

#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/core/tutorial.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"
#include "support/new_player.h"
#include "title/tutorial/tutorial_manager.h"

namespace kest::test {
namespace {

using testing::ElementsAre;

constexpr int kFriend = 1009;

class HuntParty : public NewPlayer {
 protected:
  static bool IsLeading() { return KeTutorialManager::Instance().IsPlaying(); }
  // Keeps the order of ally_list and drops ids that are not positive: 1009 followed by 0 gives
  // just 1009.
  static List<int> Fighters(const HuntBattleStartRes& battle) {
    List<int> ids;
    for (const auto& ally : battle.battle_start->ally_list) {
      if (ally->char_id > 0) ids.push_back(ally->char_id);
    }
    return ids;
  }
};

TEST_F(HuntParty, IsShownToANewPlayerOnceAFriendJoinsHerAndTheHuntFightsWithIt) {
  StartPlaying();
  WaitUntil([] { return !IsLeading(); }, "the tour's end");
  const int daughter = Data().MainChar->CharId;
  // Alone, she has nobody to choose.
  Linger(1);
  EXPECT_FALSE(IsLeading());

  // As from her first pull.
  Edit([](server::Call& call) { server::AddSubChar(call, kFriend); });
  // The friend was added on the server's side; the new login brings her to the client.
  Restart();
  Tap("OnBtnBattle");
  FollowTour({"Step_Party", "Step_Auto", "Step_Save"});
  Tap("Com_TutoRwd/Ok");
  WaitUntil([] { return !IsLeading(); }, "the lead's end");
  EXPECT_THAT(Hooks().Last<PartyUpdateReq>()->party_info->char_id_list, ElementsAre(daughter, kFriend));
  EXPECT_EQ(Hooks().Last<PartyUpdateReq>()->party_info->party_type, PartyType::PARTY_NORMAL);
  // One for the opening tour and one for this lead.
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 2);

  // A battle asked for after the save.
  const int battles = Hooks().Count<HuntBattleStartReq>();
  WaitUntil([&] { return Hooks().Count<HuntBattleStartReq>() > battles; }, "the hunt's next battle", kLongestFight);
  // The count rises when the request is sent, while MainBattleRes needs the answer.
  WaitForAnswers();
  EXPECT_THAT(Fighters(*Data().MainBattleRes), ElementsAre(daughter, kFriend));

  const std::int64_t power =
      Data().MainChar->Parameters->battle_point + Data().GetCharById(kFriend)->Parameters->battle_point;
  Restart();
  WaitForText(ToNumberString(power));
  Tap("OnBtnBattle");
  Linger(1);
  EXPECT_FALSE(IsLeading());
  // Still 2 after the restart: the lead neither played nor completed again.
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 2);
}

}  // namespace
}  // namespace kest::test
