/*
 * Makes buff icons from the buff table and looks after the looping effect that a buff may show on
 * a fighter. Create sets the table row, which the other methods rely on; Init then picks the
 * effect's parent and ShowFx spawns or switches the effect. Unloading the icon hands the effect
 * back.
 */
#include "battle/window/buff_icon.h"

#include "assets/asset_fx.h"
#include "assets/asset_manager.h"
#include "battle/field/battle_actor.h"
#include "core/utils/transform_utils.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"

namespace kest {

KEST_REGISTER(KeUISBuffIcon, KeAssetUI) { KEST_FIELDS(m_imageIcon); }

Handle<KeUISBuffIcon> KeUISBuffIcon::Create(int iBuffId, Handle<Node> parent) {
  const auto buff = KeTableManager::Instance().Buff()[iBuffId];
  if (!buff) return nullptr;
  const auto icon = KeAssetManager::Instance().GetAsset<KeUISBuffIcon>(EAssetType::UI, "Common/Com_Icon_Buff", parent);
  if (icon) icon->InitIcon(buff);
  return icon;
}

void KeUISBuffIcon::InitIcon(Ref<KeTableBuffData> buff) {
  m_tableBuff = buff;
  KeUIUtils::SetTableIconImage(buff->Icon, m_imageIcon);
}

int KeUISBuffIcon::BuffId() const { return m_tableBuff->Id; }

// The given root is the default. A buff with FollowFx moves to a node of the fighter's skeleton if
// TargetObj is "Fx_Body" or "Shadow"; any other name keeps the default.
void KeUISBuffIcon::Init(Handle<Node> trFxRoot, Handle<KeBattleActor> battleActor) {
  m_trFxRoot = trFxRoot;
  if (!m_tableBuff->FollowFx) return;
  if (m_tableBuff->TargetObj == "Fx_Body") m_trFxRoot = battleActor->m_trSkelFxRoot;
  if (m_tableBuff->TargetObj == "Shadow") m_trFxRoot = battleActor->m_trSkelShadowRoot;
}

void KeUISBuffIcon::ShowFx(bool bShow) {
  // An effect held from before is just switched. Hiding one that was never spawned does nothing.
  if (m_goFx) return m_goFx->SetActive(bShow);
  if (!bShow || !m_trFxRoot || m_tableBuff->Fx.empty()) return;
  const Handle<Node> effect = KeAssetManager::Instance().GetAsset(EAssetType::Effect, m_tableBuff->Fx, m_trFxRoot);
  if (!effect) return;
  KeTransformUtils::SetLayerRecursively(effect, m_trFxRoot->Layer());
  // One that plays once goes back by itself.
  if (!effect->Get<KeAssetFX>()) m_goFx = effect;
}

void KeUISBuffIcon::OnUnload() {
  // Clears the handle too, so an icon used again can't switch an effect it has given back.
  KeAssetManager::Instance().PutBack(EAssetType::Effect, std::exchange(m_goFx, nullptr));
  m_trFxRoot = nullptr;
}

}  // namespace kest
