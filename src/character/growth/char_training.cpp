/*
 * Feeds training items to a character and shows her star level, experience and awakening state.
 * Init stores the character and starts CharSubStarInfoAsync, which asks the server for the levels
 * and then shows the panel. The button, a hold, the multi popup and a tap on a figure all end in
 * UseCharSubStarAsync, which sends the items, stores the answer and redraws through
 * SetCharTraninig. That redraw first settles the mode, which decides what parts of the panel are
 * visible. A hold has no loop of its own: a successful answer starts the wait for the next send.
 */
#include "character/growth/char_training.h"

#include <cstdint>

#include "assets/asset_manager.h"
#include "character/awakening/char_awaken.h"
#include "character/growth/training_multi.h"
#include "character/growth/training_status.h"
#include "character/interaction/char_interact_manager.h"
#include "character/interaction/char_touch.h"
#include "character/panel/character_panel.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/effects/spine_tint.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kMatIcon[] = "IconItem/Icon_Item_Mat_Training";
constexpr char kMultiPopup[] = "Character/PopUp_Training_Multi";
constexpr char kTrainingEnterClip[] = "Home_CharChange_Common_Enter_01";
constexpr char kSmile[] = "Smile";
constexpr char kIdle[] = "Idle";
constexpr char kExpSound[] = "Sound/UI/Sprit_Training_Exp";
constexpr int kTextNoticeChosen = 2001426;
constexpr int kTextNoticeChoose = 2001422;
constexpr int kTextNoticeAwaken = 2001425;
constexpr int kTextChooseFirst = 2003047;
constexpr int kTextTooFew = 2000123;
constexpr int kTextExpGain = 2001297;
constexpr int kTextUses = 2300019;
constexpr int kTextLuckNone = 2001418;
constexpr int kLuckGrades = 3;
constexpr int kRankMarks = 10;
constexpr double kHoldSeconds = 0.5;
constexpr double kRepeatSeconds = 0.2;

int MaterialIdAt(int index) {
  const auto& constants = *Tables().GameConstant();
  switch (index) {
    case 0: return constants.TrainingMatItemID_1;
    case 1: return constants.TrainingMatItemID_2;
    case 2: return constants.TrainingMatItemID_3;
    case 3: return constants.TrainingMatItemID_4;
    default: return 0;
  }
}

int ExpPerItem(const Ref<KeTableItemMatData>& row) { return row && row->Param.Count() > 1 ? row->Param[1] : 0; }

int IdOf(const Handle<KeUISIconItemMat>& icon) { return icon && icon->m_tableItemMat ? icon->m_tableItemMat->Id : 0; }

std::string LuckText(LuckyGradeType grade) {
  const int value = static_cast<int>(grade);
  // The texts of the grades have consecutive ids, so grade 2 gives 2001418 + 2 = 2001420. A value
  // outside 0 to 2 falls back to text 0; a new grade needs both the next text id and a higher
  // kLuckGrades.
  return GetString(value >= 0 && value < kLuckGrades ? kTextLuckNone + value : 0);
}

}  // namespace

KEST_REGISTER(KeUICharTraining, KeUIWindow) {
  KEST_FIELDS(trMainPanel, m_trChar, m_trCharBg, m_trMatItemIcon, m_txNotice, m_txStarExp, m_slStarExp, m_trAttrRoot,
              m_txCharGrade, m_txCharName, m_TrainingStatusInfo, m_trMatParam, animBtnPress);
  KEST_HANDLERS(OnBtnClickTraining, OnBtnDownTraining, OnBtnUpTraining, OnBtnClickTrainingMulty, OnBtnMoveAwaken,
                OnBtnClose);
}

Handle<KeUICharTraining> KeUICharTraining::Init(Ref<KeCharData> charInfo, Handle<KeUICharacter> tab) {
  m_uiTab = std::move(tab);
  // Hidden until CharSubStarInfoAsync has its answer, so the values of an earlier character are
  // not seen; without a character it stays hidden.
  trMainPanel->SetActive(false);
  m_CharInfo = std::move(charInfo);
  LoadChar();
  CharSubStarInfoAsync();
  m_TableCharShow = m_CharInfo ? Data().GetSubCharShow(m_CharInfo->CharId) : nullptr;
  return this;
}

void KeUICharTraining::Refresh(Ref<KeCharData> charInfo) {
  m_CharInfo = std::move(charInfo);
  CharSubStarInfoAsync();
  m_TableCharShow = m_CharInfo ? Data().GetSubCharShow(m_CharInfo->CharId) : nullptr;
}

// Loads only the figure again, as after a change of the subway mode; the overload with a character
// asks the server instead.
void KeUICharTraining::Refresh() { LoadChar(); }

// However the window closes, the illustration answers taps again and the tab comes back.
void KeUICharTraining::OnStart() {
  KeUIWindow::OnStart();
  RefreshOn(Data().Events->SubwayModeChanged);
  // An awakening made above this window opens the next stars: asked for again. Its own training changes no level.
  Data().Events->CharactersChanged.Subscribe(this, [this] {
    if (IsOpened() && m_CharInfo && m_CharInfo->AwakenLv != m_iAwakenLv) Refresh(m_CharInfo);
  });
  OnCloseAsObservable().Subscribe(this, [this] {
    // A hold still running would otherwise go on spending items after the window has closed.
    StopHold();
    ActiveInteraction(true);
  });
}

void KeUICharTraining::OnSetupView() {
  // While the training is open, a tap on a figure feeds her one training item.
  KeCharInteractManager::Instance().SetTouchTaker([training = Handle<KeUICharTraining>(this)] {
    // The taker can outlive the window, so the handle is tested first; false leaves the tap
    // unclaimed.
    if (!training || !training->IsOpened()) return false;
    training->UseCharSubStarAsync(1);
    return true;
  });
  // Drops the subscription of an earlier setup; otherwise one change of the bag would call
  // OnMaterialsChanged once for each time the window was set up.
  shown.Clear();
  m_bIsItemSelect = false;
  m_iItemMatId = 0;
  InitMatItem();
  m_TrainingStatusInfo->init();
  UpdateTitle();
  Data().Material->UpdatedAt.Subscribe(this, [this](const auto&) { OnMaterialsChanged(); }).AddTo(shown);
  animBtnPress->SetActive(false);
}

Task<> KeUICharTraining::CharSubStarInfoAsync() {
  if (!m_CharInfo) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubStarInfoReq{.char_id = m_CharInfo->CharId});
  if (!context.IsValid()) co_return;
  // A failed request keeps the last known values, and the panel is still shown below.
  if (result == KTResult::KTR_SUCCESS) {
    m_iStarLv = res->star_lv;
    m_iStarExp = res->star_exp;
    m_iAwakenLv = res->awaken_lv;
    SetCharTraninig();
    if (res->char_sub_param_info)
      m_TrainingStatusInfo->UpdateStatusInfo(res->char_sub_param_info, m_CharInfo->Parameters);
  }
  UpdateTrainingLine(m_iStarLv);
  trMainPanel->SetActive(true);
}

void KeUICharTraining::LoadChar() {
  auto& assets = KeAssetManager::Instance();
  // The touch areas are turned on again before the figure is handed back, or its next user could
  // get one that takes no taps.
  ActiveInteraction(true);
  if (m_goLoadChar) assets.PutBack(EAssetType::UI, std::exchange(m_goLoadChar, nullptr));
  if (m_goLoadCharBg) assets.PutBack(EAssetType::UI, std::exchange(m_goLoadCharBg, nullptr));
  m_spineAni = nullptr;
  const auto show = m_CharInfo ? Data().GetSubCharShow(m_CharInfo->CharId) : nullptr;
  if (!show) return;
  const std::string& path = Data().IsIOSReview ? show->IllustChar_IOS : show->IllustChar;
  if (!show->Bg.empty()) m_goLoadCharBg = assets.GetAsset(EAssetType::UI, show->Bg, m_trCharBg);
  if (path.empty()) return;
  m_goLoadChar = assets.GetAsset(EAssetType::UI, path, m_trChar);
  if (!m_goLoadChar) return;

  const auto subway = m_goLoadChar->GetOrAdd<KeSpineSubway>();
  // Both cases are set explicitly, as the component may already be on the figure with the state of
  // an earlier use.
  if (Data().IsSubwayMode) {
    subway->EnableSubway();
  } else {
    subway->DisableSubway();
  }
  m_spineAni = m_goLoadChar->GetInChildren<Skeleton>();
  if (const auto clips = m_goLoadChar->Get<Animator>()) {
    // Puts the figure straight into a pose of the enter clip instead of playing the entrance.
    clips->Stop();
    clips->Sample(kTrainingEnterClip, 1);
  }
  ActiveInteraction(false);
}

void KeUICharTraining::ActiveInteraction(bool active) {
  if (!m_goLoadChar) return;
  // Inactive ones are searched too, or the areas turned off by an earlier call could not be found
  // and turned on again.
  for (const auto& touch : m_goLoadChar->GetAllInChildren<KeCharTouch>(Include::Inactive)) {
    touch->GetNode()->SetActive(active);
  }
}

void KeUICharTraining::InitMatItem() {
  m_listMatIcon.clear();
  KeAssetManager::Instance().PutAssetChild(m_trMatItemIcon);
  for (int i = 0; i < MAX_TRAINING_ITEM; ++i) {
    const auto row = Tables().ItemMat()[MaterialIdAt(i)];
    if (!row) continue;
    const auto icon = KeAssetManager::Instance().GetAsset<KeUISIconItemMat>(EAssetType::UI, kMatIcon, m_trMatItemIcon);
    if (!icon) continue;
    icon->SetItemMat(row, 0, false);
    icon->SetActiveName(false);
    icon->SetSelect(false);
    m_listMatIcon.push_back(icon);
  }
}

void KeUICharTraining::OnMaterialsChanged() {
  for (int i = 0; i < m_listMatIcon.Count(); ++i) {
    const auto row = Tables().ItemMat()[m_iMatItemId[i]];
    if (row) m_listMatIcon[i]->SetItemMat(row, Data().Material->GetCount(row->Id), false);
  }
  UpdateMatItemCount();
}

void KeUICharTraining::UpdateTitle() {
  m_txCharName->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : "");
  const auto row = m_CharInfo ? m_CharInfo->TableChar : nullptr;
  if (row) KeUIUtils::TextCharGrade(static_cast<CharGradeType>(row->Grade), m_txCharGrade);
  UpdateAttrInfo();
}

void KeUICharTraining::UpdateAttrInfo() {
  const auto row = m_CharInfo ? Tables().Character()[m_CharInfo->CharId] : nullptr;
  const auto image = m_trAttrRoot->Get<Image>();
  if (row && image) KeUIUtils::SetAttrTypeIconEx(row->Attr, image, true);
}

void KeUICharTraining::SetCharTraninig() {
  // Goes first, because UpdateMatItemCount ends by drawing the panel for the mode chosen here.
  UpdateTrainingType();
  UpdateSlTrainingExp();
  UpdateMatItemCount();
  UpdateMatPram();
}

// The star level comes from the character, the awakening level from the last server answer. If
// StarLvMax were 10 and AwakenLvMax 5, star 9 would give Training, star 10 with awakening 3
// Awaken, and star 10 with awakening 5 AwakenEnd. Without a character the star counts as 0, which
// leads to Training.
void KeUICharTraining::UpdateTrainingType() {
  const auto& constants = *Tables().GameConstant();
  const int star = m_CharInfo ? m_CharInfo->StarLevel : 0;
  if (star < constants.StarLvMax) return SetTrainingType(ETrainingType::Training);
  SetTrainingType(m_iAwakenLv >= constants.AwakenLvMax ? ETrainingType::AwakenEnd : ETrainingType::Awaken);
}

void KeUICharTraining::SetTrainingType(ETrainingType type) {
  m_ETrainingType = type;
  // Outside training no item stays chosen. This comes before UpdateUI, which counts the chosen
  // item to enable the buttons.
  if (type != ETrainingType::Training) {
    m_bIsItemSelect = false;
    for (const auto& icon : m_listMatIcon) icon->SetSelect(false);
  }
  UpdateUI(type);
  UpdateNotice();
  UpdateMaxRank();
}

void KeUICharTraining::UpdateUI(ETrainingType type) {
  const bool training = type == ETrainingType::Training;
  ShowPath("MaxRank", !training);
  for (const char* path : {"StatusInfo", "ItemMenu", "ItemMenu/Win/GageBar", "ItemMenu/Win/GageBar/PercentBar",
                           "BtnTraining", "BtnTrainingMult"}) {
    ShowPath(path, training);
  }
  const bool usable = GetSelectedItemCount() > 0;
  SetInteractable("BtnTraining", usable);
  SetInteractable("BtnTrainingMult", usable);
  if (!training) animBtnPress->SetActive(false);
}

void KeUICharTraining::UpdateNotice() {
  if (m_ETrainingType != ETrainingType::Training) return m_txNotice->SetText(GetString(kTextNoticeAwaken));
  m_txNotice->SetText(GetString(m_bIsItemSelect ? kTextNoticeChosen : kTextNoticeChoose));
}

void KeUICharTraining::UpdateMaxRank() {
  for (int i = 1; i <= kRankMarks; ++i) {
    const std::string mark = "MaxRank/TrainingLv/" + std::to_string(i);
    ShowPath(mark + "/On", true);
    ShowPath(mark + "/Off", false);
  }
}

void KeUICharTraining::UpdateSlTrainingExp() {
  // Counted wide: the levels come from the server.
  const std::int64_t awakenings = std::max(m_iAwakenLv - 1, 0);
  // The table lists the stars of one awakening after another, and the row wanted is that of the
  // next star. If StarLvMax were 10, star 3 at awakening 1 would give 3 + 0 + 1 = 4, and star 0 at
  // awakening 2 would give 0 + 10 + 1 = 11. Awakening 0 counts like 1.
  const std::int64_t id = m_iStarLv + std::int64_t{Tables().GameConstant()->StarLvMax} * awakenings + 1;
  // The range is checked before the cast, which could otherwise turn a too large id into that of
  // another row.
  const auto row = id > 0 && id <= INT32_MAX ? Tables().StarLv()[static_cast<int>(id)] : nullptr;
  m_slStarExp->GetNode()->SetActive(row != nullptr);
  if (!row) return m_txStarExp->SetText("");
  // A row with Exp 0 would divide by zero; 50 of 200 sets the slider to 0.25.
  m_slStarExp->SetValue(row->Exp > 0 ? static_cast<float>(m_iStarExp) / static_cast<float>(row->Exp) : 0);
  m_txStarExp->SetText(ToNumberString(m_iStarExp) + "/" + ToNumberString(row->Exp));
}

void KeUICharTraining::UpdateMatItemCount() {
  for (const auto& icon : m_listMatIcon) {
    const bool owned = icon->MatItemCount() >= 1;
    for (const auto& effect : icon->GetNode()->GetAllInChildren<KeUIEffect>(Include::Inactive)) {
      effect->SetEffectMode(owned ? KeUIEffect::EEffectMode::None : KeUIEffect::EEffectMode::Grayscale);
    }
    // An item that ran out loses its mark, and a tap on it opens its shortcut; a tap on an owned
    // one chooses it.
    if (!owned) {
      icon->SetCount(0);
      icon->SetSelect(false);
      icon->SetOnClick(Guarded([this, icon] { OnBtnShortCut(icon); }));
    } else {
      icon->SetCount(icon->MatItemCount());
      icon->SetOnClick(Guarded([this, icon] { OnBtnMatIcon(icon); }));
    }
  }
  // Comes last, so that the buttons go off when the chosen item has run out.
  UpdateUI(m_ETrainingType);
}

void KeUICharTraining::UpdateMatPram() {
  for (int i = 0; i < m_listMatIcon.Count() && i < m_trMatParam->ChildCount(); ++i) {
    const auto label = m_trMatParam->Child(i)->GetInChildren<Text>();
    if (label) label->SetText("+" + ToNumberString(ExpPerItem(m_listMatIcon[i]->m_tableItemMat)));
  }
}

int KeUICharTraining::GetSelectedItemCount() const {
  if (!m_bIsItemSelect || m_iItemMatId <= 0) return 0;
  const auto icon = m_listMatIcon.Find([this](const auto& candidate) { return IdOf(candidate) == m_iItemMatId; });
  return icon ? static_cast<int>(icon->MatItemCount()) : 0;
}

void KeUICharTraining::UpdateTrainingLine(int rank) {
  // Rank 3 lights marks 1 to 3; the others are turned off in the same pass, so a lower rank than
  // before is drawn correctly too.
  for (int v = 1; v <= kRankMarks; ++v) {
    ShowPath("ItemMenu/Win/Line/TrainingLv/" + std::to_string(v) + "/On", rank >= v);
  }
}

void KeUICharTraining::OnBtnMatIcon(Handle<KeUIIcon> icon) {
  const int id = IdOf(icon.As<KeUISIconItemMat>());
  m_bIsItemSelect = true;
  // A second tap on the chosen item opens its shortcut instead of choosing it again.
  if (id == m_iItemMatId) return OnBtnShortCut(icon);
  m_iItemMatId = id;
  for (const auto& candidate : m_listMatIcon) candidate->SetSelect(IdOf(candidate) == id);
  UpdateNotice();
  UpdateUI(m_ETrainingType);
}

void KeUICharTraining::OnBtnShortCut(Handle<KeUIIcon> icon) {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, IdOf(icon.As<KeUISIconItemMat>()));
}

Task<> KeUICharTraining::UseCharSubStarAsync(int count) {
  // Figure taps, repeats and the popup come here without passing the training button, so mode,
  // choice and stock are checked again whatever the buttons show.
  if (count <= 0 || m_ETrainingType != ETrainingType::Training || !m_CharInfo) co_return;
  if (m_iItemMatId == 0) co_return KeUIUtils::DrawLineMsg(GetString(kTextChooseFirst));
  if (GetSelectedItemCount() < count) co_return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));

  const int charId = m_CharInfo->CharId;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharSubStarAddReq{.char_id = charId, .item_mat_id = m_iItemMatId, .cnt = count});
  // A failure returns before the repeat is started, so a hold sends nothing more.
  if (result != KTResult::KTR_SUCCESS) {
    if (context.IsValid()) UpdateTrainingLine(m_iStarLv);
    co_return;
  }

  // The server has already spent the items, so the user data is updated before the context is
  // checked, even when the window is gone.
  KeUserDataChangeset::New(res->change_list)->Apply();
  const auto stored = Data().GetCharByProto(res->sub_char_info);
  const Ref<CharParamProto> before = stored ? stored->Parameters : nullptr;
  const auto updated = Data().UpdateChar(res->sub_char_info);
  if (!context.IsValid()) co_return;

  std::string voice;
  // Compared while m_iStarLv still holds the old level: the same level means that only experience
  // was gained, while a new one tells the changed parameters and picks a voice.
  if (res->star_lv == m_iStarLv) {
    NotifyExpMessage(res->exp_change_list);
  } else {
    if (res->sub_char_info) KeUIUtils::DrawLineMsg_CharParameter(before, res->sub_char_info->char_param, false);
    if (m_TableCharShow) voice = m_TableCharShow->VoicePathPrefix + Tables().GameConstant()->CharTrainVoice;
  }
  // Replaced before SetCharTraninig, which reads StarLevel from it to choose the mode.
  if (updated) m_CharInfo = updated;
  if (m_spineAni) {
    m_spineAni->SetAnimation(0, kSmile, false);
    m_spineAni->AddAnimation(0, kIdle, true);
  }
  m_iStarLv = res->star_lv;
  m_iStarExp = res->star_exp;
  m_iAwakenLv = res->awaken_lv;
  if (res->char_sub_param_info)
    m_TrainingStatusInfo->UpdateStatusInfo(res->char_sub_param_info, m_CharInfo->Parameters);
  SetCharTraninig();
  if (!voice.empty()) KeSoundManager::PlayTalkAsync(voice, true, -1.0f);
  UpdateTrainingLine(m_iStarLv);
  // This keeps a hold going. The next wait starts only after an answer, so a repeat takes 0.2
  // seconds plus the time of the request, and a slow server does not pile up sends. Stopping the
  // routines first leaves one pending repeat at most, and reaching the last star ends the chain
  // through the mode.
  if (isBtnPressed && m_ETrainingType == ETrainingType::Training) {
    StopAllRoutines();
    StartRoutine(UseCharSubStar());
  }
}

void KeUICharTraining::NotifyExpMessage(const List<Ref<CharSubStarChangeExpProto>>& list) {
  List<std::string> lines;
  List<LuckyGradeType> grades;
  // Both lists grow together, so a line and its grade share an index; null entries are left out of
  // both.
  for (const auto& change : list) {
    if (!change) continue;
    lines.push_back(LuckText(change->luck_grade_type) + " " + GetString(kTextExpGain, change->exp_change) + " " +
                    GetString(kTextUses, change->use_cnt));
    grades.push_back(change->luck_grade_type);
  }
  if (!lines.empty()) KeUIUtils::DrawLineMsgSpecial(lines, grades);
  KeSoundManager::PlayUI(kExpSound);
}

void KeUICharTraining::OnBtnClickTraining() {
  // The release of a hold that already sent is not a tap of its own.
  if (std::exchange(holdActed, false)) return;
  isBtnPressed = false;
  UseCharSubStarAsync(1);
}

void KeUICharTraining::OnBtnDownTraining() {
  // Cleared here too, for a hold whose release brought no click to use up the flag.
  holdActed = false;
  StopAllRoutines();
  StartRoutine(CheckLongPress());
}

void KeUICharTraining::OnBtnUpTraining() {
  StopHold();
  animBtnPress->SetActive(false);
}

void KeUICharTraining::StopHold() {
  StopAllRoutines();
  // Without this, an answer still on its way would start the next repeat after the release.
  isBtnPressed = false;
}

Routine KeUICharTraining::CheckLongPress() {
  co_await Delay(kHoldSeconds);
  // Set before sending, because the answer reads it to decide about the next repeat.
  isBtnPressed = true;
  holdActed = true;
  animBtnPress->SetActive(true);
  UseCharSubStarAsync(1);
}

Routine KeUICharTraining::UseCharSubStar() {
  co_await Delay(kRepeatSeconds);
  UseCharSubStarAsync(1);
}

void KeUICharTraining::OnBtnClickTrainingMulty() {
  if (m_iItemMatId <= 0) return KeUIUtils::DrawLineMsg(GetString(kTextChooseFirst));
  const auto popup = KeUIManager::Instance().OpenPopup<KeUICharTrainingMulti>(kMultiPopup, this);
  if (!popup) return;
  popup->Init(Data().Material->GetCount(m_iItemMatId), Guarded([this](int count) { UseCharSubStarAsync(count); }));
}

void KeUICharTraining::OnBtnMoveAwaken() {
  m_iItemMatId = 0;
  const auto awaken = KeUIManager::Instance().OpenBody<KeUICharAwaken>(KeDefine::UI_CHAR_AWAKEN);
  if (awaken && m_CharInfo) awaken->Init(m_CharInfo, m_uiTab);
}

void KeUICharTraining::OnBtnClose() { Close(); }

void KeUICharTraining::ShowPath(std::string_view path, bool visible) {
  // A path that is not found is passed over silently, so a node renamed in the layout stops
  // reacting without an error.
  if (const auto node = trMainPanel->Find(path)) node->SetActive(visible);
}

void KeUICharTraining::SetInteractable(std::string_view path, bool interactable) {
  const auto node = trMainPanel->Find(path);
  const auto button = node ? node->Get<ButtonEx>() : nullptr;
  if (button) button->SetInteractable(interactable);
}

}  // namespace kest
