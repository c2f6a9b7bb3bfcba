/*
 * Runs the guild hall: it chooses between the join panel and the member panel, dresses the
 * buildings, and opens the window behind each one. UpdateGuildMainView makes that choice on setup,
 * and again from Refresh when membership no longer matches the panel shown. For a member it puts a
 * tag on each building; a tag counts down to the end of its own schedule and decides for itself
 * what follows. Tags and hall share the schedule times in the data manager, and a raid tag calls
 * back into the hall to change the raid picture. The hall also shows the top contributors as
 * figures and lets those with an introduction show it in turn.
 */
#include "guild/hall/guild_main.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/guild/land_war_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "guild/donate/guild_donate.h"
#include "guild/explore/explore_bg_scroll.h"
#include "guild/explore/explore_main.h"
#include "guild/hall/guild_scenery.h"
#include "guild/join/guild_join.h"
#include "guild/land_war/land_war_main.h"
#include "guild/member/guild_member.h"
#include "guild/raid/guild_raid_main.h"
#include "guild/tournament/guild_battle32_main.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/messages/message_line.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kFirstVisitText = 2001537;
constexpr int kBattleRoundOverText = 2000943;
constexpr int kLandWarReadySuffix = 2001939;
constexpr int kLandWarBattleSuffix = 2001938;
constexpr int kExploreSuffix = 2001929;
// The suffix of the round that comes next, from the opening round on.
constexpr int kFirstRoundSuffix = 2001932;
constexpr int kRaidSuffix = 2001940;
constexpr char kBuildingTag[] = "Guild/Guild_BuildingTag";

// The images that change with the guild's results.
enum DynamicBuilding { kLandWarBuilding, kTournamentFlag, kRaidBuilding };
// Grades 0 to 3 have a building picture of their own; UpdateBuildings draws others as 0.
constexpr int kLandWarGrades = 4;

// A result of 0 means the type has no name here, and SetBuildingName then leaves the label as it
// was.
constexpr int NameOf(GuildBuildingType type) {
  switch (type) {
    case GuildBuildingType::LANDWAR: return 2001445;
    case GuildBuildingType::SHOP: return 2000809;
    case GuildBuildingType::EXPLORE: return 2001503;
    case GuildBuildingType::BATTLE: return 2000908;
    case GuildBuildingType::DONATE: return 2000681;
    case GuildBuildingType::RAID: return 2001921;
    default: return 0;
  }
}

// A Unix time, as a date on the server's clock.
DateTime OnServerClock(std::int64_t unixSeconds) { return KeTime::ConvertToLocalTime(double(unixSeconds)); }

}  // namespace

KEST_REGISTER(KeUISGuildBuildingTag, KeAssetUI) {
  KEST_FIELDS(m_txtBuildingName, m_txtRemainTime);
  KEST_OPTIONAL_FIELDS(m_goBetaObj);
}

void KeUISGuildBuildingTag::SetBuildingName(int type) {
  // The time stays hidden until UpdateSchedule finds that this type of building has a schedule.
  m_txtRemainTime->SetActive(false);
  m_BuildingType = static_cast<GuildBuildingType>(type);
  if (const int name = NameOf(m_BuildingType)) m_txtBuildingName->SetText(GetString(name));
  SetActiveIfAny(m_goBetaObj, false);
}

void KeUISGuildBuildingTag::OnEnable() { UpdateSchedule(); }

// A hidden tag stops ticking; OnEnable starts it again from the current data, so nothing is lost
// in between.
void KeUISGuildBuildingTag::OnDisable() { m_Countdown.Dispose(); }

void KeUISGuildBuildingTag::UpdateSchedule() {
  // An inactive tag must not start a countdown, since OnDisable has already had its turn to stop
  // one. OnEnable catches up later.
  if (!IsActiveAndEnabled()) return;
  switch (m_BuildingType) {
    case GuildBuildingType::LANDWAR:
    case GuildBuildingType::EXPLORE:
    case GuildBuildingType::BATTLE:
    case GuildBuildingType::RAID:
      m_txtRemainTime->SetActive(true);
      RunSchadule();
      break;
    default: break;
  }
}

void KeUISGuildBuildingTag::RunSchadule() {
  // The old countdown goes first, because some branches below start no new one and it would go on
  // writing to the label.
  m_Countdown.Dispose();
  const KeDataManager& data = KeDataManager::Instance();
  switch (m_BuildingType) {
    case GuildBuildingType::LANDWAR:
      m_txtRemainTime->SetActive(true);
      UpdateLandWarData();
      break;
    case GuildBuildingType::EXPLORE:
      m_txtRemainTime->SetActive(!data.GuildExploreClosed);
      if (!data.GuildExploreClosed) UpdateRemainTime(data.GuildExploreEndAt, kExploreSuffix);
      break;
    case GuildBuildingType::BATTLE: {
      // Only rounds from RoundReady to RoundFinal have a time to count to; outside them the label
      // is hidden. The suffix texts follow one another, so a round value of 3 within that range
      // reads text 2001932 + 3 - 1 = 2001934.
      const int round = static_cast<int>(data.GuildNextRoundType);
      const bool counts = round >= static_cast<int>(GuildWarRoundType::RoundReady) &&
                          round <= static_cast<int>(GuildWarRoundType::RoundFinal);
      m_txtRemainTime->SetActive(counts);
      if (counts) UpdateRemainTime(data.GuildNextRoundReadyAt, kFirstRoundSuffix + round - 1);
      break;
    }
    case GuildBuildingType::RAID:
      m_txtRemainTime->SetActive(true);
      if (const auto hall = KeUIManager::Instance().FindByClass<KeUIGuildMain>()) hall->UpdateRaidButton();
      UpdateRemainTime(data.GuildRaidEndAt, kRaidSuffix);
      break;
    default: break;
  }
}

void KeUISGuildBuildingTag::UpdateLandWarData() {
  m_Countdown.Dispose();
  KeLandWarData& landWar = *KeDataManager::Instance().LandWar;
  // NextUpdateTime and the current round are read just after this call, so it has to come first.
  landWar.CalcNextRoundTime();
  const bool ready = landWar.CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_READY;
  UpdateRemainTime(landWar.NextUpdateTime.Value(), ready ? kLandWarReadySuffix : kLandWarBattleSuffix);
}

void KeUISGuildBuildingTag::UpdateRemainTime(std::int64_t endTime, int postStringID) {
  UpdateRemainTime(OnServerClock(endTime), postStringID);
}

void KeUISGuildBuildingTag::UpdateRemainTime(DateTime endAt, int postStringID) {
  m_EndAt = endAt;
  m_PostStringId = postStringID;
  // Fills the label at once, rather than after the first second, and deals straight away with an
  // end that has already passed.
  Tick();
  // Once a second, for as long as the tag shows.
  m_Countdown = Interval(1).Subscribe(this, [this] { Tick(); });
}

void KeUISGuildBuildingTag::Tick() {
  // The end itself counts as over: with no time left the countdown stops and OnCountdownEnd takes
  // over. A text id of 0 means no suffix.
  if (m_EndAt > KeTime::NowOnServerTimeZone()) {
    const std::string suffix = m_PostStringId != 0 ? GetString(m_PostStringId) : "";
    return m_txtRemainTime->SetText(KeUIUtils::ConvertRemainDateTime(m_EndAt) + suffix);
  }
  m_Countdown.Dispose();
  OnCountdownEnd();
}

// Decides what the tag shows once its time is up: the land war starts on its next phase, the
// battle keeps a closing text, and the others hide the time. For the raid, the hall's picture
// changes as well.
void KeUISGuildBuildingTag::OnCountdownEnd() {
  switch (m_BuildingType) {
    // The land war goes round its phases without end.
    case GuildBuildingType::LANDWAR: return UpdateLandWarData();
    case GuildBuildingType::BATTLE: return m_txtRemainTime->SetText(GetString(kBattleRoundOverText));
    case GuildBuildingType::RAID:
      if (const auto hall = KeUIManager::Instance().FindByClass<KeUIGuildMain>()) hall->UpdateRaidButton();
      break;
    default: break;
  }
  m_txtRemainTime->SetActive(false);
}

KEST_REGISTER(KeUIGuildMain, KeUIMain) {
  KEST_FIELDS(m_trSubGuildPos, m_trBuildingGroup, m_trBgRoot, m_trCharPos, m_UISGuildMember, m_UISGuildJoin);
  KEST_OPTIONAL_FIELDS(m_trBG, m_imgDynamicBuilding, m_GuildBGScv, m_trBuildingTagRoot);
  KEST_HANDLERS(OnBtnLandWar, OnBtnGuildShop, OnBtnGuildBattle, OnBtnGuildDonate, OnBtnGuildRaid, OnBtnGuildExplore,
                PicnicNewMark, Disable);
}

void KeUIGuildMain::OnStart() {
  KeUIMain::OnStart();
  RefreshOn(Data().Events->GuildChanged);
  // Closing destroys the figures and returns the tags. The tag list must be emptied with them, or
  // ShowBuildingGroup would take it for a finished set and make no tags at the next opening.
  OnCloseAsObservable().Subscribe(this, [this] {
    RemoveSpawnSDChar();
    for (const auto& anchor : m_trBuildingTagRoot) KeAssetManager::Instance().PutAssetChild(anchor, true);
    m_BuildingTagList.clear();
    SetActiveIfAny(m_UISGuildMember, false);
    SetActiveIfAny(m_UISGuildJoin, false);
  });
}

void KeUIGuildMain::OnSetupView() {
  Data().Events->GuildHallOpened.OnNext();
  // Without a guild there is no building to go to, so a waiting shortcut is dropped.
  if (!Data().User->IsGuildMember()) m_eShortCutIndex = EBuildingType::NONE;
  // Has to run before UpdateGuildMainView, which resets the shortcut to NONE.
  if (m_GuildBGScv) m_GuildBGScv->MoveBuilding(static_cast<int>(m_eShortCutIndex));
  if (const auto sky = m_trBG ? m_trBG->Get<KeUISExploreBgScroll>() : nullptr) sky->Init(true);
  UpdateGuildMainView();
}

void KeUIGuildMain::OnActivateWindow() {
  if (m_UISGuildMember && m_UISGuildMember->IsActive()) m_UISGuildMember->ShowMainIfNone();
}

void KeUIGuildMain::UpdateGuildMainView() {
  KeUserData& user = *Data().User;
  if (!user.IsGuildMember()) {
    SetActiveIfAny(m_UISGuildMember, false);
    m_UISGuildJoin->SetActive(true);
    m_UISGuildJoin->Init();
    ShowBuildingGroup(false);
    return;
  }

  if (!user.TodayGuildLoginRewarded.Value()) {
    // Marked here without waiting for the server, so that a second pass through this method does
    // not greet her again.
    user.TodayGuildLoginRewarded.Set(true);
    m_FirstVisitLine = KeUIUtils::NewLineMsg();
    if (m_FirstVisitLine) m_FirstVisitLine->SetLineMsg(GetString(kFirstVisitText));
  }
  SetActiveIfAny(m_UISGuildJoin, false);
  m_UISGuildMember->SetActive(true);
  m_UISGuildMember->Init();
  UpdateBuildings();
  // The tags must exist before UpdateScheduleTag. A new tag has its time hidden by
  // SetBuildingName, and the schedule update then shows it and starts the countdown.
  ShowBuildingGroup(true);
  UpdateScheduleTag();
  // The shortcut is cleared as it is read, so it opens its building once and a later update of the
  // view does not open it again.
  OpenBuilding(std::exchange(m_eShortCutIndex, EBuildingType::NONE));
}

void KeUIGuildMain::UpdateBuildings() {
  // All three images are needed, since they are reached by index up to kRaidBuilding; with fewer,
  // none is changed.
  if (m_imgDynamicBuilding.Count() <= kRaidBuilding) return;
  const KeUserData& user = *Data().User;
  const int grade = user.LastGuildLandWarGrade;
  // A grade outside 0 to 3 falls back to picture 0: grade 2 loads Guild_Building_2, grade -1 loads
  // Guild_Building_0.
  KeUIUtils::SetImage(Format("SpriteBG/Guild/Guild_Building_{0}", grade >= 0 && grade < kLandWarGrades ? grade : 0),
                      m_imgDynamicBuilding[kLandWarBuilding]);
  KeUIUtils::SetImage(Format("SpriteBG/Guild/Guild_Flag_0{0}", static_cast<int>(user.LastGuildWarWinRoundType) + 1),
                      m_imgDynamicBuilding[kTournamentFlag]);
  UpdateRaidButton();
}

void KeUIGuildMain::UpdateRaidButton() {
  if (m_imgDynamicBuilding.Count() <= kRaidBuilding) return;
  // Running is judged by the clock alone, so a tag whose countdown has just ended can call this
  // and get picture 1 in place of 2.
  const bool running = OnServerClock(Data().GuildRaidEndAt) > KeTime::NowOnServerTimeZone();
  KeUIUtils::SetImage(Format("SpriteBG/Guild/Guild_Raid_0{0}", running ? 2 : 1), m_imgDynamicBuilding[kRaidBuilding]);
}

void KeUIGuildMain::ShowBuildingGroup(bool isShow) {
  if (!isShow) ClearSpawnSDChar();
  const bool shown = isShow && Data().User->IsGuildMember();
  m_trBuildingGroup->SetActive(shown);
  // The tags are made once for each opening of the hall; later calls only show or hide the group.
  if (!shown || !m_BuildingTagList.empty()) return;
  for (int i = 0; i < m_trBuildingTagRoot.Count(); ++i) {
    const auto tag = KeAssetManager::Instance().GetAsset<KeUISGuildBuildingTag>(EAssetType::UI, kBuildingTag,
                                                                                m_trBuildingTagRoot[i]);
    if (!tag) continue;
    m_BuildingTagList.push_back(tag);
    // The anchor's position is used as the GuildBuildingType, so the anchors must stand in the
    // order of that enum.
    tag->SetBuildingName(i);
  }
}

void KeUIGuildMain::UpdateScheduleTag() {
  for (const auto& tag : m_BuildingTagList) {
    if (tag) tag->UpdateSchedule();
  }
}

void KeUIGuildMain::OpenBuilding(EBuildingType target) {
  switch (target) {
    case EBuildingType::RAID: return OnBtnGuildRaid();
    case EBuildingType::EXPLORE: return OnBtnGuildExplore();
    case EBuildingType::LANDWAR: return OnBtnLandWar();
    default: return;
  }
}

void KeUIGuildMain::Refresh() {
  // An exploration or a war opening moves the buildings' schedules.
  UpdateScheduleTag();
  // Joining or leaving, from whichever window, changes the panel that the hall shows; a joining shows once the guild's
  // own record has come too.
  const bool showsMember = m_UISGuildMember && m_UISGuildMember->IsActive();
  const bool isMember = Data().User->IsGuildMember() && Data().Guild->Idx.Value() != 0;
  if (isMember != showsMember) return UpdateGuildMainView();
  if (m_UISGuildMember && m_UISGuildMember->IsActiveAndEnabled()) {
    m_UISGuildMember->RefreshUI();
    EnableButtons(true);
    // The figures are rebuilt only when the chosen members or their order have changed; otherwise
    // each refresh would restart their introductions. Nulls are left out here as in
    // ShowMemberSDView, so the two lists can be compared.
    std::vector<std::int64_t> walking;
    for (const auto& member : SDMembers()) {
      if (member) walking.push_back(member->member_idx);
    }
    if (walking != m_SDMemberIdxs) ShowMemberSDView();
  } else if (m_UISGuildJoin && m_UISGuildJoin->IsActiveAndEnabled()) {
    m_UISGuildJoin->SetGuildJoin();
    EnableButtons(false);
  }
}

bool KeUIGuildMain::ProcessSelfBackNavigation() {
  if (m_UISGuildMember && m_UISGuildMember->IsActive()) return m_UISGuildMember->ProcessSelfBackNavigation();
  if (m_UISGuildJoin && m_UISGuildJoin->IsActive()) return m_UISGuildJoin->ProcessSelfBackNavigation();
  return false;
}

void KeUIGuildMain::EnableButtons(bool enable) {
  // Inactive buttons are included, so that one shown later already has the right state.
  for (const auto& button : m_trBuildingGroup->GetAllInChildren<Button>(Include::Inactive))
    button->SetInteractable(enable);
}

void KeUIGuildMain::SetCovered(bool covered) {
  EnableButtons(!covered);
  // The greeting of the first visit would otherwise stay up while the hall is covered.
  if (covered && m_FirstVisitLine) m_FirstVisitLine->GetNode()->Destroy();
}

int KeUIGuildMain::GetGuildMemberCnt(GuildGradeType grade) const {
  return m_UISGuildMember ? m_UISGuildMember->GetGuildMemberCnt(grade) : 0;
}

void KeUIGuildMain::SetSearchGuildList(const List<Ref<GuildProto>>& list) {
  if (m_UISGuildJoin) m_UISGuildJoin->SetSearchGuildList(list);
}

void KeUIGuildMain::SetRecommendGuildList(const List<Ref<GuildProto>>& list) {
  if (m_UISGuildJoin) m_UISGuildJoin->SetRecommendGuildList(list);
}

void KeUIGuildMain::PicnicNewMark() {
  if (m_UISGuildMember) m_UISGuildMember->UpdateExploreNewMark();
}

void KeUIGuildMain::Disable() { m_IntroduceCycle.Dispose(); }

void KeUIGuildMain::OnBtnLandWar() {
  // An empty spot list means the land war has not been loaded, so it is requested first. Once
  // there are spots, the window opens at once on the data held.
  if (Data().LandWar->Spots.empty()) {
    LandWarInfoAsync();
    return;
  }
  KeUIManager::Instance().OpenBody<KeUILandWarMain>(KeUILandWarMain::kPath);
}

Task<> KeUIGuildMain::LandWarInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, LandWarInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Stored before the context is checked: the answer is kept even when the context is no longer
  // valid, and only the opening of the window is given up.
  Data().LandWar->Update(res);
  if (!context.IsValid()) co_return;
  KeUIManager::Instance().OpenBody<KeUILandWarMain>(KeUILandWarMain::kPath);
}

void KeUIGuildMain::OnBtnGuildRaid() { GuildRaidInfoAsync(); }

Task<> KeUIGuildMain::GuildRaidInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // As with the land war, the data is applied first and the context decides only whether the
  // window opens.
  ApplyGuildRaidInfo(*res);
  if (!context.IsValid()) co_return;
  KeUIManager::Instance().OpenBody<KeUIGuildRaidMain>(KeUIGuildRaidMain::kPath);
}

void KeUIGuildMain::OnBtnGuildBattle() {
  KeUIManager::Instance().OpenBody<KeUIGuildBattle32Main>(KeDefine::UI_GUILDBATTLE_MAIN);
}

void KeUIGuildMain::OnBtnGuildExplore() {
  KeUIManager::Instance().OpenBody<KeUIExploreMain>(KeDefine::UI_EXPLORE_MAIN, this);
}

void KeUIGuildMain::OnBtnGuildDonate() {
  const auto donate = KeUIManager::Instance().OpenPopup<KeUIGuildDonate>(KeDefine::UI_GUILD_DONATE, this);
  if (donate) donate->Init();
}

void KeUIGuildMain::OnBtnGuildShop() {
  if (m_UISGuildMember) m_UISGuildMember->OnBtnGuildShop();
}

List<Ref<SimpleGuildMemberProto>> KeUIGuildMain::SDMembers() {
  auto members = Data().SimpleGuildMember;
  if (members.IsNull()) return {};
  // Highest contribution first. A null member counts as -1, which puts it behind any contribution
  // of 0 or more.
  std::ranges::sort(members, std::greater{}, [](const auto& member) { return member ? member->contribute : -1; });
  const int count = std::min(members.Count(), KeTableManager::Instance().GameConstant()->GuildSdMemberCnt);
  // The count is held between 0 and the number of members: a limit of 10 with 4 members gives 4,
  // and a negative limit gives an empty list.
  return List<Ref<SimpleGuildMemberProto>>(members.begin(), members.begin() + std::max(count, 0));
}

void KeUIGuildMain::ShowMemberSDView() {
  m_iCharIntroduceIdx = 0;
  m_goSDIntroduceList.clear();
  // Also stops the introduction timer, which would otherwise go on with figures that have been put
  // back.
  ClearSpawnSDChar();
  m_SDMemberIdxs.clear();
  for (const auto& member : SDMembers()) {
    if (!member) continue;
    // Noted before the spawn, so a member whose figure fails to appear still counts as shown and
    // Refresh does not rebuild the figures each time.
    m_SDMemberIdxs.push_back(member->member_idx);
    const auto character = KeUISGuildCharMotion::Spawn(*member, m_trCharPos);
    if (!character) continue;
    m_goSDCharList.push_back(character);
    if (!member->introduce.empty()) m_goSDIntroduceList.push_back(character);
  }
  SetIntroduce();
}

// Shows one introduction for the expose time, hides it, waits for the pause time, then moves on
// and calls itself again. With three figures the index runs 0, 1, 2 and back to 0; with one, the
// same figure comes round each time.
void KeUIGuildMain::SetIntroduce() {
  m_IntroduceCycle.Dispose();
  if (m_goSDIntroduceList.empty()) return;
  if (m_iCharIntroduceIdx >= m_goSDIntroduceList.Count()) m_iCharIntroduceIdx = 0;
  const auto character = m_goSDIntroduceList[m_iCharIntroduceIdx];
  const auto& constants = *KeTableManager::Instance().GameConstant();
  character->ShowIntroduce(true);
  m_IntroduceCycle = Timer(constants.GuildPlayerProfileExposeTime).Subscribe(this, [this, character] {
    // The figure may be gone by the time the timer fires, so its handle is tested again.
    if (character) character->ShowIntroduce(false);
    const auto& k = *KeTableManager::Instance().GameConstant();
    m_IntroduceCycle = Timer(k.GuildPlayerProfildPauseTime).Subscribe(this, [this] {
      ++m_iCharIntroduceIdx;
      SetIntroduce();
    });
  });
}

// Returns the figures to the asset manager for use again, each with its motion stopped first.
// RemoveSpawnSDChar, used when the hall closes, destroys them instead.
void KeUIGuildMain::ClearSpawnSDChar() {
  m_IntroduceCycle.Dispose();
  for (const auto& character : m_goSDCharList) {
    if (!character) continue;
    character->StopMotion();
    KeAssetManager::Instance().PutBack(EAssetType::SDCharacter, character->GetNode());
  }
  m_goSDCharList.clear();
}

void KeUIGuildMain::RemoveSpawnSDChar() {
  // The timer is stopped before the figures are destroyed, so no introduction is started on one of
  // them afterwards.
  m_IntroduceCycle.Dispose();
  for (const auto& character : m_goSDCharList) {
    if (character) character->GetNode()->Destroy();
  }
  m_goSDCharList.clear();
}

}  // namespace kest
