#include "items/tooltips/char_tooltips.h"

#include "assets/asset_manager.h"
#include "data/content/day_dungeon_data.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "protocol/battle_guild/guild_raid.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/table_manager.h"
#include "tables/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr char kSkillCell[] = "Tooltip/Char_Skl_Tooltip_Cell";
constexpr int kTextSkillLevel = 2000522;

std::string NameAndDesc(int name, int desc) { return GetString(name) + " : " + GetString(desc); }

int BattleSetOf(BattleType type) {
  const KeTableSet& tables = KeTableManager::Instance();
  const KeDataManager& data = KeDataManager::Instance();
  const auto setOf = [](const auto& stage) { return stage ? stage->BtlSet : 0; };
  switch (type) {
    case BattleType::BOSS_BATTLE: {
      const auto stage = tables.Hunt()[data.m_iBossHuntId];
      return stage ? stage->BtlSetBoss : 0;
    }
    case BattleType::GUILD_RAID_BATTLE: {
      const auto raid = data.GuildRaidData->RaidData;
      return raid ? setOf(tables.GuildRaid()[raid->meta_id]) : 0;
    }
    case BattleType::PARTY_RAID_BATTLE: return setOf(tables.PartyRaid()[data.m_iPartyRaidId]);
    case BattleType::DAY_DUNGEON_BATTLE: return setOf(tables.DayDungeonStage()[data.DayDungeon->CurrentStageId]);
    case BattleType::EVENT_DUNGEON_BATTLE: return setOf(tables.EventDungeonStage()[data.EventDungeon->CurrentStageId]);
    case BattleType::DEFENSE_WAR_BATTLE: return data.DefenseWarBtlSetId;
    case BattleType::TRIAL_TOWER_BATTLE: return setOf(tables.TrialTower()[data.TrialTowerMetaID + 1]);
    default: return 0;
  }
}

// 1 for an enemy that the set does not list.
int SkillLevelIn(const KeTableBtlSetData& set, int charId) {
  const int index = set.Char.IndexOf(charId);
  return index >= 0 && index < set.SkillLv.Count() ? set.SkillLv[index] : 1;
}

}  // namespace

KEST_REGISTER(KeUITooltipAttr, KeUITooltipBase) {
  KEST_FIELDS(m_txDesc, goEnchant);
  KEST_HANDLERS(OnBtnEnchant);
}
KEST_REGISTER(KeUITooltipJob, KeUITooltipBase) { KEST_FIELDS(m_txDesc); }
KEST_REGISTER(KeUISTooltip_SklList, KeUITooltipBase) {}
KEST_REGISTER(KeUISTooltip_SklListCell, KeAssetUI) { KEST_FIELDS(m_txName, m_txDesc); }

void KeUITooltipAttr::Init(Ref<KeTableAttrData> tableAttr, Handle<Node> anchor, std::function<void()> actionEnchant) {
  Init(anchor, Direction::Down);
  m_txDesc->SetText(NameAndDesc(tableAttr->Name, tableAttr->Desc));
  uaCallback = std::move(actionEnchant);
  goEnchant->SetActive(uaCallback != nullptr);
  Show();
}

void KeUITooltipAttr::OnBtnEnchant() {
  const std::function<void()> action = std::exchange(uaCallback, nullptr);
  Close();
  if (action) action();
}

void KeUITooltipAttr::Update() {
  // The tap on the button must be able to finish.
  if (!goEnchant->IsActive() || goEnchant->State() != SelectionState::Pressed) KeUITooltipBase::Update();
}

void KeUITooltipJob::Init(Ref<KeTableJobTypeData> tableJobType, Handle<Node> anchor) {
  Init(anchor, Direction::Up);
  m_txDesc->SetText(NameAndDesc(tableJobType->Name, tableJobType->Desc));
  Show();
}

void KeUISTooltip_SklList::Init(Handle<Node> trOwner, BattleType type, int charId) {
  Init(trOwner, Direction::Down);
  KeAssetManager::Instance().PutAssetChild(trTooltipView);

  const KeTableSet& tables = KeTableManager::Instance();
  const auto set = tables.BtlSet()[BattleSetOf(type)];
  const auto enemy = tables.Character()[charId];
  const auto skills = set && enemy ? tables.SklSet()[enemy->SklActSet] : nullptr;
  bool hasSkills = false;
  for (const int id : skills ? skills->SklAct : List<int>()) {
    const auto skill = id != 0 ? tables.SklAct()[id] : nullptr;
    if (!skill) continue;
    KeUIUtils::CreateItemCell<KeUISTooltip_SklListCell>(trTooltipView, kSkillCell)
        ->Init(skill, SkillLevelIn(*set, charId));
    hasSkills = true;
  }
  trTooltipView->SetActive(hasSkills);
  Show();
}

void KeUISTooltip_SklListCell::Init(Ref<KeTableSklActData> tableSklAct, int skillLv) {
  m_txName->SetText(
      Format("{0}<color=#e6870b>({1})</color>", GetString(tableSklAct->Name), GetString(kTextSkillLevel, skillLv)));
  std::vector<std::string> percents;
  for (const float atk : tableSklAct->Atk) {
    percents.push_back(Format("{0:0.#}", (atk + static_cast<float>(skillLv - 1) * tableSklAct->AddAtk2) * 100));
  }
  m_txDesc->SetText(GetStringWith(tableSklAct->Desc, std::vector<FormatArg>(percents.begin(), percents.end())));
}

}  // namespace kest
