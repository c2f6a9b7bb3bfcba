#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "assets/asset.h"
#include "ui/utils/items.h"

namespace kest {

class Image;
class StyleGroup;
class Text;

// The base of item and character icons. Take one from its pool, fill it, and only then set a click of your own: a fill
// installs the icon's tooltip.
class KeUIIcon : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;

  // The action takes nothing, or the icon. One that captures `this` needs Guarded.
  template <class Action>
  void SetOnClick(Action action) {
    if constexpr (std::is_invocable_v<Action&>) {
      clickHandler = std::move(action);
    } else {
      clickHandler = [this, action = std::move(action)] { action(Handle<KeUIIcon>(this)); };
    }
  }
  void ClearOnClick() { clickHandler = nullptr; }
  void OnBtnIcon();

  // `showIcon` is for the padlock on the overlay.
  void SetLock(bool isLock, bool showIcon = true);

  // For owners to number their icons with.
  int iconIndex = 0;

 protected:
  void OnStart() override;

  // A template may leave out any part, so these take null. A negative count hides its text.
  static void ItemCount(std::int64_t iCount, Handle<Text> text);
  static void ItemName(int iName, Handle<Text> text, int styleIndex = 0);
  static void ItemIcon(int iIconID, Handle<Image> image);
  static void ItemGradeBorder(int iIconID, Handle<Image> image);
  static void ItemEnchant(int iEnchant, Handle<Text> text);
  static void ItemLv(int iLv, Handle<Text> text);

 private:
  Handle<Node> goLock;
  std::function<void()> clickHandler;
};

// An icon with a count. It leaves its pool with the count showing and the name, which hangs below it, hidden.
class KeUIIconItem : public KeUIIcon, public KeItemIconView {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;

  void SetMainInfoActive(bool active) { SetActiveIfAny(goMainInfo, active); }
  using KeItemIconView::SetSubInfoActive;
  void SetSubInfoActive(bool active) override { SetActiveIfAny(goSubInfo, active); }
  void SetSubInfoStyle(int styleIndex) override;

  Handle<Image> m_imgBorder;
  Handle<Image> m_imgIcon;
  Handle<Text> m_txCount;
  Handle<Text> m_txName;

 protected:
  // The count, name, picture and border of a table row.
  template <class Row>
  void ShowRow(const Row& row, std::int64_t count) {
    SetMainInfoActive(true);
    ItemCount(count, m_txCount);
    ItemName(row.Name, m_txName);
    ItemIcon(row.Icon, m_imgIcon);
    if constexpr (requires { row.Border; }) ItemGradeBorder(row.Border, m_imgBorder);
  }
  // What an item without a row looks like.
  void ShowNothing();
  void ShowTexts(EIconActiveOptions options);
  void OpenTooltip(const std::string& name, const std::string& desc) const;
  void OpenTooltip(RwdType type, int itemId) const;
  void SetTooltipOnClick(RwdType type, int itemId);

 private:
  Handle<Node> goMainInfo;
  Handle<Node> goSubInfo;
  Handle<StyleGroup> styleSubInfo;
};

// "Lv. 12"
std::string LevelText(int level);

}  // namespace kest
