/*
 * Opens the small item tooltip for ready text or for a kind of equipment and fills it. Both
 * OpenItemTooltip forms get the window from OpenFor and do nothing when there is none. The public
 * Init forms turn their input into a name, a part line and a description and meet in ShowLines,
 * which sets the anchor, fills the labels and then shows the window.
 */
#include "items/tooltips/tooltip_rwd_item.h"

#include "core/utils/number_extensions.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextRewardBattlePoint = 2000490;
constexpr int kTextPart = 2003673;

Handle<KeUITooltipRwdItem> OpenFor(Handle<Node> target) {
  return KeUIManager::Instance().OpenItemTooltip(target).As<KeUITooltipRwdItem>();
}

}  // namespace

void OpenItemTooltip(const std::string& name, const std::string& desc, Handle<Node> target) {
  if (const auto tooltip = OpenFor(target)) tooltip->Init(name, desc, target);
}

void OpenItemTooltip(Ref<KeTableItemEquData> equip, Handle<Node> target) {
  if (const auto tooltip = OpenFor(target)) tooltip->Init(equip, target);
}

KEST_REGISTER(KeUITooltipRwdItem, KeUITooltipBase) { KEST_FIELDS(m_txName, m_txPart, m_txDesc); }

void KeUITooltipRwdItem::Init(const std::string& stName, const std::string& stDesc, Handle<Node> anchor) {
  ShowLines(stName, "", stDesc, anchor);
}

// The row must not be null, as its Id is read at once.
void KeUITooltipRwdItem::Init(Ref<KeTableItemEquData> data, Handle<Node> anchor) {
  const std::string name = KeUIUtils::GetItemName(RwdType::Equip, data->Id);
  const auto type = KeTableManager::Instance().ItemEquipType()[data->Type];
  // Without a type row there is neither a part name nor a job to show, so the item falls back to
  // its plain name and description.
  if (!type) return Init(name, KeUIUtils::GetItemDesc(RwdType::Equip, data->Id), anchor);

  const std::string part =
      Format("<color=#0d6cb6>{0}</color> <color=#d27c0d>({1})</color>", GetString(kTextPart, GetString(type->Name)),
             KeUIUtils::GetJobString(static_cast<JobType>(type->JobType)));
  ShowLines(name, part, GetString(kTextRewardBattlePoint, ToNumberString(data->Bp)), anchor);
}

void KeUITooltipRwdItem::ShowLines(const std::string& name, const std::string& part, const std::string& desc,
                                   Handle<Node> anchor) {
  Init(anchor, Direction::Up);
  for (const auto& [label, text] : {std::pair(m_txName, name), {m_txPart, part}, {m_txDesc, desc}}) {
    // An empty string hides its label, as happens to the part line when only a name and
    // description are given.
    label->SetActive(!text.empty());
    label->SetText(text);
  }
  Show();
}

}  // namespace kest
