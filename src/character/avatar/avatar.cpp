/*
 * Lists the outfits that match the player's age and job, previews the chosen one and asks the
 * server to put it on. OnSetupView builds the list and the starting choice, and UpdateChar paints
 * the names, illustration, buttons and cells from m_iSelectAvatarId. A tap on a cell comes back
 * through m_delIconFunc to OnBtnSelect, which changes the choice and leaves the repaint to
 * CoCurtain. The worn id lives in the user data and changes here after a successful reply.
 */
#include "character/avatar/avatar.h"

#include "assets/asset_manager.h"
#include "character/tab/character_tab.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNameAndAge = 2000849;
constexpr int kTextAge = 2002323;
constexpr int kTextOpenLevel = 2000134;
constexpr int kTextWearing = 9143043;
constexpr int kTextReadyToWear = 9143044;

// Falls back to JobType{} when there is no main character or no table row for it.
JobType MainJobType() {
  const auto main = Data().MainChar;
  const auto row = main ? Tables().Character()[main->CharId] : nullptr;
  return row ? static_cast<JobType>(row->JobType) : JobType{};
}

// JobType{} as the requirement means that any job will do. Without a main character, just those
// outfits fit.
bool Fits(const KeTableAvatarData& avatar) {
  return avatar.ReqJobType == JobType{} || avatar.ReqJobType == MainJobType();
}

}  // namespace

KEST_REGISTER(KeUISAvatarItem, KeAssetUI) {
  KEST_FIELDS(m_imgIcon, m_txJob, m_goSelect, m_goLock, m_goNewMark, m_txLockLevel, m_txLockJob, m_btnItem);
  KEST_HANDLERS(OnBtnSelect);
}

void KeUISAvatarItem::SetCharAvatarItem(Ref<KeTableAvatarData> tableAvatar, bool bEquipped, bool bPossible) {
  m_iAvatarId = tableAvatar->Id;
  m_txJob->SetText(GetString(tableAvatar->Name));
  KeUIUtils::SetImage(tableAvatar->Icon, m_imgIcon);
  // bEquipped marks the previewed outfit, as OnUpdateAvatar passes it; whether the outfit is worn
  // is worked out separately below.
  m_goSelect->SetActive(bEquipped);
  m_goNewMark->SetActive(false);
  m_goLock->SetActive(!bPossible);
  m_btnItem->SetInteractable(bPossible);
  // Looks up the player level that opens the required age. If the row with that OpenAge has Id 20,
  // the label names level 20; without such a row it is blank.
  const auto level = Tables().UserLv().Find([&](const auto& row) { return row->OpenAge == tableAvatar->ReqAge; });
  m_txLockLevel->SetText(level ? GetString(kTextOpenLevel, ToNumberString(level->Id)) : "");
  const bool locked = static_cast<int>(Data().User->AgeTypeVar) < tableAvatar->ReqAge;
  // The level label and the worn or ready label take turns: an outfit above the player's age shows
  // the first, any other the second.
  m_txLockLevel->GetNode()->SetActive(locked);
  m_txLockJob->SetActive(!locked);
  const bool worn = tableAvatar->Id == Data().User->AvatarId.Value();
  if (const auto text = m_txLockJob->Get<Text>()) text->SetText(GetString(worn ? kTextWearing : kTextReadyToWear));
}

void KeUISAvatarItem::OnBtnSelect() {
  if (m_delIconFunc) m_delIconFunc(m_iAvatarId);
}

KEST_REGISTER(KeUIAvatar, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txAge, m_trChar, m_ScvAvatar, m_goEquippedBtn, m_goEquipBtn, m_goDisableEquipBtn,
              m_goSpineCurtain);
  KEST_OPTIONAL_FIELDS(ORDER_IN_LAYER, m_fCloseAniTime, m_fOpenAniTime);
  KEST_HANDLERS(OnBtnEquip, OnBtnClose);
}

void KeUIAvatar::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUIAvatar::OnSetupView() {
  UpdateCharData();
  // True resets the list; the later repaints pass false.
  UpdateChar(true);
}

void KeUIAvatar::UpdateCharData() {
  m_ListTableAvatar.clear();
  const int age = static_cast<int>(Data().User->AgeTypeVar);
  for (const auto& row : Tables().Avatar()) {
    // The age must match exactly, so outfits of earlier ages are left out as well as those of
    // later ones.
    if (row->ReqAge == age && Fits(*row)) m_ListTableAvatar.push_back(row);
  }
  m_iSelectAvatarId = Data().User->AvatarId.Value();
  // A worn id without a row (a new account's 0) shows the first outfit offered instead of nothing.
  if (!Tables().Avatar()[m_iSelectAvatarId] && !m_ListTableAvatar.empty())
    m_iSelectAvatarId = m_ListTableAvatar.front()->Id;
}

// A choice without a table row clears the name and the illustration. m_TableCharShow has to be set
// before UpdateLoadChar, which picks the illustration from it.
void KeUIAvatar::UpdateChar(bool bReset) {
  const auto avatar = Tables().Avatar()[m_iSelectAvatarId];
  m_TableCharShow = avatar ? Tables().CharShow()[avatar->CharShow] : nullptr;
  m_txName->SetText(avatar ? GetString(kTextNameAndAge, GetString(avatar->Name),
                                       KeUIUtils::ReqCharAge(static_cast<AgeType>(avatar->ReqAge)))
                           : "");
  m_txAge->SetText(GetString(kTextAge, KeUIUtils::ReqCharAge(Data().User->AgeTypeVar)));
  UpdateLoadChar();
  UpdateEquip();
  SetAvatarScView(bReset);
}

void KeUIAvatar::UpdateLoadChar() {
  // The old illustration goes back before the new one is fetched, and the exchange empties the
  // handle, so it cannot be returned twice if the code below stops early.
  if (m_goLoadChar) KeAssetManager::Instance().PutBack(EAssetType::UI, std::exchange(m_goLoadChar, nullptr));
  // The skeleton belonged to the illustration just returned, so its handle must not outlive it.
  m_spineAni = nullptr;
  if (!m_TableCharShow) return;
  const std::string& path = Data().IsIOSReview ? m_TableCharShow->IllustChar_IOS : m_TableCharShow->IllustChar;
  m_goLoadChar = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, m_trChar);
  if (!m_goLoadChar) return;
  m_spineAni = m_goLoadChar->GetInChildren<Skeleton>();
  if (m_spineAni) m_spineAni->SetSortingOrder(ORDER_IN_LAYER);
}

void KeUIAvatar::UpdateEquip() {
  const bool worn = m_iSelectAvatarId == Data().User->AvatarId.Value();
  m_goEquippedBtn->SetActive(worn);
  m_goEquipBtn->SetActive(!worn);
  m_goDisableEquipBtn->SetActive(false);
}

void KeUIAvatar::SetAvatarScView(bool bReset) {
  if (m_ListTableAvatar.empty()) return m_ScvAvatar->ClearCells();
  m_ScvAvatar->SetItems(m_ListTableAvatar.Count(),
                        Guarded([this](int index, Handle<Node> cell) { OnUpdateAvatar(index, cell); }), bReset);
}

void KeUIAvatar::OnUpdateAvatar(int index, Handle<Node> cell) {
  const auto item = cell ? cell->Get<KeUISAvatarItem>() : nullptr;
  // Guards against a cell without the item component and an index outside the current list.
  if (!item || !m_ListTableAvatar.HasIndex(index)) return;
  const auto& avatar = m_ListTableAvatar[index];
  item->SetCharAvatarItem(avatar, avatar->Id == m_iSelectAvatarId, Fits(*avatar));
  // The cell hands back its outfit id, not its index, so the choice does not depend on list
  // positions.
  item->m_delIconFunc = Guarded([this](int avatarId) { OnBtnSelect(avatarId); });
}

void KeUIAvatar::OnBtnSelect(int iAvatarId) {
  // A second tap on the previewed outfit would only replay the curtain.
  if (iAvatarId == m_iSelectAvatarId) return;
  m_iSelectAvatarId = iAvatarId;
  PlayCurtainAni();
}

void KeUIAvatar::PlayCurtainAni() {
  // Ends a running curtain first, so that two never overlap. With the default times, a second tap
  // 0.5 s after the first starts over, and the outfit changes about 1.67 s after the first tap,
  // straight to the latest choice.
  StopCurtainAni();
  curtain = StartRoutine(CoCurtain());
}

// The outfit is changed while the curtain is drawn.
Routine KeUIAvatar::CoCurtain() {
  m_goSpineCurtain->SetActive(true);
  co_await Delay(m_fCloseAniTime);
  UpdateChar(false);
  co_await Delay(m_fOpenAniTime);
  m_goSpineCurtain->SetActive(false);
}

// Stops all of the window's routines, not just the curtain's. A stopped CoCurtain never reaches
// its last line, so the curtain is hidden here.
void KeUIAvatar::StopCurtainAni() {
  StopAllRoutines();
  m_goSpineCurtain->SetActive(false);
}

void KeUIAvatar::Close() {
  KeUIWindow::Close();
  StopCurtainAni();
}

void KeUIAvatar::OnBtnEquip() {
  if (m_iSelectAvatarId == Data().User->AvatarId.Value()) return;
  AvatarUpdateAsync(m_iSelectAvatarId);
}

// The id is passed by value because the player may preview another outfit during the wait; the one
// requested is the one stored.
Task<> KeUIAvatar::AvatarUpdateAsync(int avatarId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, AvatarUpdateReq{.avatar_id = avatarId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The user data is updated even if the window has closed meanwhile; just the repaint needs a
  // valid context.
  Data().User->SetAvatarId(avatarId);
  Data().UpdateChar(res->main_char_info);
  if (context.IsValid()) UpdateChar(false);
}

}  // namespace kest
