/*
 * Shows one character at a time and leads to the windows that train, equip, awaken or enchant her.
 * The shown character is held by UIChar, and the buttons read her from there when tapped; swipes
 * walk a ring made of the main character and characterList. Init or InitSingleMode has to set the
 * character before OnSetupView draws her. Equipment requests apply their answer to the shared data
 * first and redraw the tab afterwards, if it is still open. Changes made by other windows arrive
 * through data events, and those that come while the tab is hidden are drawn again when it is
 * shown.
 */
#include "character/tab/character_tab.h"

#include <utility>

#include "character/attribute/attr_enchant.h"
#include "character/avatar/avatar.h"
#include "character/awakening/char_awaken.h"
#include "character/collection/collection_main.h"
#include "character/growth/char_stat_tree.h"
#include "character/growth/char_training.h"
#include "character/growth/growth_grade.h"
#include "character/interaction/swipe_manager.h"
#include "character/jobs/job_change.h"
#include "character/panel/character_panel.h"
#include "character/profile/char_status.h"
#include "character/skills/char_main_skl.h"
#include "character/skills/char_sub_skl.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/scene/bindings.h"
#include "home/lobby/home.h"
#include "items/equip/item_equip_exchange_list.h"
#include "items/icons/icon_item_equip.h"
#include "items/tooltips/char_tooltips.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/equipping.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/scroll/page_control.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kPagesInView = 6;
constexpr char kAvatarPath[] = "Character/Char_Avatar_Main";
constexpr char kGrowthPath[] = "Character/PopUp_Growth";
constexpr char kJobChangePath[] = "Character/Char_JobChange";
constexpr char kStatTreePath[] = "Character/Char_StatTree_Main";
constexpr int kTextStatTreeLocked = 2003801;
constexpr int kTextNothingBetter = 2001619;
constexpr int kTextNothingWorn = 2001620;
constexpr int kTextNoticeTitle = 2000163;
constexpr int kTextAskAutoEnchant = 2004030;
constexpr int kTextNothingEnchanted = 2002038;
constexpr int kTextEnchanted = 2002037;

// A missing row counts as not main, so callers may pass the result of a table lookup unchecked.
bool IsMainRow(const Ref<KeTableCharacterData>& row) { return row && row->Type == CharType::CT_CHAR_MAIN; }

// A window that is not the tab itself and sits among the popups, such as a tooltip.
bool AnyPopupOpen() {
  for (const auto& window : KeUIManager::Instance().Windows()) {
    if (window.Layer() == EUIOpenType::PopUp && window.GetVisibility()) return true;
  }
  return false;
}

}  // namespace

KEST_REGISTER(KeUICharacter, KeUIWindow) {
  KEST_FIELDS(UIChar, m_goCharMainCmd, m_goCharSubCmd, m_goUIRemoveBtn, m_goUIShowBtn, pages);
  KEST_OPTIONAL_FIELDS(m_goUIVisible);
  KEST_HANDLERS(OnBtnTraining, OnBtnAwaken, OnBtnAvatar, OnBtnGrowth, OnBtnJobChange, OnBtnCharSubSkillInfo,
                OnBtnCharMainSkillInfo, OnBtnCharStatTree, OnBtnAttrEnchant, OnBtnCharMain, OnBtnCollection,
                OnBtnPopupState, OnBtnItemEqu, OnBtnAllEquip, OnBtnAllUnEquip, OnBtnAllEnchant, OnBtnAttr,
                OnBtnJobTooltip, OnBtnRemoveUI, OnBtnShowUI, OnBtnClose);
  KEST_HANDLERS(OnBtnEducation);
}

// An empty list stands for the filtered collection. The start page is put back to Main here, so a
// caller that wants another one must set it after this call.
Handle<KeUICharacter> KeUICharacter::Init(Ref<KeCharData> charInfo, int avatar,
                                          List<Ref<KeCharacterCollectionItemData>> list) {
  characterList = list.empty() ? Data().CharacterCollection->FilteredCompletedItems : std::move(list);
  UIChar->m_SelectCharInfo = std::move(charInfo);
  avatarId = avatar;
  startPage = ECharacterPage::Main;
  return this;
}

// Shows one character without swiping or page marks. Init gets an empty list and so still fills
// characterList, but OnSetupView leaves it unused for paging while bSingleMode is set. The
// callback runs once, at the close, which also ends the single mode.
Handle<KeUICharacter> KeUICharacter::InitSingleMode(Ref<KeCharData> charInfo, int avatar,
                                                    std::function<void()> callback) {
  Init(std::move(charInfo), avatar, {});
  uaCallback = std::move(callback);
  bSingleMode = true;
  return this;
}

void KeUICharacter::OnStart() {
  KeUIWindow::OnStart();
  RefreshOn(KeDataManager::Instance().Events->LevelChanged);
  RefreshOn(KeDataManager::Instance().Events->SubwayModeChanged);
  // Her equipment and the stacks that her growth spends, whichever window changed them.
  RefreshOn(KeDataManager::Instance().Events->ItemsChanged);
  // A growth, equipment or avatar window changed a character: drawn again, cheering if she grew stronger. Hidden
  // below a window, the tab cannot load her figure, so it draws her again once it is shown.
  KeDataManager::Instance().Events->CharactersChanged.Subscribe(this, [this] {
    if (!IsOpened()) return;
    // The change may have been a new avatar, so the id is read again before the redraw.
    avatarId = Data().User->AvatarId.Value();
    // The redraw below still happens while the tab is hidden; the flag asks OnActivateWindow for
    // another one.
    changedWhileHidden = !GetNode()->IsActiveInHierarchy();
    RefreshEquip();
  });
  OnCloseAsObservable().Subscribe(this, [this] {
    RemoveSwipe();
    // The callback is taken out of the member before it is called, so a later close of the same
    // window does not run it again.
    if (auto callback = std::exchange(uaCallback, nullptr)) callback();
    bSingleMode = false;
  });
}

void KeUICharacter::OnSetupView() {
  UIChar->Init(this, Data().User->UserIdx, Data().Equip->Items, Data().SubChars);
  bIsUIHide = false;
  if (bSingleMode) {
    RemoveSwipe();
    pages->GetNode()->SetActive(false);
  } else {
    SetupSwipe();
    pages->GetNode()->SetActive(true);
    // One page more than the list has entries, because page 0 belongs to the main character: 12
    // entries make 13 pages.
    pages->SetNumberOfPages(characterList.Count() + 1, kPagesInView);
  }
  Refresh();
  // Controls hidden when the tab last closed come back with the footer.
  OnBtnShowUI();
  // Once: the tab opens again as the training closes, and then shows the character.
  switch (std::exchange(startPage, ECharacterPage::Main)) {
    case ECharacterPage::Training: return OnBtnTraining();
    case ECharacterPage::Awaken: return OnBtnAwaken();
    case ECharacterPage::Main: break;
  }
}

void KeUICharacter::OnActivateWindow() {
  // Clears the flag as it reads it, so a change made while hidden costs one redraw and not one at
  // each activation.
  if (std::exchange(changedWhileHidden, false)) RefreshEquip();
}

Ref<KeCharData> KeUICharacter::SelectCharInfo() const { return UIChar->m_SelectCharInfo; }
Ref<KeTableCharacterData> KeUICharacter::TableCharacter() const { return UIChar->m_TableChar; }
const List<Ref<KeEquipItemData>>& KeUICharacter::GetCharEquip() const { return UIChar->m_ListCharEquip; }

// Goes by the type of the table row and not by a comparison with Data().MainChar, so a character
// of another job counts as main too. With no character shown the answer is false.
bool KeUICharacter::IsMainShown() const {
  const auto shown = SelectCharInfo();
  return shown && IsMainRow(Tables().Character()[shown->CharId]);
}

void KeUICharacter::Refresh() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  UIChar->UpdateChar(shown, avatarId, false, false, ESwipeDirection::None, false);
  UpdatePage();
}

void KeUICharacter::RefreshEquip() { UIChar->UpdateEquip(SelectCharInfo(), avatarId); }

// Shows the main character as she would be in another job. The first entry of MainCharAllList with
// that job is drawn, in the avatar found for it or else in the current one. Neither avatarId nor
// Data().MainChar changes, and a job without an entry leaves the tab as it is.
void KeUICharacter::PreviewJob(int iJobType) {
  const auto entry = Data().MainCharAllList.Find([&](const auto& candidate) {
    const auto row = Tables().Character()[candidate->CharId];
    return row && row->JobType == iJobType;
  });
  if (!entry) return;
  const auto avatar = KeUIUtils::FindMainAvatarData(entry->CharId, false);
  UIChar->UpdateChar(entry, avatar ? avatar->Id : avatarId, false, true, ESwipeDirection::None, false);
}

void KeUICharacter::SetupSwipe() {
  // The view is set up again whenever the tab reopens, for example after training. Without this,
  // the handlers would pile up and one swipe would move on by several characters.
  RemoveSwipe();
  auto& swipes = KeSwipeManager::Instance();
  swipes.OnSwipeLeft.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Left, fingers); })
      .AddTo(swipeHandlers);
  swipes.OnSwipeRight.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Right, fingers); })
      .AddTo(swipeHandlers);
}

void KeUICharacter::RemoveSwipe() { swipeHandlers.Clear(); }

// Swipes come from a manager shared with other screens, so the tab has to make sure that this one
// is meant for it: one finger, no tutorial, the tab visible and the current window, no popup above
// it. There must also be someone to swipe to.
bool KeUICharacter::CanSwipe(int fingers) const {
  if (KeTutorialManager::Instance().IsPlaying() || fingers != 1) return false;
  if (Data().SubChars.empty() || !GetVisibility() || characterList.empty()) return false;
  if (KeUIManager::Instance().CurrentWindow() != Handle<KeUIWindow>(this)) return false;
  return !AnyPopupOpen();
}

void KeUICharacter::OnSwipe(ESwipeDirection direction, int fingers) {
  if (!CanSwipe(fingers)) return;
  // A swipe to the left brings in the next character, one to the right the previous.
  const auto next = direction == ESwipeDirection::Left ? GetNextCharacter() : GetPreviousCharacter();
  UIChar->UpdateChar(next, avatarId, false, true, direction, bIsUIHide);
  UpdatePage();
}

// Gives -1 both for a character outside the list, as the main one is expected to be, and for none
// at all. Callers treat -1 as the main character's place in the ring. Entries without a character
// are passed over.
int KeUICharacter::IndexOfShown() const {
  const auto shown = SelectCharInfo();
  if (!shown) return -1;
  return characterList.IndexWhere(
      [&](const auto& entry) { return entry->Character && entry->Character->CharId == shown->CharId; });
}

// The ring is the main character followed by the list. With entries A, B and C, the next after the
// main character is A, after A comes B, and after C the main character again. An empty list gives
// the main character.
Ref<KeCharData> KeUICharacter::GetNextCharacter() const {
  const int index = IndexOfShown();
  if (index < 0) return characterList.empty() ? Data().MainChar : characterList.front()->Character;
  if (index + 1 >= characterList.Count()) return Data().MainChar;
  return characterList[index + 1]->Character;
}

// The same ring backwards: with A, B and C, the main character is preceded by C, C by B, and A by
// the main character.
Ref<KeCharData> KeUICharacter::GetPreviousCharacter() const {
  const int index = IndexOfShown();
  if (index < 0) return characterList.empty() ? Data().MainChar : characterList.back()->Character;
  if (index == 0) return Data().MainChar;
  return characterList[index - 1]->Character;
}

void KeUICharacter::UpdatePage() {
  const int index = IndexOfShown();
  // Index 2 in the list is page 3, and -1 becomes page 0, to match the extra page counted in
  // OnSetupView.
  pages->SetCurrentPage(index < 0 ? 0 : index + 1);
  // An open attribute tooltip would still describe the character who was shown before.
  HideAttrTooltip();
}

void KeUICharacter::OnBtnCharMain() {
  const auto shown = SelectCharInfo();
  const auto main = Data().MainChar;
  // Besides the same id, any main character already on screen ends the call, so a previewed job is
  // not replaced from here.
  if (!shown || !main || main->CharId == shown->CharId || IsMainShown()) return;
  UIChar->UpdateChar(main, avatarId, false, false, ESwipeDirection::None, false);
  UpdatePage();
}

void KeUICharacter::OnBtnTraining() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  const auto training = KeUIManager::Instance().OpenBody<KeUICharTraining>(KeDefine::UI_CHAR_TRAINING, this);
  if (!training) return;
  training->Init(shown, this);
  // The training takes the screen, and gives it back at its close.
  SetVisibility(false);
  training->SetCloseAction(Guarded([this] {
    // The tab itself may have been closed while the training was up, and must not be brought back
    // then.
    if (!IsOpened()) return;
    SetVisibility(true);
    // Opening again runs the setup of the view once more, which is why startPage is reset as it is
    // read: left at Training, it would lead straight back into the training.
    Open();
  }));
}

void KeUICharacter::OnBtnAwaken() {
  const auto shown = SelectCharInfo();
  if (!shown || IsMainShown()) return;
  const auto window = KeUIManager::Instance().OpenBody<KeUICharAwaken>(KeDefine::UI_CHAR_AWAKEN);
  if (window) window->Init(shown, this);
}

void KeUICharacter::OnBtnCharSubSkillInfo() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  const auto skills = KeUIManager::Instance().OpenPopup<KeUICharSubSkl>(KeDefine::UI_CHAR_SUB_SKILL, this);
  if (!skills) return;
  skills->Init(shown->CharId, true);
  // The skill window can change the character's levels, so the tab is drawn again when it closes.
  skills->SetCloseAction(RefreshAction());
}

void KeUICharacter::OnBtnCharMainSkillInfo() {
  const auto skills = KeUIManager::Instance().OpenBody<KeUICharMainSkl>(KeDefine::UI_CHAR_MAIN_SKILL);
  if (skills) skills->SetCloseAction(RefreshAction());
}

void KeUICharacter::OnBtnAvatar() {
  const auto avatar = KeUIManager::Instance().OpenBody<KeUIAvatar>(kAvatarPath, this);
  if (avatar) avatar->SetCloseAction(Guarded([this] { SetVisibility(true); }));
}

void KeUICharacter::OnBtnGrowth() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  const auto growth = KeUIManager::Instance().OpenPopup<KeUIGrowthGrade>(kGrowthPath, this);
  if (growth) growth->Init(shown);
}

void KeUICharacter::OnBtnJobChange() {
  // Checked before the two command groups are hidden, since it is the job window that shows them
  // again; a refusal after that point would leave the tab without its commands.
  if (!KeUIUtils::RequireScreen(kJobChangePath)) return;
  // The job window shows both groups again when it closes.
  m_goCharMainCmd->SetActive(false);
  m_goCharSubCmd->SetActive(false);
  const auto jobs = KeUIManager::Instance().OpenPopup<KeUICharJobChange>(kJobChangePath, this);
  if (jobs) jobs->Init(this);
}

void KeUICharacter::OnBtnEducation() { KeUIManager::Instance().OpenBody(KeDefine::UI_EDU_MAIN, this); }

// A collectible must be awakened far enough first; the daughter always may.
void KeUICharacter::OnBtnCharStatTree() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  // The required awakening itself is enough: with CharStatTreeGrade at 3, a character at 2 gets
  // the message and one at 3 gets the tree.
  if (!IsMainShown() && shown->AwakenLv < Tables().GameConstant()->CharStatTreeGrade) {
    return KeUIUtils::DrawLineMsg(GetString(kTextStatTreeLocked));
  }
  const auto tree = KeUIManager::Instance().OpenBody<KeUICharStatTree>(kStatTreePath);
  if (tree) tree->Init(shown);
}

void KeUICharacter::OnBtnAttrEnchant() {
  const auto shown = SelectCharInfo();
  const auto row = TableCharacter();
  if (!shown || !row) return;
  const auto attr = Tables().Attr()[row->Attr];
  // The tooltip can be what led here, through the action OnBtnAttr gives it, so it is closed
  // before the popup opens.
  HideAttrTooltip();
  const auto window = KeUIManager::Instance().OpenPopup<KeUICharAttrEnchant>(KeDefine::UI_CHAR_ATTR_ENCHANT);
  if (window) window->Init(shown, attr);
}

void KeUICharacter::HideAttrTooltip() { KeUIManager::Instance().CloseIfOpen<KeUITooltipAttr>(); }

void KeUICharacter::OnBtnCollection() {
  KeUIManager::Instance().OpenBody<KeUICharCollectionMain>(KeDefine::UI_CHAR_COLLECTION_MAIN, this);
}

void KeUICharacter::OnBtnPopupState() {
  const auto status = KeUIManager::Instance().OpenPopup<KeUICharStatus>(KeDefine::UI_CHAR_STATUS, this);
  if (status) status->Init(SelectCharInfo(), avatarId, true);
}

void KeUICharacter::OnBtnAttr(std::string anchorPath) {
  const auto row = TableCharacter();
  if (!row) return;
  const auto anchor = GetNode()->Find(anchorPath);
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR);
  if (!tooltip) return;
  // The daughter's attribute cannot be enchanted, so her tooltip offers nothing.
  std::function<void()> enchant;
  if (IndexOfShown() >= 0) enchant = Guarded([this] { OnBtnAttrEnchant(); });
  // The tooltip is placed at the node named by the button, or at the tab's own node if that path
  // finds nothing.
  tooltip->Init(Tables().Attr()[row->Attr], anchor ? anchor : GetNode(), std::move(enchant));
}

void KeUICharacter::OnBtnJobTooltip(std::string anchorPath) {
  const auto row = TableCharacter();
  if (!row) return;
  const auto anchor = GetNode()->Find(anchorPath);
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipJob>(KeDefine::UI_TOOLTIP_JOB);
  if (tooltip) tooltip->Init(Tables().JobType()[row->JobType], anchor ? anchor : GetNode());
}

// One string does two jobs: it is parsed as the slot type that filters the inventory, and it is
// the name of the slot's node on screen. The enum's names and the node names therefore have to
// stay equal. The pieces that pass the filter go to the exchange list for an empty slot, or to the
// tooltip of the piece worn in a filled one.
void KeUICharacter::OnBtnItemEqu(std::string slotName) {
  m_ListEquipExchange.clear();
  const auto shown = SelectCharInfo();
  const auto kind = ParseEnum<EquipSlotType>(slotName);
  if (!shown || !kind) return;
  const auto character = Tables().Character()[shown->CharId];
  for (const auto& item : Data().Equip->Items) {
    // A CharId of 1 or more means that some character wears the piece, so just the unworn ones are
    // offered.
    if (item->CharId >= 1) continue;
    const auto row = Tables().ItemEquip()[item->Id];
    const auto type = row ? Tables().ItemEquipType()[row->Type] : nullptr;
    // A piece is left out if its table rows are missing, if it belongs in another slot, or if the
    // character's job cannot wear it; the level rule follows on its own.
    if (!type || !KeUIUtils::IsEquipSlot(type, *kind) || !KeUIUtils::IsEquipJob(character, type)) continue;
    if (KeDataRules::IsEquipLv(row)) m_ListEquipExchange.push_back(item);
  }
  const auto named = [&](const auto& candidate) { return candidate && candidate->Name() == slotName; };
  auto slot = UIChar->m_goEquipSlotLeft.Find(named);
  if (!slot) slot = UIChar->m_goEquipSlotRight.Find(named);
  const auto icon = slot ? slot->GetInChildren<KeUISIconItemEquip>() : nullptr;
  // A slot without an equipment icon is empty, and there is nothing to show a tooltip for.
  if (!icon) {
    const auto list = KeUIManager::Instance().OpenPopup<KeUISItemEquipExchangeList>(
        KeDefine::UI_TOOLTIP_ITEM_EQUIP_EXCHANGELIST, this);
    if (list) list->SetCharId(shown->CharId)->SetExChangeList(m_ListEquipExchange);
    return;
  }
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquip>(KeDefine::UI_TOOLTIP_ITEM_EQUIP, this);
  if (!tooltip) return;
  tooltip->SetCharId(shown->CharId);
  tooltip->SetTooltip(ETooltipType::Mine, icon->m_Equip, GetCharEquip());
  tooltip->SetListInvenEqu(m_ListEquipExchange);
}

void KeUICharacter::OnBtnAllEquip() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  // The choice of better pieces is made here, on the client; the request just carries their ids.
  // With none to offer, a line of text takes the place of the request.
  const auto better = KeUIUtils::GetNewEquip(shown);
  if (better.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingBetter));
  List<NullableString> idxList;
  for (const auto& item : better) idxList.push_back(item->Idx);
  AutoEquipAsync(shown->CharId, std::move(idxList));
}

void KeUICharacter::OnBtnAllUnEquip() {
  const auto shown = SelectCharInfo();
  if (!shown) return;
  if (shown->Equipments.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingWorn));
  AutoUnequipAsync(shown->CharId);
}

Task<> KeUICharacter::AutoEquipAsync(int charId, List<NullableString> idxList) {
  const auto shown = Data().GetCharById(charId);
  // The parameters are kept from before the request, because once the answer has been applied
  // there would be nothing left to compare the new ones with.
  const Ref<CharParamProto> before = shown ? shown->Parameters : nullptr;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharAutoEquipReq{.char_id = charId, .equip_idx_list = idxList});
  if (result != KTResult::KTR_SUCCESS) co_return;
  RefreshEquip(context, res->char_info, before, res->equip_item_list, res->unequip_item_list);
}

Task<> KeUICharacter::AutoUnequipAsync(int charId) {
  const auto shown = Data().GetCharById(charId);
  const Ref<CharParamProto> before = shown ? shown->Parameters : nullptr;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharAutoUnequipReq{.char_id = charId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Nothing is put on here, so the list of equipped pieces is empty and the answer's list covers
  // what came off.
  RefreshEquip(context, res->char_info, before, {}, res->unequip_item_list);
}

void KeUICharacter::OnBtnAllEnchant() {
  const auto shown = SelectCharInfo();
  if (!shown || GetCharEquip().empty()) return;
  // The id is kept for the confirmation below, so the enchant goes to the character for whom the
  // question was asked.
  const int charId = shown->CharId;
  // A player who has turned this notice off gets the enchant without the question.
  if (Data().UserSetting->GetIsNotiOff(NotiType::AutoUpgrade)) {
    AutoEnchantAsync(charId);
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNoticeTitle), GetString(kTextAskAutoEnchant), EMessageBox::Ok_Cancel,
                            Guarded([this, charId] { AutoEnchantAsync(charId); }));
}

// One line for each piece that went up: from its level before the answer to its last level in it.
static List<std::string> EnchantTexts(const List<KeEquipItemSnapshot>& changes) {
  List<std::string> order;
  for (const auto& change : changes) {
    if (!order.Contains(change.Idx)) order.push_back(change.Idx);
  }
  List<std::string> texts;
  for (const auto& idx : order) {
    const auto owned = Data().Equip->Get(idx);
    // Changes to a piece that the inventory does not hold give no line, as its starting level is
    // unknown.
    if (!owned) continue;
    const int from = owned->Enchant;
    int to = from;
    for (const auto& change : changes) {
      // Later changes overwrite earlier ones: a piece at 3 with answers of 4 and then 5 gives one
      // line, from 3 to 5.
      if (change.Idx == idx && change.Proto) to = change.Proto->enchant;
    }
    if (from >= to) continue;
    const auto row = Tables().ItemEquip()[owned->Id];
    const auto type = row ? Tables().ItemEquipType()[row->Type] : nullptr;
    texts.push_back(GetString(kTextEnchanted, type ? GetString(type->Name) : std::string(), from, to));
  }
  return texts;
}

Task<> KeUICharacter::AutoEnchantAsync(int charId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipAutoEnchantReq{.char_id = charId}, /*skipFallbackErrorPopup=*/true);
  if (result != KTResult::KTR_SUCCESS) {
    // The request was sent with the fallback popup skipped, so the error has to be reported here.
    KeServerErrorCode::ErrorCode(result);
    co_return;
  }
  if (res->equipProto.empty()) {
    KeUIUtils::DrawLineMsg(GetString(kTextNothingEnchanted));
    co_return;
  }
  const auto changes = KeUserDataChangeset::New(res->change_list)->Equip(res->equipProto);
  // The texts must be made before Apply: they take the starting level from the inventory, and
  // after it a piece raised from 3 to 5 would read as 5 and get no line.
  const auto texts = EnchantTexts(changes->EquipChanges);
  changes->Apply();
  const auto shown = Data().GetCharById(charId);
  const Ref<CharParamProto> before = shown ? shown->Parameters : nullptr;
  if (res->char_info) KeUIUtils::DrawLineMsgEnchant(texts, before, res->char_info->char_param);
  const auto updated = Data().UpdateChar(res->char_info);
  // The data above is updated even if the tab has closed; the drawing is left out then.
  if (context.IsValid() && updated) UIChar->UpdateChar(updated, avatarId, false, true, ESwipeDirection::None, false);
}

// Applies the answer of an equip or unequip request and redraws the figure. The message about
// changed parameters comes first, and is left out when either side of the comparison is missing.
// The inventory and the character are updated whether or not the window is still valid, since
// other screens read them too.
void KeUICharacter::RefreshEquip(const KeUIWindowContext& context, Ref<CharProto> charInfo,
                                 Ref<CharParamProto> prevCharParams, const List<Ref<EquipProto>>& equip,
                                 const List<Ref<EquipProto>>& unEquip) {
  if (charInfo && prevCharParams) KeUIUtils::DrawLineMsg_CharParameter(prevCharParams, charInfo->char_param, false);
  Data().Equip->Update(equip, unEquip);
  auto updated = Data().UpdateChar(charInfo);
  if (!context.IsValid()) return;
  const auto shown = SelectCharInfo();
  // The player may have swiped on while the request was out. If the answer is for character 7 and
  // the tab now shows 9, character 9 is fetched and redrawn, so the late answer does not switch
  // the tab back. The same happens when the answer brings no character.
  if (shown && (!updated || updated->CharId != shown->CharId)) updated = Data().GetCharById(shown->CharId);
  UIChar->UpdateEquip(updated, avatarId);
}

void KeUICharacter::OnBtnRemoveUI() {
  bIsUIHide = true;
  m_goUIRemoveBtn->SetActive(false);
  m_goUIShowBtn->SetActive(true);
  SetUIVisible(false);
}

void KeUICharacter::OnBtnShowUI() {
  bIsUIHide = false;
  m_goUIRemoveBtn->SetActive(true);
  m_goUIShowBtn->SetActive(false);
  // This relies on UIChar already holding the character, because the group of commands to show
  // depends on who she is; OnSetupView therefore calls Refresh first.
  SetUIVisible(true);
}

void KeUICharacter::SetUIVisible(bool visible) {
  // Set before UpdateBars, so that the bars are updated with the new value in place.
  m_bVisibleFooterMenu = visible;
  KeUIManager::Instance().UpdateBars();
  // Just the group that belongs to the shown character is switched; the other one must not appear
  // when the controls come back.
  SetActiveIfAny(IsMainShown() ? UIChar->m_goCharMain : UIChar->m_goCharSub, visible);
  SetActiveIfAny(UIChar->m_trCharSD, visible);
  for (const auto& part : m_goUIVisible) SetActiveIfAny(part, visible);
}

}  // namespace kest
