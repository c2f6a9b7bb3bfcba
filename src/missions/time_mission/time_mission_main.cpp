/*
 * Takes the player through the user's missions one panel at a time and lets a reward be claimed
 * from the panel. Setup sorts the user's list and starts a routine that opens a panel, waits while
 * a flag in the window stays set, then takes the next record, and closes the window after the
 * last. The panel clears that flag when the player goes back or the countdown runs out. A claim
 * goes to the server, updates the shared mission data and fills the same panel again.
 */
#include "missions/time_mission/time_mission_main.h"

#include "assets/asset_manager.h"
#include "assets/images/image_manager.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "engine/async/wait.h"
#include "engine/base/sort.h"
#include "engine/io/preferences.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "missions/countdown.h"
#include "net/api_server.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextGoal = 2002289;
constexpr int kTextDailyLimit = 2002293;
constexpr int kTextProgress = 2002286;
constexpr int kTextEnded = 2003497;

KeTimeMissionData& Missions() { return *KeDataManager::Instance().TimeMission; }

// Null for a record without a definition, which TextsOf and IsRewardable both allow for.
Ref<TimeMissionDataProto> DefinitionOf(const TimeMissionProto& record) {
  return FindBy(Missions().MissionDataList, &TimeMissionDataProto::meta_id, record.meta_id);
}

// Rows are matched by mission type, so missions of one type share their texts and banner. A null
// mission matches no row and gives null.
Ref<KeTableTimeMissionTextData> TextsOf(const Ref<TimeMissionDataProto>& mission) {
  return KeTableManager::Instance().TimeMissionText().Find(
      [&](const auto& row) { return mission && row->Type == static_cast<int>(mission->time_mission_type); });
}

DateTime EndOf(const TimeMissionDataProto& mission) { return KeTime::ConvertToLocalTime(mission.end_at, true); }

void ShowRewards(std::string_view popup, const List<Ref<RwdItemProto>>& rewards) {
  KeUIManager::Instance().OpenPopup<KeUIGetReward>(popup)->Init(rewards, EIconActiveOptions::None);
}

}  // namespace

// One mission's panel.
class KeUITimeMissionPopup : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<TimeMissionProto> data) {
    UserMisson = data;
    MissonData = DefinitionOf(*data);
    TableTextData = TextsOf(MissonData);
    // Guards MissonData as well: without a definition there are no texts either, so the steps
    // below may dereference both.
    if (!TableTextData) return;

    DownloadBanner();
    ShowTexts();
    ShowReward();
    // Init runs again after a claim, and an earlier countdown left running would call OnEnded a
    // second time.
    StopAllRoutines();
    StartRoutine(CountDownTo(EndOf(*MissonData), TxRemainTime, [this] { OnEnded(); }));
  }

 private:
  static Handle<KeUITimeMissionMain> Window() { return KeUIManager::Instance().FindByClass<KeUITimeMissionMain>(); }

  std::string BannerUrl() const {
    return TableTextData ? KeTableManager::Instance().ImageUrlLink().GetURL(TableTextData->UrlId) : "";
  }

  Task<> DownloadBanner() {
    const std::string url = BannerUrl();
    if (url.empty()) co_return;
    const Ref<Texture> texture = co_await KeImageManager::Instance().Download(url);
    // The panel may have gone on to another mission.
    if (IsAlive() && texture && url == BannerUrl()) BannerImg->SetTexture(texture);
  }

  void ShowTexts() {
    TxTitle->SetText(GetString(TableTextData->Name));
    TxDesc->SetText(GetString(TableTextData->Desc));
    TxEventTitle->SetText(GetString(kTextGoal) + GetString(TableTextData->MissionTitle, MissonData->total_cnt));
    TxEventCondition->SetText(GetString(kTextDailyLimit, MissonData->daily_cnt_max));
    // The two counts share a name but differ in meaning: the record's is how far the player has
    // come, the definition's is the goal, as in 3 of 5.
    TxEventState->SetText(GetString(kTextProgress, UserMisson->total_cnt, MissonData->total_cnt));
  }

  void ShowReward() {
    const bool isRewardable = KeUITimeMissionMain::IsRewardable(*UserMisson);
    BtnGetReward->SetInteractable(isRewardable);
    BtnGetReward->GetNode()->Find("Face/New")->SetActive(isRewardable);
    GoRewardComplete->SetActive(UserMisson->is_reward);

    // Without this, the second Init after a claim would add the same icons again.
    KeAssetManager::Instance().PutAssetChild(TrRewardPos);
    for (const auto& item : WithoutNulls(MissonData->item_list)) {
      KeUIUtils::CreateItemIcon(item->rwd_type, item->meta_id, item->count, TrRewardPos,
                                EItemIconOptions::StyleSubInfoRed);
    }
  }

  // A mission that ends while it is shown says so as it leaves.
  void OnEnded() {
    KeUIUtils::DrawLineMsg(GetString(kTextEnded));
    // Ending leaves by the same path as the back button, so Present moves on in both cases.
    OnBtnBack();
  }

  // Only clears the flag. The panel itself goes when the next one opens or the window closes.
  void OnBtnBack() {
    if (const auto window = Window()) window->SetShowPopUp(false);
  }

  void OnBtnAllItems() { ShowRewards(KeDefine::UI_PREVIEW_REWARD_LIST, WithoutNulls(MissonData->item_list)); }

  void OnBtnGetReward() { TimeMissionRewardAsync(UserMisson); }

  // Takes the record as it was at the press, because UserMisson may point to another mission by
  // the time the answer comes.
  Task<> TimeMissionRewardAsync(Ref<TimeMissionProto> record) {
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(Window(), TimeMissionRewardReq{.meta_id = record->meta_id});
    // KTApiServer shows the failure itself, since this call does not opt out of that.
    if (result != KTResult::KTR_SUCCESS) co_return;

    // Comes before the check of the window: the claim has happened on the server, so the data and
    // the reward popup must follow even if the panel is gone.
    Missions().Update(res->time_mission);
    ShowRewards(KeDefine::UI_GET_REWARD_LIST,
                KeUserDataChangeset::New(res->change_list)->Apply()->GenerateRwdItems(true));
    // Had the mission ended meanwhile, this panel would be showing the next.
    if (context.IsValid() && UserMisson == record && res->time_mission) Init(res->time_mission);
  }

  Handle<Text> TxTitle;
  Handle<Text> TxDesc;
  Handle<Text> TxEventTitle;
  Handle<Text> TxEventCondition;
  Handle<Text> TxEventState;
  Handle<Text> TxRemainTime;
  Handle<RawImage> BannerImg;
  Handle<Button> BtnGetReward;
  Handle<Node> TrRewardPos;
  Handle<Node> GoRewardComplete;

  Ref<TimeMissionProto> UserMisson;
  Ref<TimeMissionDataProto> MissonData;
  Ref<KeTableTimeMissionTextData> TableTextData;
};

KEST_REGISTER(KeUITimeMissionPopup, KeAssetUI) {
  KEST_FIELDS(TxTitle, TxDesc, TxEventTitle, TxEventCondition, TxEventState, TxRemainTime, BannerImg, BtnGetReward,
              TrRewardPos, GoRewardComplete);
  KEST_HANDLERS(OnBtnBack, OnBtnAllItems, OnBtnGetReward);
}
KEST_REGISTER(KeUITimeMissionMain, KeUIWindow) { KEST_FIELDS(TrPopUpPos); }

// With a goal of 5, an unclaimed record at 5 or more passes, while one at 4, one already claimed
// or one without a definition does not.
bool KeUITimeMissionMain::IsRewardable(const TimeMissionProto& record) {
  const auto mission = DefinitionOf(record);
  return mission && !record.is_reward && record.total_cnt >= mission->total_cnt;
}

// Claims here change the lobby's marks: it asks for them again as soon as it is in front, which the close makes it.
void KeUITimeMissionMain::Close() {
  // Set before the base class closes the window, while IsOpened still holds and before the lobby
  // comes to the front.
  if (IsOpened()) KeDataManager::Instance().NewMark->IsDirty.Set(true);
  KeUIWindow::Close();
}

void KeUITimeMissionMain::OnSetupView() {
  // Not in OnStart: a pooled window may well see the next day.
  Preferences::SetInt(KeDefine::PrefKey_TimeMissionOpenAt, KeTime::NowOnBaseTimeZone().DayOfYear());
  Preferences::Save();

  // False sorts before true: claimable records get (false, false), unfinished ones (false, true)
  // and claimed ones (true, true). Equal keys keep their order.
  StableSortBy(Missions().UserMissionList,
               [](const auto& record) { return std::pair(record->is_reward, !IsRewardable(*record)); });
  StopAllRoutines();
  StartRoutine(Present(Missions().UserMissionList));
}

Routine KeUITimeMissionMain::Present(List<Ref<TimeMissionProto>> records) {
  for (const auto& record : records) {
    // A record that cannot be shown leaves the flag false, so the wait below ends at once and the
    // next one is tried.
    OpenTimeMissionPopUp(record);
    while (ShowingPopup) co_await NextFrame();
  }
  // Also reached when the list is empty or no record could be shown.
  Close();
}

void KeUITimeMissionMain::OpenTimeMissionPopUp(Ref<TimeMissionProto> record) {
  const auto mission = DefinitionOf(*record);
  // The order matters: a null mission has no texts, so the test stops before EndOf dereferences
  // it.
  ShowingPopup = TextsOf(mission) && EndOf(*mission) >= KeTime::NowOnBaseTimeZone();
  if (!ShowingPopup) return;
  KeAssetManager::Instance().PutAssetChild(TrPopUpPos);
  KeUIUtils::CreateItemCell<KeUITimeMissionPopup>(TrPopUpPos, "AchieveMission/PopUp_TimeMissionDetail")->Init(record);
}

}  // namespace kest
