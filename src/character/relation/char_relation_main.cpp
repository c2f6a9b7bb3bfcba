/*
 * Builds the relation window, one cell per relation in the character table, and runs each cell's
 * completion and bonus reroll. A cell counts a relation as complete once every member is owned,
 * and asks the server for its record if there is none yet. The server's answers go into the shared
 * user data first, and the cell then redraws from that data. A reroll starts in the alert, which
 * hands control back to the cell through a callback, and ends with a short effect showing how far
 * the bonus moved. Checks caused by piece changes are put off to the next frame and merged.
 */
#include "character/relation/char_relation_main.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "character/relation/char_relation_item.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "net/api_server.h"
#include "protocol/character_item/relation.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/cost.h"
#include "ui/utils/balance.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kGroupPath[] = "Character/CharRelation_Group";
constexpr char kRelationCardPath[] = "Character/CharRelation_Item";
constexpr char kAlertPath[] = "Character/PopUp_Relation_Reset_Alert";
constexpr int kTextFixedBonus = 2001297;
constexpr int kTextRolledBonus = 2001680;
constexpr int kTextBonusRange = 2001681;
constexpr int kTextResetMessage = 2001682;
constexpr int kTextResetRange = 2003178;
constexpr int kTextResetCurrent = 2003179;
constexpr float kPercent = 100;
// What a relation with no record yet shows as its rolled bonus.
constexpr float kNoRecord = -1;
// The reset shows this long when its effect has no clip of its own.
constexpr float kEffectSeconds = 1.2f;

// Null means either that the relation data is not there or that it holds no record for this id;
// callers treat both alike.
Ref<RelationProto> RecordOf(int relationId) {
  const auto& data = Data().RelationData;
  return data ? FindBy(data->relations, &RelationProto::relation_id, relationId) : nullptr;
}

std::string StatNameOf(int statusId) {
  const auto row = Tables().Status()[statusId];
  return row ? GetString(row->Name) : "";
}

// Percent with one decimal, halves to the even digit, in its shortest form.
std::string Percent(float fraction) {
  // Scaling by 1000 before rounding and dividing by 10 after keeps one decimal. With the default
  // rounding mode 0.0625 becomes 62.5, then 62, and shows as 6.2.
  const double rounded = std::nearbyint(static_cast<double>(fraction) * kPercent * 10) / 10;
  // A small negative such as -0.0004 rounds to negative zero, which could print with a minus sign;
  // comparing with 0 catches it and puts a plain zero in its place.
  return Format("{0}", rounded == 0 ? 0.0 : rounded);
}

// Does nothing when the root, the path or its Text is missing, so a layout may leave out a label.
void SetChildText(Handle<Node> root, std::string_view path, const std::string& text) {
  const auto node = root ? root->Find(path) : nullptr;
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

// Shared by completing and rerolling. Item changes go in first, then the characters the answer
// carries, then the relation records that RecordOf reads. The main character may be null, and
// relation records are merged only where relation data already exists.
void ApplyAnswer(const List<Ref<ItemChangeBaseProto>>& items, const Ref<CharProto>& main,
                 const List<Ref<CharProto>>& subs, const List<Ref<RelationChangeBaseProto>>& relations) {
  auto& data = Data();
  KeUserDataChangeset::New(items)->Apply();
  if (main) data.UpdateChar(main);
  for (const auto& sub : subs) data.UpdateChar(sub);
  if (data.RelationData) data.RelationData->Update(relations);
}

// The length is read only after Play has succeeded; with no node, no animator or a failed Play the
// fallback of 1.2 seconds applies.
float Lasting(Handle<Node> fx) {
  const auto animator = fx ? fx->Get<Animator>() : nullptr;
  return animator && animator->Play() ? animator->CurrentLength() : kEffectSeconds;
}

}  // namespace

KEST_REGISTER(KeUICharRelationMain, KeUIWindow) {
  KEST_FIELDS(relationGroupParent);
  KEST_HANDLERS(OnBtnClose);
}

void KeUICharRelationMain::OnSetupView() { InitRelationList(); }

// Clears the parent first, so a second call rebuilds the list and does not append to it.
void KeUICharRelationMain::InitRelationList() {
  for (const auto& child : relationGroupParent->Children()) child->Destroy();
  List<int> order;
  for (const auto& member : Tables().RelationChar()) {
    // Relations keep the order of their first row in the table: rows for relations 3, 1, 3 give 3,
    // then 1.
    if (!order.Contains(member->Relation)) order.push_back(member->Relation);
  }
  for (int i = 0; i < order.Count(); ++i) {
    List<int> members;
    for (const auto& member : Tables().RelationChar()) {
      if (member->Relation == order[i]) members.push_back(member->Char);
    }
    const auto cell = KeAssetManager::Instance().GetAsset(EAssetType::UI, kGroupPath, relationGroupParent);
    // A cell that fails to load is skipped and the others are still built; they keep their index.
    if (!cell) continue;
    cell->SetName(Format("Relation{0}", order[i]));
    cell->GetOrAdd<KeUICharRelationGroup>()->Init(i, order[i], members);
  }
}

KEST_REGISTER(KeUICharRelationGroup, KeAssetUI) {
  KEST_FIELDS(iconParent, goResetEffect, fxIncrease, fxDecrease, animBuffReset, txtDiffBuff);
  KEST_HANDLERS(OnBtnReset);
}

// The order matters: the members must be stored before CheckComplete looks them up, and
// CheckComplete must run before UpdateUI, which chooses texts and buttons by m_bComplete.
Handle<KeUICharRelationGroup> KeUICharRelationGroup::Init(int index, int groupId, List<int> charIds) {
  m_iCharIds = std::move(charIds);
  m_iRelId = groupId;
  goResetEffect->SetActive(false);
  CheckComplete();
  UpdateUI();
  for (int p = 0; p < m_iCharIds.Count(); ++p) {
    const auto card = KeAssetManager::Instance().GetAsset(EAssetType::UI, kRelationCardPath, iconParent);
    if (card) card->GetOrAdd<KeUISCharRelationItem>()->SetIcon(p, m_iCharIds[p], false);
  }
  const auto subscriptions = PrepareSubscription(this);
  // A hero gained while the window shows completes the relation; a burst of piece changes counts once.
  Data()
      .CharPiece->UpdatedAt.AsObservable()
      .Skip(1)
      .Subscribe(this,
                 [this] {
                   // The first change raises the flag and starts the routine; further ones return
                   // here until CheckNextFrame lowers it.
                   if (std::exchange(isCheckDue, true)) return;
                   StartRoutine(CheckNextFrame());
                 })
      .AddTo(*subscriptions);
  return this;
}

Routine KeUICharRelationGroup::CheckNextFrame() {
  co_await NextFrame();
  // Lowered before the check, so a change that arrives from here on can schedule another one.
  isCheckDue = false;
  CheckComplete();
  UpdateUI();
}

void KeUICharRelationGroup::CheckComplete() {
  // Completion is one-way: once set, the flag stays for the life of the cell, so a cell sends the
  // completion request from here at most once.
  if (m_bComplete) return;
  m_bComplete = std::ranges::all_of(m_iCharIds, [](int id) { return Data().GetCharById(id) != nullptr; });
  if (m_bComplete && !RecordOf(m_iRelId)) CompleteRelation();
}

// Needs m_iRelId and m_bComplete to be current. Without a table row nothing is drawn, not even the
// count.
void KeUICharRelationGroup::UpdateUI() {
  const auto row = Tables().Relation()[m_iRelId];
  if (!row) return;
  const bool hasAllBonus = row->AllCharStat != 0;
  const auto title = GetNode()->Find("Title");
  const auto plain = title->Find("P0");
  const auto rolled = title->Find("P1");
  plain->SetActive(!hasAllBonus);
  rolled->SetActive(hasAllBonus);
  // Must be set before any SetChildText below and before UpdateCount, since the two layouts use
  // the same child paths and only the one chosen here is visible.
  m_trActiveBar = hasAllBonus ? rolled : plain;

  const auto fixed = Tables().Status()[row->Stat];
  const std::string value = fixed ? KeUIUtils::ConvertFormatString(fixed->Format, row->StatVal) : "";
  SetChildText(m_trActiveBar, "Desc",
               Format("{0} <color=#0cf7ef>{1}</color>", StatNameOf(row->Stat), GetString(kTextFixedBonus, value)));
  SetChildText(m_trActiveBar, "_/Cap", GetString(row->Name));

  const auto resetOn = GetNode()->Find("Title/Button/Reset");
  const auto resetOff = GetNode()->Find("Title/Button/Reset_Disable");
  // Without a bonus for every hero both buttons are hidden. With one, the disabled button shows
  // until the relation is complete, then the working one takes its place.
  SetActiveIfAny(resetOff, hasAllBonus && !m_bComplete);
  SetActiveIfAny(resetOn, hasAllBonus && m_bComplete);
  if (hasAllBonus) {
    // Kept in a member because PlayBuffResetEffect names the stat again after a reroll.
    allStatName = StatNameOf(row->AllCharStat);
    const auto record = RecordOf(m_iRelId);
    const std::string low = Percent(row->AllCharStatValMin);
    const std::string high = Percent(row->AllCharStatValMax);
    // Before completion only the possible range is shown. After it the rolled value comes first;
    // while the server's record is still awaited, that value reads -1.
    SetChildText(m_trActiveBar, "Buff/Desc",
                 m_bComplete
                     ? GetString(kTextRolledBonus, allStatName,
                                 record ? Percent(record->all_char_stat_val) : Format("{0}", kNoRecord), low, high)
                     : GetString(kTextBonusRange, allStatName, low, high));
  }
  UpdateCount();
}

// Writes owned over total into the active layout, for example 3/5, so it relies on UpdateUI having
// chosen m_trActiveBar.
void KeUICharRelationGroup::UpdateCount() {
  const int owned =
      static_cast<int>(std::ranges::count_if(m_iCharIds, [](int id) { return Data().GetCharById(id) != nullptr; }));
  SetChildText(m_trActiveBar, "_/Bg/Count", Format("{0}/{1}", owned, m_iCharIds.Count()));
}

Task<> KeUICharRelationGroup::CompleteRelation() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(KeUIWindowRef::Around(*GetNode()), RelationAddReq{m_iRelId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The answer is stored before the context is tested: the server has already granted the
  // relation, so the data must follow even if the window has closed. Only the redraw depends on
  // the context.
  ApplyAnswer(res->item_change_list, res->main_char, res->sub_char_list, res->relation_change_list);
  CheckComplete();
  if (!context.IsValid()) co_return;
  UpdateUI();
}

void KeUICharRelationGroup::OnBtnReset() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIRelationResetAlert>(kAlertPath);
  if (!alert) return;
  alert->Init(m_iRelId);
  // Assigned after Init, because Init clears the callback; the other way round, confirming would
  // do nothing.
  alert->m_delIconFunc = Guarded([this] { ResetRequest(); });
}

Task<> KeUICharRelationGroup::ResetRequest() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(KeUIWindowRef::Around(*GetNode()), RelationResetReq{m_iRelId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto before = RecordOf(m_iRelId);
  // The old value is taken out as a plain float before ApplyAnswer updates the records, or the
  // difference could come out as zero. Going from 0.05 to 0.08 passes about 0.03 on, shown as +3%.
  const float was = before ? before->all_char_stat_val : 0;
  ApplyAnswer(res->item_change_list, res->main_char, res->sub_char_list, res->relation_change_list);
  const auto after = RecordOf(m_iRelId);
  const float now = after ? after->all_char_stat_val : 0;
  if (!context.IsValid()) co_return;
  UpdateUI();
  // Ends an effect still running from an earlier reroll, so that it cannot hide the new one
  // halfway. It also ends a waiting CheckNextFrame, which is why the flag is lowered by hand; left
  // raised, it would block every later check.
  StopAllRoutines();
  isCheckDue = false;
  co_await StartRoutine(PlayBuffResetEffect(now - was)).AsTask();
}

Routine KeUICharRelationGroup::PlayBuffResetEffect(float diffValue) {
  // An unchanged value counts as a rise and shows as +0%.
  const bool rose = diffValue >= 0;
  const auto fx = rose ? fxIncrease : fxDecrease;
  fxIncrease->SetActive(rose);
  fxDecrease->SetActive(!rose);
  // Only the plus sign is added here, as a negative number brings its own minus.
  txtDiffBuff->SetText(Format("{0}{1}{2}%", allStatName, rose ? " +" : " ", Percent(diffValue)));
  goResetEffect->SetActive(true);
  if (animBuffReset) animBuffReset->Play();
  co_await Delay(Lasting(fx));
  goResetEffect->SetActive(false);
}

KEST_REGISTER(KeUIRelationResetAlert, KeUIWindow) {
  KEST_FIELDS(uiCost1, uiCost2, m_txCount, txMessage, txStatRange, txCurrentStat);
  KEST_OPTIONAL_FIELDS(m_goBtnDia);
  KEST_HANDLERS(OnBtn_Buy, OnBtnClose);
}

// Fills the texts for one relation and drops any earlier callback, so the caller sets
// m_delIconFunc afterwards. Without a table row the range stays blank, and without a record the
// current value does.
Handle<KeUIRelationResetAlert> KeUIRelationResetAlert::Init(int iRelId) {
  const int cost = Tables().GameConstant()->RelationResetCostDia;
  const auto row = Tables().Relation()[iRelId];
  const std::string name = row ? StatNameOf(row->AllCharStat) : "";
  txMessage->SetText(GetString(kTextResetMessage, cost));
  txStatRange->SetText(
      row ? GetString(kTextResetRange, name, Percent(row->AllCharStatValMin), Percent(row->AllCharStatValMax)) : "");
  const auto record = RecordOf(iRelId);
  txCurrentStat->SetText(record ? GetString(kTextResetCurrent, name, Percent(record->all_char_stat_val)) : "");
  m_delIconFunc = nullptr;
  m_txCount->SetText(ToNumberString(cost));
  return this;
}

// Runs at window setup, before a relation is known; the price itself is written to m_txCount by
// Init.
void KeUIRelationResetAlert::SetCost() {
  uiCost1->SetAsset(CostType::DiaFreeFirst, 0, false);
  uiCost2->SetAsset(CostType::DiaPaidOnly, 0, true);
}

void KeUIRelationResetAlert::OnBtn_Buy() {
  // The callback is moved into a local before Close, so it no longer depends on the alert, and a
  // second tap finds it empty.
  auto action = std::exchange(m_delIconFunc, nullptr);
  Close();
  const int cost = Tables().GameConstant()->RelationResetCostDia;
  // The reroll is requested only if the balance check passes.
  if (KeUIUtils::ReqCheckUserData(CostType::DiaFreeFirst, 0, cost, true) && action) action();
}

}  // namespace kest
