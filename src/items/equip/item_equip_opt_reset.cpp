/*
 * Shows the upgrades on one piece of equipment: its enchant, its two god options and its jewel
 * sockets. SetItemEquipOptReset stores the piece and its type row, then runs the three display
 * steps, which read both from the members. The type row supplies the numbers behind the god
 * options and may be null.
 */
#include "items/equip/item_equip_opt_reset.h"

#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextStatBonus = 2000140;
constexpr int kSockets = 4;

// The node lists may hold fewer entries than there are sockets; an index past the end is passed
// over.
template <class T>
void ShowAt(const List<Handle<T>>& parts, int index, bool active) {
  if (parts.HasIndex(index)) SetActiveIfAny(parts[index], active);
}

}  // namespace

KEST_REGISTER(KeUISItemEquip_OptReset, Component) {
  KEST_FIELDS(m_txEnchant, m_goGodOpt1_Close, m_goGodOpt1_Open, m_txGodOpt1_Lv, m_txGodOpt1_Status, m_goGodOpt2_Close,
              m_goGodOpt2_Open, m_txGodOpt2_Lv, m_txGodOpt2_Status, m_imgLock, m_goJewelEmpty, m_imgJewelIcon);
}

void KeUISItemEquip_OptReset::SetItemEquipOptReset(Ref<KeEquipItemData> equip, Ref<KeTableItemEquTypeData> typeRow) {
  m_Equip = equip;
  m_tableItemEquType = typeRow;
  // The steps below read the piece without checking it, so with null the display keeps what it
  // showed before.
  if (!m_Equip) return;
  SetEnchant();
  GodOptInfo();
  SetJewelIcon();
}

void KeUISItemEquip_OptReset::SetEnchant() { m_txEnchant->SetText(ToNumberString(m_Equip->Enchant)); }

void KeUISItemEquip_OptReset::GodOptInfo() {
  const auto& type = m_tableItemEquType;
  // Without a type row the stat, base and step all count as 0, but the level still decides whether
  // the option shows as open.
  SetGotOpt(
      {m_goGodOpt1_Close, m_goGodOpt1_Open, m_txGodOpt1_Lv, m_txGodOpt1_Status},
      {m_Equip->GodOption1, type ? type->GodOpt1Stat : 0, type ? type->GodOpt1Base : 0, type ? type->GodOpt1Add : 0});
  SetGotOpt(
      {m_goGodOpt2_Close, m_goGodOpt2_Open, m_txGodOpt2_Lv, m_txGodOpt2_Status},
      {m_Equip->GodOption2, type ? type->GodOpt2Stat : 0, type ? type->GodOpt2Base : 0, type ? type->GodOpt2Add : 0});
}

void KeUISItemEquip_OptReset::SetGotOpt(const GodOptView& view, const GodOpt& option) const {
  view.closed->SetActive(option.level == 0);
  view.open->SetActive(option.level != 0);
  if (option.level == 0) return;
  view.level->SetText("Lv : " + ToNumberString(option.level));
  const auto status = Tables().Status()[option.stat];
  // The base comes on top of the steps: level 3 with a step of 2 and a base of 10 gives 3 * 2 + 10
  // = 16. Level 0 has already returned, so the base alone is never shown.
  const float bonus = static_cast<float>(option.level) * option.add + option.base;
  view.status->SetText(
      status ? GetString(kTextStatBonus, GetString(status->Name), KeUIUtils::ConvertFormatString(status->Format, bonus))
             : std::string());
}

void KeUISItemEquip_OptReset::SetJewelIcon() {
  // All sockets start as locked, and the second loop opens those the piece has. With jewels [0,
  // 501], where 501 is a known jewel, the first socket shows empty, the second shows the icon, and
  // the last two stay locked. Entries past the fourth are ignored.
  for (int socket = 0; socket < kSockets; ++socket) {
    ShowAt(m_imgLock, socket, true);
    ShowAt(m_goJewelEmpty, socket, false);
    ShowAt(m_imgJewelIcon, socket, false);
  }
  const List<int>& jewels = m_Equip->Jewels;
  for (int socket = 0; socket < std::min(kSockets, jewels.Count()); ++socket) {
    const int jewelId = jewels[socket];
    const auto jewel = jewelId > 0 ? Tables().ItemJewel()[jewelId] : nullptr;
    // Anything else in a socket is unknown, and shows as locked.
    if (jewelId != 0 && !jewel) continue;
    ShowAt(m_imgLock, socket, false);
    ShowAt(m_goJewelEmpty, socket, true);
    if (!jewel) continue;
    ShowAt(m_imgJewelIcon, socket, true);
    if (m_imgJewelIcon.HasIndex(socket)) KeUIUtils::SetTableIconImage(jewel->Icon, m_imgJewelIcon[socket]);
  }
}

}  // namespace kest
