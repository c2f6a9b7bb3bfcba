/*
 * Computes the numbers shown in skill descriptions and fills two kinds of skill cell. The value
 * functions are also used by the main character's cells, so a change to a formula shows there too.
 * KeUISCharSubSklInfo handles levels, locks and an upgrade callback, while KeUISCharSklInfo is a
 * plain display fixed at level 1. Their values go into the description text in the order the
 * functions return them.
 */
#include "character/skills/char_sub_skl_info.h"

#include "assets/asset_manager.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/selectable.h"
#include "items/icons/icon_skill.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextMana = 2000392;
constexpr int kTextReqAwaken = 2000393;
constexpr int kTextReqLevel = 2000340;
constexpr char kShareFormat[] = "0.#";

std::string DescWith(int desc, const List<std::string>& values) {
  List<FormatArg> args;
  for (const auto& value : values) args.push_back(FormatArg(value));
  return GetStringWith(desc, args);
}

void SetActiveIfAny(const Handle<Node>& node, bool active) {
  if (node) node->SetActive(active);
}

// A missing growth entry counts as 0, so that value stays the same at each level.
float At(const List<float>& values, int index) { return index < values.Count() ? values[index] : 0.0f; }

}  // namespace

List<std::string> PassiveSkillValues(const KeTableSklPasData& row, int skillLv) {
  List<std::string> values;
  for (int i = 0; i < row.BaseVal.Count(); ++i) {
    const int stat = i < row.Stat2.Count() ? row.Stat2[i] : 0;
    // An entry without a stat adds no value, so later ones move forward: stats 5, 0, 7 give two
    // values, not three.
    if (stat == 0) continue;
    const auto status = Tables().Status()[stat];
    // Level 1 gives the base value. With base 10 and growth 2, level 4 gives 10 + 3 * 2 = 16.
    const float value = row.BaseVal[i] + static_cast<float>(skillLv - 1) * At(row.AddVal, i);
    // Without a status row the value is still added, using format 0, so the values after it keep
    // their positions.
    values.push_back(KeUIUtils::ConvertFormatString(status ? status->Format : 0, value));
  }
  return values;
}

List<std::string> ActiveSkillValues(const KeTableSklActData& row, int skillLv) {
  List<std::string> values;
  // Growth multiplies the attack share and starts from level 2. With AddAtk2 0.1, level 3 gives a
  // scale of 1.2, so an attack of 1.5 is shown as 1.5 * 1.2 * 100 = 180.
  const float scale = static_cast<float>(skillLv - 1) * row.AddAtk2 + 1.0f;
  for (const float atk : row.Atk) values.push_back(FormatArg(atk * scale * 100.0f).ToString(kShareFormat));
  return values;
}

// Linear from level 1: with Mana 20 and AddMana 2, level 5 costs 20 + 2 * 4 = 28.
int ActiveSkillMana(const KeTableSklActData& row, int skillLv) { return row.Mana + row.AddMana * (skillLv - 1); }

KEST_REGISTER(KeUISCharSubSklInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_txName, m_txReqMana, m_txDesc);
  KEST_OPTIONAL_FIELDS(m_txReqAwaken, m_goBtnUpgrade);
  KEST_HANDLERS(OnBtnUpgrade);
}

void KeUISCharSubSklInfo::Init(Ref<KeTableSklPasData> tableSklPas, int skillLv, int iReqAwakenLv, bool m_bLock) {
  // The old icon is put back first, so a cell filled twice does not keep both.
  KeAssetManager::Instance().PutAssetChild(m_trIconRoot);
  m_txName->SetText(GetString(tableSklPas->Name));
  ShowMana(false);
  skillTableId = tableSklPas->Id;
  m_txDesc->SetText(DescWith(tableSklPas->Desc, PassiveSkillValues(*tableSklPas, skillLv)));
  if (const auto icon = KeUIUtils::CreateSkillIcon(m_trIconRoot)) icon->Init(tableSklPas, m_bLock, skillLv);
  SetLock(m_bLock, iReqAwakenLv);
  // Passives are not upgraded from this cell, so the button stays hidden even when the owner
  // registers a callback.
  SetActiveIfAny(m_goBtnUpgrade, false);
}

void KeUISCharSubSklInfo::Init(Ref<KeTableSklActData> tableSklAct, int skillLv, int iReqAwakenLv, bool m_bLock,
                               bool isNoUpgrade) {
  KeAssetManager::Instance().PutAssetChild(m_trIconRoot);
  m_txName->SetText(GetString(tableSklAct->Name));
  ShowMana(true);
  m_txReqMana->SetText(GetString(kTextMana, ActiveSkillMana(*tableSklAct, skillLv)));
  skillTableId = tableSklAct->Id;
  m_txDesc->SetText(DescWith(tableSklAct->Desc, ActiveSkillValues(*tableSklAct, skillLv)));
  if (const auto icon = KeUIUtils::CreateSkillIcon(m_trIconRoot)) icon->Init(tableSklAct, m_bLock, skillLv);
  SetLock(m_bLock, iReqAwakenLv);
  if (!m_goBtnUpgrade) return;
  // Hidden when the caller forbids upgrades or the skill is at the top level: with a maximum of
  // 10, level 9 still shows it.
  m_goBtnUpgrade->SetActive(!isNoUpgrade && skillLv < Tables().SklCharSubLv().GetMaxLevel());
  // A locked skill keeps a visible button that cannot be pressed.
  if (const auto button = m_goBtnUpgrade->Get<Selectable>()) button->SetInteractable(!m_bLock);
}

// The awakening text is optional in the layout and appears only while the skill is locked.
void KeUISCharSubSklInfo::SetLock(bool isLocked, int iReqAwakenLv) {
  if (!m_txReqAwaken) return;
  m_txReqAwaken->GetNode()->SetActive(isLocked);
  if (isLocked) m_txReqAwaken->SetText(GetString(kTextReqAwaken, std::to_string(iReqAwakenLv)));
}

void KeUISCharSubSklInfo::ShowMana(bool visible) {
  m_txReqMana->GetNode()->SetActive(visible);
  // The parent is switched along with the text so that nothing around it is left behind; a text
  // without a parent is allowed for.
  SetActiveIfAny(m_txReqMana->GetNode()->Parent(), visible);
}

void KeUISCharSubSklInfo::OnBtnUpgrade() {
  // Runs a copy, which stays intact if the call gets this cell put back and PutAsset empties the
  // member.
  if (const auto callback = m_onBtnUpgrade) callback(skillTableId);
}

void KeUISCharSubSklInfo::PutAsset() {
  // Dropped before the cell goes back, so its next user does not call the previous owner.
  m_onBtnUpgrade = nullptr;
  KeAssetUI::PutAsset();
}

KEST_REGISTER(KeUISCharSklInfo, KeAssetUI) { KEST_FIELDS(m_txName, m_goPasSklCap, m_txReqLv, m_txDesc, m_imgIcon); }

// Passives have no required level here, so that text is hidden and the passive mark is shown; the
// active overload does the reverse.
void KeUISCharSklInfo::Init(Ref<KeTableSklPasData> tableSklPas) {
  m_txName->SetText(GetString(tableSklPas->Name));
  m_goPasSklCap->SetActive(true);
  m_txReqLv->GetNode()->SetActive(false);
  m_txDesc->SetText(DescWith(tableSklPas->Desc, PassiveSkillValues(*tableSklPas, 1)));
  KeUIUtils::SetTableIconImage(tableSklPas->Icon, m_imgIcon);
}

void KeUISCharSklInfo::Init(Ref<KeTableSklActData> tableSklAct, int iReqLv) {
  m_txName->SetText(GetString(tableSklAct->Name));
  m_goPasSklCap->SetActive(false);
  m_txReqLv->GetNode()->SetActive(true);
  m_txReqLv->SetText(GetString(kTextReqLevel, iReqLv));
  // No character is involved, so the values are those of level 1, where growth adds nothing.
  m_txDesc->SetText(DescWith(tableSklAct->Desc, ActiveSkillValues(*tableSklAct, 1)));
  KeUIUtils::SetTableIconImage(tableSklAct->Icon, m_imgIcon);
}

}  // namespace kest
