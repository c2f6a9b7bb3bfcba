/*
 * Runs the awakening window: it shows a character's costs and stat preview, sends the upgrade and
 * plays its result. Init must supply the character first, since OnSetupView does nothing without
 * one; it also picks the awaken table row that the cost lines and ReqCheck read. Changes of gold
 * or pieces redraw their cost line and the button. A press sets m_bIsAwaken, which blocks a second
 * request and back navigation until the upgrade ends or the window is disabled. On success the
 * reply goes into the user data, the character and table row are replaced, and a routine fades
 * out, plays the stage and fades back in.
 */
#include "character/awakening/char_awaken.h"

#include <algorithm>
#include <string>

#include "assets/asset_manager.h"
#include "character/awakening/awaken_anim.h"
#include "character/awakening/awaken_stat_compare.h"
#include "character/growth/char_training.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/tween.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/icons/icon_skill.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/effects/spine_tint.h"
#include "ui/utils/balance.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTop = 2001642;
constexpr int kTextBelowTop = 2001643;
// Both the met and the unmet text are filled with the owned amount first and the needed one
// second.
constexpr int kTextMet = 2000406;
constexpr int kTextUnmet = 2001438;
constexpr int kTextNotReady = 2001302;
// Awakening asks for ten stars whatever the star table's top is.
constexpr int kStarsNeeded = 10;
// The time a colour channel takes over its full range from 1 to 0, and also the length of the
// panel's alpha tween.
constexpr float kFadeSeconds = 0.5f;
constexpr double kFadeTail = 0.35;
constexpr char kEnterClip[] = "Home_CharChange_Common_Enter_01";
constexpr char kBackground[] = "Bg/Bg";
constexpr std::array kBackgroundEffects{"Fx_EvolutionFog", "Fx_EvolutionLineEffect", "Fx_EvolutionStarDust",
                                        "Fx_EvoLightFlash"};

// The handle is emptied as the instance is handed over, so a second call finds null and cannot
// return the same instance twice.
void PutBack(Handle<Node>& instance) {
  if (instance) KeAssetManager::Instance().PutBack(EAssetType::UI, std::exchange(instance, nullptr));
}

void ShowIfAny(const Handle<Node>& root, std::string_view path, bool shown) {
  if (const auto node = root->Find(path)) node->SetActive(shown);
}

// Grades count from 1 and the cost lists from 0: grade 3 reads index 2, and grade 0 is refused.
// Call this before indexing a list with grade - 1.
template <class T>
bool HasGrade(const List<T>& costs, int grade) {
  return grade >= 1 && costs.HasIndex(grade - 1);
}

// A missing entry reads as 0. For open levels this means that a skill without one counts as open
// from level 0.
int At(const List<int>& values, int index) { return values.HasIndex(index) ? values[index] : 0; }

// The first skill of the list that this level opens; 0 when it opens none.
int OpenedAt(const List<int>& skills, const List<int>& openLevels, int level) {
  for (int k = 0; k < skills.Count(); ++k) {
    // Empty slots are passed over even when their level matches: skills {11, 0, 12} with open
    // levels {1, 3, 3} give 12 at level 3.
    if (At(openLevels, k) == level && skills[k] != 0) return skills[k];
  }
  return 0;
}

}  // namespace

KEST_REGISTER(KeUICharAwaken, KeUIWindow) {
  KEST_FIELDS(trMainPanel, trEffectPanel, m_trChar, m_trCharBg, m_trJobSkl, m_trTitleIcon, m_txTrainingLevel,
              m_txGoldCount, m_txItemPieceCharCount, m_imgPieceCharIcon, m_statCompare, m_trAnim);
  KEST_OPTIONAL_FIELDS(m_goTooltip);
  KEST_HANDLERS(OnBtnAwaken, OnClickBackBtn, OnBtnPiece);
}

// The scale and position are taken here, before an animation can move the illustration, because
// CancelAnimation puts it back to them.
void KeUICharAwaken::OnCreate() {
  KeUIWindow::OnCreate();
  MAX_AWAKEN_LEVEL = Tables().GameConstant()->AwakenLvMax;
  restScale = m_trChar->Scale();
  restPosition = m_trChar->LocalPosition();
}

void KeUICharAwaken::Init(Ref<KeCharData> charInfo, Handle<KeUICharacter> tab) {
  // The tab is stored even when there is no character; the rest of the window then keeps its
  // former state.
  m_uiChar = std::move(tab);
  if (!charInfo) return;
  for (const auto* name : kBackgroundEffects) ShowIfAny(m_trCharBg, name, false);
  // Hidden until the server's reply arrives: CharSubStarInfoAsync shows it again through
  // UpdateStatInfo.
  m_statCompare->GetNode()->SetActive(false);
  m_TableCharShow = KeDataManager::GetCharShow(charInfo->CharId, charInfo->Job, 0);
  // The show row above still needs charInfo, so the move has to come after it.
  m_CharInfo = std::move(charInfo);
  // Has to be set before UpdateUI and UpdateItems, which check and print the costs from this row.
  m_TableAwakenLv = Tables().AwakenLv()[m_CharInfo->AwakenLv];
  LoadChar();
  UpdateUI();
  UpdateItems();
  UpdateAwakenLine(m_CharInfo->AwakenLv);
  // Samples the enter clip instead of playing it, so the freshly loaded illustration takes its
  // pose at once.
  if (const auto clips = m_goLoadChar ? m_goLoadChar->Get<Animator>() : nullptr) {
    clips->Stop();
    clips->Sample(kEnterClip, 1);
  }
}

// Returns the former illustration and background first, so a second Init does not stack figures in
// the holders. Without a show row both stay empty, and BackgroundImage then gives null.
void KeUICharAwaken::LoadChar() {
  PutBack(m_goLoadChar);
  PutBack(m_goLoadCharBg);
  const auto show = KeDataManager::GetSubCharShow(m_CharInfo->CharId);
  if (!show) return;
  auto& assets = KeAssetManager::Instance();
  const auto& path = KeDataManager::Instance().IsIOSReview ? show->IllustChar_IOS : show->IllustChar;
  if (!path.empty()) m_goLoadChar = assets.GetAsset(EAssetType::UI, path, m_trChar);
  if (!show->Bg.empty()) {
    m_goLoadCharBg = assets.GetAsset(EAssetType::UI, show->Bg, m_trCharBg);
    // Behind the effects that share the holder.
    if (m_goLoadCharBg) m_goLoadCharBg->SetAsFirstSibling();
  }
  if (!m_goLoadChar) return;
  // Added to the illustration if it lacks one, which also lets Refresh find the figure when the
  // mode changes later.
  const auto subway = m_goLoadChar->GetOrAdd<KeSpineSubway>();
  KeDataManager::Instance().IsSubwayMode ? subway->EnableSubway() : subway->DisableSubway();
}

void KeUICharAwaken::OnSetupView() {
  if (!m_CharInfo) return;
  if (m_goTooltip) m_goTooltip->SetActive(false);
  if (m_uiChar) m_uiChar->SetVisibility(false);
  m_trAnim->SetActive(false);
  UpdateTitle();
  UpdateAttrInfo();
  UpdateJobType();
  UpdateSkillInfo();
  // These subscriptions keep the window current while it is open: the cost line is rewritten
  // first, then UpdateUI decides anew whether the button can be pressed.
  SubscribeUntilUnload(Data().User->GoldTotal, [this](std::int64_t) {
    SetReqGold();
    UpdateUI();
  });
  // The first notification is dropped, as Init has already written the piece line.
  SubscribeUntilUnload(Data().CharPiece->UpdatedAt.AsObservable().Skip(1), [this](const auto&) {
    SetReqItemCharPiece();
    UpdateUI();
  });
  // An awakening cut short can leave the panel transparent and locked, and CancelAnimation does
  // not restore the group, so it is reset here.
  const auto group = trMainPanel->GetOrAdd<CanvasGroup>();
  group->alpha = 1;
  group->interactable = true;
  trEffectPanel->Stop();
}

void KeUICharAwaken::OnStart() {
  KeUIWindow::OnStart();
  RefreshOn(Data().Events->SubwayModeChanged);
}

// The subway mode changed. The figures are switched where they stand rather than loaded again: while the awakening
// plays, its shake moves the illustration and its fade darkens the background, which a reload would swap underneath.
void KeUICharAwaken::Refresh() {
  const bool on = KeDataManager::Instance().IsSubwayMode;
  // Inactive figures are included because PlayAwakenAnim2 switches the illustration off while the
  // stage plays; it must be in the right mode when it returns.
  for (const auto& figure : GetNode()->GetAllInChildren<KeSpineSubway>(Include::Inactive)) {
    on ? figure->EnableSubway() : figure->DisableSubway();
  }
}

void KeUICharAwaken::UpdateTitle() {
  ShowIfAny(trMainPanel, "Title", true);
  if (const auto name = trMainPanel->Find("Title/Txt_Name")) {
    name->Get<Text>()->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : std::string());
  }
  const auto grade = trMainPanel->Find("Title/Txt_Grade");
  // The tab's table row takes precedence; without a tab the character's own row gives the grade.
  const auto row = m_uiChar ? m_uiChar->TableCharacter() : m_CharInfo->TableChar;
  if (grade && row) KeUIUtils::TextCharGrade(static_cast<CharGradeType>(row->Grade), grade->Get<Text>());
}

// The attribute and job icons are sprites, drawn on images that the layout holds.
void KeUICharAwaken::UpdateAttrInfo() {
  const auto image = m_trTitleIcon->Get<Image>();
  const auto row = m_CharInfo->TableChar;
  if (image && row) KeUIUtils::SetAttrTypeIconEx(row->Attr, image, true);
}

void KeUICharAwaken::UpdateJobType() {
  const auto holder = m_trJobSkl->Find("PosJobIcon/Pos");
  const auto image = holder ? holder->Get<Image>() : nullptr;
  if (image) KeUIUtils::SetJobTypeIconEx(m_CharInfo->JobType, image);
}

void KeUICharAwaken::UpdateSkillInfo() {
  const auto root = m_trJobSkl->Find("Skl/SklPos");
  if (!root) return;
  // This runs again after an awakening, so the old icons go back first; otherwise the new ones
  // would be added beside them.
  KeAssetManager::Instance().PutAssetChild(root);
  const auto set = m_CharInfo->TableChar ? Tables().SklSet()[m_CharInfo->TableChar->SklActSet] : nullptr;
  if (!set) return;
  const int level = m_CharInfo->AwakenLv;
  for (int i = 0; i < set->SklPas.Count(); ++i) {
    if (set->SklPas[i] == 0) continue;
    const auto icon = KeUIUtils::CreateSkillIcon(root);
    if (!icon) continue;
    KeUIUtils::SetRaycast(icon->GetNode(), false);
    // The second argument is true while the skill is still out of reach: one that opens at level 3
    // gives true at level 2 and false once the character reaches 3.
    icon->Init(Tables().SklPas()[set->SklPas[i]], level < At(set->CharSubSklPasOpenAwakenLv, i), 0);
  }
  for (int i = 0; i < set->SklAct.Count(); ++i) {
    if (set->SklAct[i] == 0) continue;
    const auto icon = KeUIUtils::CreateSkillIcon(root);
    if (!icon) continue;
    KeUIUtils::SetRaycast(icon->GetNode(), false);
    icon->Init(Tables().SklAct()[set->SklAct[i]], level < At(set->CharSubOpenAwakenLv, i), 0);
  }
}

// At the top level the cost menu gives way to the MaxRank node and the button is off whatever the
// character owns. Below it the button follows ReqCheck.
void KeUICharAwaken::UpdateUI() {
  const bool isTop = m_CharInfo->AwakenLv == MAX_AWAKEN_LEVEL;
  if (const auto button = trMainPanel->Find("BtnAwaken")) {
    if (const auto widget = button->Get<Button>()) widget->SetInteractable(!isTop && ReqCheck());
  }
  ShowIfAny(trMainPanel, "ItemMenu", !isTop);
  ShowIfAny(trMainPanel, "MaxRank", isTop);
  if (const auto notice = trMainPanel->Find("NotiBox/Txt")) {
    notice->Get<Text>()->SetText(GetString(isTop ? kTextTop : kTextBelowTop));
  }
}

// Lights two rows of marks, the level now and the level after. At level 2 the first row has 1 and
// 2 on, the second 1 to 3. At the top level both rows are fully lit.
void KeUICharAwaken::UpdateAwakenLine(int iAwakenLv) {
  for (int n = 1; n <= MAX_AWAKEN_LEVEL; ++n) {
    const std::string now = "ItemMenu/Win/AwakenLine/PrevAwakenLv/" + std::to_string(n);
    const std::string next = "ItemMenu/Win/AwakenLine/NextAwakenLv/" + std::to_string(n);
    ShowIfAny(trMainPanel, now + "/On", n <= iAwakenLv);
    ShowIfAny(trMainPanel, now + "/Off", n > iAwakenLv);
    ShowIfAny(trMainPanel, next + "/On", n <= iAwakenLv + 1);
    ShowIfAny(trMainPanel, next + "/Off", n > iAwakenLv + 1);
  }
}

void KeUICharAwaken::UpdateItems() {
  SetReqTrainingLevel();
  SetReqItemCharPiece();
  SetReqGold();
  // Not awaited: the cost lines are ready at once, and the stat panel follows when the reply
  // comes.
  CharSubStarInfoAsync(m_CharInfo->CharId);
}

void KeUICharAwaken::SetRequirement(const Handle<Text>& line, std::string_view checkPath, bool met, std::string have,
                                    std::string need) {
  line->SetText(GetString(met ? kTextMet : kTextUnmet, have, need));
  ShowIfAny(trMainPanel, checkPath, met);
}

void KeUICharAwaken::SetReqTrainingLevel() {
  // The row is tested for presence alone; the number of stars comes from kStarsNeeded, not from
  // the table.
  if (!m_TableAwakenLv) return;
  const int stars = m_CharInfo->StarLevel;
  SetRequirement(m_txTrainingLevel, "ItemMenu/Win/Lay/ItemTrainingLv/Check/Icon", stars >= kStarsNeeded,
                 std::to_string(stars), std::to_string(kStarsNeeded));
}

// Finds the piece by what it mixes into, the character's id. Null when no row yields this
// character.
Ref<KeTableItemPieceCharData> KeUICharAwaken::PieceItem() const {
  const int charId = m_CharInfo->CharId;
  return Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == charId; });
}

void KeUICharAwaken::SetReqItemCharPiece() {
  const int grade = m_CharInfo->GradeType;
  // Without a cost for this grade the line keeps its former text, and ReqCheck refuses the
  // awakening for the same reason.
  if (!m_TableAwakenLv || !HasGrade(m_TableAwakenLv->ItemPieceChar, grade)) return;
  m_tableItemPieceChar = PieceItem();
  if (!m_tableItemPieceChar) return;
  KeUIUtils::SetTableIconImage(m_tableItemPieceChar->Icon, m_imgPieceCharIcon);
  const int have = Data().CharPiece->GetCount(m_tableItemPieceChar->Id);
  const int need = m_TableAwakenLv->ItemPieceChar[grade - 1];
  SetRequirement(m_txItemPieceCharCount, "ItemMenu/Win/Lay/ItemCharPiece/Check/Icon",
                 KeUIUtils::ReqCheckItemPieceCharCount(m_tableItemPieceChar->Id, need), ToNumberString(have),
                 ToNumberString(need));
}

void KeUICharAwaken::SetReqGold() {
  const int grade = m_CharInfo->GradeType;
  if (!m_TableAwakenLv || !HasGrade(m_TableAwakenLv->Gold, grade)) return;
  const std::int64_t need = m_TableAwakenLv->Gold[grade - 1];
  SetRequirement(m_txGoldCount, "ItemMenu/Win/Lay/ItemGold/Check/Icon", KeUIUtils::ReqCheckUserGold(need),
                 ToNumberString(Data().User->GoldTotal.Value()), ToNumberString(need));
}

// Decides both whether the button can be pressed and whether a press goes through. Owning exactly
// the needed amount is enough. It also stores the piece item, so after a true result
// m_tableItemPieceChar is not null, which OnBtnAwaken relies on.
bool KeUICharAwaken::ReqCheck() {
  const int grade = m_CharInfo ? m_CharInfo->GradeType : 0;
  if (!m_TableAwakenLv || !HasGrade(m_TableAwakenLv->ItemPieceChar, grade) || !HasGrade(m_TableAwakenLv->Gold, grade))
    return false;
  // A character without its piece item cannot be awakened.
  m_tableItemPieceChar = PieceItem();
  if (!m_tableItemPieceChar) return false;
  if (Data().CharPiece->GetCount(m_tableItemPieceChar->Id) < m_TableAwakenLv->ItemPieceChar[grade - 1]) return false;
  if (Data().User->GoldTotal.Value() < m_TableAwakenLv->Gold[grade - 1]) return false;
  return m_CharInfo->StarLevel >= kStarsNeeded;
}

Task<> KeUICharAwaken::CharSubStarInfoAsync(int charId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharSubAwakenInfoReq{charId});
  // The result is tested before the reply is read, and the context before members are touched,
  // since the window may have gone during the wait.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid() || !res->char_sub_param_info) co_return;
  // Another Init may have changed the character meanwhile; a reply for the former one is dropped.
  if (!m_CharInfo || m_CharInfo->CharId != charId) co_return;
  m_statCompare->SetViewDetailMode(false);
  m_statCompare->UpdateStatInfo(m_CharInfo->AwakenLv, charId, m_CharInfo->Parameters, res->char_sub_param_info);
}

void KeUICharAwaken::OnBtnAwaken() {
  if (m_bIsAwaken) return;
  if (!ReqCheck()) return KeUIUtils::DrawLineMsg(GetString(kTextNotReady));
  // Set before the request is sent, so a second press during the wait returns at once and cannot
  // send another upgrade.
  m_bIsAwaken = true;
  CharSubAwakenUpgradeAsync(m_CharInfo->CharId, m_tableItemPieceChar->Id);
}

void KeUICharAwaken::OnBtnPiece() {
  // Uses the stored piece if there is one and otherwise looks it up. With neither, the press does
  // nothing.
  if (const auto piece = m_tableItemPieceChar ? m_tableItemPieceChar : PieceItem()) {
    KeUIUtils::OpenShortcut(ItemMethodType::CharPiece, piece->Id);
  }
}

// Sends the upgrade, stores its outcome and plays it. The user data is updated even if the window
// has gone by then; the context check guards the part that touches the window.
Task<> KeUICharAwaken::CharSubAwakenUpgradeAsync(int charId, int pieceId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubAwakenUpgradeReq{.char_id = charId, .char_piece_id = pieceId});
  if (result == KTResult::KTR_SUCCESS && res->sub_char_info) {
    const int level = res->sub_char_info->awaken_lv;
    const auto row = Tables().AwakenLv()[level];
    KeUserDataChangeset::New(res->change_list)->Apply();
    const auto owned = Data().GetCharByProto(res->sub_char_info);
    // Read before UpdateChar receives the new info, so that the result can set the old stats
    // against the new. It stays null for a character that is not found among the owned ones.
    const Ref<CharParamProto> prev = owned ? owned->Parameters : nullptr;
    const Ref<CharParamProto> curr = res->sub_char_info->char_param;
    const auto charInfo = Data().UpdateChar(res->sub_char_info);
    if (context.IsValid() && charInfo) {
      m_TableAwakenLv = row;
      m_CharInfo = charInfo;
      const auto set = m_CharInfo->TableChar ? Tables().SklSet()[m_CharInfo->TableChar->SklActSet] : nullptr;
      // Looks for a skill that opens exactly at the new level, not at or below it, so skills
      // opened earlier are not announced again. 0 stands for none.
      const int skillActId = set ? OpenedAt(set->SklAct, set->CharSubOpenAwakenLv, level) : 0;
      const int skillPasId = set ? OpenedAt(set->SklPas, set->CharSubSklPasOpenAwakenLv, level) : 0;
      UpdateSkillInfo();
      // Waits for the whole animation, so the level marks, button and star line below change after
      // the stage has finished.
      co_await StartRoutine(PlayAwakenAnim2(skillActId, skillPasId, prev, curr)).AsTask();
      // Its figures were the preview for the level just left, so it is hidden rather than shown
      // out of date.
      m_statCompare->GetNode()->SetActive(false);
      UpdateAwakenLine(m_CharInfo->AwakenLv);
      UpdateUI();
      SetReqTrainingLevel();
    }
  }
  // Reached after a failed request too, which lets the player press again. The context check comes
  // first because the flag belongs to the window.
  if (context.IsValid()) m_bIsAwaken = false;
}

void KeUICharAwaken::FadePanel(float alpha) {
  const auto group = trMainPanel->GetOrAdd<CanvasGroup>();
  // The id is kept so that CancelAnimation can stop this tween. Input does not wait for the fade:
  // it is locked or released at once.
  tweens.push_back(Tweens::Alpha(group, alpha, kFadeSeconds).Id());
  group->interactable = alpha > 0;
}

Routine KeUICharAwaken::PlayAwakenAnim2(int skillActId, int skillPasId, Ref<CharParamProto> prev,
                                        Ref<CharParamProto> curr) {
  FadePanel(0);
  // The panel fades alongside this. From a white background the wait is about 0.85 seconds: 0.5 to
  // reach black and 0.35 of pause.
  co_await FadeOut(kFadeSeconds);
  m_trChar->SetActive(false);
  m_trAnim->SetActive(true);
  if (const auto stage = m_trAnim->GetInChildren<KeUICharAwakenAnim>()) {
    // Holds the routine until the stage is done. Without a stage it goes straight on to bring the
    // illustration and panel back.
    co_await stage->Init(m_CharInfo->CharId, m_CharInfo->AwakenLv, skillActId, skillPasId, prev, curr);
  }
  m_trAnim->SetActive(false);
  m_trChar->SetActive(true);
  // Neither fade is awaited, so the routine ends, and its caller refreshes the panel, while the
  // picture is still returning.
  FadePanel(1);
  FadeIn(kFadeSeconds);
}

Handle<Graphic> KeUICharAwaken::BackgroundImage() const {
  if (!m_goLoadCharBg) return nullptr;
  // A background without the named image darkens its first drawing instead.
  const auto named = m_goLoadCharBg->Find(kBackground);
  return named ? named->Get<Graphic>() : m_goLoadCharBg->GetInChildren<Graphic>();
}

// Darkens the background to black, the alpha aside, and lingers a moment.
Routine KeUICharAwaken::FadeOut(float fadeOutTime) {
  const auto image = BackgroundImage();
  if (image && fadeOutTime > 0) {
    Color c = image->GetColor();
    // Red alone ends the loop, which relies on the three channels being equal, as they are from
    // white. With a frame of 0.1 seconds and a fade of 0.5, each step takes 0.2 and black comes
    // after five frames.
    while (c.r > 0) {
      const float step = Clock::DeltaTime() / fadeOutTime;
      c.r = std::max(c.r - step, 0.f);
      c.g = std::max(c.g - step, 0.f);
      c.b = std::max(c.b - step, 0.f);
      image->SetColor(c);
      co_await NextFrame();
    }
    image->SetColor(c);
  }
  // Waits even when there is no image to darken, so the pause before the stage remains.
  co_await Delay(kFadeTail);
}

void KeUICharAwaken::FadeIn(float fadeOutTime) {
  // A routine is started only while the window is active in the hierarchy; otherwise the
  // background keeps its colour until CancelAnimation resets it.
  if (GetNode()->IsActiveInHierarchy()) StartRoutine(CoFadeIn(fadeOutTime));
}

Routine KeUICharAwaken::CoFadeIn(float fadeOutTime) {
  const auto image = BackgroundImage();
  if (!image || fadeOutTime <= 0) co_return;
  // Starts from the present colour, so it carries on from wherever FadeOut left the image. The
  // steps mirror that loop and are capped at 1, again with red deciding the end.
  Color c = image->GetColor();
  while (c.r < 1) {
    const float step = Clock::DeltaTime() / fadeOutTime;
    c.r = std::min(c.r + step, 1.f);
    c.g = std::min(c.g + step, 1.f);
    c.b = std::min(c.b + step, 1.f);
    image->SetColor(c);
    co_await NextFrame();
  }
  image->SetColor(c);
}

// Returns true on all paths, so the back press counts as handled here even when it is ignored.
bool KeUICharAwaken::ProcessSelfBackNavigation() {
  // The awakening always plays to its end.
  if (m_bIsAwaken) return true;
  const bool isTop = m_CharInfo && m_CharInfo->AwakenLv == MAX_AWAKEN_LEVEL;
  const bool overSingleTab = m_uiChar && m_uiChar->IsOpened() && m_uiChar->IsSingleMode();
  // At the top level back leads to the character screen for this character, unless an opened
  // single-mode tab lies behind the window. In that case, and below the top, the window just
  // closes.
  if (isTop && !overSingleTab) {
    KeGameStateManager::Instance().ChangeState(EGameState::Character);
    const auto opened = KeUIManager::Instance().OpenBody<KeUICharacter>(KeDefine::UI_CHARACTER_MAIN);
    if (opened) opened->Init(m_CharInfo, Data().User->AvatarId.Value(), {});
    return true;
  }
  Close();
  return true;
}

void KeUICharAwaken::OnDisable() {
  KeUIWindow::OnDisable();
  CancelAnimation();
}

// Only this window's own tweens: the others' are not ours to stop.
void KeUICharAwaken::CancelAnimation() {
  // The list is emptied as it is taken, so a later call does not cancel the same ids again.
  for (const int id : std::exchange(tweens, {})) Tweens::Cancel(id);
  trEffectPanel->CancelTweens();
  // Where the layout first put the illustration, which a shake or move may have left elsewhere.
  m_trChar->SetScale(restScale);
  m_trChar->SetLocalPosition(restPosition);
  // A fade cut short leaves the image somewhere between white and black, so the colour is put back
  // by hand.
  if (const auto image = BackgroundImage()) image->SetColor(kWhite);
  for (const auto* name : kBackgroundEffects) ShowIfAny(m_trCharBg, name, false);
  trEffectPanel->StopEffect();
  StopAllRoutines();
  // Stopping the routines also stops the awakening's animation, so the flag is cleared here
  // instead of counting on the upgrade task to do it. Left set, it would block the button and back
  // navigation.
  m_bIsAwaken = false;
}

}  // namespace kest
