/*
 * Supplies the behaviour shared by pooled icons: click handling, the lock overlay, and the filling
 * of counts, names and pictures. GetAsset puts an icon taken from the pool back to a known state,
 * so an owner fills it afterwards and sets its own click last. A tap runs from the button to
 * OnBtnIcon and on to whatever action is stored at that moment. Parts that a layout leaves out are
 * skipped.
 */
#include "items/icons/icon.h"

#include "core/utils/number_extensions.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/utils/images.h"

namespace kest {

KEST_REGISTER(KeUIIcon, KeAssetUI) {
  KEST_OPTIONAL_FIELDS(goLock);
  KEST_HANDLERS(OnBtnIcon);
}
KEST_REGISTER(KeUIIconItem, KeUIIcon) {
  KEST_OPTIONAL_FIELDS(goMainInfo, goSubInfo, styleSubInfo, m_imgBorder, m_imgIcon, m_txCount, m_txName);
}

std::string LevelText(int level) {
  constexpr int kTextLevel = 2000134;
  return GetString(kTextLevel, level);
}

// A pooled icon may still carry its last owner's click and lock, so both are cleared here, after
// the base class has prepared the asset.
void KeUIIcon::GetAsset(EAssetType type) {
  KeAssetUI::GetAsset(type);
  GetNode()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  ClearOnClick();
  SetLock(false);
}

void KeUIIcon::OnStart() {
  const Handle<Button> button = Get<Button>();
  if (!button) return;
  // A layout may already have the button wired; subscribing again would run the action twice for
  // one tap.
  const bool isWired = button->onClick.IsWired();
  if (!isWired) button->onClick.Subscribe(this, [this] { OnBtnIcon(); });
}

void KeUIIcon::OnBtnIcon() {
  // A copy, since the action may fill the icon anew.
  if (const std::function<void()> action = clickHandler) action();
}

void KeUIIcon::SetLock(bool isLock, bool showIcon) {
  if (!goLock) return;
  goLock->SetActive(isLock);
  SetActiveIfAny(goLock->Find("Icon"), showIcon);
}

void KeUIIcon::ItemCount(std::int64_t iCount, Handle<Text> text) {
  if (!text) return;
  // Zero is a real count and stays visible; only a negative one, such as -1, hides the text.
  text->SetActive(iCount >= 0);
  if (iCount >= 0) text->SetText(ToNumberString(iCount));
}

void KeUIIcon::ItemName(int iName, Handle<Text> text, int styleIndex) {
  if (!text) return;
  text->SetText(GetString(iName));
  if (const Handle<StyleGroup> style = text->Get<StyleGroup>()) style->Apply(styleIndex);
}

// Pictures come in many sizes, so the template's rectangle stays and they are fitted into it.
void KeUIIcon::ItemIcon(int iIconID, Handle<Image> image) {
  if (!image) return;
  KeUIUtils::SetTableIconImage(iIconID, image);
  image->SetFit(ImageFit::Contain);
}

void KeUIIcon::ItemGradeBorder(int iIconID, Handle<Image> image) {
  if (image) KeUIUtils::SetTableIconImage(iIconID, image);
}

void KeUIIcon::ItemEnchant(int iEnchant, Handle<Text> text) {
  // Zero clears the text rather than leaving it, since a reused icon could still show an earlier
  // value; 7 becomes "+7".
  if (text) text->SetText(iEnchant == 0 ? "" : Format("+{0}", iEnchant));
}

void KeUIIcon::ItemLv(int iLv, Handle<Text> text) {
  if (text) text->SetText(LevelText(iLv));
}

// The base reset comes first, then the item parts. ShowTexts sets both texts, so asking for the
// count alone also hides the name.
void KeUIIconItem::GetAsset(EAssetType type) {
  KeUIIcon::GetAsset(type);
  SetMainInfoActive(true);
  SetSubInfoActive(true);
  SetSubInfoStyle(0);
  ShowTexts(EIconActiveOptions::ShowCount);
}

void KeUIIconItem::SetSubInfoStyle(int styleIndex) {
  if (styleSubInfo) styleSubInfo->Apply(styleIndex);
}

// The click goes too, or a tap on the emptied icon would still open the previous item's tooltip.
void KeUIIconItem::ShowNothing() {
  SetMainInfoActive(false);
  ShowTexts(EIconActiveOptions::HideAll);
  ClearOnClick();
}

void KeUIIconItem::ShowTexts(EIconActiveOptions options) {
  SetActiveIfAny(m_txName, HasFlag(options, EIconActiveOptions::ShowName));
  SetActiveIfAny(m_txCount, HasFlag(options, EIconActiveOptions::ShowCount));
}

void KeUIIconItem::OpenTooltip(const std::string& name, const std::string& desc) const {
  // The tooltip is placed by the border where there is one, and otherwise by the whole icon.
  OpenItemTooltip(name, desc, m_imgBorder ? m_imgBorder->GetNode() : GetNode());
}

void KeUIIconItem::OpenTooltip(RwdType type, int itemId) const {
  OpenTooltip(KeUIUtils::GetItemName(type, itemId), KeUIUtils::GetItemDesc(type, itemId));
}

void KeUIIconItem::SetTooltipOnClick(RwdType type, int itemId) {
  // The type and id are captured by value, so the names are looked up at the tap, not when the
  // icon is filled.
  SetOnClick([=, this] { OpenTooltip(type, itemId); });
}

}  // namespace kest
