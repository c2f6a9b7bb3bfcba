/*
 * Shows the defenders of an attacked land with an attack button on each, draws the player's attack
 * party beside them, and starts the battle against a chosen defender. The base window asks the
 * server, fills the cells through FillCell, then hands the same answer to OnBattleInfo, which
 * redraws the party. A cell checks the player's own state in the shared land-war data, finds the
 * list window by class and gives it the defender. Once the server accepts the battle, the list
 * closes and the battle window opens in its stead.
 */
#include "guild/land_war/land_war_atk_list_main.h"

#include "assets/asset_manager.h"
#include "battle/modes/land_war_battle.h"
#include "battle/party/party_slot.h"
#include "core/define/asset_paths.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/guild/land_war_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "engine/scene/node.h"
#include "guild/land_war/land_war_party_setting.h"
#include "guild/land_war/land_war_rules.h"
#include "net/api_server.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNoAttackers = 2001827;
constexpr int kTextNoBattlesLeft = 2001828;
constexpr int kTextAttackOver = 2001819;
constexpr int kTextAttackFixed = 2001834;

}  // namespace

KEST_REGISTER(KeUILandWarAtkListItem, KeUILandWarMemberCell) {
  KEST_FIELDS(m_btnAtk);
  KEST_HANDLERS(OnBtnAtk);
}

// SetMember has to run first: it sets m_goLock from the beaten defenders, and the button shows
// exactly when that lock does not.
void KeUILandWarAtkListItem::SetLandWarAtkItem(Ref<LandWarDefenseProto> defenseInfo, int landId, std::int64_t guildId) {
  SetMember(std::move(defenseInfo), landId, guildId);
  m_btnAtk->SetActive(!m_goLock->IsActive());
}

void KeUILandWarAtkListItem::OnBtnAtk() {
  const auto& data = KeDataManager::Instance();
  if (data.Party->Get(PartyType::PARTY_LAND_WAR_ATTACK).empty()) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNoAttackers));
  }
  // The list of the dead holds the player as well as defenders: LandWarBattleInfoAsync adds her
  // own index when the server reports her beaten.
  if (data.LandWar->DeadMemberIdxList.Contains(data.User->UserIdx)) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNoAttackers));
  }
  // With a limit of 2, counts 0 and 1 go on and a count of 2 is refused.
  if (data.LandWar->UserBattleCount >= KeTableManager::Instance().GameConstant()->LandWarMemberBattleCnt) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNoBattlesLeft));
  }
  if (const auto list = KeUIManager::Instance().FindByClass<KeUILandWarAtkListMain>())
    list->StartLandWarBattle(m_DefenseInfo);
}

KEST_REGISTER(KeUILandWarAtkListMain, KeUILandWarMemberList) {
  KEST_FIELDS(m_trAllySlotRoot);
  KEST_HANDLERS(OnBtnDeckChange);
}

void KeUILandWarAtkListMain::FillCell(Handle<Node> cell, Ref<LandWarDefenseProto> defender) {
  if (const auto item = cell->Get<KeUILandWarAtkListItem>())
    item->SetLandWarAtkItem(std::move(defender), m_keLandWarSpot->Idx, m_keLandWarSpot->GuildIdx.Value());
}

void KeUILandWarAtkListMain::OnBattleInfo(const LandWarBattleInfoRes& res) {
  UpdateAtkCharList(res.char_list, res.member_dead);
}

// Gives null for a slot past the end of m_atkList or one whose id is 0 or less. The index itself
// must not be negative.
Ref<KeCharData> KeUILandWarAtkListMain::GetPartyCharInfo(int iSlotIndex) const {
  if (iSlotIndex >= m_atkList.Count() || m_atkList[iSlotIndex]->char_id <= 0) return nullptr;
  return KeDataManager::Instance().GetCharById(m_atkList[iSlotIndex]->char_id);
}

void KeUILandWarAtkListMain::UpdateAtkCharList(const List<Ref<LandWarBattleCharProto>>& atkCharList,
                                               bool isMemberDead) {
  // The slots are made at the first call and kept, so later answers redraw the same ones.
  if (m_uiPartyInfos.empty()) {
    for (int i = 0; i < kPartySlots; ++i) {
      m_uiPartyInfos.push_back(KeAssetManager::Instance().GetAsset<KeUISBattlePartyInfo>(
          EAssetType::UI, KeDefine::ICON_PARTY_SETTING_ALLY, m_trAllySlotRoot));
    }
  }
  m_atkList.clear();
  if (isMemberDead) {
    // A beaten player's party is taken from her own attack deck with no life left, and the
    // answer's list is not read.
    for (const int charId : KeDataManager::Instance().Party->Get(PartyType::PARTY_LAND_WAR_ATTACK)) {
      m_atkList.push_back(Share(LandWarBattleCharProto{.char_id = charId, .life_play = 0}));
    }
  } else {
    for (const auto& entry : atkCharList) {
      // Null entries are dropped here because GetPartyCharInfo reads each entry without a check.
      if (entry) m_atkList.push_back(entry);
    }
  }
  const int level = KeDataManager::Instance().User->Lv.Value();
  for (int index = 0; index < m_uiPartyInfos.Count(); ++index) {
    const auto slot = m_uiPartyInfos[index];
    if (!slot) continue;
    // The first slot has no level requirement. A slot still locked by level skips the character
    // and the dimming below.
    const int required = index == 0 ? 0 : KeDataRules::ReqLvPartySet(index);
    if (level < required) {
      slot->SetLock(required);
      continue;
    }
    const auto character = GetPartyCharInfo(index);
    slot->SetAllyChar(character, {}, ECharacterOrderBy::BattlePoint, index, false, false);
    const int charId = character ? character->CharId : 0;
    // Life is looked up by character, not by slot. One that is still in the list with life_play at
    // 0 or below is dimmed.
    const auto life = FindBy(m_atkList, &LandWarBattleCharProto::char_id, charId);
    slot->SetDim(life && life->life_play <= 0);
  }
}

void KeUILandWarAtkListMain::OnBtnDeckChange() {
  // The first battle fixes the party: at a count of 0 it may change, from 1 on it may not.
  if (KeDataManager::Instance().LandWar->UserBattleCount >= 1) {
    return KeUIUtils::DrawLineMsg(GetString(kTextAttackFixed));
  }
  const auto setting = KeUIManager::Instance().OpenBody<KeUILandWarPartySetting>(KeUILandWarPartySetting::kPath, this);
  if (setting) setting->SetLandWarInfo(false, RefreshAction());
}

// The battle is fought on this window's land: another land that the guild attacked before may still be listed.
Task<> KeUILandWarAtkListMain::BattleLayerLandWarStartAsync(Ref<LandWarDefenseProto> defenseInfo) {
  // The land is held locally across the wait, so the check and the request speak of the same one.
  const auto land = m_keLandWarSpot;
  if (!land || !defenseInfo || land->AttackGuildIdx.Value() != KeLandWar::MyGuild()) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, LandWarBattleStartReq{.land_idx = land->Idx,
                                  .guild_idx = land->GuildIdx.Value(),
                                  .member_idx = defenseInfo->member_idx,
                                  .defense_revision = defenseInfo->defense_revision});
  auto& ui = KeUIManager::Instance();
  // Another member beat this defender first, or the attack is over: the map is redrawn, as what it
  // shows is out of date.
  if (result == KTResult::KTR_LAND_WAR_ALREADY_BATTLE_MEMBER || result == KTResult::KTR_LAND_WAR_ALREADY_ATTACK_END) {
    KeUIUtils::DrawLineMsg(GetString(kTextAttackOver));
    RedrawMap();
    co_return;
  }
  if (result != KTResult::KTR_SUCCESS) co_return;

  const auto& data = KeDataManager::Instance();
  // The count and the beaten member are stored before the window is checked, so a battle the
  // server has started is counted even if the list was closed meanwhile.
  data.LandWar->SetUserBattleCount(res->battle_count);
  if (res->dead_member_idx != 0) data.LandWar->AddDeadMember(res->dead_member_idx);
  // The map redraws on the data's LandWarChanged.
  if (!context.IsValid()) co_return;
  // The parent is read before Close and handed to the battle window, which takes this list's place
  // above it.
  const KeUIWindowRef parent = PrevWindow();
  Close();
  const auto battle = ui.Open<KeUILandWarBattle>(KeUILandWarBattle::kPath, EUIOpenType::BattleLayer2, parent);
  if (!battle) co_return;
  battle->InitLandWarInfo(data.User->Name.Value(), defenseInfo->member_name, false, KeLandWar::MyGuild());
  battle->m_BattleManager->InitBattle(res->battle_start);
  battle->SetLandWarBattleResult(res);
}

}  // namespace kest
