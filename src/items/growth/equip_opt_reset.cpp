/*
 * Rolls a piece's bonus options again and shows how each one changed. The tab in m_eTab decides
 * whether a roll costs gold or diamonds, and the kinds in m_ListLockOptType raise the diamond
 * price and go out with the diamond roll. OnSetupView redraws the whole window from that state,
 * while the tab and lock handlers redraw just the part they touch. After a successful roll the old
 * options are copied into m_PrevEquip before the answer goes to AfterGrowth, so the drawing that
 * follows has something to compare with.
 */
#include "items/growth/equip_opt_reset.h"

#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/base/enum.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/inventory/inven_main.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/core/equip.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextOptionLine = 2000138;
constexpr int kTextNeedsThree = 2001856;
constexpr int kTextNoDiamonds = 2000182;
constexpr int kTextNoGold = 2000306;
constexpr int kTextRolled = 2001593;
// This is also the smallest option count for which AllowedLocks gives a lock, so the two have to
// change together.
constexpr int kFewestForSpecial = 3;
constexpr char kSoundRoll[] = "Sound/UI/Equip_Enchant";
constexpr Color kShort = Color::FromBytes(251, 75, 75, 255);
// The panel is light, so the usual white would not read on it.
constexpr Color kEnough = Color::FromBytes(79, 71, 75, 255);

void SetActiveChild(const Handle<Node>& node, std::string_view path, bool active) {
  if (const auto child = node->Find(path)) child->SetActive(active);
}

void ShowAll(const List<Handle<Node>>& nodes, bool active) {
  for (const auto& node : nodes) node->SetActive(active);
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipOptReset, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_txUserGold, m_txUserDiamond, m_txReqGold, m_txReqDiamond, m_goBtnNormal, m_goBtnSpecial, m_goNormal,
              m_goSpecial, m_goNormalOpt, m_goNormalOptBg, m_goNormalOptBgDis, m_goSpecialOpt, m_goSpecialOptBg,
              m_goSpecialOptBgDis, m_goSpecialCheck, m_imgLock);
  KEST_HANDLERS(OnBtn_TabNormal, OnBtn_TabSpecial, OnBtnOptionType, OnBtnOptReset, Close);
}

// The tab, the locks and m_PrevEquip are left alone here; clearing them is the job of the close
// handler set up in OnStart.
Handle<KeUITooltip_ItemEquipOptReset> KeUITooltip_ItemEquipOptReset::Init(Ref<KeEquipItemData> Equip,
                                                                          List<Ref<KeEquipItemData>> listEquipChar) {
  m_ListEquipChar = std::move(listEquipChar);
  ItemEquipTables(Equip);
  return Handle<KeUITooltip_ItemEquipOptReset>(this);
}

// The window is pooled: the next piece starts on the plain tab, with nothing locked and no roll to compare with.
void KeUITooltip_ItemEquipOptReset::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] {
    m_PrevEquip = nullptr;
    m_ListLockOptType.clear();
    m_eTab = EOptResetTab::Normal;
  });
  KeUITooltip_ItemEquipBase::OnStart();
}

// Without a piece or its table row nothing is drawn, and the cost methods below rely on this check
// because they read m_tableItemEquip directly.
void KeUITooltip_ItemEquipOptReset::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  for (const auto* page : {&m_goNormalOpt, &m_goSpecialOpt}) {
    for (const auto& option : *page) InitOptMarkImage(option);
  }
  ShowAll(m_goNormalOptBg, false);
  ShowAll(m_goSpecialOptBg, false);
  ShowAll(m_goNormalOptBgDis, true);
  ShowAll(m_goSpecialOptBgDis, true);
  // A lock image is lit exactly when the map holds it, so locks that outlive a redraw show again
  // and leftovers from an earlier piece go dark.
  for (const auto& lock : m_imgLock) {
    lock->SetActive(std::ranges::any_of(m_ListLockOptType, [&](const auto& entry) { return entry.second == lock; }));
  }
  ItemEquipInfo();
  UpdateReqGold();
  UpdateReqDiamond();
  SetMainStatus();
  SubscribeUntilUnload(Data().User->GoldTotal,
                       [this](std::int64_t gold) { m_txUserGold->SetText(ToNumberString(gold)); });
  SubscribeUntilUnload(Data().User->DiaTotal, [this](int dia) { m_txUserDiamond->SetText(ToNumberString(dia)); });
  KeUIWindow::OnSetupView();
}

// Hides the option itself as well as its three marks, so a caller has to show the node again, as
// SetOptMarkImage and SetMainStat do.
void KeUITooltip_ItemEquipOptReset::InitOptMarkImage(const Handle<Node>& go) {
  for (const auto* mark : {"Mark/Up", "Mark/Down", "Mark/Same"}) SetActiveChild(go, mark, false);
  go->SetActive(false);
}

// Clears the marks first, so that exactly one of the three is switched on: 4 gives Up, -2 gives
// Down and 0 gives Same.
void KeUITooltip_ItemEquipOptReset::SetOptMarkImage(int IValue, const Handle<Node>& go) {
  InitOptMarkImage(go);
  go->SetActive(true);
  SetActiveChild(go, IValue > 0 ? "Mark/Up" : IValue < 0 ? "Mark/Down" : "Mark/Same", true);
}

// The price is the level's base gold times the grade's rate, with the fraction cut off: a rate of
// 1.5 on 1001 gold gives 1501. A missing grade or level row makes it 0. OnBtnOptReset tests the
// stored m_ReqGold, not the text.
void KeUITooltip_ItemEquipOptReset::UpdateReqGold() {
  const auto level = Tables().ItemEquipLv()[m_tableItemEquip->Lv];
  const float rate = m_tableItemEquipGrade ? m_tableItemEquipGrade->ResetGoldRate : 0.0F;
  m_ReqGold = level ? static_cast<std::int64_t>(rate * static_cast<float>(level->ResetGold)) : 0;
  m_txReqGold->SetText(ToNumberString(m_ReqGold));
  m_txReqGold->SetColor(KeUIUtils::ReqCheckUserGold(m_ReqGold) ? kEnough : kShort);
}

// Each lock adds a fixed amount to the base price: with a base of 100 and 50 per lock, two locks
// cost 200. It has to run after every change to the locks, since OnBtnOptReset checks the stored
// figure. The product is widened to 64 bits before multiplying.
void KeUITooltip_ItemEquipOptReset::UpdateReqDiamond() {
  const auto& constants = *KeTableManager::Instance().GameConstant();
  m_ReqDiamond = constants.EquipSubOp_Reset_Dia +
                 std::int64_t{constants.EquipSubOp_Reset_Dia_AddSlot} * static_cast<int>(m_ListLockOptType.size());
  m_txReqDiamond->SetText(ToNumberString(m_ReqDiamond));
  m_txReqDiamond->SetColor(KeUIUtils::ReqCheckUserDiamondTotal(m_ReqDiamond) ? kEnough : kShort);
}

List<Ref<EquipOptionProto>>& KeUITooltip_ItemEquipOptReset::SortOptList(KeEquipItemData& Equ) {
  return KeUITooltip_ItemEquip::SetOptList(Equ);
}

void KeUITooltip_ItemEquipOptReset::SetMainStatus() {
  const bool normal = m_eTab == EOptResetTab::Normal;
  m_goNormal->SetActive(normal);
  m_goSpecial->SetActive(!normal);
  SetActiveChild(m_goBtnNormal, "Check", normal);
  SetActiveChild(m_goBtnSpecial, "Check", !normal);
  // Stays null until a roll has succeeded in this window, and SetMainStat then shows no marks.
  const auto* previous = m_PrevEquip ? &SortOptList(*m_PrevEquip) : nullptr;
  if (normal) return SetMainStat(m_goNormalOpt, m_goNormalOptBg, m_goNormalOptBgDis, previous);
  SetMainStat(m_goSpecialOpt, m_goSpecialOptBg, m_goSpecialOptBgDis, previous);
}

// The change is against the option of the same kind in the last roll, since a roll may change the kinds.
void KeUITooltip_ItemEquipOptReset::SetMainStat(const List<Handle<Node>>& goOpt, const List<Handle<Node>>& goOptBg,
                                                const List<Handle<Node>>& goOptBgDis,
                                                const List<Ref<EquipOptionProto>>* listPrevEquipOtp) {
  // Everything goes back to the empty look first, because a kind that the last roll removed is not
  // visited by the loop below.
  for (const auto& option : goOpt) InitOptMarkImage(option);
  ShowAll(goOptBg, false);
  ShowAll(goOptBgDis, true);
  ShowAll(m_goSpecialCheck, false);
  const auto& options = SortOptList(*m_Equip);
  // The three lists are read with one index, so the shortest of them sets the limit.
  const int rows = std::min({goOpt.Count(), goOptBg.Count(), goOptBgDis.Count()});
  // Walking backwards while moving each row to the front leaves the rows in list order: for A, B,
  // C the moves are C, B, A, and A ends up first.
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    const auto& option = **it;
    const std::string name = EnumName(option.opt);
    for (int i = 0; i < rows; ++i) {
      // Options find their row by node name, so each node has to be named exactly like its enum
      // value.
      if (goOpt[i]->Name() != name) continue;
      if (i < m_goSpecialCheck.Count()) m_goSpecialCheck[i]->SetActive(true);
      if (const auto row = goOptBg[i]->Parent()) row->SetSiblingIndex(0);
      goOptBg[i]->SetActive(true);
      goOptBgDis[i]->SetActive(false);
      goOpt[i]->SetActive(true);
      const auto before = listPrevEquipOtp ? FindBy(*listPrevEquipOtp, &EquipOptionProto::opt, option.opt) : nullptr;
      // A kind that the last roll did not have counts as 0 before: 12 then 15 gives 3, while a new
      // kind at 15 gives 15.
      const int change = option.value - (before ? before->value : 0);
      if (listPrevEquipOtp) SetOptMarkImage(change, goOpt[i]);
      // A kind without a status row is still drawn, with an empty name and format 0.
      const auto status = Tables().Status()[static_cast<int>(option.opt)];
      const std::string line = std::to_string(option.value) + "(" +
                               KeUIUtils::ConvertFormatString(status ? status->Format : 0, static_cast<float>(change)) +
                               ")";
      if (const auto text = goOpt[i]->GetInChildren<Text>()) {
        text->SetText(GetString(kTextOptionLine, status ? GetString(status->Name) : "", line));
      }
    }
  }
}

// Four options allow two locks, three allow one and any other count allows none, so at least two
// options are always left free to change.
int KeUITooltip_ItemEquipOptReset::AllowedLocks() const {
  const int count = m_Equip->Options.Count();
  return count == 4 ? MAX_OPT_LOCK_4 : count == 3 ? MAX_OPT_LOCK_3 : 0;
}

void KeUITooltip_ItemEquipOptReset::OnBtn_TabNormal() {
  if (m_eTab == EOptResetTab::Normal) return;
  m_eTab = EOptResetTab::Normal;
  SetMainStatus();
}

void KeUITooltip_ItemEquipOptReset::OnBtn_TabSpecial() {
  if (m_eTab == EOptResetTab::Special) return;
  // With too few options the message is shown and the plain tab stays open.
  if (m_Equip->Options.Count() < kFewestForSpecial) return KeUIUtils::DrawLineMsg(GetString(kTextNeedsThree));
  m_eTab = EOptResetTab::Special;
  SetMainStatus();
}

// Each kind's lock button holds that kind's lock image, which is what the map keeps.
void KeUITooltip_ItemEquipOptReset::OnBtnOptionType(std::string typeName) {
  if (m_Equip->Options.Count() < kFewestForSpecial) return;
  const auto type = ParseEnum<EquipOptType>(typeName);
  // Lock images start at enum value 1, so value 3 uses index 2. An unknown name or value 0 becomes
  // -1 and is turned away by the range check.
  const int index = type ? static_cast<int>(*type) - 1 : -1;
  if (index < 0 || index >= m_imgLock.Count()) return;
  // Pressing a locked kind frees it. This comes before the limit check, since otherwise a lock
  // could not be taken off once the limit was reached.
  if (m_ListLockOptType.erase(*type) > 0) {
    m_imgLock[index]->SetActive(false);
    return UpdateReqDiamond();
  }
  if (static_cast<int>(m_ListLockOptType.size()) >= AllowedLocks()) return;
  m_ListLockOptType[*type] = m_imgLock[index];
  m_imgLock[index]->SetActive(true);
  UpdateReqDiamond();
}

// The price checks use the figures from the last redraw or lock change and only spare a request
// that cannot be paid; the roll itself is done by the server.
void KeUITooltip_ItemEquipOptReset::OnBtnOptReset() {
  if (m_Equip->Options.empty()) return;
  if (m_eTab == EOptResetTab::Special) {
    if (!KeUIUtils::ReqCheckUserDiamondTotal(m_ReqDiamond)) return KeUIUtils::DrawLineMsg(GetString(kTextNoDiamonds));
    EquipOptResetAsync(true);
    return;
  }
  if (!KeUIUtils::ReqCheckUserGold(m_ReqGold)) return KeUIUtils::DrawLineMsg(GetString(kTextNoGold));
  EquipOptResetAsync(false);
}

Task<> KeUITooltip_ItemEquipOptReset::EquipOptResetAsync(bool isSpecial) {
  // Taken before the wait, so that AfterGrowth gets the character's figures from before the roll.
  const auto before = ParametersOf(m_Equip->CharId);
  List<EquipOptType> locks;
  // Locks survive a switch back to the plain tab, so a gold roll has to leave them out here.
  if (isSpecial) {
    for (const auto& [type, image] : m_ListLockOptType) locks.push_back(type);
  }
  // Copies the list but still shares the option objects; the separate copies for the comparison
  // are made after the answer.
  const auto previous = m_Equip->Options;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipOptResetReq{.equip_idx = m_Equip->Idx, .reset_special = isSpecial, .lock_types = locks});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The window may have gone during the wait, so its members are touched only while the context is
  // valid. AfterGrowth is called either way, so the answer is handled even then.
  if (context.IsValid()) {
    KeSoundManager::PlayUI(kSoundRoll);
    m_PrevEquip = MakeRef<KeEquipItemData>();
    // Each option is copied into a new object, so later changes to the piece's own options cannot
    // alter the comparison.
    for (const auto& option : previous) m_PrevEquip->Options.push_back(MakeRef<EquipOptionProto>(*option));
  }
  if (!res->char_info) KeUIUtils::DrawLineMsgEquip(GetString(kTextRolled));
  AfterGrowth(context, before, res->char_info, res->equipProto, res->change_list);
}

}  // namespace kest
