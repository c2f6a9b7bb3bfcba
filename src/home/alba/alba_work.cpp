/*
 * Runs the window of a single part-time job, both while helpers are being chosen and while the job
 * is under way, together with its helper slots and the list they are picked from. Before the
 * start, a tapped slot opens the list, the list puts the chosen helper into that slot, and the
 * slot's callback makes the window recount the great-success conditions. Once the job runs, the
 * window shows the helpers as figures in the location's background and counts down to the end
 * time. At zero it asks the server to end the job, applies the answer and opens the reward popup.
 * ShowRecord serves both states and loads the table row that the other steps read.
 */
#include "home/alba/alba_work.h"

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "battle/field/field_parts.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "engine/widgets/slider.h"
#include "home/alba/alba_easy.h"
#include "home/alba/alba_fast.h"
#include "home/alba/alba_main.h"
#include "home/alba/alba_reward.h"
#include "home/alba/job_answer.h"
#include "items/icons/icon_sub_char.h"
#include "net/api_server.h"
#include "protocol/character_item/alba.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTitle = 2001327;
constexpr int kTextClearCount = 2000132;
constexpr int kTextDuration = 2001332;
constexpr int kTextShortTitle = 2001390;
constexpr int kTextShortText = 2001391;
constexpr int kTextAnyone = 2001380;
constexpr int kTextAwaken = 2001381;
// Marks an entry of CharSub that has no slot. It differs from 0, which is a slot that takes a
// helper of any awakening level.
constexpr int kNoSlot = -1;
// Matches the places Pos_SD_1 to Pos_SD_3 of a background and the clips Ani_1 to Ani_3 of a row.
constexpr int kFigures = 3;
// Close enough to a walk's end, in canvas units.
constexpr float kArrivalDistance = 0.1f;
// A walk from one end of the place to the other.
constexpr float kWalkSeconds = 1;

KeAlbaData& Jobs() { return *KeDataManager::Instance().AlbaData; }

Ref<KeTableAlbaClassData> ClassOf(const Ref<KeTableAlbaData>& row) {
  return row ? KeTableManager::Instance().AlbaClass()[row->Class] : nullptr;
}

// A panel carries two backgrounds, of which one is shown. A panel or background that isn't there
// is skipped.
void SetPanel(Handle<Node> panel, bool met) {
  if (!panel) return;
  if (const auto off = panel->Find("Bg")) off->SetActive(!met);
  if (const auto on = panel->Find("Bg_On")) on->SetActive(met);
}

void SetPanelValue(Handle<Node> panel, std::string_view child, std::string_view text) {
  const auto node = panel ? panel->Find(child) : nullptr;
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

std::string DurationText(const KeTableAlbaData& row) {
  // Widened to 64 bits before multiplying. A Time of 90 becomes 5400 seconds, which the three
  // converters then split up.
  const std::int64_t seconds = std::int64_t{row.Time} * 60;
  return GetString(kTextDuration, KeUIUtils::ConvertTimeHour(seconds), KeUIUtils::ConvertTimeMin(seconds),
                   KeUIUtils::ConvertTimeSec(seconds));
}

using Condition = bool (*)(Ref<KeTableAlbaData>, Ref<KeCharData>);

List<Ref<KeCharData>> Meeting(const List<Ref<KeCharData>>& characters, const Ref<KeTableAlbaData>& row,
                              Condition condition) {
  return characters.Where([&](const auto& character) { return condition(row, character); });
}

// Narrows only when someone is left.
void NarrowTo(List<Ref<KeCharData>>& candidates, const Ref<KeTableAlbaData>& row, Condition condition) {
  if (auto kept = Meeting(candidates, row, condition); !kept.empty()) candidates = std::move(kept);
}

}  // namespace

KEST_REGISTER(KeUISAlbaSubCharIcon, KeAssetUI) {
  KEST_FIELDS(m_goAdd, m_uiIcon, m_txAwaken, m_goGreatSuccess);
  KEST_HANDLERS(OnBtnClick);
}

// This also removes the callback, so SetOnUpdatedChar has to come after it, as it does in
// SetSlots.
void KeUISAlbaSubCharIcon::SetAlbaSubIcon(Ref<KeTableAlbaData> tableAlba, int iCharAwaken) {
  m_tableAlba = std::move(tableAlba);
  m_iCharAwaken = iCharAwaken;
  OnUpdatedChar = nullptr;
}

// Empties the slot without calling OnUpdatedChar. A caller that needs the conditions counted again
// must see to it, as OnBtnClick and OnBtnAutoPlace do.
void KeUISAlbaSubCharIcon::InitIcon() {
  m_SubChar = nullptr;
  m_uiIcon->SetActive(false);
  m_goAdd->SetActive(true);
  m_txAwaken->SetText(m_iCharAwaken > 0 ? ToNumberString(m_iCharAwaken) : "");
  ActiveGreatSuccess(false);
}

void KeUISAlbaSubCharIcon::SetSubChar(Ref<KeCharData> subChar) {
  m_SubChar = std::move(subChar);
  m_goAdd->SetActive(!m_SubChar);
  m_uiIcon->SetActive(static_cast<bool>(m_SubChar));
  if (m_SubChar) {
    m_uiIcon->SetIconSubChar(m_SubChar);
    // The portrait covers the slot, so its tap is the slot's.
    m_uiIcon->SetOnClick(Guarded([this] { OnBtnClick(); }));
  }
  // A filled slot has no more use for the list it opened, so a choice there closes it from here.
  if (m_uiAlbaSubCharList && m_uiAlbaSubCharList->IsOpened()) m_uiAlbaSubCharList->Close();
}

void KeUISAlbaSubCharIcon::ActiveGreatSuccess(bool active) { m_goGreatSuccess->SetActive(active); }

void KeUISAlbaSubCharIcon::OnBtnClick() {
  // A tap on a filled slot only takes the helper out; it needs another tap to open the list.
  if (m_SubChar) {
    InitIcon();
    if (OnUpdatedChar) OnUpdatedChar();
    return;
  }
  m_uiAlbaSubCharList = KeUIManager::Instance().OpenPopup<KeUIAlbaSubCharList>(KeDefine::UI_ALBA_SUBCHAR_LIST);
  if (!m_uiAlbaSubCharList) return;
  // The helpers already placed in the slots of this icon's own window are not offered again.
  const auto work = GetNode()->GetInParents<KeUIAlbaWork>(KeUIAlbaWork::PartKey());
  const auto batch = GetNode()->GetInParents<KeUIAlbaEasy>(KeUIAlbaEasy::PartKey());
  // The icon can lie in the single-job window or in the batch window, and the one that is found
  // answers. With neither, no helper counts as placed.
  m_uiAlbaSubCharList->SetSubList(m_tableAlba, this, m_iCharAwaken, [work, batch](int charId) {
    if (work) return work->GetIsSelectedChar(charId);
    return batch && batch->GetIsSelectedChar(charId);
  });
}

KEST_REGISTER(KeUIAlbaWork, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_txClearCount, m_Slider, m_goReady, m_goTimePrev, m_txTimerPrev, arrIconChar, m_trStatKind,
              m_trAttrKind, m_trJobKind, m_goTimeWork, m_txTimerWork, m_goTicket, m_trBg, WaitTimeMin, WaitTimeMax);
  KEST_HANDLERS(OnBtnAutoPlace, OnBtnStartAlba, OnBtnTicket, OnBtnRewardPrev, OnBtnClose);
}

void KeUIAlbaWork::ShowRecord(Ref<AlbaProto> albaData) {
  m_AlbaData = std::move(albaData);
  m_TableAlba = KeTableManager::Instance().Alba().Get(m_AlbaData->location, m_AlbaData->location_lv);
  if (!m_TableAlba) return;
  ShowBackground();
  m_txTitle->SetText(GetString(kTextTitle, GetString(m_TableAlba->Name), m_AlbaData->location_lv));
  m_txClearCount->SetText(
      GetString(kTextClearCount, ToNumberString(m_AlbaData->location_exp), ToNumberString(m_TableAlba->LvUpCount)));
  const int needed = m_TableAlba->LvUpCount;
  // A row that needs no jobs for the next level leaves the bar empty instead of dividing by zero.
  // Otherwise 3 jobs out of 12 set it to 0.25.
  m_Slider->SetValue(needed == 0 ? 0.f : static_cast<float>(m_AlbaData->location_exp) / static_cast<float>(needed));
}

void KeUIAlbaWork::ShowBackground() {
  // The figures stand in the old place, so they go back before it does.
  HideFigures();
  auto& assets = KeAssetManager::Instance();
  // The member is cleared as the background is handed back, so it stays null if the new row has no
  // prefab or its asset can't be had.
  if (const Handle<Node> shown = std::exchange(m_goBg, nullptr)) assets.PutBack(EAssetType::UI, shown);
  m_SDCharPos.clear();
  if (!m_trBg || m_TableAlba->Prefab.empty()) return;
  m_goBg = assets.GetAsset(EAssetType::UI, m_TableAlba->Prefab, m_trBg);
  if (!m_goBg) return;
  for (int number = 1; number <= kFigures; ++number) {
    const Handle<Node> place = m_goBg->Find("Places/Pos_SD_" + std::to_string(number));
    if (!place) continue;
    // Places start hidden; ShowFigures switches on those that receive a figure.
    place->SetActive(false);
    m_SDCharPos.push_back(place);
  }
}

// Sets the window up for a job that is still to be started: figures gone, duration instead of
// countdown, slots empty and conditions unmet.
void KeUIAlbaWork::SetAlbaWorkPrev(Ref<AlbaProto> albaData) {
  if (!albaData) return;
  m_ListSubCharAlba.clear();
  HideFigures();
  m_goTimePrev->SetActive(true);
  m_goTicket->SetActive(false);
  m_goTimeWork->SetActive(false);
  ShowRecord(std::move(albaData));
  if (!m_TableAlba) return;
  m_txTimerPrev->SetText(DurationText(*m_TableAlba));
  m_goReady->SetActive(true);
  SetSlots();
  SetConditions();
}

void KeUIAlbaWork::SetSlots() {
  const auto rank = ClassOf(m_TableAlba);
  if (!rank) return;
  for (int i = 0; i < arrIconChar.Count(); ++i) {
    const auto& icon = arrIconChar[i];
    // With CharSub {2, 0, -1} and three icons, the first slot asks for awakening level 2, the
    // second takes anyone and the third is hidden. Icons beyond the end of CharSub are hidden too.
    const bool shown = i < rank->CharSub.Count() && rank->CharSub[i] != kNoSlot;
    icon->SetActive(shown);
    if (!shown) continue;
    icon->SetAlbaSubIcon(m_TableAlba, rank->CharSub[i]);
    icon->SetOnUpdatedChar(Guarded([this] { CheckGreatSuccess(); }));
    icon->InitIcon();
  }
}

// Needs a loaded row, which SetAlbaWorkPrev checks before the call. A kind of 0 means the job
// lacks that condition, and its panel is hidden.
void KeUIAlbaWork::SetConditions() {
  const auto& row = *m_TableAlba;
  m_trStatKind->SetActive(row.StatKind != 0);
  m_trAttrKind->SetActive(row.AttrKind != 0);
  m_trJobKind->SetActive(row.JobKind != 0);
  for (const auto& panel : {m_trStatKind, m_trAttrKind, m_trJobKind}) SetPanel(panel, false);
  SetPanelValue(m_trStatKind, "StatKind", GetStatusName(row.StatKind));
  SetPanelValue(m_trStatKind, "Txt_Val", ToNumberString(row.StatVal));
  SetPanelValue(m_trAttrKind, "Txt_Val", ToNumberString(row.AttrVal));
  SetPanelValue(m_trJobKind, "Txt_Val", ToNumberString(row.JobVal));
  if (const auto attr = KeTableManager::Instance().Attr()[row.AttrKind]) {
    SetPanelValue(m_trAttrKind, "StatKind", GetString(attr->Name));
  }
  if (const auto job = KeTableManager::Instance().JobType()[row.JobKind]) {
    SetPanelValue(m_trJobKind, "StatKind", GetString(job->Name));
  }
}

// Sets the window up for a job under way. Empty ids and helpers the player doesn't own are left
// out and the rest move up: {0, 7, 9} puts 7 in the first place and 9 in the second.
void KeUIAlbaWork::SetAlbaWork(Ref<AlbaProto> albaData) {
  if (!albaData) return;
  m_ListSubCharAlba.clear();
  for (const int id : albaData->char_id_list) {
    if (id == 0) continue;
    const auto owned = KeDataManager::Instance().SubChars.Find([&](const auto& each) { return each->CharId == id; });
    if (owned) m_ListSubCharAlba.push_back(owned);
  }
  m_goReady->SetActive(false);
  m_goTimePrev->SetActive(false);
  m_goTicket->SetActive(true);
  m_goTimeWork->SetActive(true);
  // Must come before ShowFigures, since it loads the background whose places the figures stand in.
  ShowRecord(std::move(albaData));
  ShowFigures();
  // Without this, calling the method again for a refresh would leave two countdowns running, and
  // both would ask the server to end the job.
  m_timer.Stop();
  m_timer = StartRoutine(CoRemainTime());
}

bool KeUIAlbaWork::GetIsSelectedChar(int charId) const {
  return std::ranges::any_of(arrIconChar, [&](const auto& icon) {
    // SetSlots doesn't empty the slots it hides, so only an active icon counts as holding a
    // helper.
    return icon && icon->IsActive() && icon->SubChar() && icon->SubChar()->CharId == charId;
  });
}

// One helper is enough for the stat condition, while attribute and job count heads. With AttrVal 2
// and JobVal 2, one helper meeting both and another meeting only the attribute light the attribute
// panel but not the job panel. An icon's own mark is stricter: that helper must meet all three
// conditions alone.
void KeUIAlbaWork::CheckGreatSuccess() {
  if (!m_TableAlba) return;
  bool stat = false;
  int attr = 0;
  int job = 0;
  for (const auto& icon : arrIconChar) {
    const auto character = icon->IsActive() ? icon->SubChar() : nullptr;
    if (!character) continue;
    const bool meetsStat = KeAlbaData::GreatSuccessCharStat(m_TableAlba, character);
    const bool meetsAttr = KeAlbaData::GreatSuccessCharAttr(m_TableAlba, character);
    const bool meetsJob = KeAlbaData::GreatSuccessCharJob(m_TableAlba, character);
    icon->ActiveGreatSuccess(meetsStat && meetsAttr && meetsJob);
    stat = stat || meetsStat;
    attr += meetsAttr;
    job += meetsJob;
  }
  SetPanel(m_trStatKind, stat);
  SetPanel(m_trAttrKind, attr >= m_TableAlba->AttrVal);
  SetPanel(m_trJobKind, job >= m_TableAlba->JobVal);
}

void KeUIAlbaWork::OnBtnAutoPlace() {
  const auto rank = ClassOf(m_TableAlba);
  const auto& subChars = KeDataManager::Instance().SubChars;
  if (!rank || subChars.empty()) return;
  // All slots are cleared first, so the choice below starts afresh and doesn't build on helpers
  // placed by hand.
  for (const auto& icon : arrIconChar) icon->InitIcon();

  const auto& row = m_TableAlba;
  // Only idle friends are sent: one that a party counts on stays for its fights.
  const auto partyCounts = KeUIUtils::BattlePartyCounts();
  const auto idle = [&](const Ref<KeCharData>& character) { return !partyCounts.contains(character->CharId); };
  List<Ref<KeCharData>> chosen;
  // A row that asks for no stat value counts as met from the start, so it never narrows the
  // choice.
  bool statMet = row->StatVal == 0;
  int attr = 0;
  int job = 0;
  // Slots are served in order and a pick is final; an earlier one isn't changed to suit a later
  // slot.
  for (const int need : rank->CharSub) {
    if (need == kNoSlot) continue;
    auto candidates = subChars.Where([&](const auto& character) {
      return character->AwakenLv >= need && !Jobs().IsAlbaByCharId(character->CharId) && !chosen.Contains(character) &&
             idle(character);
    });
    if (candidates.empty()) continue;
    if (!statMet || attr < row->AttrVal || job < row->JobVal) {
      // Each step narrows what the one before left, so stat goes before attribute and attribute
      // before job. Say A meets stat, B stat and job, C attribute and job: stat leaves A and B,
      // attribute finds nobody among them and changes nothing, and job leaves B.
      if (!statMet) NarrowTo(candidates, row, KeAlbaData::GreatSuccessCharStat);
      if (attr < row->AttrVal) NarrowTo(candidates, row, KeAlbaData::GreatSuccessCharAttr);
      if (job < row->JobVal) NarrowTo(candidates, row, KeAlbaData::GreatSuccessCharJob);
    }
    const auto pick = candidates.front();
    chosen.push_back(pick);
    // The pick may settle conditions for the slots after it. Once a condition is met, it no longer
    // narrows their candidates, which leaves room for the others.
    if (!statMet) statMet = KeAlbaData::GreatSuccessCharStat(row, pick);
    if (attr < row->AttrVal && KeAlbaData::GreatSuccessCharAttr(row, pick)) ++attr;
    if (job < row->JobVal && KeAlbaData::GreatSuccessCharJob(row, pick)) ++job;
  }
  for (int k = 0; k < chosen.Count() && k < arrIconChar.Count(); ++k) arrIconChar[k]->SetSubChar(chosen[k]);
  // Neither InitIcon nor SetSubChar calls the slots' callback, so panels and marks are brought up
  // to date here, once for all slots.
  CheckGreatSuccess();
}

void KeUIAlbaWork::OnBtnStartAlba() {
  const auto rank = ClassOf(m_TableAlba);
  if (!rank) return;
  const auto required = std::ranges::count_if(rank->CharSub, [](int need) { return need > 0; });
  const auto placed = std::ranges::count_if(arrIconChar, [](const auto& icon) { return icon->SubChar() != nullptr; });
  if (placed < required) {
    return KeUIUtils::DrawMessageBox(GetString(kTextShortTitle), GetString(kTextShortText), EMessageBox::Ok);
  }
  // The window sends no start request itself; whoever opened it supplies the action, and without
  // one the press has no effect.
  if (onStart) onStart(m_TableAlba, arrIconChar);
}

void KeUIAlbaWork::OnBtnTicket() {
  const auto fast = KeUIManager::Instance().OpenPopup<KeUIAlbaFast>(KeDefine::UI_ALBA_FAST_TICKET, this);
  if (!fast) return;
  fast->Init(m_AlbaData, m_TableAlba);
  fast->SetOnSpedUp(Guarded([this](Ref<AlbaProto> job) {
    if (IsOpened()) RefreshAlbaWork(std::move(job));
  }));
  // On closing, the job is taken from the popup rather than from this window, as the popup may
  // hold a newer record.
  fast->SetCloseAction(Guarded([this, fast] {
    if (fast) ShowJob(fast->Job());
  }));
}

void KeUIAlbaWork::OnBtnRewardPrev() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIAlbaRewardPrev>(KeDefine::UI_ALBA_REWARD_PREV, this);
  if (!popup) return;
  popup->Init(m_AlbaData, m_TableAlba);
  popup->SetCloseAction(Guarded([this, popup] {
    if (popup) ShowJob(popup->Job());
  }));
}

// The job again as a popup above left it: at work, or to be started.
void KeUIAlbaWork::ShowJob(Ref<AlbaProto> job) {
  // OnAlbaEnd closes this window before the ticket popup, and that popup's close action then
  // arrives here. The check keeps it from setting up a closed window again.
  if (!job || !IsOpened()) return;
  if (Jobs().AlbaStatus(job->location) == EAlbaStatus::Work) return SetAlbaWork(std::move(job));
  SetAlbaWorkPrev(std::move(job));
}

// Walks stop before the figures go back, or a routine would go on moving a figure that has been
// handed in. It must run while m_SDCharPos still holds the places of the current background.
void KeUIAlbaWork::HideFigures() {
  for (const auto& walk : m_walks) walk.Stop();
  m_walks.clear();
  for (const auto& figure : m_uiCharSD) {
    if (figure) KeAssetManager::Instance().PutBack(EAssetType::SDCharacter, figure);
  }
  m_uiCharSD.clear();
  for (const auto& place : m_SDCharPos) place->SetActive(false);
}

void KeUIAlbaWork::ShowFigures() {
  HideFigures();
  for (int k = 0; k < m_ListSubCharAlba.Count() && k < kFigures && k < m_SDCharPos.Count(); ++k) {
    const auto show = KeDataManager::GetSubCharShow(m_ListSubCharAlba[k]->CharId);
    if (!show || show->Sd.empty()) continue;
    const auto figure = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, show->Sd, m_SDCharPos[k]);
    if (!figure) continue;
    // Remembered before the skeleton is looked for, so HideFigures returns a figure that has none
    // as well.
    m_uiCharSD.push_back(figure);
    m_SDCharPos[k]->SetActive(true);
    const auto skeleton = figure->GetInChildren<Skeleton>();
    if (!skeleton) continue;
    // The clip belongs to the place and not to the helper; a row without one falls back to idling.
    const std::string& clip = k == 0 ? m_TableAlba->Ani_1 : k == 1 ? m_TableAlba->Ani_2 : m_TableAlba->Ani_3;
    KeCharAnim::SetSkelAnimation(skeleton, clip.empty() ? std::string_view("Idle_01") : std::string_view(clip), true);
    // Only a place with both ends marked has its figure walk; elsewhere it stays where it stands.
    if (m_SDCharPos[k]->Find("S") && m_SDCharPos[k]->Find("E")) {
      m_walks.push_back(StartRoutine(CoWalk(figure, m_SDCharPos[k])));
    }
  }
}

Routine KeUIAlbaWork::CoWalk(Handle<Node> figure, Handle<Node> place) {
  const Handle<Node> start = place->Find("S");
  const Handle<Node> end = place->Find("E");
  if (!figure || !start || !end) co_return;
  // She starts her rounds at one end rather than jumping there.
  figure->SetWorldPosition(start->WorldPosition());
  bool forward = true;
  while (figure) {
    // Ordering the two fields here lets them be set either way round. The figure is tested again
    // after every wait, since it may be gone by then.
    co_await Delay(Random::Range(std::min(WaitTimeMin, WaitTimeMax), std::max(WaitTimeMin, WaitTimeMax)));
    for (float moveTime = 0; figure;) {
      // The ends are read anew each frame, so the walk follows a background that moves. After a
      // full second progress is forced to 1, which puts the figure on the target and ends the loop
      // at the next check, whatever value the curve ends on.
      const Vec2 from = (forward ? start : end)->WorldPosition();
      const Vec2 to = (forward ? end : start)->WorldPosition();
      if ((to - figure->WorldPosition()).Length() <= kArrivalDistance) break;
      const float progress = moveTime >= kWalkSeconds ? 1 : Clamp01(ComMoveCurve().Evaluate(moveTime / kWalkSeconds));
      figure->SetWorldPosition(Lerp(from, to, progress));
      moveTime += Clock::DeltaTime();
      co_await NextFrame();
    }
    if (!figure) co_return;
    forward = !forward;
    // Turning about her vertical axis, which on a flat figure is a mirror.
    figure->SetScale({-figure->Scale().x, figure->Scale().y});
  }
}

Routine KeUIAlbaWork::CoRemainTime() {
  while (m_AlbaData) {
    // Worked out from the end time on each pass and not counted down, so late ticks don't add up.
    // A job already past its end goes straight to OnAlbaEnd.
    const TimeSpan remaining =
        KeTime::ConvertToLocalTime(static_cast<double>(m_AlbaData->alba_end_at)) - KeTime::NowOnServerTimeZone();
    if (remaining.TotalSeconds() <= 0) {
      OnAlbaEnd();
      co_return;
    }
    m_txTimerWork->SetText(KeUIUtils::ConvertColonRemainDateTime(remaining));
    co_await Delay(1);
  }
}

Task<> KeUIAlbaWork::OnAlbaEnd() {
  // Copied before the wait, because m_AlbaData can be replaced while the request is on its way.
  const int location = m_AlbaData->location;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, AlbaEndReq{.location_list = {location}});
  // On failure nothing is applied and the window stays as it is.
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Only closing depends on this window still being there. The rest uses local values and the
  // managers, so the answer is applied and the reward shown even if the player has left.
  if (context.IsValid()) Close();
  const KeAlbaCollected collected = ApplyJobAnswer(*res, location);
  KeUIManager::Instance().CloseIfOpen<KeUIAlbaFast>();
  // Applied before the popup opens, since the reward items are generated from the applied changes.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIAlbaReward>(KeDefine::UI_ALBA_REWARD)) {
    popup->SetReward(changes->GenerateRwdItems(true), collected.isGreat, collected.oldLv, collected.newLv);
  }
}

KEST_REGISTER(KeUIAlbaSubCharList, KeUIWindow) {
  KEST_FIELDS(m_ScvSubChar, m_goNoneSubChar, m_txAwakenDesc);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIAlbaSubCharList::SetSubList(Ref<KeTableAlbaData> tableAlba, Handle<KeUISAlbaSubCharIcon> slot, int iCharAwaken,
                                     const std::function<bool(int)>& placed) {
  m_tableAlba = std::move(tableAlba);
  m_uiAlbaSubCharIcon = std::move(slot);
  m_txAwakenDesc->SetText(iCharAwaken > 0 ? GetString(kTextAwaken, iCharAwaken) : GetString(kTextAnyone));

  List<Ref<KeCharData>> free;
  // Helpers at work are still listed, but after the free ones. A required level of 0 lets everyone
  // through, and an empty placed function excludes nobody.
  List<Ref<KeCharData>> atWork;
  for (const auto& character : KeDataManager::Instance().SubChars) {
    if (character->AwakenLv < iCharAwaken) continue;
    if (placed && placed(character->CharId)) continue;
    (Jobs().IsAlbaByCharId(character->CharId) ? atWork : free).push_back(character);
  }
  m_listAwakenSubChar = free;
  m_listAwakenSubChar.Append(atWork);

  m_goNoneSubChar->SetActive(m_listAwakenSubChar.empty());
  if (m_listAwakenSubChar.empty()) return m_ScvSubChar->ClearCells();
  m_ScvSubChar->SetItems(m_listAwakenSubChar.Count(),
                         Guarded([this](int index, Handle<Node> cell) { OnUpdateSubChar(index, cell); }));
}

void KeUIAlbaSubCharList::OnUpdateSubChar(int index, Handle<Node> cell) {
  const auto icon = cell->Get<KeUISIconSubChar>();
  if (!icon || !m_listAwakenSubChar.HasIndex(index)) return;
  const auto character = m_listAwakenSubChar[index];
  icon->SetIconSubChar(character);
  // A cell may have shown another helper before. Its old tap goes first, so one who can't be sent
  // doesn't keep the tap of the helper shown there earlier.
  icon->ClearOnClick();
  if (!icon->IsDisableAlba()) icon->SetOnClick(Guarded([this, character] { OnBtnSubCharIcon(character); }));
  if (m_tableAlba) icon->SetAlbaGreatSuccess(m_tableAlba);
  icon->SetAlba();
}

void KeUIAlbaSubCharList::OnBtnSubCharIcon(Ref<KeCharData> character) {
  if (!character || character->CharId == 0 || !m_uiAlbaSubCharIcon) return;
  // SetSubChar closes this list, so the slot is held in a local for the callback that follows.
  // SetSubChar doesn't make that call itself.
  const auto slot = m_uiAlbaSubCharIcon;
  slot->SetSubChar(character);
  if (slot->OnUpdatedChar) slot->OnUpdatedChar();
}

}  // namespace kest
