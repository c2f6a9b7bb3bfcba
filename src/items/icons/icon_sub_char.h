#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "tables/fwd.h"

namespace kest {

// A character in a list (KeDefine::ICON_CHARSUB). Every fill hides the marks, which a template may leave out.
class KeUISIconSubChar : public KeUIIcon {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;

  void SetIconSubChar(Ref<KeCharData> charInfo);
  void SetIconSubChar(Ref<KeCharData> charInfo, int awakenLv);
  // Anyone, owned or not.
  void SetIconSubChar(int iCharID, int iAvatarId, int iJob);

  void SetIcon(int charId, int job, int avatarId);
  void SetBorder(int level);
  void SetAttributeIcon(int attr, int awakenLv);
  void SetJobIcon(int job);
  void SetBackground(int awakenLv);
  void SetItemName(int iName);
  void SetCharId(int charId) { m_iCharId = charId; }
  int CharId() const { return m_iCharId; }
  void SetBattlePoint(std::int64_t battlePoint) { ItemCount(battlePoint, m_txBattlePoint); }

  void DeactiveOptionIcon();
  void SetActiveJotIcon(bool active);
  void SetActiveAttributeIcon(bool active);
  void SetGetIconActive(bool active) { SetActiveIfAny(m_goIsGet, active); }
  void SetDeadIconActive(bool active) { SetActiveIfAny(m_goDead, active); }
  // These two also make the border plain.
  void SetLockIconActive(bool active);
  void SetEmptyActive(bool active);
  void IsUICharSelectById(int iSubCharId) { UICharSelectActive(iSubCharId == m_iCharId); }
  void UICharSelectActive(bool active) { SetActiveIfAny(m_goUICharacterActive, active); }
  // For a character with better equipment waiting.
  void SetNewMark(Ref<KeCharData> charInfo);

  // Part-time jobs. IsDisableAlba marks a character who is at work, and leaves any other as it is.
  void SetAlba() { SetActiveIfAny(m_goAlba, IsAtWork()); }
  bool IsDisableAlba();
  void SetAlbaGreatSuccess(Ref<KeTableAlbaData> job);

  Ref<KeCharData> m_SubChar;
  int m_iCharId = 0;
  Ref<KeTableCharacterData> m_TableChar;
  // For the owner to show.
  Handle<Node> m_goNewTag;
  Handle<Node> m_goDisableAlba;
  Handle<Text> m_txDisableAlba;

 private:
  void Show(int charId, int job, int avatarId, int attrBorderLevel);
  bool IsAtWork() const;

  Handle<Image> m_imgIcon;
  Handle<Image> m_imgBgIcon;
  Handle<Image> m_imgBorder;
  Handle<Image> m_imgAttr;
  Handle<Image> m_imgAttrBorder;
  Handle<Image> m_imgJobType;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txName;
  Handle<Node> m_goDead;
  Handle<Node> m_goUICharacterActive;
  Handle<Node> m_goIsLock;
  Handle<Node> m_goEmpty;
  Handle<Node> m_goIsGet;
  Handle<Node> m_goNew;
  Handle<Node> m_goAlba;
  Handle<Node> m_goAlbaGreatSuccess;
};

}  // namespace kest
