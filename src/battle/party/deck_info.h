#pragma once

#include <functional>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/base/ref.h"

namespace kest {

class Image;
class Text;

// One character of another player's party, as a card (KeDefine::ITEM_ICON_DECK_INFO).
class KeUISDeckInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetLock();
  // The main character is drawn at the age of `userLv`. The action is the detail button's.
  void SetDeckInfo(Ref<KeCharData> charInfo, int userLv, std::function<void()> onClickIcon);

 private:
  void ShowPortrait(const KeCharData& character, int userLv);
  void OnBtnDetail();

  Handle<Image> m_imgIcon;
  Handle<Node> m_goUnLock;
  Handle<Node> m_goLock;
  Handle<Image> m_imgBorder;
  Handle<Image> m_trAttr;
  Handle<Image> m_trAttrBorder;
  Handle<Image> m_trJobType;
  Handle<Node> m_trAwakenLv;
  Handle<Text> m_txBattlePoint;
  std::function<void()> onDetail;
};

}  // namespace kest
