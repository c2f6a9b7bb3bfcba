/*
 * Presents a character full screen: figure, grade title, stars lit one by one, skill icons, and a
 * share panel that can pay a reward. Init looks up the character row, OnSetupView fills the view
 * from it, and two routines then run side by side, one for the stars and one for the opening fade.
 * Closing raises a static flag on the gacha reward window, which lets that window go on. Sharing
 * hides the buttons first, and either a cancel or the end of SnsRewardAsync brings them back. The
 * voice and speech bubble helpers are free functions, so the adult outfit window can use them as
 * well.
 */
#include "character/gacha/get_char.h"

#include "character/gacha/gacha_reward.h"

#include "assets/asset_manager.h"
#include "character/skills/char_sub_skl.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/animation/tween.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "home/rewards/get_reward.h"
#include "home/share/share_panel.h"
#include "items/tooltips/char_tooltips.h"
#include "items/tooltips/tooltip_interaction.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kSpinePrefix[] = "UI-#/GetChar/";
constexpr char kStarPath[] = "Gacha/Ani_GetStarLevel";
constexpr char kStarClip[] = "Ui_GachaStarLV";
constexpr char kTalkPath[] = "Home/Tooltip_GetChar_Talk";
constexpr char kSkillInfoPath[] = "Character/Char_SklInfo_CharSub";
constexpr int kTextShareEvent = 2002600;
constexpr int kTextShareDesc = 2002601;
constexpr float kTalkSeconds = 5;
constexpr double kStarStepSeconds = 0.5;
constexpr double kFadeDelaySeconds = 0.5;
constexpr float kFadeSeconds = 1.5f;

}  // namespace

KEST_REGISTER(KeUIGacha, KeUIWindow) {
  KEST_FIELDS(trSpine, trStarLv, goGradeEffects, goGradeTitles, imgJobType, imgSkillList, goBottom, goConfirm,
              keUISShare, effectFadeIn);
  KEST_HANDLERS(OnClickAttr, OnClickJobType, OnClickSkill, OnBtnClose);
}

Handle<KeUIGacha> KeUIGacha::Init(int argCharID) {
  charID = argCharID;
  tableChar = Tables().Character()[argCharID];
  return this;
}

void KeUIGacha::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [] { KeUIGachaReward::isReturned = true; });
}

void KeUIGacha::OnSetupView() {
  // Without a row or a figure name nothing below runs, so the methods called from here may use
  // tableChar unchecked.
  if (!tableChar || tableChar->Prefab.empty()) return;
  LoadSpine();
  // SetGradeGroup has to run before SetTitle, which writes into the goTitle picked there.
  SetGradeGroup();
  SetTitle();
  if (const auto job = Tables().JobType()[tableChar->JobType]) {
    KeUIUtils::SetJobTypeRoundIcon(static_cast<JobType>(tableChar->JobType), imgJobType);
  }
  SetSkills();
  SetShare();
  goBottom->SetActive(true);
  goConfirm->SetActive(true);
  StartRoutine(PlayFadeInEffect());
}

void KeUIGacha::LoadSpine() {
  // A figure carries no asset component, so the one shown before is handed back by its type, not by PutAssetChild.
  for (const Handle<Node> shown : trSpine->Children()) {
    if (shown && shown->IsActive()) KeAssetManager::Instance().PutBack(EAssetType::UI, shown);
  }
  KeAssetManager::Instance().GetAsset(EAssetType::UI, std::string(kSpinePrefix) + tableChar->Prefab, trSpine);
}

void KeUIGacha::SetGradeGroup() {
  goTitle = nullptr;
  for (int index = 0; index < goGradeTitles.Count(); ++index) {
    // Grades count from 1 and the lists from 0, so grade 3 picks index 2. A grade beyond the list
    // leaves goTitle null, and SetTitle then skips the name, grade and attribute but still does
    // the stars.
    const bool isGrade = index + 1 == tableChar->Grade;
    if (index < goGradeEffects.Count()) SetActiveIfAny(goGradeEffects[index], isGrade);
    SetActiveIfAny(goGradeTitles[index], isGrade);
    if (isGrade) goTitle = goGradeTitles[index];
  }
}

void KeUIGacha::SetTitle() {
  if (goTitle) {
    const auto content = goTitle->Find("Content");
    content->Find("Name")->Get<Text>()->SetText(GetCharName(charID));
    KeUIUtils::TextCharGrade(static_cast<CharGradeType>(tableChar->Grade), content->Find("Grade")->Get<Text>());
    imgAttr = content->Find("Attr/Icon")->Get<Image>();
    KeUIUtils::SetAttrTypeIcon(tableChar->Attr, imgAttr);
  }
  SetStar();
  StartRoutine(PlayStarEffect());
}

// Makes sure a slot exists for each possible star and turns both of its looks off, so that
// PlayStarEffect starts from a dark row even when the window is used again.
void KeUIGacha::SetStar() {
  const int top = Tables().GameConstant()->AwakenLvMax;
  for (int n = 1; n <= top; ++n) {
    const std::string name = Format("Star{0}", n);
    Handle<Node> slot = trStarLv->Find(name);
    if (!slot) {
      slot = Node::Create(name, trStarLv);
      slot->SetSize({41, 40});
      const auto star = KeAssetManager::Instance().GetAsset(EAssetType::UI, kStarPath, slot);
      if (star) star->SetScale({0.41f, 0.4f});
    }
    const auto star = slot->Children();
    // A slot whose star asset did not load stays empty; PlayStarEffect passes over it in the same
    // way, without waiting.
    if (star.empty()) continue;
    SetActiveIfAny(star.front()->Find("Star_Nor"), false);
    SetActiveIfAny(star.front()->Find("Star_Last"), false);
  }
}

Routine KeUIGacha::PlayStarEffect() {
  co_await Delay(kStarStepSeconds);
  // With a BaseAwakenLv of 3, the stars come on at about 0.5, 1.0 and 1.5 seconds: the first two
  // as Star_Nor, the third as Star_Last. The children are taken by position, which works because
  // SetStar adds missing slots in rising order.
  const int lit = tableChar->BaseAwakenLv;
  const auto stars = trStarLv->Children();
  for (int i = 0; i < lit && i < stars.Count(); ++i) {
    const auto loaded = stars[i]->Children();
    if (loaded.empty()) continue;
    const auto star = loaded.front();
    const bool isLast = i + 1 == lit;
    SetActiveIfAny(star->Find("Star_Nor"), !isLast);
    SetActiveIfAny(star->Find("Star_Last"), isLast);
    if (const auto clips = star->Get<Animator>()) clips->Play(kStarClip);
    co_await Delay(kStarStepSeconds);
  }
}

Routine KeUIGacha::PlayFadeInEffect() {
  effectFadeIn->SetActive(true);
  // A tween of zero length makes the cover opaque at once. It holds for 0.5 seconds, fades over
  // 1.5, and is switched off at about 2 seconds; the last delay matches the fade, so the cover
  // does not vanish halfway.
  Tweens::Alpha(effectFadeIn, 1, 0);
  co_await Delay(kFadeDelaySeconds);
  Tweens::Alpha(effectFadeIn, 0, kFadeSeconds);
  co_await Delay(kFadeSeconds);
  effectFadeIn->SetActive(false);
}

void KeUIGacha::SetSkills() {
  // All slots are hidden first, since the character shown before may have filled more of them. The
  // parent is switched rather than the image, so whatever surrounds the icon goes with it.
  for (const auto& image : imgSkillList) SetActiveIfAny(image->GetNode()->Parent(), false);
  const auto set = Tables().SklSet()[tableChar->SklActSet];
  if (!set) return;
  // Icons are packed with passives ahead of actives, and an id of 0 or without a row takes no
  // slot. Passives {0, 11} and actives {21, 22} fill slots 0, 1 and 2 with the icons of 11, 21 and
  // 22; icons beyond the last slot are dropped.
  List<int> icons;
  for (const int id : set->SklPas) {
    if (const auto row = id > 0 ? Tables().SklPas()[id] : nullptr) icons.push_back(row->Icon);
  }
  for (const int id : set->SklAct) {
    if (const auto row = id > 0 ? Tables().SklAct()[id] : nullptr) icons.push_back(row->Icon);
  }
  for (int slot = 0; slot < imgSkillList.Count() && slot < icons.Count(); ++slot) {
    imgSkillList[slot]->GetNode()->Parent()->SetActive(true);
    KeUIUtils::SetTableIconImage(icons[slot], imgSkillList[slot]);
  }
}

void KeUIGacha::SetShare() {
  keUISShare->SetShareUI(Data().GetCharById(charID));
  // The share reward hangs on the piece item that combines into this character, found by its
  // MixResult. That row names a fixed reward list, of which the panel shows the first entry; with
  // no piece or an empty list, no reward is set here.
  const auto piece = Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == charID; });
  const auto reward = piece ? Tables().RewardFix()[piece->SnsReward] : nullptr;
  if (reward && !reward->Rwd.empty()) keUISShare->SetRewardInfo(reward->Rwd.front());
  keUISShare->SetEventInfo(GetString(kTextShareEvent));
  keUISShare->SetDescription(GetString(kTextShareDesc));
  keUISShare->SetActions(Guarded([this] { SetUISharePrepare(); }), Guarded([this] { SetUIShareComplete(); }),
                         Guarded([this] { SetUIShareCancel(); }));
}

EUIOpenType KeUIGacha::TooltipLayer() const { return isGachaLayer ? EUIOpenType::GachaBody : EUIOpenType::PopUp; }

void KeUIGacha::OnClickAttr() {
  if (!tableChar) return;
  const auto tooltip = KeUIManager::Instance().Open<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR, TooltipLayer());
  if (tooltip) tooltip->Init(Tables().Attr()[tableChar->Attr], imgAttr ? imgAttr->GetNode() : GetNode());
}

void KeUIGacha::OnClickJobType() {
  if (!tableChar) return;
  const auto tooltip = KeUIManager::Instance().Open<KeUITooltipJob>(KeDefine::UI_TOOLTIP_JOB, TooltipLayer());
  if (tooltip) tooltip->Init(Tables().JobType()[tableChar->JobType], imgJobType->GetNode());
}

void KeUIGacha::OnClickSkill() {
  const auto skills = KeUIManager::Instance().Open<KeUICharSubSkl>(kSkillInfoPath, TooltipLayer());
  if (skills) skills->Init(charID, false);
}

// Plays the voice and returns the talk id that goes with it, or 0 if the id has no voice row. The
// sound also needs the CharShow row for its path; without that row the talk id is still returned,
// so the text can appear in silence.
int PlayObtainVoice(int showId) {
  const auto show = Tables().CharShow()[showId];
  const auto voice = Tables().CharObtainVoice().Find([&](const auto& row) { return row->CharID == showId; });
  if (!voice) return 0;
  if (show) KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + voice->Voice, true, -1);
  return voice->Talk;
}

// The bubble and tooltip are references to the caller's own handles: the first call loads the
// bubble and stores both, and later calls reuse them. If loading fails the bubble stays null, so
// the next call tries again.
void StartPresentationTalk(Handle<Node> owner, Handle<Node>& bubble, Handle<KeUITooltip_Interaction>& tooltip,
                           int talkId, float seconds) {
  if (bubble) bubble->SetActive(false);
  if (!bubble) {
    bubble = KeAssetManager::Instance().GetAsset(EAssetType::UI, kTalkPath, owner);
    if (!bubble) return;
    bubble->SetAnchoredPosition({0, 240});
    tooltip = bubble->GetInChildren<KeUITooltip_Interaction>();
  }
  bubble->SetActive(true);
  if (tooltip) tooltip->StartTalk(talkId, seconds);
}

void KeUIGacha::PlaySoundAndTalk(int charId) {
  if (const int talk = PlayObtainVoice(charId)) StartTalk(talk, kTalkSeconds);
}

void KeUIGacha::StartTalk(int talkId, float seconds) {
  StartPresentationTalk(GetNode(), m_goTooltip, m_UItooltip, talkId, seconds);
}

void KeUIGacha::StopInteraction() {
  SetActiveIfAny(m_goTooltip, false);
  KeSoundManager::StopTalk();
  // This ends the star and fade routines too, wherever they have got to, as well as any other
  // routine of this window.
  StopAllRoutines();
}

void KeUIGacha::SetUISharePrepare() {
  StopInteraction();
  goBottom->SetActive(false);
  goConfirm->SetActive(false);
}

void KeUIGacha::SetUIShareCancel() {
  goBottom->SetActive(true);
  goConfirm->SetActive(true);
}

void KeUIGacha::SetUIShareComplete() { SnsRewardAsync(charID); }

// The reward is paid once; a later share only puts the window back.
Task<> KeUIGacha::SnsRewardAsync(int charId) {
  // The window may be gone by the time the reply arrives, so everything after the wait goes
  // through this handle instead of the members.
  const Handle<KeUIGacha> self = this;
  const auto character = Data().GetCharById(charId);
  // SnsReward marks a reward already collected, in which case no request is sent and the code goes
  // straight to restoring the buttons.
  if (character && !character->SnsReward) {
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(self, CharSubSnsRewardCollectReq{.char_id = charId});
    if (result == KTResult::KTR_SUCCESS) {
      // The changes are applied and the popup opened even if this window has closed meanwhile,
      // because the reward has been granted by then; the popup just falls back to the ordinary
      // layer.
      const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
      const auto layer = self && self->isGachaLayer ? EUIOpenType::GachaBody : EUIOpenType::PopUp;
      if (const auto popup = KeUIManager::Instance().Open<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST, layer)) {
        popup->Init(changes, true);
      }
      // Set on success alone, so after a failed request the next share asks again. It comes before
      // SetShareUI below, which is given the updated character.
      character->SnsReward = true;
    }
  }
  if (!self) co_return;
  self->keUISShare->SetShareUI(character);
  self->goBottom->SetActive(true);
  self->goConfirm->SetActive(true);
}

}  // namespace kest
