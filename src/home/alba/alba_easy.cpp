/*
 * Starts or collects many part-time jobs in one window, with a row for each job. In start mode
 * every row reports its placed helpers to the window, which keeps one entry per location in
 * listAlbaSet and sends the entries with enough helpers when the start button is pressed. In end
 * mode the rows only show the result, and closing the window is what sends the collection request.
 * Init has to run before the window opens, since mode and jobs are read at setup. Rows reach the
 * window through OpenBatch, so they also work when none is open.
 */
#include "home/alba/alba_easy.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/base/sort.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/alba/alba_reward.h"
#include "home/alba/alba_work.h"
#include "net/api_server.h"
#include "protocol/character_item/alba.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNothingToStart = 2003651;
constexpr int kTextNoJobToCollect = 2003650;
constexpr int kTextStartTitle = 2003655;
constexpr int kTextEndTitle = 2003656;
constexpr int kTextJobTitle = 2001327;
constexpr int kTextShortOfHelpers = 2003649;
constexpr char kCollectSound[] = "Sound/UI/Reward";

KeAlbaData& Jobs() { return *KeDataManager::Instance().AlbaData; }

// Reads the class from the location's level 0 row, whatever level the job has. An unknown location
// gives class 0.
int ClassOf(int location) {
  const auto row = KeTableManager::Instance().Alba().Get(location, 0);
  return row ? row->Class : 0;
}

// Only positive entries of CharSub are places to fill: 3, 2, 0 needs two helpers. A class without
// a row needs none.
int RequiredHelpers(int location) {
  const auto rank = KeTableManager::Instance().AlbaClass()[ClassOf(location)];
  return rank ? static_cast<int>(std::ranges::count_if(rank->CharSub, [](int need) { return need > 0; })) : 0;
}

// A missing panel, child or text component is passed over without effect.
void SetLabelOf(Handle<Node> panel, std::string_view child, std::string_view text) {
  const auto node = panel ? panel->Find(child) : nullptr;
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

void SetCompleted(Handle<Node> panel, bool done) {
  if (const auto off = panel->Find("Uncompleted")) off->SetActive(!done);
  if (const auto on = panel->Find("Completed")) on->SetActive(done);
}

void ElementIcon(Handle<Node> root, int elementId) {
  const auto element = KeTableManager::Instance().RewardElement()[elementId];
  if (element)
    KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, root, EItemIconOptions::HideSubInfo);
}

// A window that exists but is closed counts as absent, so a row never writes into the choices of a
// closed batch.
Handle<KeUIAlbaEasy> OpenBatch() {
  const auto batch = KeUIManager::Instance().FindByClass<KeUIAlbaEasy>();
  return batch && batch->IsOpened() ? batch : nullptr;
}

}  // namespace

KEST_REGISTER(KeUIAlbaEasy, KeUIWindow) {
  KEST_FIELDS(txtTitle, trItemRoot, btnStart, btnReward, goDesc);
  KEST_HANDLERS(OnClickStart, OnBtnClose);
}

void KeUIAlbaEasy::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIAlbaEasy::Init(EMode mode, List<Ref<AlbaProto>> dataList, std::function<void()> collected) {
  onCollected = std::move(collected);
  eMode = mode;
  listAlba = std::move(dataList);
  // The minus sign puts the highest class first, and the stable sort keeps the given order within
  // a class: classes 1, 3, 3 become 3, 3, 1.
  StableSortBy(listAlba, [](const auto& job) { return -ClassOf(job->location); });
  listAlbaSet.clear();
}

void KeUIAlbaEasy::OnSetupView() {
  const bool starting = eMode == EMode::Start;
  if (listAlba.empty()) {
    KeUIUtils::DrawLineMsg(GetString(starting ? kTextNothingToStart : kTextNoJobToCollect));
    // With an empty list, OnClosed returns before its request, so this close collects nothing.
    return Close();
  }
  txtTitle->SetText(GetString(starting ? kTextStartTitle : kTextEndTitle));
  goDesc->SetActive(starting);
  btnStart->SetActive(starting);
  btnReward->SetActive(!starting);
  for (const auto& job : listAlba) {
    const auto row =
        KeAssetManager::Instance().GetAsset<KeUISAlbaEasyItem>(EAssetType::UI, KeDefine::UI_ALBA_EASY_ITEM, trItemRoot);
    if (row)
      row->Init(KeTableManager::Instance().Alba().Get(job->location, job->location_lv), job->char_id_list, eMode);
  }
}

// Replaces the location's entry or adds one, so a location appears at most once in the request. An
// empty list clears the helpers but keeps the entry, which OnClickStart then filters out.
void KeUIAlbaEasy::UpdateAlbaStartList(int location, List<int> charIdList) {
  if (const auto entry = FindBy(listAlbaSet, &AlbaStartProto::location, location)) {
    entry->char_id_list = std::move(charIdList);
    return;
  }
  listAlbaSet.push_back(Share(AlbaStartProto{location, std::move(charIdList)}));
}

// Looks through the choices of all rows, so that one character is not placed in two jobs of the
// same batch.
bool KeUIAlbaEasy::GetIsSelectedChar(int charId) const {
  return std::ranges::any_of(listAlbaSet, [&](const auto& entry) { return entry->char_id_list.Contains(charId); });
}

void KeUIAlbaEasy::OnClickStart() {
  if (listAlbaSet.empty()) return Close();
  // A job short of helpers is left out while the complete ones still start: with three needed and
  // two placed, it is not sent. The test for an empty list matters where RequiredHelpers gives 0,
  // which any count would satisfy.
  const auto starts = listAlbaSet.Where([](const auto& entry) {
    return !entry->char_id_list.empty() && entry->char_id_list.Count() >= RequiredHelpers(entry->location);
  });
  // With no complete job the window stays open, so the choices made so far are not lost.
  if (starts.empty()) return;
  StartAsync(starts);
}

Task<> KeUIAlbaEasy::StartAsync(List<Ref<AlbaStartProto>> starts) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, AlbaStartReq{.alba_start_list = starts});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The job data is updated even if the window closed during the wait, because the server has
  // started the jobs by then. Only Close needs the window.
  Jobs().Update(res->alba_change_list);
  if (context.IsValid()) Close();
}

// Runs on every way of closing. The locations and the callback are handed over as arguments, so
// the request does not depend on the window's fields while it waits.
void KeUIAlbaEasy::OnClosed() {
  KeAssetManager::Instance().PutAssetChild(trItemRoot);
  if (eMode != EMode::End || listAlba.empty()) return;
  List<int> locations;
  for (const auto& job : listAlba) locations.push_back(job->location);
  EndAsync(this, locations, onCollected);
}

Task<> KeUIAlbaEasy::EndAsync(Handle<KeUIAlbaEasy> window, List<int> locations, std::function<void()> collected) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(window, AlbaEndReq{.location_list = locations});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kCollectSound);
  if (res->shop_vendor) KeDataManager::Instance().AddShopVendor(res->shop_vendor);
  KeUserDataChangeset::New(res->item_change_list)->Apply()->DrawPlusDeltaMessages(true);
  const auto user = KeDataManager::Instance().User;
  // Has to be read before the job update; read afterwards, the two levels would be equal and a
  // level gained by collecting would go unnoticed.
  const int oldLv = user->AlbaLv.Value();
  Jobs().Update(res->alba_change_list);
  const int newLv = user->AlbaLv.Value();
  if (oldLv == newLv) {
    if (collected) collected();
    co_return;
  }
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIAlbaLevelUp>(KeDefine::UI_ALBA_LEVELUP)) {
    popup->SetAlbaLevelUp(oldLv, newLv);
  }
}

KEST_REGISTER(KeUISAlbaEasyItem, KeAssetUI) {
  KEST_FIELDS(txtTitle, trStat, trAttr, trJob, goGreatSuccessIcon, goSuccessIcon, goNoneIcon, trRwdIconRoot,
              btnAutoPlace, arrIconChar);
  KEST_HANDLERS(OnClickAutoPlace);
}

// Builds the row from one job level. Without a table row it stops early, and the row's other
// methods do nothing because they test tableAlbaData. Otherwise it sets up the icons, places the
// given characters and only then works out the result.
void KeUISAlbaEasyItem::Init(Ref<KeTableAlbaData> row, List<int> listAlbaCharId, KeUIAlbaEasy::EMode mode) {
  tableAlbaData = std::move(row);
  eMode = mode;
  arrReqAwakenLv.clear();
  if (!tableAlbaData) return;
  if (const auto rank = KeTableManager::Instance().AlbaClass()[tableAlbaData->Class]) {
    // Dropping the zeros closes the gaps, so places and icons share an index: 3, 0, 2 becomes 3, 2
    // and uses icons 0 and 1.
    arrReqAwakenLv = rank->CharSub.Where([](int need) { return need > 0; });
  }
  const bool starting = mode == KeUIAlbaEasy::EMode::Start;
  for (int k = 0; k < arrIconChar.Count(); ++k) {
    const auto& icon = arrIconChar[k];
    const int need = k < arrReqAwakenLv.Count() ? arrReqAwakenLv[k] : 0;
    // Icons beyond the places needed are emptied as well as hidden, so a character from an earlier
    // use does not stay in them.
    if (need < 1) {
      icon->InitIcon();
      icon->SetActive(false);
      continue;
    }
    if (const auto button = icon->Get<Button>()) button->SetInteractable(starting);
    icon->SetAlbaSubIcon(tableAlbaData, need);
    icon->SetOnUpdatedChar(Guarded([this] { OnUpdatedAlbaChar(); }));
    icon->InitIcon();
    icon->SetActive(true);
    if (k >= listAlbaCharId.Count()) continue;
    const auto owned =
        KeDataManager::Instance().SubChars.Find([&](const auto& each) { return each->CharId == listAlbaCharId[k]; });
    // In start mode a character below the required awakening is not placed. In end mode the helper
    // is already at work and is shown regardless.
    if (owned && (!starting || owned->AwakenLv >= need)) icon->SetSubChar(owned);
  }
  OnUpdatedAlbaChar();

  txtTitle->SetText(GetString(kTextJobTitle, GetString(tableAlbaData->Name), tableAlbaData->LocationLv));
  trStat->SetActive(tableAlbaData->StatKind > 0);
  trAttr->SetActive(tableAlbaData->AttrKind > 0);
  trJob->SetActive(tableAlbaData->JobKind > 0);
  SetLabelOf(trStat, "Text", GetStatusName(tableAlbaData->StatKind) + " " + ToNumberString(tableAlbaData->StatVal));
  SetLabelOf(trAttr, "Text", ToNumberString(tableAlbaData->AttrVal));
  SetLabelOf(trJob, "Text", ToNumberString(tableAlbaData->JobVal));
  btnAutoPlace->SetActive(starting);
}

// Hidden icons do not count, so only the places this job really has feed the result and the
// request.
List<Ref<KeCharData>> KeUISAlbaEasyItem::Placed() const {
  List<Ref<KeCharData>> placed;
  for (const auto& icon : arrIconChar) {
    if (icon->IsActive() && icon->SubChar()) placed.push_back(icon->SubChar());
  }
  return placed;
}

void KeUISAlbaEasyItem::UpdateResult() {
  if (!tableAlbaData) return;
  const auto placed = Placed();
  const auto& row = *tableAlbaData;
  // One helper who meets the stat is enough, while attribute and job are counts over all placed
  // helpers. With an AttrVal or JobVal of 0 the count is met even with nobody placed.
  isCompletedStat = std::ranges::any_of(placed, [&](const auto& character) {
    return KeDataRules::CheckAlbaStatus(row.StatKind, static_cast<float>(row.StatVal), character->Parameters);
  });
  const auto count = [&](auto matches) { return std::ranges::count_if(placed, matches); };
  isCompletedAttr =
      count([&](const auto& c) { return c->TableChar && c->TableChar->Attr == row.AttrKind; }) >= row.AttrVal;
  isCompletedJob =
      count([&](const auto& c) { return c->TableChar && c->TableChar->JobType == row.JobKind; }) >= row.JobVal;
  const bool enough = placed.Count() >= arrReqAwakenLv.Count();
  // A great success needs every place filled and all three conditions met. Exactly one of the
  // three icons below is lit: great, plain, or none while a place is still empty.
  const bool great = enough && isCompletedStat && isCompletedAttr && isCompletedJob;
  goGreatSuccessIcon->SetActive(great);
  goSuccessIcon->SetActive(enough && !great);
  goNoneIcon->SetActive(!enough);
  if (row.StatKind > 0) SetCompleted(trStat, isCompletedStat);
  if (row.AttrKind > 0) SetCompleted(trAttr, isCompletedAttr);
  if (row.JobKind > 0) SetCompleted(trJob, isCompletedJob);

  KeAssetManager::Instance().PutAssetChild(trRwdIconRoot);
  const auto& tables = KeTableManager::Instance();
  // The preview follows the placement: the great reward replaces the normal one as soon as the
  // conditions hold, and goes back when a helper is removed.
  const auto group = tables.RewardGroup()[great ? row.Great_Rwd : row.Rwd];
  if (!group) return;
  for (const int fixId : group->RwdFix) {
    if (const auto fix = tables.RewardFix()[fixId]) {
      for (const int element : fix->Rwd) ElementIcon(trRwdIconRoot, element);
    }
  }
  // Every element of a pool is shown, after the fixed rewards.
  for (const int rndId : group->Rwd) {
    if (const auto pool = tables.RewardRnd()[rndId]) {
      for (const int element : pool->Rwd) ElementIcon(trRwdIconRoot, element);
    }
  }
}

// Runs after each change of helpers, so the icons, the reward preview and the window's entry for
// this location stay in step. An emptied row is reported too, which overwrites its earlier choice.
void KeUISAlbaEasyItem::OnUpdatedAlbaChar() {
  UpdateResult();
  if (!tableAlbaData) return;
  List<int> ids;
  for (const auto& character : Placed()) ids.push_back(character->CharId);
  if (const auto batch = OpenBatch()) batch->UpdateAlbaStartList(tableAlbaData->Location, ids);
}

// Fills the places one by one, preferring helpers who bring the job closer to a great success. It
// decides each place once and never goes back, so it can miss a better combination.
void KeUISAlbaEasyItem::OnClickAutoPlace() {
  const auto& subChars = KeDataManager::Instance().SubChars;
  if (subChars.empty() || !tableAlbaData) return;
  for (const auto& icon : arrIconChar) icon->InitIcon();
  const auto batch = OpenBatch();
  // This row's old choice has to be cleared before the pool is built; otherwise its own helpers
  // would count as taken and could not be picked again.
  if (batch) batch->UpdateAlbaStartList(tableAlbaData->Location, {});

  // Only idle friends are sent: one that a party counts on stays for its fights.
  const auto partyCounts = KeUIUtils::BattlePartyCounts();
  // The window knows the helpers chosen in other rows but not yet sent, and the job data knows
  // those already at work; both tests are needed.
  const auto pool = subChars.Where([&](const auto& character) {
    return !(batch && batch->GetIsSelectedChar(character->CharId)) && !Jobs().IsAlbaByCharId(character->CharId) &&
           !partyCounts.contains(character->CharId);
  });
  const auto& row = tableAlbaData;
  List<Ref<KeCharData>> chosen;
  bool statMet = false;
  int attr = 0;
  int job = 0;
  for (const int need : arrReqAwakenLv) {
    const auto candidates =
        pool.Where([&](const auto& character) { return character->AwakenLv >= need && !chosen.Contains(character); });
    if (candidates.empty()) continue;
    Ref<KeCharData> pick = candidates.front();
    // While a condition is open, a candidate must meet all open ones at once; if nobody does, the
    // first candidate is taken. Say the stat, two of the attribute and one of the job are open: a
    // first helper with all three leaves one attribute, so the second place looks for that alone
    // and the third takes the first candidate.
    if (!statMet || attr < row->AttrVal || job < row->JobVal) {
      auto narrowed = candidates;
      if (!statMet) narrowed = narrowed.Where([&](const auto& c) { return KeAlbaData::GreatSuccessCharStat(row, c); });
      if (attr < row->AttrVal) {
        narrowed = narrowed.Where([&](const auto& c) { return KeAlbaData::GreatSuccessCharAttr(row, c); });
      }
      if (job < row->JobVal) {
        narrowed = narrowed.Where([&](const auto& c) { return KeAlbaData::GreatSuccessCharJob(row, c); });
      }
      if (!narrowed.empty()) pick = narrowed.front();
    }
    chosen.push_back(pick);
    // Counted from the helper actually picked, so a fallback choice that happens to meet a
    // condition is credited as well.
    if (!statMet) statMet = KeAlbaData::GreatSuccessCharStat(row, pick);
    if (attr < row->AttrVal && KeAlbaData::GreatSuccessCharAttr(row, pick)) ++attr;
    if (job < row->JobVal && KeAlbaData::GreatSuccessCharJob(row, pick)) ++job;
  }
  // The message does not stop the placing: the helpers found still go into the icons.
  if (chosen.Count() < arrReqAwakenLv.Count()) KeUIUtils::DrawLineMsg(GetString(kTextShortOfHelpers));
  for (int k = 0; k < chosen.Count() && k < arrIconChar.Count(); ++k) arrIconChar[k]->SetSubChar(chosen[k]);
  OnUpdatedAlbaChar();
}

}  // namespace kest
