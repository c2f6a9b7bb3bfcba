#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

// A character in the home screen's list: its home portrait and, once its story has shown the second outfit, that
// one behind it. Switching puts the other in front.
class KeUISIconCharSubAdult : public KeUIIcon {
  KEST_COMPONENT;

 public:
  void SetIcon(Ref<KeCharData> charInfo);
  void UpdateUI();
  void UpdateBorder(Handle<Node> portrait) const;
  void IsUICharSelectById(int id) { UICharSelectActive(id == m_iCharId); }
  void UICharSelectActive(bool active);
  void SetPortraitIconAdult();

  int m_iCharId = 0;
  Ref<KeTableCharacterData> m_TableChar;
  Ref<KeCharData> m_charInfo;

 private:
  // Once the story that shows the second outfit has been cleared.
  bool HasSecondOutfit() const;
  Ref<HomeCharImageProto> ImageRecord() const;

  Handle<Node> m_trFrontIcon;
  Handle<Node> m_trBackIcon;
  Handle<Image> m_imgFrontIcon;
  Handle<Image> m_imgBackIcon;
  Handle<Node> m_goActive;
};

}  // namespace kest
