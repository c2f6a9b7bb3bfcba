/*
 * Fills a full-screen presentation of one character outfit from the tables: its figure, name,
 * grade, attribute and stars. Init stores the ids and looks up the character row, and OnSetupView
 * builds the view from them, so Init and SetGachaLayer have to come first. The voice and the
 * speech bubble go through PlayObtainVoice and StartPresentationTalk, which the other character
 * window uses too. The figure lasts until the next setup or the close, whichever comes first.
 */
#include "character/gacha/get_adult_char.h"

#include "character/gacha/get_char.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/transform_utils.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "items/tooltips/char_tooltips.h"
#include "items/tooltips/tooltip_interaction.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kStarLit[] = "Sprite/Common/Cha_BigStar";
constexpr char kStarDim[] = "Sprite/Common/Cha_BigStar_dis";
constexpr int kGachaNodeLayer = 12;
constexpr float kTalkSeconds = 5;

void SetLabel(Handle<Node> parent, std::string_view path, const std::string& text) {
  const auto node = parent ? parent->Find(path) : nullptr;
  if (const auto label = node ? node->Get<Text>() : nullptr) label->SetText(text);
}

}  // namespace

KEST_REGISTER(KeUIAdultGacha, KeUIWindow) {
  KEST_FIELDS(trSpine, trStarLv, trContent, goConfirm);
  KEST_HANDLERS(OnClickAttr, OnBtnClose);
}

Handle<KeUIAdultGacha> KeUIAdultGacha::Init(int argCharId, int argCharShowId) {
  charId = argCharId;
  charShowId = argCharShowId;
  tableChar = Tables().Character()[argCharId];
  return this;
}

// The figure is made fresh for each showing and not kept.
void KeUIAdultGacha::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] {
    if (goCharSpine) goCharSpine->Destroy();
    goCharSpine = nullptr;
  });
}

void KeUIAdultGacha::OnSetupView() {
  // A second setup without a close in between would otherwise leave the earlier figure standing
  // beside the new one.
  if (goCharSpine) goCharSpine->Destroy();
  const auto show = Tables().CharShow()[charShowId];
  goCharSpine = show && !show->GetAdult.empty()
                    ? KeAssetManager::Instance().GetInstantAsset(EAssetType::UI, show->GetAdult, trSpine)
                    : nullptr;
  if (goCharSpine && isGachaLayer) KeTransformUtils::SetLayerRecursively(goCharSpine, kGachaNodeLayer);
  SetTitle();
  goConfirm->SetActive(true);
  // Done after SetTitle because SetStar may add star nodes, and a recursive layer change reaches
  // just the nodes that exist when it runs.
  if (isGachaLayer) KeTransformUtils::SetLayerRecursively(GetNode(), kGachaNodeLayer);
  GetNode()->Stretch();
}

void KeUIAdultGacha::SetTitle() {
  const auto show = Tables().CharShow()[charShowId];
  SetLabel(trContent, "Name", show ? GetStringOrEmpty(show->Name) : "");
  // The name comes from the outfit row, so it is set even without a character row. Everything
  // below needs tableChar, and SetStar relies on this check, having none of its own.
  if (!tableChar) return;
  const auto grade = trContent->Find("Grade");
  // The main character has no grade to show.
  if (grade) grade->SetActive(tableChar->Type != CharType::CT_CHAR_MAIN);
  if (grade && tableChar->Type != CharType::CT_CHAR_MAIN) {
    KeUIUtils::TextCharGrade(static_cast<CharGradeType>(tableChar->Grade), grade->Get<Text>());
  }
  const auto attr = trContent->Find("Attr/Icon");
  imgAttr = attr ? attr->Get<Image>() : nullptr;
  KeUIUtils::SetAttrTypeIcon(tableChar->Attr, imgAttr);
  SetStar();
}

// Stars are found by name and made if absent, so a repeated setup reuses them. With a top of 6 and
// a BaseAwakenLv of 3, Star1 to Star3 are lit and Star4 to Star6 dim.
void KeUIAdultGacha::SetStar() {
  const int top = Tables().GameConstant()->AwakenLvMax;
  for (int n = 1; n <= top; ++n) {
    const std::string name = Format("Star{0}", n);
    Handle<Node> star = trStarLv->Find(name);
    if (!star) {
      star = Node::Create(name, trStarLv);
      star->SetSize({41, 40});
      star->Add<Image>();
    }
    KeUIUtils::SetImage(n <= tableChar->BaseAwakenLv ? kStarLit : kStarDim, star->Get<Image>());
  }
}

void KeUIAdultGacha::OnClickAttr() {
  if (!tableChar) return;
  const auto layer = isGachaLayer ? EUIOpenType::GachaBody : EUIOpenType::PopUp;
  const auto tooltip = KeUIManager::Instance().Open<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR, layer);
  // The tooltip is placed by the attribute icon, or by the window itself if the icon was not
  // found.
  if (tooltip) tooltip->Init(Tables().Attr()[tableChar->Attr], imgAttr ? imgAttr->GetNode() : GetNode());
}

// The id is the outfit's, for its voice and its greeting alike.
void KeUIAdultGacha::PlaySoundAndTalk(int showId) {
  // A talk id of 0 means there is no line to show, so no bubble is opened.
  if (const int talk = PlayObtainVoice(showId)) StartTalk(talk, kTalkSeconds);
}

void KeUIAdultGacha::StartTalk(int talkId, float seconds) {
  StartPresentationTalk(GetNode(), m_goTooltip, m_UItooltip, talkId, seconds);
}

void KeUIAdultGacha::StopInteraction() {
  if (m_goTooltip) m_goTooltip->SetActive(false);
  KeSoundManager::StopTalk();
  StopAllRoutines();
}

// Silences the greeting and hides the confirm button for the share; OnSetupView is what shows the
// button again.
void KeUIAdultGacha::SetUISharePrepare() {
  StopInteraction();
  goConfirm->SetActive(false);
}

}  // namespace kest
