/*
 * Chooses which of the two land-war parties the window edits and whether it can still be saved,
 * then leaves the editing to the base party window. OnSetupView reads the flag that SetLandWarInfo
 * stores, so the flag has to be set before it runs.
 */
#include "guild/land_war/land_war_party_setting.h"

#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/land_war/land_war_rules.h"
#include "tables/client/text.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextDefenseFixed = 2001832;
constexpr int kTextAttackFixed = 2001834;

}  // namespace

KEST_REGISTER(KeUILandWarPartySetting, KeUIBattlePartySetting) { KEST_FIELDS(goConfirmBtn, goImpossibleText); }

void KeUILandWarPartySetting::OnStart() {
  KeUIBattlePartySetting::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUILandWarPartySetting::OnSetupView() {
  const auto& landWar = KeDataManager::Instance().LandWar;
  bool fixed = false;
  int reason = 0;
  if (m_bDefense) {
    m_ePartyType = PartyType::PARTY_LAND_WAR_DEFENSE;
    fixed = KeLandWar::IsBattleRound() && KeLandWar::OwnSpot() != nullptr;
    reason = kTextDefenseFixed;
  } else {
    m_ePartyType = PartyType::PARTY_LAND_WAR_ATTACK;
    fixed = landWar->UserBattleCount > 0;
    reason = kTextAttackFixed;
  }
  goConfirmBtn->SetActive(!fixed);
  goImpossibleText->SetActive(fixed);
  // The node may just have been hidden above, so the search has to include inactive children.
  if (const auto text = goImpossibleText->GetInChildren<Text>(Include::Inactive)) text->SetText(GetString(reason));
  Init(m_ePartyType);
}

// A null party skips the store, but the callback and the close still run. The store comes first so
// that onSaved draws from the new party.
void KeUILandWarPartySetting::UpdatePartyPos(Ref<PartyProto> party) {
  if (party) KeDataManager::Instance().Party->Update(party);
  if (onSaved) onSaved();
  Close();
}

}  // namespace kest
