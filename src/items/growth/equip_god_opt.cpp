/*
 * Shows both blessings of one piece at their present and next level with the next level's cost,
 * and sends the request that raises one of them. OnSetupView draws the user's gold and points,
 * then SetGodOpt1 and SetGodOpt2 run the same helpers on their own stat columns and texts. The
 * costs that NextGotOpt returns are kept in members, and the button handlers test those kept costs
 * before they send. So the panel has to be drawn for the present piece before a button is pressed.
 */
#include "items/growth/equip_god_opt.h"

#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextCannotPay = 2000123;
constexpr int kTextFirstRaised = 2001591;
constexpr int kTextSecondRaised = 2001592;
constexpr char kNone[] = "-";
constexpr Color kShort = Color::FromBytes(251, 75, 75, 255);
// The panel is light, so the usual white would not read on it.
constexpr Color kEnough = Color::FromBytes(79, 71, 75, 255);

int GodPointId() { return Tables().ItemMat().GetIdByType(ItemMatType::GOD_POINT); }
int HonorPointId() { return Tables().ItemMat().GetIdByType(ItemMatType::HONOR_POINT); }
// Levels count from 1 with one row each, so the row count is the highest level.
int TopLevel() { return Tables().ItemEquipGodEnct().Count(); }

// A cost list that is too short reads as 0 for the entries it lacks, which makes that currency
// free.
int At(const List<int>& costs, int index) { return index < costs.Count() ? costs[index] : 0; }

void ShowCost(const Handle<Text>& text, int amount, bool affordable) {
  text->SetText(ToNumberString(amount));
  text->SetColor(affordable ? kEnough : kShort);
}

// Skips an empty handle, because the first blessing has no honour point text. The colour is set as
// well, or a dash could stay red from an earlier cost that was too high.
void ShowNone(const Handle<Text>& text) {
  if (!text) return;
  text->SetText(kNone);
  text->SetColor(kEnough);
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipGodOpt, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_txGold, m_txGodPoint, m_txHonorPoint, m_txGodOpt1_CurrLv, m_txGodOpt1_NextLv, m_txGodOpt1_StatusName,
              m_txGodOpt1_CurrStatus, m_txGodOpt1_NextStatus, m_txGodOpt1_Gold, m_txGodOpt1_GodPoint, m_goGodOpt1,
              m_txGodOpt2_CurrLv, m_txGodOpt2_NextLv, m_txGodOpt2_StatusName, m_txGodOpt2_CurrStatus,
              m_txGodOpt2_NextStatus, m_txGodOpt2_Gold, m_txGodOpt2_GodPoint, m_txGodOpt2_HonorPoint, m_goGodOpt2);
  KEST_HANDLERS(OnBtnGodOptEnchant1, OnBtnGodOptEnchant2, OnClickShortCutGodPoint, OnClickShortCutHonorPoint, Close);
}

Handle<KeUITooltip_ItemEquipGodOpt> KeUITooltip_ItemEquipGodOpt::Init(Ref<KeEquipItemData> equip,
                                                                      List<Ref<KeEquipItemData>> listEquipChar) {
  m_ListEquipChar = std::move(listEquipChar);
  ItemEquipTables(equip);
  return Handle<KeUITooltip_ItemEquipGodOpt>(this);
}

void KeUITooltip_ItemEquipGodOpt::OnSetupView() {
  // The type row is needed too: SetGodOpt1 and SetGodOpt2 dereference it without a test of their
  // own.
  if (!m_Equip || !m_tableItemEquip || !m_tableItemEquipType) return;
  ItemEquipInfo();
  SetInfo();
  SetGodOpt1();
  SetGodOpt2();
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipGodOpt::SetInfo() {
  m_txGold->SetText(ToNumberString(Data().User->GoldTotal.Value()));
  m_txGodPoint->SetText(ToNumberString(Data().Material->GetCount(GodPointId())));
  m_txHonorPoint->SetText(ToNumberString(Data().Material->GetCount(HonorPointId())));
}

void KeUITooltip_ItemEquipGodOpt::SetGodOpt1() {
  const auto& type = *m_tableItemEquipType;
  const int level = m_Equip->GodOption1;
  CurrGodOpt(level, type.GodOpt1Stat, type.GodOpt1Base, type.GodOpt1Add, m_txGodOpt1_CurrLv, m_txGodOpt1_StatusName,
             m_txGodOpt1_CurrStatus);
  // At the top NextGotOpt gives nothing and the kept costs hold their old values; the button is
  // turned off for that level.
  if (const auto cost = NextGotOpt(level + 1, type.GodOpt1Stat, type.GodOpt1Base, type.GodOpt1Add, m_txGodOpt1_NextLv,
                                   m_txGodOpt1_NextStatus, m_txGodOpt1_Gold, m_txGodOpt1_GodPoint, nullptr, true)) {
    m_iGodOpt1_ReqGold = cost->gold;
    m_iGodOpt1_ReqGodPoint = cost->godPoint;
  }
  SetArrowAndButton(m_goGodOpt1, level);
}

void KeUITooltip_ItemEquipGodOpt::SetGodOpt2() {
  const auto& type = *m_tableItemEquipType;
  const int level = m_Equip->GodOption2;
  CurrGodOpt(level, type.GodOpt2Stat, type.GodOpt2Base, type.GodOpt2Add, m_txGodOpt2_CurrLv, m_txGodOpt2_StatusName,
             m_txGodOpt2_CurrStatus);
  // The second blessing passes its honour point text and false, so NextGotOpt reads GodOpt2Req
  // with its third entry.
  if (const auto cost =
          NextGotOpt(level + 1, type.GodOpt2Stat, type.GodOpt2Base, type.GodOpt2Add, m_txGodOpt2_NextLv,
                     m_txGodOpt2_NextStatus, m_txGodOpt2_Gold, m_txGodOpt2_GodPoint, m_txGodOpt2_HonorPoint, false)) {
    m_iGodOpt2_ReqGold = cost->gold;
    m_iGodOpt2_ReqGodPoint = cost->godPoint;
    m_iGodOpt2_ReqHonorPoint = cost->honorPoint;
  }
  SetArrowAndButton(m_goGodOpt2, level);
}

void KeUITooltip_ItemEquipGodOpt::SetArrowAndButton(const Handle<Node>& option, int level) {
  // Both child nodes are optional: a missing arrow or button is passed over.
  if (const auto arrow = option->Find("GodOpt/Arrow")) arrow->SetActive(level != TopLevel());
  const auto node = option->Find("BtnEnchant");
  if (const auto button = node ? node->Get<Button>() : Handle<Button>{}) button->SetInteractable(level < TopLevel());
}

// The stat grows in a straight line from the base: with base 5, add 1.5 and level 4 it shows 4 *
// 1.5 + 5 = 11, and at level 0 it shows the base alone. An unknown status leaves the name blank
// and uses format 0.
void KeUITooltip_ItemEquipGodOpt::CurrGodOpt(int iGodOptLv, int iStatusType, float iBaseStat, float iAddStat,
                                             const Handle<Text>& txLv, const Handle<Text>& txStatusName,
                                             const Handle<Text>& txCurrStatus) {
  const auto status = Tables().Status()[iStatusType];
  txLv->SetText("+" + ToNumberString(iGodOptLv));
  txStatusName->SetText(status ? GetString(status->Name) : "");
  txCurrStatus->SetText(KeUIUtils::ConvertFormatString(status ? status->Format : 0,
                                                       static_cast<float>(iGodOptLv) * iAddStat + iBaseStat));
}

std::optional<KeUITooltip_ItemEquipGodOpt::NextCost> KeUITooltip_ItemEquipGodOpt::NextGotOpt(
    int iNextGodOptLv, int iStatusType, float iBaseStat, float iAddStat, const Handle<Text>& txNextLv,
    const Handle<Text>& txNextStatus, const Handle<Text>& txGold, const Handle<Text>& txGodPoin,
    const Handle<Text>& txHonorPoint, bool isFirstGodOpt) {
  // The test keeps the lookup within the table. With 10 rows, next level 10 gives 9 < 10 and is
  // read; next level 11 gives 10 < 10, which is false, so the piece is at its top.
  const auto row = iNextGodOptLv - 1 < TopLevel() ? Tables().ItemEquipGodEnct()[iNextGodOptLv] : nullptr;
  if (!row) {
    for (const auto& text : {txNextLv, txNextStatus, txGold, txGodPoin, txHonorPoint}) ShowNone(text);
    return std::nullopt;
  }
  const auto status = Tables().Status()[iStatusType];
  txNextLv->SetText("+" + ToNumberString(iNextGodOptLv));
  txNextStatus->SetText(KeUIUtils::ConvertFormatString(status ? status->Format : 0,
                                                       static_cast<float>(iNextGodOptLv) * iAddStat + iBaseStat));
  const auto& costs = isFirstGodOpt ? row->GodOpt1Req : row->GodOpt2Req;
  // The entries are gold, god points and honour points in that order. A list {1000, 5, 2} costs
  // 1000 gold, 5 god points and, for the second blessing alone, 2 honour points.
  const NextCost cost{.gold = At(costs, 0), .godPoint = At(costs, 1), .honorPoint = isFirstGodOpt ? 0 : At(costs, 2)};
  ShowCost(txGold, cost.gold, KeUIUtils::ReqCheckUserGold(cost.gold));
  ShowCost(txGodPoin, cost.godPoint, KeUIUtils::ReqCheckUserGodPoint(cost.godPoint));
  if (txHonorPoint) ShowCost(txHonorPoint, cost.honorPoint, KeUIUtils::ReqCheckUserHonorPoint(cost.honorPoint));
  return cost;
}

void KeUITooltip_ItemEquipGodOpt::OnBtnGodOptEnchant1() {
  // Tests the costs kept by the last draw, and does so at the click because the user's amounts may
  // have changed since.
  if (!KeUIUtils::ReqCheckUserGold(m_iGodOpt1_ReqGold) || !KeUIUtils::ReqCheckUserGodPoint(m_iGodOpt1_ReqGodPoint)) {
    return KeUIUtils::DrawLineMsg(GetString(kTextCannotPay));
  }
  EquipGodEnchantAsync(true);
}

void KeUITooltip_ItemEquipGodOpt::OnBtnGodOptEnchant2() {
  // The same test with honour points added, which only this blessing costs.
  if (!KeUIUtils::ReqCheckUserGold(m_iGodOpt2_ReqGold) || !KeUIUtils::ReqCheckUserGodPoint(m_iGodOpt2_ReqGodPoint) ||
      !KeUIUtils::ReqCheckUserHonorPoint(m_iGodOpt2_ReqHonorPoint)) {
    return KeUIUtils::DrawLineMsg(GetString(kTextCannotPay));
  }
  EquipGodEnchantAsync(false);
}

void KeUITooltip_ItemEquipGodOpt::OnClickShortCutGodPoint() {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, GodPointId());
}

void KeUITooltip_ItemEquipGodOpt::OnClickShortCutHonorPoint() {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, HonorPointId());
}

Task<> KeUITooltip_ItemEquipGodOpt::EquipGodEnchantAsync(bool isGod) {
  m_bIsGod1 = isGod;
  // Taken before the wait, so that AfterGrowth has the wearer's earlier figures as well as the
  // reply.
  const auto before = ParametersOf(m_Equip->CharId);
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EquipGodEnchantReq{.equip_idx = m_Equip->Idx, .is_god_1 = isGod});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The message names the blessing that was raised, and is drawn only when the reply has no
  // char_info.
  if (!res->char_info) KeUIUtils::DrawLineMsgEquip(GetString(isGod ? kTextFirstRaised : kTextSecondRaised));
  AfterGrowth(context, before, res->char_info, res->equipProto, res->change_list);
}

}  // namespace kest
