#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class Text;

// One place where an item can be got (KeDefine::UI_SHORTCUT_ITEM). A tap goes there, or tells what unlocks it.
class KeUIShortCutItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void InitShortcut(int shortCutID, int shortCutParam);

 private:
  void OnClickShortCut();

  Handle<Text> m_txName;
  Handle<Image> m_Icon;
  Ref<KeTableShortCutData> m_ShortCutInfo;
  Ref<KeTableContentsOpenData> m_TableContentsOpenData;
  bool m_bContentsOpen = false;
  int m_iShortCutParam = 0;
};

}  // namespace kest
