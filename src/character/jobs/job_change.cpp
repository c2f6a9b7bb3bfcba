/*
 * Lets the player open, take and upgrade the main character's jobs in one window whose four panels
 * replace one another. SetCurCharInfo holds the character in use, SetSelectChar the job type being
 * looked at; panels and requests are built from that selection, so OnBtnJobType has to run before
 * the panel handlers. Each request is a coroutine that, on success, writes the answer into the
 * shared user data and redraws only if the window is still there. The character window that opened
 * it previews the selection and is rebuilt on closing.
 */
#include "character/jobs/job_change.h"

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl_info.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/toggle.h"
#include "net/api_server.h"
#include "protocol/character_item/job.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kJobIconPath[] = "Character/Char_JobType_Icon";
constexpr char kSkillInfoPath[] = "Character/Char_Skl_Info";
constexpr int kTextOpenTitle = 2000897;
constexpr int kTextPathOpened = 2004538;
constexpr int kTextSwitchAfterOpen = 2000336;
constexpr int kTextSlotCount = 2000338;
constexpr int kTextVipNeeded = 2000474;
constexpr int kTextOpenConfirm = 2000900;
constexpr int kTextSwitchConfirm = 2000329;
constexpr int kTextUpgradeTitle = 2000342;
constexpr int kTextUpgradeConfirm = 2000352;
// The requirement line of each education, from the first.
constexpr int kEduTexts[] = {2000350, 2000362, 2000363, 2000364, 2000365, 2000366};

// The root is emptied first, so drawing again replaces the icon instead of adding a second one.
// Null comes back when the cell could not be created.
Handle<KeUISCharJobIcon> CreateJobIcon(Handle<Node> root, Ref<KeTableJobTypeData> jobType,
                                       Ref<KeTableAvatarData> avatar, int jobName, bool locked) {
  KeAssetManager::Instance().PutAssetChild(root);
  const auto icon = KeUIUtils::CreateItemCell<KeUISCharJobIcon>(root, kJobIconPath);
  if (icon) icon->Init(std::move(jobType), std::move(avatar), jobName, locked);
  return icon;
}

int JobNameOf(int job) {
  const auto row = Tables().Job()[job];
  return row ? row->Name : 0;
}

// The first entry of her list in that job type: the real one once it is open.
Ref<KeCharData> EntryOf(int jobType) {
  return Data().MainCharAllList.Find([&](const auto& entry) { return static_cast<int>(entry->JobType) == jobType; });
}

// A job type without an event gives null, and the caller then reports nothing.
const char* OpenEventName(JobType type) {
  switch (type) {
    case JobType::JT_SWORDMAN: return "career_tank";
    case JobType::JT_ARCHER: return "career_archer";
    case JobType::JT_MAGICIAN: return "career_magacian";
    default: return nullptr;
  }
}

void ShowRequirement(Handle<Node> line, bool met) {
  SetActiveIfAny(line->Find("Req_Yes"), met);
  SetActiveIfAny(line->Find("Req_No"), !met);
}

// Opening a path is not yet taking the job, so it is told apart from the change.
Handle<KeUICharNewJob> OpenNewJob(const Ref<KeTableJobData>& job, bool changed) {
  if (!job || job->FxOpen.empty()) return nullptr;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUICharNewJob>(job->FxOpen);
  if (!popup) return nullptr;
  const int age = static_cast<int>(Data().User->AgeTypeVar);
  if (changed) return popup->Init(age, job->FxString);
  return popup->Init(age, GetString(kTextPathOpened, GetString(job->Name)));
}

}  // namespace

KEST_REGISTER(KeUISCharJobIcon, KeAssetUI) { KEST_FIELDS(m_trIconJobRoot, m_trIconJobTypeRoot, m_txJobName, m_goLock); }

void KeUISCharJobIcon::Init(Ref<KeTableJobTypeData> tableJobType, Ref<KeTableAvatarData> tableAvatar, int jobName,
                            bool bLock) {
  if (tableAvatar) KeUIUtils::SetImage(tableAvatar->Icon, m_trIconJobRoot);
  if (tableJobType) KeUIUtils::SetImage(tableJobType->Icon, m_trIconJobTypeRoot);
  m_txJobName->SetText(GetStringOrEmpty(jobName));
  m_goLock->SetActive(bLock);
}

// The lock picture is itself the state; no flag is kept beside it. Whatever switches m_goLock
// therefore also changes which buttons OnBtnJobType offers.
bool KeUISCharJobIcon::isLock() const { return m_goLock->IsActive(); }

KEST_REGISTER(KeUICharNewJob, KeUIWindow) {
  KEST_FIELDS(txTile, goAgeType8, goAgeType13, goAgeType18);
  KEST_HANDLERS(OnBtnClose);
}

Handle<KeUICharNewJob> KeUICharNewJob::Init(int ageType, int stringId) {
  return Init(ageType, GetStringOrEmpty(stringId));
}

// An age outside the three leaves all of the pictures hidden.
Handle<KeUICharNewJob> KeUICharNewJob::Init(int ageType, std::string_view text) {
  txTile->SetText(text);
  goAgeType8->SetActive(ageType == static_cast<int>(AgeType::AGE_8));
  goAgeType13->SetActive(ageType == static_cast<int>(AgeType::AGE_13));
  goAgeType18->SetActive(ageType == static_cast<int>(AgeType::AGE_18));
  return this;
}

KEST_REGISTER(KeUICharJobChange, KeUIWindow) {
  KEST_FIELDS(m_tgJobBtn, m_goJobActive, m_goJobNewIcon, m_trJobIconRoot, m_goBtnJobOpen, m_goBtnJobChange,
              m_goBtnJobUpgrade, m_goJobChange, m_trJobChange_IconRoot, m_txJobChangeTitle, m_goJobChangeDesc,
              m_trJobChangeSkillRoot, m_txJobChangeSlotCount, m_txBuyVal, m_goJobChangeReqVIP, m_btnJobChange,
              m_goJobChangeConfirm, m_trJobChangeConfirm_IconRoot, m_txJobChangeConfirmMsg, m_tgJobChnageEqip,
              m_goJobUpgrade, m_goBtnJobUpgrade_Act, m_goBtnJobUpgrade_Inact, m_txJobUpgradeTitle,
              m_trJobUpgradeSkillRoot, m_goJobUpgradeReqAge, m_goJobUpgradeReqEdu, m_trJobUpgradeIconRoot,
              m_txJobCurSlotCount, m_txJobUpSlotCount, m_goJobUpgradeConfirm, m_txJobUpgradeConfirm);
  KEST_HANDLERS(OnBtnJobType, OnBtnJobTypeOpen, OnBtnJobTypeBuy, OnBtnJobTypeChange, OnBtnJobTypeChangeConfirm,
                OnBtnJobUpgradeOpen, OnBtnJobUpgrade, OnBtnJobUpgradeConfirm, OnBtnBack, OnBtnJobTypeChangeBack,
                OnBtnJobTypeChangeComfirmBack, OnBtnJobUpgradeBack, OnBtnJobUpgradeConfirmBack);
}

Handle<KeUICharJobChange> KeUICharJobChange::Init(Handle<KeUICharacter> uiChar) {
  m_uiChar = uiChar;
  // Without an owning window the main character is used.
  SetCurCharInfo(uiChar ? uiChar->SelectCharInfo() : Data().MainChar);
  UpdateCharJobInfoData();
  return this;
}

void KeUICharJobChange::OnStart() {
  KeUIWindow::OnStart();
  // Closing gives the owner its command bars back and rebuilds it from the character in use, which
  // drops any job that was only being previewed and picks up a switch or an upgrade made here.
  OnCloseAsObservable().Subscribe(this, [this] {
    if (!m_uiChar) return;
    m_uiChar->m_goCharMainCmd->SetActive(true);
    m_uiChar->m_goCharSubCmd->SetActive(true);
    m_uiChar->Init(m_curCharInfo, Data().User->AvatarId.Value(), {});
    m_uiChar->Refresh();
  });
}

void KeUICharJobChange::OnSetupView() {
  m_iSelectJobTypeId = 1;
  ShowPanel(nullptr);
  const int current = m_tableCurChar ? m_tableCurChar->JobType : 1;
  // The icons have to exist before OnBtnJobType runs, because it reads the lock from them.
  UpdateBtnJobTypeInfo(current);
  SelectJobTypeButton(current);
  OnBtnJobType(current);
}

void KeUICharJobChange::SetCurCharInfo(Ref<KeCharData> charInfo) {
  m_curCharInfo = std::move(charInfo);
  m_tableCurChar = m_curCharInfo ? Tables().Character()[m_curCharInfo->CharId] : nullptr;
}

// An entry without a table row leaves a null in the list, which is why the searches over it test
// each element first.
void KeUICharJobChange::UpdateCharJobInfoData() {
  m_listTableChar.clear();
  for (const auto& entry : Data().MainCharAllList) m_listTableChar.push_back(Tables().Character()[entry->CharId]);
}

// Job types count from 1 and the buttons from 0, so button 2 stands for type 3. The opened types
// are counted anew on each call, as RequiredVip depends on that number.
void KeUICharJobChange::UpdateBtnJobTypeInfo(int iJobTypeId) {
  m_listJobIcon.clear();
  haveJobCount = 0;
  // The smaller of the two counts, so neither a missing button nor a missing entry is reached for.
  const int shown = std::min<int>(m_tgJobBtn.Count(), Data().MainCharAllList.Count());
  for (int i = 0; i < shown; ++i) {
    const int type = i + 1;
    const auto entry = EntryOf(type);
    const auto row = m_listTableChar.Find([&](const auto& one) { return one && one->JobType == type; });
    if (!entry || !row) continue;
    // An entry with ForceMake set is a type that has not been opened yet.
    const bool locked = entry->ForceMake;
    m_goJobActive[i]->SetActive(!locked && type == iJobTypeId);
    // The mark shows on types still to be opened as well as on those ready for an upgrade.
    m_goJobNewIcon[i]->SetActive(locked || KeUIUtils::IsNewUpgradeJob(type));
    if (!locked) ++haveJobCount;
    const auto stat = KeDataManager::GetCharStat(row->Id, entry->Job);
    m_listJobIcon.push_back(CreateJobIcon(m_trJobIconRoot[i], Tables().JobType()[type],
                                          KeUIUtils::FindMainAvatarData(row->Id, false),
                                          JobNameOf(stat ? stat->Job : entry->Job), locked));
  }
}

void KeUICharJobChange::SelectJobTypeButton(int iJobTypeId) {
  // Set silently, since OnBtnJobType calls this and a change event could lead straight back into
  // it.
  for (int i = 0; i < m_tgJobBtn.Count(); ++i) m_tgJobBtn[i]->SetIsOnSilently(i + 1 == iJobTypeId);
}

// The lookups build on each other: the stat needs both the table row and her entry, and the job
// needs the stat. Whatever is not found becomes null, so nothing of the previous selection
// lingers.
void KeUICharJobChange::SetSelectChar(int iJobTypeId) {
  m_iSelectJobTypeId = iJobTypeId;
  m_tableSelectChar = m_listTableChar.Find([&](const auto& one) { return one && one->JobType == iJobTypeId; });
  const auto entry = EntryOf(iJobTypeId);
  m_tableSelectCharStat =
      m_tableSelectChar && entry ? KeDataManager::GetCharStat(m_tableSelectChar->Id, entry->Job) : nullptr;
  m_tableSelectJobType = Tables().JobType()[iJobTypeId];
  m_tableSelectJob = m_tableSelectCharStat ? Tables().Job()[m_tableSelectCharStat->Job] : nullptr;
}

void KeUICharJobChange::OnBtnJobType(int iJobTypeId) {
  SetSelectChar(iJobTypeId);
  if (!m_tableSelectChar || !m_tableSelectJobType || !m_tableSelectCharStat) return;
  SelectJobTypeButton(iJobTypeId);
  // A type that has no icon counts as locked.
  const bool locked = !m_listJobIcon.HasIndex(iJobTypeId - 1) || m_listJobIcon[iJobTypeId - 1]->isLock();
  const bool isCurrent = m_tableCurChar && iJobTypeId == m_tableCurChar->JobType;
  const auto& chain = m_tableSelectJobType->Job;
  // The chain runs from the first job to the last, so holding its last one leaves nothing to
  // upgrade to. An empty chain counts as finished too.
  const bool atTop = chain.empty() || chain.back() == m_tableSelectCharStat->Job;
  // At most one of the three buttons shows: open for a locked type, upgrade for the current one,
  // change for another opened one. The current type at the top of its chain shows none.
  m_goBtnJobOpen->SetActive(locked);
  m_goBtnJobUpgrade->SetActive(!locked && isCurrent && !atTop);
  m_goBtnJobChange->SetActive(!locked && !isCurrent);
  StartRoutine(SetPositionBtns());
  if (m_uiChar) m_uiChar->PreviewJob(m_iSelectJobTypeId);
}

Routine KeUICharJobChange::SetPositionBtns() {
  // Positions are read a frame later, after the buttons have been switched. The selection is read
  // after the wait as well, so with quick taps the latest one decides.
  co_await NextFrame();
  const auto holder = m_goBtnJobOpen->Parent();
  if (!holder || !m_tgJobBtn.HasIndex(m_iSelectJobTypeId - 1)) co_return;
  const Vec2 under = m_tgJobBtn[m_iSelectJobTypeId - 1]->GetNode()->WorldPosition();
  // Only x follows the toggle; the row of buttons keeps its height.
  holder->SetWorldPosition({under.x, holder->WorldPosition().y});
}

// Null matches none of the four and so hides them all, which is how the handlers return to the
// plain job list.
void KeUICharJobChange::ShowPanel(Handle<Node> panel) {
  for (const auto& each : {m_goJobChange, m_goJobChangeConfirm, m_goJobUpgrade, m_goJobUpgradeConfirm}) {
    each->SetActive(each == panel);
  }
}

// Needs a selected character and stat. The icon is drawn unlocked even for a type that is only on
// offer.
void KeUICharJobChange::ShowSelectedIcon(Handle<Node> root) {
  CreateJobIcon(root, m_tableSelectJobType, KeUIUtils::FindMainAvatarData(m_tableSelectChar->Id, false),
                JobNameOf(m_tableSelectCharStat->Job), false);
}

// Passives first, then the actives that the job reaches.
void KeUICharJobChange::FillSkills(Handle<Node> root, int upToJob) {
  KeAssetManager::Instance().PutAssetChild(root);
  const auto set = Tables().SklSet()[m_tableSelectChar->SklActSet];
  if (!set) return;
  for (const int id : set->SklPas) {
    // An id of 0 is an empty slot in the set.
    if (id == 0) continue;
    if (const auto cell = KeUIUtils::CreateItemCell<KeUISCharSklInfo>(root, kSkillInfoPath))
      cell->Init(Tables().SklPas()[id]);
  }
  for (int i = 0; i < set->SklAct.Count(); ++i) {
    const int id = set->SklAct[i];
    // The opening jobs and levels run parallel to the actives, and a missing entry reads as 0, so
    // such a skill is open from the start. Job ids are compared as numbers: a skill opening at job
    // 3 is left out for job 2 and listed for 3 and 4.
    const int opensAt = set->CharMainOpenJob.HasIndex(i) ? set->CharMainOpenJob[i] : 0;
    if (id == 0 || opensAt > upToJob) continue;
    const int openLevel = set->CharMainOpenLv.HasIndex(i) ? set->CharMainOpenLv[i] : 0;
    if (const auto cell = KeUIUtils::CreateItemCell<KeUISCharSklInfo>(root, kSkillInfoPath)) {
      cell->Init(Tables().SklAct()[id], openLevel);
    }
  }
}

int KeUICharJobChange::RequiredVip() const {
  const auto row = m_tableSelectChar ? Tables().Job()[m_tableSelectChar->JobType] : nullptr;
  // The requirement depends on how many types are already open: with one open it is entry 0, with
  // two entry 1. An index outside the list asks for no VIP level.
  const int index = haveJobCount - 1;
  return row && row->ReqVip.HasIndex(index) ? row->ReqVip[index] : 0;
}

// The price of a path is the one on the first job of its chain, whichever job is selected; without
// such a job it is 0.
std::int64_t KeUICharJobChange::OpenPrice() const {
  if (!m_tableSelectJobType || m_tableSelectJobType->Job.empty()) return 0;
  const auto first = Tables().Job()[m_tableSelectJobType->Job.front()];
  return first ? first->ReqDia : 0;
}

void KeUICharJobChange::OnBtnJobTypeOpen() {
  // A second press while the panel is already up is ignored.
  if (m_iSelectJobTypeId == 0 || m_goJobChange->IsActive() || !m_tableSelectCharStat) return;
  ShowPanel(m_goJobChange);
  const std::string name = GetString(m_tableSelectJobType->Name);
  m_txJobChangeTitle->SetText(GetString(kTextOpenTitle, name));
  ShowSelectedIcon(m_trJobChange_IconRoot);
  // Ready for the switch that a successful opening offers at once.
  m_txJobChangeConfirmMsg->SetText(GetString(kTextSwitchAfterOpen, name));
  ShowSelectedIcon(m_trJobChangeConfirm_IconRoot);
  for (int i = 0; i < m_goJobChangeDesc.Count(); ++i) m_goJobChangeDesc[i]->SetActive(i + 1 == m_iSelectJobTypeId);
  FillSkills(m_trJobChangeSkillRoot, m_tableSelectCharStat->Job);
  m_txJobChangeSlotCount->GetNode()->SetActive(true);
  m_txJobChangeSlotCount->SetText(GetString(kTextSlotCount, m_tableSelectCharStat->SklActSlotQty));
  SetReqVIP(m_goJobChangeReqVIP);
  m_txBuyVal->SetText(ToNumberString(OpenPrice()));
  // Only the VIP level disables the button. Whether the player can pay is checked when it is
  // pressed, in OnBtnJobTypeBuy.
  m_btnJobChange->SetInteractable(Data().User->VipLv.Value() >= RequiredVip());
}

void KeUICharJobChange::SetReqVIP(Handle<Node> line) {
  const int required = RequiredVip();
  const bool met = Data().User->VipLv.Value() >= required;
  ShowRequirement(line, met);
  // Each of the two states has its own text node, so only the one now visible is filled.
  const auto shown = line->Find(met ? "Req_Yes/Cap_Req" : "Req_No/Cap_Req");
  if (const auto text = shown ? shown->Get<Text>() : nullptr)
    text->SetText(GetString(kTextVipNeeded, KeUIUtils::GetVIPName(required)));
}

void KeUICharJobChange::OnBtnJobTypeBuy() {
  const std::int64_t price = OpenPrice();
  // The balance is checked before the alert opens; the request itself is sent from the alert's
  // confirmation.
  if (!KeUIUtils::ReqCheckUserData(CostType::DiaFreeFirst, 0, price, true)) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  const auto first = Tables().Job()[m_tableSelectJobType->Job.front()];
  alert->SetText(GetString(kTextOpenConfirm, GetString(first->Name)), "", "");
  alert->SetCost(CostType::DiaFreeFirst, price, 0);
  alert->SetOnConfirm(Guarded([this] { CharMainJobOpenAsync(); }));
}

Task<> KeUICharJobChange::CharMainJobOpenAsync() {
  // Both are copied before the request, because the selection may change while the answer is on
  // its way.
  const auto type = static_cast<JobType>(m_tableSelectChar->JobType);
  const auto job = m_tableSelectJob;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharMainJobOpenReq{type});
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeUserDataChangeset::New(res->change_list)->Apply();
  Data().AddMainChar(res->char_info, res->job_info);
  // Only the redraw depends on the window. The event and the popup below follow a successful
  // opening even if it has been closed.
  if (context.IsValid()) {
    // This panel offers the switch right away; its text and icon were prepared in
    // OnBtnJobTypeOpen. The icons are then redrawn before the selection, so the new type is seen
    // as unlocked.
    ShowPanel(m_goJobChangeConfirm);
    UpdateBtnJobTypeInfo(m_tableCurChar->JobType);
    OnBtnJobType(static_cast<int>(type));
  }
  if (const char* event = OpenEventName(type)) Data().UserExperienceEvent(event, "");
  OpenNewJob(job, false);
}

// Goes straight to the confirmation, replacing the text and icon that the opening panel may have
// left there.
void KeUICharJobChange::OnBtnJobTypeChange() {
  ShowPanel(m_goJobChangeConfirm);
  const std::string message = GetString(kTextSwitchConfirm, GetString(m_tableSelectJobType->Name));
  m_txJobChangeTitle->SetText(message);
  m_txJobChangeConfirmMsg->SetText(message);
  ShowSelectedIcon(m_trJobChange_IconRoot);
  ShowSelectedIcon(m_trJobChangeConfirm_IconRoot);
}

void KeUICharJobChange::OnBtnJobTypeChangeConfirm() { CharMainJobChangeAsync(); }

Task<> KeUICharJobChange::CharMainJobChangeAsync() {
  const CharMainJobSwitchReq request{static_cast<JobType>(m_iSelectJobTypeId), m_tgJobChnageEqip->IsOn()};
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, request);
  if (result != KTResult::KTR_SUCCESS) co_return;

  // Her data follows the server whether or not the window is still open.
  auto& data = Data();
  // Read before the updates below, which may change it; the comparison further down needs the old
  // value.
  const int homeBefore = data.HomeCharId();
  const int charBefore = res->before_char_info ? res->before_char_info->char_id : 0;
  data.User->SetAvatarId(res->avatar_id);
  data.User->SetMainJobType(res->main_job_type);
  data.UpdateMainChar(res->before_char_info);
  data.UpdateMainChar(res->after_char_info);
  const auto entry = data.ChangedMainCharJob(res->main_job_type);
  data.Party->Update(res->party_info);
  data.Deck->Update(res->deck_group_list);
  const int charAfter = res->after_char_info ? res->after_char_info->char_id : 0;
  // The lobby follows the switch only if it was showing the character being left. With home 101, a
  // switch from 101 to 102 moves it to 102, while a home of 205 stays.
  if (charAfter != 0 && homeBefore == charBefore) data.User->HomeCharId.Set(charAfter);
  data.UpdateChar(res->after_char_info);
  if (charAfter != 0) data.AddHomeCharImage(charAfter);
  // Without an entry for the new job the window keeps the character it had.
  if (entry) SetCurCharInfo(entry);
  if (!context.IsValid()) co_return;

  ShowPanel(nullptr);
  if (m_uiChar && entry) {
    m_uiChar->Init(entry, res->avatar_id, {});
    m_uiChar->Refresh();
  }
  SelectAfterSuccess(m_tableCurChar ? m_tableCurChar->JobType : m_iSelectJobTypeId);
}

// Icons before selection: the lock that OnBtnJobType checks is read from the icons just drawn.
void KeUICharJobChange::SelectAfterSuccess(int currentJobType) {
  UpdateBtnJobTypeInfo(currentJobType);
  OnBtnJobType(currentJobType);
}

void KeUICharJobChange::OnBtnJobUpgradeOpen() {
  ShowPanel(m_goJobUpgrade);
  KeAssetManager::Instance().PutAssetChild(m_trJobUpgradeSkillRoot);
  if (!m_tableSelectJobType || !m_tableSelectCharStat) return;
  const auto& chain = m_tableSelectJobType->Job;
  const int at = chain.IndexOf(m_tableSelectCharStat->Job);
  // A job missing from the chain, or the last one in it, has no successor. In a chain a, b, c,
  // holding b gives c, and holding c stops here.
  if (at < 0 || at + 1 >= chain.Count()) return;
  const int nextJob = chain[at + 1];
  const auto target = Tables().CharStat().GetDataByJobId(nextJob);
  // Kept in a field because the confirmation text and the request both take their target from it.
  m_tableJobUpgrade = target ? Tables().Job()[target->Job] : nullptr;
  if (!target || !m_tableJobUpgrade) return;

  m_txJobUpgradeTitle->SetText(GetString(kTextUpgradeTitle, GetString(m_tableJobUpgrade->Name)));
  // Listed up to the next job, so the skills that the upgrade would add are already among them.
  FillSkills(m_trJobUpgradeSkillRoot, nextJob);
  m_txJobCurSlotCount->SetText(std::to_string(m_tableSelectCharStat->SklActSlotQty));
  m_txJobUpSlotCount->SetText(std::to_string(target->SklActSlotQty));

  // The required age counts from 1 and 0 means none: an age of 2 shows the line at index 1 and
  // hides the others.
  const int age = m_tableJobUpgrade->ReqAge;
  for (int i = 0; i < m_goJobUpgradeReqAge.Count(); ++i) {
    const bool shown = age != 0 && i == age - 1;
    m_goJobUpgradeReqAge[i]->SetActive(shown);
    if (shown) ShowRequirement(m_goJobUpgradeReqAge[i], static_cast<int>(Data().User->AgeTypeVar) >= age);
  }
  const auto& required = m_tableJobUpgrade->ReqEdu;
  // Educations count from 1 for GetEduLevel and from 0 in the lists. The loop stops at the shorter
  // of texts and lines, and an education without an entry needs 0, which hides its line.
  for (int e = 1; e <= std::ssize(kEduTexts) && e <= m_goJobUpgradeReqEdu.Count(); ++e) {
    const int need = required.HasIndex(e - 1) ? required[e - 1] : 0;
    SetReqEdu(m_goJobUpgradeReqEdu[e - 1], Data().EduPoint->GetEduLevel(e), need, kEduTexts[e - 1]);
  }
  // The button goes by IsNewUpgradeJob, not by the requirement lines drawn above, so the two have
  // to agree on the rules.
  const bool ready = KeUIUtils::IsNewUpgradeJob(m_tableSelectJobType->Id);
  m_goBtnJobUpgrade_Act->SetActive(ready);
  m_goBtnJobUpgrade_Inact->SetActive(!ready);
}

void KeUICharJobChange::SetReqEdu(Handle<Node> goReqEdu, int iEduPoint, int iReqEduPoint, int iString) {
  goReqEdu->SetActive(iReqEduPoint != 0);
  if (iReqEduPoint == 0) return;
  const bool met = iEduPoint >= iReqEduPoint;
  ShowRequirement(goReqEdu, met);
  const auto shown = goReqEdu->Find(met ? "Req_Yes/Txt_Req" : "Req_No/Txt_Req");
  if (const auto text = shown ? shown->Get<Text>() : nullptr)
    text->SetText(GetString(iString, std::to_string(iReqEduPoint)));
}

void KeUICharJobChange::OnBtnJobUpgrade() {
  if (!m_tableSelectJob || !m_tableJobUpgrade) return;
  ShowPanel(m_goJobUpgradeConfirm);
  m_txJobUpgradeConfirm->SetText(
      GetString(kTextUpgradeConfirm, GetString(m_tableSelectJob->Name), GetString(m_tableJobUpgrade->Name)));
  ShowSelectedIcon(m_trJobUpgradeIconRoot);
}

void KeUICharJobChange::OnBtnJobUpgradeConfirm() { CharMainJobUpgradeAsync(); }

Task<> KeUICharJobChange::CharMainJobUpgradeAsync() {
  if (!m_tableJobUpgrade) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharMainJobUpgradeReq{m_tableJobUpgrade->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;

  auto& data = Data();
  // Taken before her data is updated, for the stat notice at the end.
  const auto before = m_curCharInfo ? m_curCharInfo->Parameters : nullptr;
  // Compared before UpdateMainChar, as the upgrade may bring a new character id: a lobby that
  // showed her has to move to that id.
  if (res->char_info && data.MainChar && data.MainChar->CharId == data.HomeCharId())
    data.User->HomeCharId.Set(res->char_info->char_id);
  if (res->job_info) {
    const auto held = FindBy(data.MainCharJobList, &JobProto::job_type, res->job_info->job_type);
    // The held record is changed in place; a job type that is not in the list is not added.
    if (held) held->job = res->job_info->job;
  }
  const auto entry = data.UpdateMainChar(res->char_info);
  if (!context.IsValid()) co_return;
  ShowPanel(nullptr);
  if (entry) SetCurCharInfo(entry);
  // The table rows are looked up again, since her entries may now carry other character ids.
  UpdateCharJobInfoData();
  if (m_uiChar && entry) {
    m_uiChar->Init(entry, data.User->AvatarId.Value(), {});
    m_uiChar->Refresh();
  }
  if (m_tableCurChar) UpdateBtnJobTypeInfo(m_tableCurChar->JobType);
  if (m_tableSelectChar) OnBtnJobType(m_tableSelectChar->JobType);
  // Has to follow OnBtnJobType, which selects again and so moves m_tableSelectJob on to the job
  // just reached.
  const auto popup = OpenNewJob(m_tableSelectJob, true);
  if (!res->char_info) co_return;
  // The stat lines would cover the celebration, so they follow it.
  const Ref<CharParamProto> after = res->char_info->char_param;
  // With no popup to wait for, the stat lines come at once.
  if (!popup) co_return KeUIUtils::DrawLineMsg_CharParameterNotice(before, after);
  // Both parameter sets are captured by value, since this coroutine has ended by the time the
  // popup closes.
  popup->OnCloseAsObservable().First().Subscribe(
      this, [before, after] { KeUIUtils::DrawLineMsg_CharParameterNotice(before, after); });
}

void KeUICharJobChange::OnBtnJobUpgradeConfirmBack() { ShowPanel(m_goJobUpgrade); }

// Steps back one level: the upgrade confirmation returns to the upgrade panel, the other panels to
// the job list, and the list itself closes the window.
void KeUICharJobChange::OnBtnBack() {
  if (m_goJobChange->IsActiveInHierarchy() || m_goJobChangeConfirm->IsActiveInHierarchy() ||
      m_goJobUpgrade->IsActiveInHierarchy()) {
    return ShowPanel(nullptr);
  }
  if (m_goJobUpgradeConfirm->IsActiveInHierarchy()) return ShowPanel(m_goJobUpgrade);
  Close();
}

// The back key takes the same steps as the button, and true reports it as handled, even when only
// a panel was closed.
bool KeUICharJobChange::ProcessSelfBackNavigation() {
  OnBtnBack();
  return true;
}

}  // namespace kest
