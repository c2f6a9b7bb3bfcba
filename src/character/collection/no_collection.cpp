/*
 * Shows a character the player lacks and lets them summon it once enough pieces are held.
 * UpdateCharInfo is the path for each change of character: it looks up the table rows, fills the
 * texts and icons at once, and starts CoLoadChar, which swaps the illustration over time. Swipes
 * choose a neighbour in the list from Missing and wrap round at both ends. SummonAsync sends the
 * request and applies its result. The illustration and background stay in members between runs of
 * the coroutine, so a later run can return what an earlier one borrowed.
 */
#include "character/collection/no_collection.h"

#include "assets/asset_manager.h"
#include "character/collection/char_summon.h"
#include "character/interaction/char_interact_manager.h"
#include "character/interaction/swipe_manager.h"
#include "character/panel/character_panel.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/growth_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "home/lobby/home.h"
#include "items/icons/icon_skill.h"
#include "items/tooltips/char_tooltips.h"
#include "net/api_server.h"
#include "protocol/character_item/home_char.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/effects/spine_tint.h"
#include "ui/scroll/page_control.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kPagesInView = 6;
constexpr int kTextPieceCount = 2000406;
constexpr char kIdle[] = "Idle";
constexpr char kSmile[] = "Smile";
constexpr char kCloseLeft[] = "Home_CharChange_Common_Close_01";
constexpr char kCloseRight[] = "Home_CharChange_Common_Close_02";
constexpr char kEnterLeft[] = "Home_CharChange_Common_Enter_01";
constexpr char kEnterRight[] = "Home_CharChange_Common_Enter_02";

// The handle is emptied before the instance goes back, so a second call does nothing and the
// member does not keep pointing at a returned node.
void PutBack(Handle<Node>& instance) {
  if (instance) KeAssetManager::Instance().PutBack(EAssetType::UI, std::exchange(instance, nullptr));
}

// The entry clip's last pose, where the illustration rests.
void SnapToEnd(Handle<Node> illustration) {
  const auto clips = illustration ? illustration->Get<Animator>() : nullptr;
  if (!clips) return;
  clips->Stop();
  clips->Sample(kEnterLeft, 1);
}

// Gives a reference to the live list, not a copy, so an index into it must not be kept across a
// change of the list.
const KeCharacterCollectionData::Items& Missing() { return Data().CharacterCollection->FilteredUncompletedItems; }

// Finds the piece row whose mixing result is this character; callers treat an empty result as a
// character without pieces.
Ref<KeTableItemPieceCharData> PieceOf(int charId) {
  return Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == charId; });
}

}  // namespace

KEST_REGISTER(KeUICharNoCollection, KeUIWindow) {
  KEST_FIELDS(m_trAttrRoot, m_trChar, m_trCharBg, m_trJobType, m_trSkillRoot, m_goAwakenLv, m_txName, m_txGrade,
              m_goUIRemoveBtn, m_goUIShowBtn, m_btnCollect, pages, m_slPiece, m_trPieceIcon, m_txPieceCount);
  KEST_OPTIONAL_FIELDS(m_goUIVisible, ORDER_IN_LAYER);
  KEST_HANDLERS(OnBtnCollect, OnBtnAttr, OnBtnJobTooltip, OnBtnRemoveUI, OnBtnShowUI, OnBtnClose);
}

// Only records the id. Nothing is drawn until OnSetupView or Refresh passes it to UpdateCharInfo.
Handle<KeUICharNoCollection> KeUICharNoCollection::Init(int charId) {
  m_iCharId = charId;
  return this;
}

void KeUICharNoCollection::OnStart() {
  KeUIWindow::OnStart();
  // The illustration's effect is chosen while it loads, so a change of mode needs a full refresh.
  RefreshOn(Data().Events->SubwayModeChanged);
  // The swipe manager is shared and would go on calling a closed window; OnSetupView subscribes
  // again.
  OnCloseAsObservable().Subscribe(this, [this] { swipeHandlers.Clear(); });
}

void KeUICharNoCollection::OnSetupView() {
  SetupSwipe();
  m_goUIRemoveBtn->SetActive(true);
  m_goUIShowBtn->SetActive(false);
  SetUIVisible(true);
  // The page count is set before Refresh, because UpdateCharInfo then selects the current page.
  pages->SetNumberOfPages(Missing().Count(), kPagesInView);
  Refresh();
}

void KeUICharNoCollection::Refresh() { UpdateCharInfo(m_iCharId, ESwipeDirection::None); }

void KeUICharNoCollection::UpdateCharInfo(int charId, ESwipeDirection dir) {
  m_iCharId = charId;
  m_TableChar = Tables().Character()[charId];
  m_TableCharShow = KeDataManager::GetSubCharShow(charId);
  m_TablePiece = PieceOf(charId);
  // Everything below reads this row. The tooltip handlers test the same pointer before they use
  // it.
  if (!m_TableChar) return;
  m_txName->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : "");
  KeUIUtils::TextCharGrade(static_cast<CharGradeType>(m_TableChar->Grade), m_txGrade);
  // Two loads running together would both replace m_goLoadChar. Stopping the old one first also
  // means that the rows it reads from members do not change under it; the new run takes over
  // whatever illustration is still held.
  StopAllRoutines();
  m_loadChar = StartRoutine(CoLoadChar(dir));
  if (const auto image = m_trAttrRoot->Get<Image>()) KeUIUtils::SetAttrTypeIconEx(m_TableChar->Attr, image, true);
  ShowAwakenLv();
  ShowJobType();
  ShowSkills();
  ShowPieces();
  pages->SetCurrentPage(IndexOfShown());
  // An open attribute tooltip would still describe the character shown before.
  KeUIManager::Instance().CloseIfOpen<KeUITooltipAttr>();
}

void KeUICharNoCollection::ShowAwakenLv() { ShowAwakenMarks(m_goAwakenLv, m_TableChar->BaseAwakenLv); }

void KeUICharNoCollection::ShowJobType() {
  if (const auto image = m_trJobType->Get<Image>())
    KeUIUtils::SetJobTypeIconEx(static_cast<JobType>(m_TableChar->JobType), image);
}

void KeUICharNoCollection::ShowSkills() {
  // The old icons go back before the lookup, so a character without a skill set shows none instead
  // of the previous ones.
  KeAssetManager::Instance().PutAssetChild(m_trSkillRoot);
  const auto set = Tables().SklSet()[m_TableChar->SklActSet];
  if (!set) return;
  for (const int id : set->SklPas) {
    // A zero id is an empty slot.
    if (id == 0) continue;
    const auto icon = KeUIUtils::CreateSkillIcon(m_trSkillRoot);
    icon->Init(Tables().SklPas()[id], false, 0);
    KeUIUtils::SetRaycast(icon->GetNode(), false);
  }
  for (const int id : set->SklAct) {
    if (id == 0) continue;
    const auto icon = KeUIUtils::CreateSkillIcon(m_trSkillRoot);
    icon->Init(Tables().SklAct()[id], false, 0);
    KeUIUtils::SetRaycast(icon->GetNode(), false);
  }
}

// With 20 of 50 pieces the slider gets 0.4 and the button is hidden; with 50 it gets 1 and the
// button appears. Without a piece row both counts are 0, so the slider needs its guard against
// dividing by zero, and the button has to test the row as well, since 0 >= 0 holds.
void KeUICharNoCollection::ShowPieces() {
  KeAssetManager::Instance().PutAssetChild(m_trPieceIcon);
  const int needed = m_TablePiece ? m_TablePiece->MixCount : 0;
  const int held = m_TablePiece ? Data().CharPiece->GetCount(m_TablePiece->Id) : 0;
  if (m_TablePiece)
    KeUIUtils::CreateItemIcon(RwdType::CharPiece, m_TablePiece->Id, 0, m_trPieceIcon, EItemIconOptions::HideSubInfo);
  m_slPiece->SetValue(needed > 0 ? static_cast<float>(held) / static_cast<float>(needed) : 0);
  m_txPieceCount->SetText(GetString(kTextPieceCount, ToNumberString(held), ToNumberString(needed)));
  m_btnCollect->SetActive(m_TablePiece && held >= needed);
}

// Matches by piece id and skips entries without a piece. Without a piece row the result is -1,
// which the next and previous lookups turn into the first and last entry.
int KeUICharNoCollection::IndexOfShown() const {
  if (!m_TablePiece) return -1;
  return Missing().IndexWhere(
      [&](const auto& entry) { return entry->PieceRef && entry->PieceRef->Id == m_TablePiece->Id; });
}

int KeUICharNoCollection::GetNextCharacterId() const {
  const auto& missing = Missing();
  if (missing.empty()) return m_iCharId;
  // In a list of five, index 4 leads to 5, which is out of range and wraps to 0.
  const int next = IndexOfShown() + 1;
  return missing[next < missing.Count() ? next : 0]->PieceRef->MixResult;
}

int KeUICharNoCollection::GetPreviousCharacterId() const {
  const auto& missing = Missing();
  if (missing.empty()) return m_iCharId;
  // In a list of five, index 0 leads to -1, which wraps to 4.
  const int previous = IndexOfShown() - 1;
  return missing[previous >= 0 ? previous : missing.Count() - 1]->PieceRef->MixResult;
}

void KeUICharNoCollection::SetupSwipe() {
  // Without this, a second setup would subscribe twice and one swipe would turn two pages.
  swipeHandlers.Clear();
  auto& swipes = KeSwipeManager::Instance();
  swipes.OnSwipeLeft.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Left, fingers); })
      .AddTo(swipeHandlers);
  swipes.OnSwipeRight.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Right, fingers); })
      .AddTo(swipeHandlers);
}

void KeUICharNoCollection::OnSwipe(ESwipeDirection direction, int fingers) {
  if (KeTutorialManager::Instance().IsPlaying() || fingers != 1 || Data().SubChars.empty()) return;
  // Swipes come from a shared manager whichever window is in front, so one made over a popup must
  // not turn the page beneath it.
  if (!GetVisibility() || KeUIManager::Instance().CurrentWindow() != Handle<KeUIWindow>(this)) return;
  // With an empty list the lookups return the current id, and the same character would slide out
  // and in again.
  if (Missing().empty()) return;
  UpdateCharInfo(direction == ESwipeDirection::Left ? GetNextCharacterId() : GetPreviousCharacterId(), direction);
}

// Swaps the background at once, slides the old illustration out, then loads the new one and slides
// it in. UpdateCharInfo can stop it at any co_await, so whatever it borrows is stored in members
// where the next run finds it.
Routine KeUICharNoCollection::CoLoadChar(ESwipeDirection direction) {
  const bool slides = direction != ESwipeDirection::None;
  const bool leftwards = direction == ESwipeDirection::Left;
  auto& interaction = KeCharInteractManager::Instance();
  auto& assets = KeAssetManager::Instance();
  interaction.StopInteraction();
  PutBack(m_goLoadCharBg);
  if (!m_TableCharShow) co_return;
  if (!m_TableCharShow->Bg.empty()) m_goLoadCharBg = assets.GetAsset(EAssetType::UI, m_TableCharShow->Bg, m_trCharBg);

  if (m_goLoadChar && slides) {
    if (m_spineAni) m_spineAni->SetAnimation(0, kIdle, true);
    co_await KeUIUtils::CoPlayAnimation(m_goLoadChar->Get<Animator>(), leftwards ? kCloseLeft : kCloseRight);
  } else {
    // An interrupted slide may have left the illustration partway, so it is brought to its resting
    // pose before it is returned.
    SnapToEnd(m_goLoadChar);
  }
  // This has to wait until the closing clip has finished, since the clip plays on this instance.
  PutBack(m_goLoadChar);

  const std::string& path = Data().IsIOSReview ? m_TableCharShow->IllustChar_IOS : m_TableCharShow->IllustChar;
  if (path.empty()) co_return;
  m_goLoadChar = assets.GetAsset(EAssetType::UI, path, m_trChar);
  if (!m_goLoadChar) co_return;
  // In subway mode a silhouette stands in for the grey.
  const auto subway = m_goLoadChar->GetOrAdd<KeSpineSubway>();
  const auto grey = m_goLoadChar->GetOrAdd<KeSpineGrayscale>();
  // Both effects are set in either case, because the instance may already carry the other one.
  if (Data().IsSubwayMode) {
    grey->DisableGrayscale();
    subway->EnableSubway();
  } else {
    subway->DisableSubway();
    grey->EnableGrayscale();
  }
  m_spineAni = m_goLoadChar->GetInChildren<Skeleton>();
  if (m_spineAni) {
    m_spineAni->SetSortingOrder(ORDER_IN_LAYER);
    interaction.SetSpineAni(m_spineAni, m_TableChar);
    interaction.PlayInteraction();
  }
  // Without a slide or a skeleton there is nothing to wait for: the illustration goes straight to
  // its resting pose and the interaction is ended.
  if (!slides || !m_spineAni) {
    SnapToEnd(m_goLoadChar);
    co_return interaction.StopInteraction();
  }
  m_spineAni->SetAnimation(0, kIdle, true);
  co_await KeUIUtils::CoPlayAnimation(m_goLoadChar->Get<Animator>(), leftwards ? kEnterLeft : kEnterRight);
  // The smile plays once with the idle loop queued behind it. The wait lasts as long as the smile,
  // so the interaction is stopped only after it.
  const TrackEntry* smile = m_spineAni->SetAnimation(0, kSmile, false);
  m_spineAni->AddAnimation(0, kIdle, true);
  if (smile) co_await Delay(smile->Duration());
  interaction.StopInteraction();
}

// The id is passed by value, so a swipe while the request is under way does not change which
// character is summoned.
void KeUICharNoCollection::OnBtnCollect() { SummonAsync(m_iCharId); }

Task<> KeUICharNoCollection::SummonAsync(int charId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharSubSummonReq{.char_id = charId});
  if (result != KTResult::KTR_SUCCESS) co_return;

  ApplyCharSummon(*res);
  // The result is applied before this test, so the player's data is updated whether or not the
  // context is still valid; only closing depends on it.
  if (context.IsValid()) Close();
  KeUIUtils::GetCharPrefab(charId, false, EUIOpenType::Body, EUIWindowOption::None);
  if (KeTutorialManager::Instance().IsPlaying()) KeTutorialManager::Instance().CheckTutorialStep();
  if (m_goLoadChar) {
    if (const auto grey = m_goLoadChar->Get<KeSpineGrayscale>()) grey->DisableGrayscale();
  }
}

void KeUICharNoCollection::OnBtnAttr() {
  if (!m_TableChar) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR);
  if (tooltip) tooltip->Init(Tables().Attr()[m_TableChar->Attr], m_trAttrRoot);
}

void KeUICharNoCollection::OnBtnJobTooltip() {
  if (!m_TableChar) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipJob>(KeDefine::UI_TOOLTIP_JOB);
  if (tooltip) tooltip->Init(Tables().JobType()[m_TableChar->JobType], m_trJobType);
}

void KeUICharNoCollection::OnBtnRemoveUI() {
  m_goUIRemoveBtn->SetActive(false);
  m_goUIShowBtn->SetActive(true);
  SetUIVisible(false);
}

void KeUICharNoCollection::OnBtnShowUI() {
  m_goUIRemoveBtn->SetActive(true);
  m_goUIShowBtn->SetActive(false);
  SetUIVisible(true);
}

void KeUICharNoCollection::SetUIVisible(bool visible) {
  // The flag is set before UpdateBars so that the bars are updated with the new value in place.
  m_bVisibleFooterMenu = visible;
  KeUIManager::Instance().UpdateBars();
  for (const auto& part : m_goUIVisible) SetActiveIfAny(part, visible);
}

}  // namespace kest
