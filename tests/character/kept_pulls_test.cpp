#include "character/gacha/kept_pulls.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "character/gacha/gacha_effect.h"
#include "character/gacha/gacha_reward.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/io/files.h"
#include "engine/records/codec.h"
#include "home/lobby/home.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/core/change.h"
#include "protocol/shop_event/gacha.h"
#include "server/call.h"
#include "server/host/local_server.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/temp_folder.h"
#include "tools/driver/driver.h"
#include "tools/driver/game.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using server::Answer;
using server::Hooks;

// What she holds of what a summon spends and gives.
struct Holdings {
  int diaFree = 0;
  int diaPaid = 0;
  std::map<int, int> pieces;
  bool operator==(const Holdings&) const = default;
};

void PrintTo(const Holdings& holdings, std::ostream* output) {
  *output << "diamonds " << holdings.diaFree << "+" << holdings.diaPaid << ", pieces";
  for (const auto& [id, count] : holdings.pieces) *output << " " << id << ":" << count;
}

// Each gain is one entry of the results: a positive change, or a piece of equipment added.
int CountGains(const List<Ref<ItemChangeBaseProto>>& changes) {
  int gains = 0;
  for (const auto& change : changes) {
    if (!change) continue;
    const bool gained = (change->dia_free_change && change->dia_free_change->delta > 0) ||
                        (change->char_piece_change && change->char_piece_change->delta > 0) ||
                        (change->equip_piece_change && change->equip_piece_change->delta > 0) ||
                        (change->jewel_change && change->jewel_change->delta > 0) ||
                        (change->material_change && change->material_change->delta > 0) ||
                        (change->gold_free_change && change->gold_free_change->delta > 0) || change->equip_change_add;
    gains += gained ? 1 : 0;
  }
  return gains;
}

// The game ends between a summon's tap and its answer, as when it is killed: the server, which runs apart from it,
// goes on, and the next start of the game has only what it kept on the device.
class InterruptedSummon : public testing::Test {
 protected:
  InterruptedSummon() { server.game.SeedDice(1); }

  // A new start of the game on the same device, in the lobby: with its popups dismissed, or as it comes.
  void Start(bool isSettled) {
    const bool isFirst = !std::exchange(hasStarted, true);
    game.reset();
    game.emplace(DriverOptions{.dataFolder = folder / "device", .entryMetaUrl = server.Url()});
    // What a first launch fetched, as on a device that has played before; placed once the game's content is there.
    const auto downloads = test::KeptDownloads();
    if (isFirst && !downloads.empty() && std::filesystem::exists(downloads))
      test::LinkDownloads(downloads, DataFolder());
    game->Launch();
    isSettled ? LogIn(*game) : EnterGame(*game);
  }

  // From the lobby to the confirmation of the one-time summon, which meets `hook` until the game ends.
  void EndInSummon(Hooks::Hook hook, const std::function<bool()>& isDone) {
    Disposable hooked = server.game.hooks.Add(GachaOncePickReq::kName, std::move(hook));
    game->Tap("OnBtnGacha");
    game->Wait("Cells");
    game->Tap("BtnPickOnce/BtnPick");
    game->Tap("Buy");
    game->WaitUntil(isDone, "the summon to reach the server");
    game.reset();
    hooked.Dispose();
  }

  Holdings OnServer() {
    return server.game.Read([](server::Call& call) {
      Holdings holdings{call.user.dia_free, call.user.dia};
      for (const auto& piece : call.account.char_pieces) holdings.pieces[piece->char_piece_id] = piece->count;
      return holdings;
    });
  }
  // What the game shows of the same, for the pieces that the server lists.
  static Holdings OnDevice(const Holdings& onServer) {
    const KeDataManager& data = KeDataManager::Instance();
    Holdings holdings{data.User->DiaFree.Value(), data.User->DiaPaid.Value()};
    for (const auto& [id, count] : onServer.pieces) holdings.pieces[id] = data.CharPiece->GetCount(id);
    return holdings;
  }

  bool IsBought() {
    return server.game.Read([](server::Call& call) {
      return std::ranges::any_of(call.account.gacha_once_list, [](const auto& once) { return once->buy_at > 0; });
    });
  }
  std::vector<std::filesystem::path> Kept() const { return ListFiles(folder / "device" / "kept_requests"); }

  // Once the lobby has asked all it asks, whether it tells of a summon.
  bool TellsOfASummon() {
    const auto isLobbySettled = [] {
      const Handle<KeUIManager> ui = KeUIManager::Existing();
      return ui && ui->FindByClass<KeUIHome>() && AreRequestsAnswered();
    };
    game->WaitUntil(isLobbySettled, "the lobby's requests");
    game->Step(1);
    return bool(game->Visible(kTitle));
  }

  static constexpr const char* kTitle = "What your last summon gave";

  test::TempFolder folder;
  server::LocalServer server{{.dataFolder = folder / "server", .demo = true, .ticksOnItsOwn = false}};
  std::optional<Driver> game;
  bool hasStarted = false;
};

TEST_F(InterruptedSummon, ShowsAtTheNextStartWhatItGaveOnceAndGrantsItOnce) {
  test::AllowError("ResponseError Msg=");
  Start(true);
  const Holdings before = OnServer();
  std::mutex mutex;
  std::optional<std::string> given;
  // Carried out, and its answer lost with the game.
  EndInSummon(
      [&](const Hooks::Proceed& proceed) {
        const Answer answer = proceed();
        const std::lock_guard lock(mutex);
        given = answer.body;
        return Answer{KTResult::KTR_DEFAULT};
      },
      [&] {
        const std::lock_guard lock(mutex);
        return given.has_value();
      });
  const auto answer = records::Decode<GachaOncePickRes>(*given);
  const Holdings charged = OnServer();
  ASSERT_NE(charged, before);
  ASSERT_TRUE(IsBought());
  ASSERT_EQ(Kept().size(), 1u);

  Start(false);
  game->Wait(kTitle);
  const Handle<KeUIGetReward> popup = KeUIManager::Instance().FindByClass<KeUIGetReward>();
  ASSERT_TRUE(popup);
  const int gains = CountGains(answer->item_change_list) + CountGains(answer->bonus_item_change_list);
  ASSERT_GT(gains, 0);
  EXPECT_EQ(game->Visible("PopUp_Com_GetReward/Content")->ChildCount(), gains);
  EXPECT_EQ(OnServer(), charged) << "the repeat was carried out again";
  EXPECT_EQ(OnDevice(charged), charged) << "the game applied again what the login brought";
  EXPECT_TRUE(Kept().empty());
  game->Tap("PopUp_Com_GetReward/Ok");
  LogIn(*game);

  // Told once: neither the next visit to the lobby nor the next start asks again.
  const int asked = server.game.hooks.Count<GachaOncePickReq>();
  game->Tap("OnBtnMail");
  game->Back();
  EXPECT_FALSE(TellsOfASummon());
  Start(false);
  EXPECT_FALSE(TellsOfASummon());
  EXPECT_EQ(server.game.hooks.Count<GachaOncePickReq>(), asked);
  EXPECT_EQ(OnServer(), charged);
}

// The answer came, but the game ended during the cut-scene, before the results were on the screen: the next start
// shows what the summon gave, as for an answer lost on the way.
TEST_F(InterruptedSummon, AnsweredButNotYetShownIsShownAtTheNextStart) {
  Start(true);
  const Holdings before = OnServer();
  const auto isInCutScene = [] {
    const Handle<Node> root = KeUIManager::Instance().UIRootGacha();
    const auto effect = root ? root->Get<KeUIGachaEffect>() : nullptr;
    return effect && effect->IsPlaying();
  };
  EndInSummon([](const Hooks::Proceed& proceed) { return proceed(); },
              [&] {
                if (!isInCutScene()) return false;
                EXPECT_FALSE(KeUIManager::Instance().FindByClass<KeUIGachaReward>()) << "the results were shown";
                return true;
              });
  const Holdings charged = OnServer();
  ASSERT_NE(charged, before);
  ASSERT_EQ(Kept().size(), 1u) << "dropped before she saw what it gave";

  Start(false);
  game->Wait(kTitle);
  EXPECT_GT(game->Visible("PopUp_Com_GetReward/Content")->ChildCount(), 0);
  EXPECT_EQ(OnServer(), charged) << "the repeat was carried out again";
  EXPECT_EQ(OnDevice(charged), charged);
  EXPECT_TRUE(Kept().empty());
}

// A summon that never reached the server is the player's to make again: the next start does not make it for her, and
// says nothing of it.
TEST_F(InterruptedSummon, ThatNeverReachedTheServerIsNotMadeAtTheNextStart) {
  test::AllowError("ResponseError Msg=");
  Start(true);
  const Holdings before = OnServer();
  // As a proxy that answers for a server it cannot reach.
  EndInSummon([](const Hooks::Proceed&) { return Answer{KTResult::KTR_DEFAULT}; },
              [&] { return server.game.hooks.Count<GachaOncePickReq>() > 0; });
  ASSERT_EQ(Kept().size(), 1u);
  const int asked = server.game.hooks.Count<GachaOncePickReq>();

  Start(false);
  EXPECT_FALSE(TellsOfASummon());
  EXPECT_EQ(server.game.hooks.Count<GachaOncePickReq>(), asked + 1) << "the next start did not ask";
  EXPECT_EQ(OnServer(), before);
  EXPECT_FALSE(IsBought());
  EXPECT_EQ(OnDevice(before), before);
  EXPECT_TRUE(Kept().empty());
  EXPECT_FALSE(game->Visible("Com_Msg_OkOnly")) << "the refusal was shown";
  // Her summon is still on offer.
  LogIn(*game);
  game->Tap("OnBtnGacha");
  game->Wait("BtnPickOnce/BtnPick");
}

}  // namespace
}  // namespace kest
