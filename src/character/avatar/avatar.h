/*
 * Splits the outfit screen into a list cell that knows its own outfit id and a window that owns
 * the choice. The window fills the cells and gives each a callback, through which a tap returns as
 * an id. The previewed id is kept in the window and the worn one in the user data, and comparing
 * them decides which button shows.
 */
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class KeUIScViewHorizontal;
class Skeleton;
class Text;

// One outfit of the avatar list.
class KeUISAvatarItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using DelIconFunc = std::function<void(int avatarId)>;

  void SetCharAvatarItem(Ref<KeTableAvatarData> tableAvatar, bool bEquipped, bool bPossible);
  void OnBtnSelect();

  // Replaced by the window each time it fills the cell; while empty, a tap does nothing.
  DelIconFunc m_delIconFunc;

 private:
  Handle<Image> m_imgIcon;
  Handle<Text> m_txJob;
  Handle<Node> m_goSelect;
  Handle<Node> m_goLock;
  Handle<Node> m_goNewMark;
  Handle<Text> m_txLockLevel;
  Handle<Node> m_txLockJob;
  Handle<Button> m_btnItem;
  int m_iAvatarId = 0;
};

// The daughter's outfits for her age and job (KeDefine::UI_CHAR_AVATAR_MAIN): preview one behind the curtain, then
// put it on. The character tab opens it.
class KeUIAvatar : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnBtnSelect(int iAvatarId);
  void OnBtnEquip();
  void PlayCurtainAni();
  void Close() override;
  int PreviewedAvatarId() const { return m_iSelectAvatarId; }
  void OnBtnClose() { Close(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void UpdateCharData();
  void UpdateChar(bool bReset);
  void UpdateLoadChar();
  void UpdateEquip();
  void SetAvatarScView(bool bReset);
  void OnUpdateAvatar(int index, Handle<Node> cell);
  void StopCurtainAni();
  Routine CoCurtain();
  Task<> AvatarUpdateAsync(int avatarId);

  // Sorting order given to the skeleton of the loaded illustration.
  int ORDER_IN_LAYER = 0;
  Handle<Text> m_txName;
  Handle<Text> m_txAge;
  Handle<Node> m_trChar;
  Handle<KeUIScViewHorizontal> m_ScvAvatar;
  Handle<Node> m_goEquippedBtn;
  Handle<Node> m_goEquipBtn;
  Handle<Node> m_goDisableEquipBtn;
  Handle<Node> m_goSpineCurtain;
  // Seconds from the start until the outfit is swapped. A value shorter than the closing movement
  // would let the swap be seen.
  float m_fCloseAniTime = 1.167f;
  float m_fOpenAniTime = 1.167f;
  // Borrowed from the asset manager; UpdateLoadChar puts it back before taking another.
  Handle<Node> m_goLoadChar;
  Handle<Skeleton> m_spineAni;
  Ref<KeTableCharShowData> m_TableCharShow;
  int m_iSelectAvatarId = 0;
  // The position here is the cell index in the scroll view.
  List<Ref<KeTableAvatarData>> m_ListTableAvatar;
  RoutineHandle curtain;
};

}  // namespace kest
