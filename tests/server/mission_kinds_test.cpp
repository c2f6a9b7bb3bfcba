#include <functional>
#include <set>

#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/character_item/alba.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/inventory.h"
#include "protocol/character_item/jewel.h"
#include "protocol/character_item/main_char.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mission.h"
#include "protocol/shop_event/shop_refresh.h"
#include "server/handlers/goals_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/neighbours.h"
#include "support/server_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using enum AchieveMissionType;
using server::Call;

constexpr int kNextBossStage = 11;
constexpr int kSkillScroll = 21;
constexpr int kTrainingSnack = 47;
constexpr int kGrowthPotion = 38;
constexpr int kAlbaBakery = 1;

class MissionKinds : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    Game().Edit([](Call& call) {
      call.user.gold_free = 100'000'000;
      call.user.dia_free = 1'000'000;
      for (const auto& row : call.tables.ItemMat()) server::Grant(call, RwdType::Material, row->Id, 10'000);
      for (const auto& row : call.tables.ItemPieceChar()) server::Grant(call, RwdType::CharPiece, row->Id, 1'000);
      for (const auto& row : call.tables.ItemJewel()) server::Grant(call, RwdType::Jewel, row->Id, 10);
      call.TakeChanges();
    });
  }

  // What the missions have counted of a kind, for life.
  std::int64_t Counted(AchieveMissionType type) {
    Ok(AchieveMissionInfoReq{});
    return Game().Read([type](Call& call) {
      const auto record = FindBy(call.State<server::GoalsState>().starter_progress, &StarterMissionProto::type, type);
      return record ? record->value : 0;
    });
  }

  std::string LooseEquip() {
    return Game().Read([](Call& call) {
      for (const auto& equip : call.account.equips) {
        if (equip->equip_char_id == 0 && equip->enchant == 0) return std::string(equip->equip_idx);
      }
      return std::string();
    });
  }
  std::string WornEquip() {
    return Game().Read([](Call& call) { return std::string(server::MainChar(call)->char_equip[0]->equip_idx); });
  }
  Ref<CharProto> Sub(const std::function<bool(const CharProto&)>& fits = {}) {
    return Game().Read([&](Call& call) -> Ref<CharProto> {
      for (const auto& sub : call.account.sub_char_info) {
        if (!fits || fits(*sub)) return Share(CharProto(*sub));
      }
      return nullptr;
    });
  }
  // She lets a friend of that grade go, to meet her again: one on no errand, whom her parties do without.
  int Forget(int grade) {
    int forgotten = 0;
    Game().Edit([&](Call& call) {
      const auto busy = [&](int id) {
        for (const auto& alba : call.account.alba_list) {
          if (alba->char_id_list.Contains(id)) return true;
        }
        return false;
      };
      for (const auto& sub : call.account.sub_char_info) {
        if (call.tables.Character()[sub->char_id]->Grade != grade || busy(sub->char_id)) continue;
        forgotten = sub->char_id;
        break;
      }
      std::erase_if(call.account.sub_char_info, [&](const auto& sub) { return sub->char_id == forgotten; });
      for (const auto& party : call.account.party_info) std::erase(party->char_id_list, forgotten);
    });
    return forgotten;
  }
  void Summon(int grade) {
    const int id = Game().Read([grade](Call& call) {
      for (const auto& row : call.tables.Character()) {
        if (row->Type == CharType::CT_CHAR_SUB && row->Grade == grade && !server::FindChar(call, row->Id)) {
          return row->Id;
        }
      }
      return 0;
    });
    Ok(CharSubSummonReq{.char_id = id != 0 ? id : Forget(grade)});
  }
  void BuyFrom(EShopRefreshType shop) {
    const int id = static_cast<int>(shop);
    Ok(ShopRefreshBuyReq{id, Ok(ShopRefreshInfoReq{id})->resource_list.front()->resource_id, 1});
  }
  int FirstJewel() {
    return Tables().ItemJewel().Find([](const auto& row) { return row->Lv == 1 && row->CompJewel != 0; })->Id;
  }
};

struct Act {
  const char* what;
  std::function<void()> act;
  std::vector<AchieveMissionType> counts;
};

TEST_F(MissionKinds, EveryKindIsCountedByWhatThePlayerDoes) {
  const std::vector<Act> acts{
      {"a level up",
       [this] { Game().Edit([](Call& call) { server::GrantExp(call, 1'000'000'000); }); },
       {AMT_USER_LEVEL}},
      {"a new day's visit",
       [this] {
         PassSeconds(server::kSecondsPerDay);
         Relogin();
       },
       {AMT_LOGIN_COUNT}},
      {"a first boss win",
       [this] { Ok(BossBattleStartReq{kNextBossStage, {Relogin()->main_char_info->char_id}}); },
       {AMT_BOSS_WIN_COUNT, AMT_HUNT_STAGE}},
      {"a fast battle",
       [this] { Ok(FastHuntRewardReq{.mat_id = Tables().ItemMat().GetIdByType(ItemMatType::FAST_TICKET)}); },
       {AMT_FAST_HUNT_COUNT, AMT_GOLD_GET_COUNT}},
      {"an enchant",
       [this] { Ok(EquipEnchantReq{.equip_idx = LooseEquip(), .enchant_count = 2}); },
       {AMT_EQUIP_ENCHANT_COUNT, AMT_GOLD_USE_COUNT}},
      {"the worn pieces' enchants",
       [this] { Ok(EquipAutoEnchantReq{.char_id = Relogin()->main_char_info->char_id}); },
       {AMT_EQUIP_ENCHANT_COUNT, AMT_CHAR_MAIN_BATTLE_POINT}},
      {"the first blessing",
       [this] { Ok(EquipGodEnchantReq{.equip_idx = LooseEquip(), .is_god_1 = true}); },
       {AMT_EQUIP_GOT_1_ENCHANT_COUNT}},
      {"the second blessing",
       [this] { Ok(EquipGodEnchantReq{.equip_idx = LooseEquip(), .is_god_1 = false}); },
       {AMT_EQUIP_GOT_2_ENCHANT_COUNT}},
      {"a dismantling", [this] { Ok(EquipDiecastReq{.equip_idxs = {LooseEquip()}}); }, {AMT_EQUIP_DIECAST_COUNT}},
      {"an option reset",
       [this] {
         const std::string idx = WornEquip();
         Game().Edit([&](Call& call) {
           server::NeedEquip(call, idx)->options = {Share(EquipOptionProto{EquipOptType::EOT_STR, 1})};
         });
         Ok(EquipOptResetReq{.equip_idx = idx});
       },
       {AMT_EQUIP_OPT_RESET_COUNT}},
      {"a reforge",
       [this] { Ok(EquipReforgeReq{.equip_idx = WornEquip(), .reforge_count = 1}); },
       {AMT_EQUIP_REFORGE_COUNT}},
      {"a jewel compose",
       [this] { Ok(JewelComposeReq{.jewel_id = FirstJewel(), .count = 2}); },
       {AMT_JEWEL_COMPOSE_COUNT, AMT_JEWEL_GET_COUNT}},
      {"composing all the way",
       [this] { Ok(JewelComposeMaxReq{.jewel_id = FirstJewel()}); },
       {AMT_JEWEL_COMPOSE_COUNT}},
      {"a friend's skill",
       [this] {
         const auto sub = Sub();
         Ok(CharSubActSkillUpgradeReq{
             .char_id = sub->char_id, .skill_id = sub->act_skill_set_normal[0], .item_mat_id = kSkillScroll, .cnt = 4});
       },
       {AMT_SKILL_ENCHANT}},
      {"her own skill",
       [this] {
         const auto main = Relogin()->main_char_info;
         Ok(CharMainActSkillUpgradeReq{
             .skill_id = main->act_skill_list.front()->skill_id, .item_mat_id = kSkillScroll, .cnt = 4});
       },
       {AMT_SKILL_ENCHANT}},
      {"a star",
       [this] {
         const int top = Tables().GameConstant()->StarLvMax;
         const auto sub = Sub([top](const CharProto& c) { return c.star_lv < top; });
         Ok(CharSubStarAddReq{.char_id = sub->char_id, .item_mat_id = kTrainingSnack, .cnt = 200});
       },
       {AMT_CHAR_SUB_STAR_COUNT}},
      {"a tonic",
       [this] { Ok(CharSubGrowAddReq{.item_mat_id = kGrowthPotion, .char_id = Sub()->char_id, .auto_accept = true}); },
       {AMT_CHAR_SUB_GROW_COUNT}},
      {"a lesson", [this] { Ok(EduUpgradeReq{EduType::Affection}); }, {AMT_CHAR_TOTAL_EDU}},
      {"an awakening",
       [this] {
         const auto sub = Sub();
         Game().Edit([&](Call& call) {
           const auto held = server::NeedChar(call, sub->char_id);
           held->star_lv = held->star_lv_max = call.constants.StarLvMax;
         });
         const int piece =
             Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == sub->char_id; })->Id;
         Ok(CharSubAwakenUpgradeReq{.char_id = sub->char_id, .char_piece_id = piece});
       },
       {AMT_CHAR_SUB_AWAKEN_COUNT}},
      {"an errand",
       [this] {
         // Nobody is out on an errand.
         Game().Edit([](Call& call) {
           for (const auto& job : call.account.alba_list) *job = {.location = job->location, .location_lv = 1};
         });
         Ok(AlbaStartReq{{Share(AlbaStartProto{kAlbaBakery, {Sub()->char_id}})}});
         PassSeconds(server::kSecondsPerDay);
         Ok(AlbaEndReq{{kAlbaBakery}});
       },
       {AMT_CHAR_SUB_ALBA_COUNT}},
      {"meeting an R friend", [this] { Summon(2); }, {AMT_CHAR_SUB_GET_R_COUNT}},
      {"meeting an SR friend", [this] { Summon(3); }, {AMT_CHAR_SUB_GET_SR_COUNT}},
      {"meeting an SSR friend", [this] { Summon(4); }, {AMT_CHAR_SUB_GET_SSR_COUNT}},
      {"meeting a UR friend", [this] { Summon(5); }, {AMT_CHAR_SUB_GET_UR_COUNT}},
      {"an arena win over a beginner",
       [this] { Ok(PvpBattleStartReq{.target_user_idx = server::kFirstNeighbourIdx}); },
       {AMT_PVP_COUNT, AMT_PVP_WIN_COUNT}},
      {"a bigger bag", [this] { Ok(EquipSlotExtendReq{}); }, {AMT_EQUIP_SLOT_EXTEND_COUNT}},
      {"a general shop buy", [this] { BuyFrom(EShopRefreshType::GENERAL); }, {AMT_GENERAL_BUY_COUNT}},
      {"an arena shop buy", [this] { BuyFrom(EShopRefreshType::PVP); }, {AMT_PVP_BUY_COUNT}},
  };

  std::set<AchieveMissionType> covered;
  for (const Act& act : acts) {
    SCOPED_TRACE(act.what);
    std::map<AchieveMissionType, std::int64_t> before;
    for (const auto type : act.counts) before[type] = Counted(type);
    EXPECT_NO_THROW(act.act());
    for (const auto type : act.counts) {
      EXPECT_GT(Counted(type), before[type]) << EnumName(type);
      covered.insert(type);
    }
  }
  for (const auto& row : Tables().AchieveMissionType()) {
    EXPECT_TRUE(covered.contains(static_cast<AchieveMissionType>(row->Id))) << row->Id << " is counted by nothing";
  }
  for (const auto type : EnumValues<AchieveMissionType>()) {
    if (type != AMT_NONE) EXPECT_TRUE(covered.contains(type)) << EnumName(type);
  }
}

}  // namespace
}  // namespace kest::test
