/*
 * Fills a panel that sets a character's current stats beside the preview for the next awaken
 * level. A shared table pairs a name id with two readers, one for the current parameters and one
 * for the preview, and UpdateStatInfo walks it along the children of the scroll view. Child 0 is
 * the title with two icons, and child k shows table entry k - 1. The panel hides itself on
 * creation and appears on the first UpdateStatInfo. The detail mode separately decides whether the
 * rows past the short view are active and whether the arrows play.
 */
#include "character/awakening/awaken_stat_compare.h"

#include "assets/asset_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "engine/animation/animator.h"
#include "engine/render/graphic.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_sub_char.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr char kSubCharIcon[] = "Common/Com_Icon_CharSub";
// The title and the battle point stay in the short view.
constexpr int kFirstDetailRow = 2;

// A cell without this child, or a child without a Text, is skipped, so a layout may leave a label
// out.
void SetLabel(const Handle<Node>& cell, std::string_view path, std::string_view text) {
  const auto node = cell->Find(path);
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

// The animator sits on the first child of "Arrow", not on "Arrow" itself. Null means that the row
// has no arrow to play.
Handle<Animator> ArrowOf(const Handle<Node>& row) {
  const auto arrow = row->Find("Arrow");
  if (!arrow || arrow->ChildCount() == 0) return nullptr;
  return arrow->Child(0)->Get<Animator>();
}

}  // namespace

// The order is part of the layout's contract: entry 0 lands in scroll child 1, the one stat row
// that the short view keeps, and entry 8 in child 9. Moving an entry moves its stat to another
// row.
const std::array<AwakenStatRow, 9>& AwakenStatRows() {
  static const std::array<AwakenStatRow, 9> rows{{
      {2002103, [](const CharParamProto& p) { return static_cast<float>(p.battle_point); },
       [](const CharSubParamInfoProto& n) { return n.next_battle_point; }},
      {507, [](const CharParamProto& p) { return p.life; }, [](const CharSubParamInfoProto& n) { return n.next_life; }},
      {509, [](const CharParamProto& p) { return p.mana; }, [](const CharSubParamInfoProto& n) { return n.next_mana; }},
      {513, [](const CharParamProto& p) { return p.atk; }, [](const CharSubParamInfoProto& n) { return n.next_atk; }},
      {516, [](const CharParamProto& p) { return p.phy_def; },
       [](const CharSubParamInfoProto& n) { return n.next_phy_def; }},
      {521, [](const CharParamProto& p) { return p.mag_def; },
       [](const CharSubParamInfoProto& n) { return n.next_mag_def; }},
      {524, [](const CharParamProto& p) { return p.hit; }, [](const CharSubParamInfoProto& n) { return n.next_hit; }},
      {526, [](const CharParamProto& p) { return p.avo; }, [](const CharSubParamInfoProto& n) { return n.next_avo; }},
      {528, [](const CharParamProto& p) { return p.cri; }, [](const CharSubParamInfoProto& n) { return n.next_cri; }},
  }};
  return rows;
}

KEST_REGISTER(KeUICharAwakenStatCompare, Component) {
  KEST_FIELDS(_trScrollView, _trButtonGroup);
  KEST_HANDLERS(OnBtnShowDetail);
}

// Hides the panel before the scroll view is tested, so it starts hidden even without one. The loop
// leaves the stripe graphic on at even children and off at odd ones.
void KeUICharAwakenStatCompare::OnCreate() {
  GetNode()->SetActive(false);
  if (!_trScrollView) return;
  for (int i = 0; i < _trScrollView->ChildCount(); ++i) {
    if (const auto stripe = _trScrollView->Child(i)->Get<Graphic>()) stripe->SetEnabled(i % 2 == 0);
  }
}

void KeUICharAwakenStatCompare::UpdateStatInfo(int awakenLvl, int charId, Ref<CharParamProto> CurrParam,
                                               Ref<CharSubParamInfoProto> nextParam) {
  GetNode()->SetActive(true);
  // Comes before the null check below, so the title still shows its icons when either set of stats
  // is missing; the stat rows then keep their former text.
  if (_trScrollView->ChildCount() > 0) SetTitle(_trScrollView->Child(0), awakenLvl, charId);
  if (!CurrParam || !nextParam) return;
  const auto& rows = AwakenStatRows();
  // Stops at the shorter of table and layout: with 9 entries and 6 children, k runs from 1 to 5
  // and fills entries 0 to 4.
  for (int k = 1; k <= static_cast<int>(rows.size()) && k < _trScrollView->ChildCount(); ++k) {
    const auto& row = rows[k - 1];
    SetChangeInfo(_trScrollView->Child(k), row.nameId, row.value(*CurrParam), row.next(*nextParam));
  }
}

void KeUICharAwakenStatCompare::SetTitle(const Handle<Node>& cell, int awakenLvl, int charId) {
  const auto charInfo = KeDataManager::Instance().GetCharById(charId);
  if (!charInfo) return;
  const auto left = cell->Find("LeftValue");
  const auto right = cell->Find("RightValue");
  // The icons are created once and kept. Later calls reuse them, and the loop below gives them the
  // new character and level.
  if (!_leftIcon && left) _leftIcon = CreateCharIcon(left, charId);
  if (!_rightIcon && right) _rightIcon = CreateCharIcon(right, charId);
  // At awaken level 3 the left icon shows 3 and the right one 4.
  for (const auto& [icon, level] : {std::pair{_leftIcon, awakenLvl}, std::pair{_rightIcon, awakenLvl + 1}}) {
    if (!icon) continue;
    icon->SetIconSubChar(charInfo, level);
    icon->SetActiveJotIcon(false);
    icon->SetActiveAttributeIcon(false);
  }
}

Handle<KeUISIconSubChar> KeUICharAwakenStatCompare::CreateCharIcon(const Handle<Node>& parent, int charId) {
  const auto icon = KeAssetManager::Instance().GetAsset<KeUISIconSubChar>(EAssetType::UI, kSubCharIcon, parent);
  if (icon) icon->SetCharId(charId);
  return icon;
}

void KeUICharAwakenStatCompare::SetChangeInfo(const Handle<Node>& cell, int nameId, float LValue, float RValue) {
  SetLabel(cell, "Name", GetString(nameId));
  SetLabel(cell, "LeftValue", ToNumberString(LValue));
  SetLabel(cell, "RightValue", ToNumberString(RValue));
}

void KeUICharAwakenStatCompare::OnBtnShowDetail(bool value) { SetViewDetailMode(value); }

// Works on the rows and buttons alone and leaves the panel's own visibility as it is, so it can be
// set before UpdateStatInfo shows the panel.
void KeUICharAwakenStatCompare::SetViewDetailMode(bool value) {
  if (const auto open = _trButtonGroup->Find("Btn_Open")) open->SetActive(!value);
  if (const auto close = _trButtonGroup->Find("Btn_Close")) close->SetActive(value);
  for (int i = kFirstDetailRow; i < _trScrollView->ChildCount(); ++i) _trScrollView->Child(i)->SetActive(value);
  SetStatArrowAnim(value);
}

void KeUICharAwakenStatCompare::SetStatArrowAnim(bool value) {
  for (int i = 1; i < _trScrollView->ChildCount(); ++i) {
    const auto animation = ArrowOf(_trScrollView->Child(i));
    if (!animation) continue;
    const auto holder = animation->GetNode();
    // The last child of the holder is never switched: of three children, 0 and 1 follow the value
    // and 2 stays as it was.
    for (int c = 0; c + 1 < holder->ChildCount(); ++c) holder->Child(c)->SetActive(value);
    animation->Stop();
    if (value) animation->Play();
  }
}

}  // namespace kest
