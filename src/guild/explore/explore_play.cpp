/*
 * Drives the screen on which members play a running exploration, with one row for each member, a
 * shared score gauge and the player's own buttons. KeUIExplorePlay holds the counts, the cool-down
 * and the requests; KeUISExplorePlayInfo draws one member and acts out a play. Init must set the
 * row and an empty play record before the view is drawn. Afterwards, answers to the player's own
 * requests and pushed plays of others both update the shared data or the rows, then run
 * UpdateStatus, which works out the buttons from scratch. A new result reaches a row through
 * UpdateUserInfo, which finds or adds the row and starts its animation.
 */
#include "guild/explore/explore_play.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/explore_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "guild/explore/explore_bg_scroll.h"
#include "guild/explore/explore_main.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/explore.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kPlayerCell[] = "Explore/Explore_PlayerCell";
constexpr int kLeftText = 2003487;
// Indexed by result kind less one, so kinds 1 to 3 have a text and any other kind shows none.
constexpr int kResultTexts[] = {2001371, 2001372, 2002391};
constexpr int kRunningTitle = 2001512;
constexpr int kFinishTitle = 2001684;
constexpr int kPlaysText = 2002111;
constexpr int kEndedText = 2001513;
constexpr int kRemainText = 2001534;
constexpr int kForceCloseText = 2003498;
constexpr int kScoreFullText = 2002383;
constexpr int kGaugeText = 2000132;
// Seconds between two redraws of the cool-down number and its ring.
constexpr double kCoolTick = 0.1;
// The moving gauge goes a hundredth a frame while its number counts up by one.
constexpr float kGaugeStep = 0.01F;
constexpr char kBackgroundPath[] = "Explore/Explore_BG_";
// Rows past the last background walk on it too.
constexpr int kBackgrounds = 9;
// How long her figure cheers or stumbles before the score moves on.
constexpr double kResultSeconds = 1.2;

void SetTextIfAny(const Handle<Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

// The paid play after those already bought; none past the ladder, or for a count that makes no sense.
Ref<KeTableExploreExtraPlayData> NextExtraPlay(const UserExploreProto& user) {
  // The largest int is refused too, because adding one to it below would overflow.
  if (user.extra_play_cnt < 0 || user.extra_play_cnt >= std::numeric_limits<int>::max()) return nullptr;
  return Tables().ExploreExtraPlay()[user.extra_play_cnt + 1];
}

}  // namespace

KEST_REGISTER(KeUISExplorePlayInfo, KeAssetUI) {
  KEST_FIELDS(m_txName, m_txDamage, m_txDeltaScore, m_txRewardMsg, m_txResultMsg, m_goMyTagBG, m_goMyFrame,
              m_goOtherFrame);
  // A cell may come without these two, so LoadBackground and LoadCharacter check them before use.
  KEST_OPTIONAL_FIELDS(m_trCharSD, m_trBg);
}

void KeUISExplorePlayInfo::OnUnload() {
  // Stopped before the figure is put back, since the routine would otherwise wake up after its
  // wait and work on a cell that is no longer shown.
  m_result.Stop();
  ClearCharacter();
  m_memberProto = nullptr;
}

void KeUISExplorePlayInfo::LoadBackground(int tableID) {
  if (!m_trBg) return;
  KeAssetManager::Instance().PutAssetChild(m_trBg);
  // The id is held between 1 and the last background: 0 gives 1, 4 stays 4 and 12 gives 9.
  const std::string path = kBackgroundPath + std::to_string(std::min(std::max(tableID, 1), kBackgrounds));
  m_Scroll = KeAssetManager::Instance().GetAsset<KeUISExploreBgScroll>(EAssetType::UI, path, m_trBg);
  if (m_Scroll) m_Scroll->Init(true);
}

// Gives the figure back and forgets what belonged to it. The skeleton handle points into that
// figure, so the two are cleared together.
void KeUISExplorePlayInfo::ClearCharacter() {
  if (m_goLoadCharSD) KeAssetManager::Instance().PutBack(EAssetType::SDCharacter, m_goLoadCharSD);
  m_goLoadCharSD = nullptr;
  m_spineAni_SD = nullptr;
  tableChar = nullptr;
}

// Goes from the portrait to its character and its show row, whose Sd names the figure to load. The
// old figure is put away first, so a missing row or name leaves the place empty and not with
// somebody else's figure.
void KeUISExplorePlayInfo::LoadCharacter(int portraitId) {
  ClearCharacter();
  const auto& tables = KeTableManager::Instance();
  const auto portrait = tables.Portrait()[portraitId];
  if (!portrait || !m_trCharSD) return;
  // Set before the show row is checked; PlayResult and Walk read the job from it to choose a clip.
  tableChar = tables.Character()[portrait->Char];
  const auto show = tables.CharShow()[portrait->Show];
  if (!show || show->Sd.empty()) return;
  m_goLoadCharSD = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, show->Sd, m_trCharSD);
  if (!m_goLoadCharSD) return;
  m_spineAni_SD = m_goLoadCharSD->GetInChildren<Skeleton>(Include::Inactive);
  Walk(true);
}

// Keeps the ground and the figure in step: both move or both stand. The standing clip depends on
// the character's job, the walking one does not, and without a character the job is JT_NONE.
void KeUISExplorePlayInfo::Walk(bool walking) {
  if (m_Scroll) m_Scroll->SetScrollMove(walking);
  if (!m_spineAni_SD) return;
  if (walking) return KeCharAnim::SetSkelAnimation(m_spineAni_SD, EBattleActorSDAni::MoveNormal, true);
  const JobType job = tableChar ? static_cast<JobType>(tableChar->JobType) : JobType::JT_NONE;
  KeCharAnim::SetSkelAnimation(m_spineAni_SD, EBattleActorSDAni::Idle_1, job, true);
}

bool KeUISExplorePlayInfo::IsMatch(std::int64_t userID) const {
  // A row with no member yet matches nobody.
  return m_memberProto && m_memberProto->member_idx == userID;
}

void KeUISExplorePlayInfo::SetExploreInfo(int tableID, Ref<ExploreMemberProto> memberProto, bool isMyData,
                                          int initScore) {
  m_bMyData = isMyData;
  SetActiveIfAny(m_goMyTagBG, isMyData);
  SetActiveIfAny(m_goMyFrame, isMyData);
  SetActiveIfAny(m_goOtherFrame, !isMyData);
  // A result still waiting from the row's earlier member would write its score over the new texts.
  m_result.Stop();
  LoadBackground(tableID);
  ClearCharacter();
  m_iDeltaScore = 0;
  m_memberProto = memberProto ? memberProto : Share(ExploreMemberProto{});
  // kOwnScore means the score in the member's record. UpdateUserInfo passes 0 for a row it has
  // just added, so that the whole score then counts as gained: a record of 120 starts at 0 and
  // shows +120.
  m_iCurScore = initScore == kOwnScore ? m_memberProto->score : initScore;
  // Another member without a portrait gets a text in place of the score; the player's own row
  // shows the number even then.
  SetTextIfAny(m_txDamage,
               m_memberProto->portrait_id != 0 || isMyData ? ToNumberString(m_iCurScore) : GetString(kLeftText));
  std::string name = KeUIUtils::PlayerText(m_memberProto->user_name);
  // The placeholder row made before the first play carries just an index, so the name comes from
  // the player's own data.
  if (name.empty() && isMyData) name = Data().User->Name.Value();
  SetTextIfAny(m_txName, name);
  SetTextIfAny(m_txDeltaScore, "");
  SetTextIfAny(m_txRewardMsg, "");
  SetTextIfAny(m_txResultMsg, "");
  LoadCharacter(isMyData ? Data().User->PortraitId.Value() : m_memberProto->portrait_id);
}

// Takes over the new score at once but leaves drawing it to PlayResult, after the figure has
// acted. From 300 to 450, the delta is 150 while the row still reads 300 for the length of the
// wait.
void KeUISExplorePlayInfo::PlayMoveAnimation(int score, int titleID, const std::string& strMsg) {
  // If an earlier result is still waiting, its score is drawn now, before m_iCurScore is
  // overwritten. A play to 450 followed quickly by one to 500 thus shows 450 first and then a gain
  // of 50.
  UpdateScoreView();
  m_iDeltaScore = score - m_iCurScore;
  m_iCurScore = score;
  SetTextIfAny(m_txRewardMsg, strMsg);
  // A find can bring a reward without moving the score, so a reward text alone counts as success.
  // No change and no text is a miss.
  m_bResultSuccess = m_iDeltaScore != 0 || !strMsg.empty();
  m_iResultKind = titleID;
  const bool known = titleID >= 1 && titleID <= static_cast<int>(std::size(kResultTexts));
  SetTextIfAny(m_txResultMsg, known ? GetString(kResultTexts[titleID - 1]) : "");
  // PlayResult reads the members after its wait, so two of them running at once would both show
  // the latest result.
  m_result.Stop();
  m_result = StartRoutine(PlayResult());
}

Routine KeUISExplorePlayInfo::PlayResult() {
  // The ground stops for the result; Walk at the end sets it moving again together with the
  // figure.
  if (m_Scroll) m_Scroll->SetScrollMove(false);
  if (m_spineAni_SD) {
    const JobType job = tableChar ? static_cast<JobType>(tableChar->JobType) : JobType::JT_NONE;
    const auto clip = m_bResultSuccess ? EBattleActorSDAni::Win : EBattleActorSDAni::Damage;
    KeCharAnim::SetSkelAnimation(m_spineAni_SD, clip, job, false);
  }
  // The old score stays until the figure has shown how it went.
  co_await Delay(kResultSeconds);
  PlayResultVoice();
  // Without a gain the text is emptied, which also removes the plus of an earlier play.
  SetTextIfAny(m_txDeltaScore, m_iDeltaScore >= 1 ? GetString("+{$0}", ToNumberString(m_iDeltaScore)) : "");
  if (m_txDamage) m_txDamage->SetText(ToNumberString(m_iCurScore));
  Walk(true);
}

// A plain success cheers, a great one or an amazing find cheers louder, and a miss sighs.
void KeUISExplorePlayInfo::PlayResultVoice() const {
  using enum ExploreResultType;
  std::optional<ExploreResultType> result;
  // The miss is tested first and outranks the kind: kind 2 with no gain and no reward text still
  // gives FAIL. A success of an unknown kind stays silent.
  if (!m_bResultSuccess) {
    result = FAIL;
  } else if (m_iResultKind == 1) {
    result = SUCCESS;
  } else if (m_iResultKind == 2 || m_iResultKind == 3) {
    result = SUCCESS_EX;
  }
  if (!result) return;
  const auto row = Tables().ExploreVoice().Find([&](const auto& voice) { return voice->Result == *result; });
  // A result without a row, or with an empty voice, plays nothing.
  if (row && !row->Voice.empty()) KeSoundManager::PlayTalkAsync(row->Voice, /*bAllowDup=*/true);
}

void KeUISExplorePlayInfo::UpdateScoreView() {
  if (m_txDamage) m_txDamage->SetText(ToNumberString(m_iCurScore));
}

KEST_REGISTER(KeUIExplorePlay, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_txScore, m_slScore, m_txMyScore, m_txPlayCount, m_txDisable, m_txCool, m_imgCool,
              m_txEndTime, m_btnPlay, m_goDia, m_btnPlayDisable, m_goCool, m_btnCloseExplore, m_goRewardDesc,
              m_trMemberList);
  KEST_HANDLERS(OnBtnPlay, OnBtnCloseExplore, OnBtnClose);
}

void KeUIExplorePlay::Init(int tableId, bool bProceeding) {
  m_bProceeding = bProceeding;
  tableExplore = Tables().Explore()[tableId];
  // The empty record lets UpdateStatus and OnBtnPlay read the counts before the server has sent
  // any.
  userData = Share(UserExploreProto{});
}

void KeUIExplorePlay::OnStart() {
  KeUIWindow::OnStart();
  // The other members' plays, by push, as the picnic's data took them.
  KeDataManager::Instance().Events->ExplorePlayed.Subscribe(this, [this](const KeDataEvents::ExplorePlays& plays) {
    // The subscription is made once at start and does not depend on the window being open, so
    // plays can arrive while there is nothing to draw.
    if (!IsOpened()) return;
    if (plays.isOther) return ForceClose();
    // A push carries no reward text, so a row judges success here by the score alone.
    for (const auto& member : plays.members) UpdateUserInfo(member, plays.metaId, "");
    // The gauge moves gradually for pushed plays, whereas the player's own play and the first load
    // set it directly.
    if (plays.scoreMoved) UpdateSlider(/*bDirect=*/false);
    Refresh();
  });
}

void KeUIExplorePlay::OnSetupView() {
  // Draws a complete empty state first, so the window shows no rows or numbers of an earlier
  // exploration while the details are on their way.
  ResetView();
  if (m_bProceeding) ExploreDetailAsync();
}

void KeUIExplorePlay::Refresh() { UpdateStatus(); }

void KeUIExplorePlay::ResetView() {
  for (const auto& node : {m_btnPlay, m_btnPlayDisable, m_goCool, m_btnCloseExplore, m_goRewardDesc}) {
    SetActiveIfAny(node, false);
  }
  InitUserInfo(nullptr, {});
  UpdateStatus();
  UpdateSlider();
  UpdateMyRecord(0);
}

// Rebuilds the list with the player's own row first. Members of the list that carry her index are
// skipped, since two rows with one index would leave the second without updates: UpdateUserInfo
// stops at the first match.
void KeUIExplorePlay::InitUserInfo(Ref<ExploreMemberProto> myInfo, const List<Ref<ExploreMemberProto>>& guildInfoList) {
  if (!m_trMemberList) return;
  KeAssetManager::Instance().PutAssetChild(m_trMemberList);
  const std::int64_t self = Data().User->UserIdx;
  const int tableId = tableExplore ? tableExplore->Id : 0;
  const auto add = [&](Ref<ExploreMemberProto> member, bool mine) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISExplorePlayInfo>(EAssetType::UI, kPlayerCell, m_trMemberList);
    if (cell) cell->SetExploreInfo(tableId, member, mine, KeUISExplorePlayInfo::kOwnScore);
  };
  // Her row is there before her first play, so that her play finds it.
  add(myInfo ? myInfo : Share(ExploreMemberProto{.member_idx = self}), true);
  for (const auto& member : guildInfoList) {
    if (member && member->member_idx != self) add(member, false);
  }
}

// Works out buttons, texts and timers anew from the shared data, the play record and the clock. It
// can therefore be called after any change, and the timers call it too when they run out.
void KeUIExplorePlay::UpdateStatus() {
  using enum EExploreStatus;
  const auto ing = Data().Explore->Ing;
  const EExploreStatus status = Data().Explore->GetStatus(ing);
  // Dropped on each call and started again at the end if still needed, so there is never a second
  // ticker.
  m_coolDown.Dispose();
  for (const auto& node : {m_btnPlay, m_btnPlayDisable, m_goCool, m_btnCloseExplore, m_goRewardDesc}) {
    SetActiveIfAny(node, false);
  }
  SetTextIfAny(m_txTitle, GetString(status == Finish ? kFinishTitle : kRunningTitle));
  const bool staff = Data().User->IsGuildStaff();
  const DateTime now = KeTime::NowOnServerTimeZone();
  // The clock is checked as well as the status, so no play is offered once the end time has been
  // reached, even if the status still says InProgress.
  const bool ended = !ing || status != InProgress || now >= KeTime::ConvertToLocalTime(ing->EndAt);
  if (ended) {
    // Staff can close an ended exploration only while there is one to close; the others see the
    // reward description instead.
    SetActiveIfAny(m_btnCloseExplore, staff && ing);
    SetActiveIfAny(m_goRewardDesc, !staff);
    SetTextIfAny(m_txEndTime, GetString(kEndedText));
    return;
  }
  // During the cool-down neither play button shows, and the counts are left for the call that
  // follows it.
  const bool cooling = nextUserCoolAt > now;
  SetActiveIfAny(m_goCool, cooling);
  if (!cooling) {
    const auto& constants = *Tables().GameConstant();
    const auto extra = NextExtraPlay(*userData);
    // Free plays come first, then the paid ladder, and m_btnPlayDisable shows when both are used
    // up. With 5 free plays and 2 made, the text gets 3 and 5; after the fifth, it becomes the
    // price of the next paid play.
    const bool freePlay = userData->play_cnt < constants.ExplorePlayCnt;
    SetActiveIfAny(m_btnPlay, freePlay || extra);
    SetActiveIfAny(m_goDia, !freePlay && extra);
    if (freePlay) {
      SetTextIfAny(m_txPlayCount,
                   GetString(kPlaysText, constants.ExplorePlayCnt - userData->play_cnt, constants.ExplorePlayCnt));
    } else if (extra) {
      SetTextIfAny(m_txPlayCount, ToNumberString(extra->CostDia));
    } else {
      SetTextIfAny(m_txDisable, GetString(kPlaysText, 0, userData->extra_play_cnt));
      SetActiveIfAny(m_btnPlayDisable, true);
    }
  }
  const DateTime end = KeTime::ConvertToLocalTime(ing->EndAt);
  // This method runs often while an exploration is open, so the earlier countdown is replaced and
  // not joined by another.
  m_endCountdown.Dispose();
  m_endCountdown = KeObservable::CountdownTimer(end).Subscribe(
      this,
      [this, end](std::int64_t) {
        SetTextIfAny(m_txEndTime, GetString(kRemainText, KeUIUtils::ConvertRemainDateTime(end)));
      },
      Guarded([this] { UpdateStatus(); }));
  if (cooling) StartCoolDown();
}

void KeUIExplorePlay::StartCoolDown() {
  // The ring is measured against the time left at this call. If 4 seconds were left then and 1 is
  // left now, it is filled to 0.25.
  totalSec = (nextUserCoolAt - KeTime::NowOnServerTimeZone()).TotalSeconds();
  m_coolDown = Interval(kCoolTick).Subscribe(this, [this] {
    const double remaining = (nextUserCoolAt - KeTime::NowOnServerTimeZone()).TotalSeconds();
    if (remaining < 0) {
      // The time has passed, so UpdateStatus no longer finds a cool-down. It disposes this ticker
      // and brings the play button back, and nothing more may be drawn from here.
      UpdateStatus();
      return;
    }
    SetTextIfAny(m_txCool, ToNumberString(remaining, "F02"));
    // A start with no time left would otherwise divide by zero.
    if (m_imgCool && totalSec > 0) m_imgCool->SetFillAmount(static_cast<float>(remaining / totalSec));
  });
}

void KeUIExplorePlay::SetScoreText(int score) {
  const int target = tableExplore ? tableExplore->Score : 0;
  SetTextIfAny(m_txScore, GetString(kGaugeText, ToNumberString(score), ToNumberString(target)));
}

// Sets the gauge straight to the score, or hands over to PlaySlider when bDirect is false and
// there is a gauge. A running animation is stopped in both cases, because it would keep writing
// its own values over the new ones.
void KeUIExplorePlay::UpdateSlider(bool bDirect) {
  const auto ing = Data().Explore->Ing;
  const int score = ing ? ing->Score.Value() : 0;
  m_playSlider.Stop();
  if (!bDirect && m_slScore) {
    m_playSlider = StartRoutine(PlaySlider(score));
    return;
  }
  oldScoreValue = score;
  SetScoreText(score);
  const int target = tableExplore ? tableExplore->Score : 0;
  if (m_slScore && target > 0) {
    // The share is capped at a full gauge and scaled to the slider's range: 300 of 1200 gives a
    // quarter of MaxValue, and 1500 of 1200 gives all of it. Without a goal above 0, the gauge is
    // left as it is.
    m_slScore->SetValueSilently(std::min(1.0f, static_cast<float>(score) / target) * m_slScore->MaxValue());
  }
}

Routine KeUIExplorePlay::PlaySlider(int value) {
  const int target = tableExplore ? tableExplore->Score : 0;
  // Past the goal the gauge is full, so the count-up stops there.
  const float goal = target > 0 ? std::min(1.0F, static_cast<float>(value) / static_cast<float>(target)) : 0.0F;
  const float scale = m_slScore->MaxValue();
  // Starts from where the gauge stands, as a share of its range, so an animation that was cut
  // short continues from there.
  float position = scale > 0 ? m_slScore->Value() / scale : 0.0F;
  while (true) {
    // The number counts frames and is not tied to the gauge, so the last step sets both to their
    // exact values. From 0.20 to 0.25, the number rises by about six and then jumps to the score.
    // A gauge already past the goal gets there at once. The test is for strictly more, so with a
    // full goal the position runs past 1 and the drawn value below is capped.
    if (position > goal) {
      m_slScore->SetValueSilently(goal * scale);
      oldScoreValue = value;
      SetScoreText(value);
      co_return;
    }
    m_slScore->SetValueSilently(std::min(1.0F, position) * scale);
    SetScoreText(oldScoreValue);
    position += kGaugeStep;
    ++oldScoreValue;
    co_await NextFrame();
  }
}

// Looks for the member's row by index and animates it. A member who joins in while the screen is
// open has none yet, so one is added.
void KeUIExplorePlay::UpdateUserInfo(Ref<ExploreMemberProto> userInfo, int metaID, const std::string& strReward) {
  if (!userInfo || !m_trMemberList) return;
  for (const auto& child : m_trMemberList->Children()) {
    const auto cell = child->Get<KeUISExplorePlayInfo>();
    if (cell && cell->IsMatch(userInfo->member_idx)) return cell->PlayMoveAnimation(userInfo->score, metaID, strReward);
  }
  const auto cell =
      KeAssetManager::Instance().GetAsset<KeUISExplorePlayInfo>(EAssetType::UI, kPlayerCell, m_trMemberList);
  if (!cell) return;
  // Never marked as the player's own, because InitUserInfo has already made that row. The start
  // score of 0 makes the first play count as a gain.
  cell->SetExploreInfo(tableExplore ? tableExplore->Id : 0, userInfo, false, 0);
  cell->PlayMoveAnimation(userInfo->score, metaID, strReward);
}

void KeUIExplorePlay::UpdateMyRecord(int score) { SetTextIfAny(m_txMyScore, ToNumberString(score)); }

void KeUIExplorePlay::ForceClose() {
  // The ticker and the gauge stop at once, while the window itself stays until the notice is
  // confirmed.
  m_coolDown.Dispose();
  m_playSlider.Stop();
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kForceCloseText), EMessageBox::Ok,
                            Guarded([this] { OnBtnClose(); }));
}

void KeUIExplorePlay::OnBtnPlay() {
  const auto& constants = *Tables().GameConstant();
  if (userData->play_cnt < constants.ExplorePlayCnt) {
    // A free play sends the paid count unchanged, which tells it from a paid one.
    ExplorePlayAsync(userData->extra_play_cnt);
    return;
  }
  const auto extra = NextExtraPlay(*userData);
  if (!extra) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetCost(CostType::DiaFreeFirst, extra->CostDia);
  // The count is raised by the answer, so a refused play keeps its price.
  alert->SetOnConfirm(Guarded([this, next = extra->Id] { ExplorePlayAsync(next); }));
}

void KeUIExplorePlay::OnBtnCloseExplore() { ExploreCloseAsync(); }

void KeUIExplorePlay::OnBtnClose() { Close(); }

Task<> KeUIExplorePlay::ExploreDetailAsync() {
  const auto ing = Data().Explore->Ing;
  if (!ing) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, ExploreDetailReq{ing->Idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Read again after the wait, because the running exploration may have been replaced or removed
  // since the request.
  if (const auto running = Data().Explore->Ing) running->Update(res->explore_ing);
  // An answer without a record keeps the present one, as UpdateStatus needs it to be there.
  if (res->user_explore) userData = res->user_explore;
  if (!context.IsValid()) co_return;
  // What the answer brought is stored by now, so buttons, gauge, rows and own record are drawn
  // from the same state.
  UpdateStatus();
  UpdateSlider();
  InitUserInfo(res->my_member, res->member_list);
  UpdateMyRecord(res->my_member ? res->my_member->score : 0);
}

Task<> KeUIExplorePlay::ExplorePlayAsync(int extraCnt) {
  const auto ing = Data().Explore->Ing;
  if (!ing) co_return;
  // ing is held across the wait, so the answer is applied to the exploration that was played, even
  // if another has become the running one.
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ExplorePlayReq{.explore_idx = ing->Idx, .extra_play_cnt = extraCnt});
  // The message is extra; a full score then leaves with the other failures, so it starts no
  // cool-down and changes no count.
  if (result == KTResult::KTR_EXPLORE_SCORE_FULL) KeUIUtils::DrawLineMsg(GetString(kScoreFullText));
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Counted from the arrival of the answer, and set before UpdateStatus, which would otherwise
  // show the play button again at once.
  nextUserCoolAt =
      KeTime::NowOnServerTimeZone() + TimeSpan::FromSeconds(Tables().GameConstant()->ExplorePlayCoolTimeSec);
  for (const auto& change : res->user_explore_change_list) {
    // If several changes carry a record, the last one stays.
    if (change && change->user_explore_change_update) userData = change->user_explore_change_update->user_explore;
  }
  if (!userData) userData = Share(UserExploreProto{});
  Data().Explore->UpdateByIdx(ing->Idx, res->explore_change_list);
  // Applied before the window is checked, so the gains reach the player's data even when she has
  // left. The messages become the reward text of her row.
  const std::string gain = KeUserDataChangeset::New(res->change_list)->Apply()->GetPlusDeltaMessages();
  if (!context.IsValid()) co_return;
  UpdateStatus();
  UpdateSlider();
  for (const auto& change : res->explore_change_list) {
    const auto update = change ? change->explore_change_member_update : nullptr;
    if (!update || !update->update_member) continue;
    // The gain text matters beyond its wording: with an unchanged score it is what makes the row
    // act out a success.
    UpdateUserInfo(update->update_member, res->meta_id, gain);
    UpdateMyRecord(update->update_member->score);
  }
}

Task<> KeUIExplorePlay::ExploreCloseAsync() {
  const auto ing = Data().Explore->Ing;
  if (!ing) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ExploreCloseReq{ing->Idx}, /*skipFallbackErrorPopup=*/true);
  // Another member of staff may have closed it first; the window should go away then too.
  if (result != KTResult::KTR_SUCCESS && result != KTResult::KTR_EXPLORE_ALREADY_CLOSE) {
    KeServerErrorCode::ErrorCode(result);
    co_return;
  }
  // Closes by type through the manager and not through this window, so no check of the context
  // comes before it.
  KeUIManager::Instance().CloseIfOpen<KeUIExplorePlay>();
}

}  // namespace kest
