/*
 * A skill icon that its owner takes, fills with Init and may then listen to through one click
 * callback, which receives the icon itself.
 */
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class KeUIEffect;
class Text;

class KeUISIconSkill : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;

  // Level 0 shows none. Only a passive skill turns grey while it is locked.
  void Init(Ref<KeTableSklPasData> row, bool bLock, int iLevel);
  void Init(Ref<KeTableSklActData> row, bool bLock, int iLevel);
  int Skill_ID() const { return m_skillID; }
  // Init turns the border off, so mark a selection after filling.
  void SetBorderActive(bool active) { m_goBorder->SetActive(active); }
  // Replaces the callback set before. GetAsset clears it, so set it after that call.
  void SetOnClick(std::function<void(Handle<KeUISIconSkill>)> callback) { OnClick = std::move(callback); }
  void OnBtnClick();

 private:
  void Show(int skillId, int iconId, bool isLocked, bool isGrey, int level);

  Handle<Node> m_goLock;
  Handle<Node> m_goInfo;
  Handle<Image> m_imgSkill;
  Handle<Text> m_txLevel;
  Handle<KeUIEffect> m_uiEffect;
  Handle<Node> m_goBorder;
  std::function<void(Handle<KeUISIconSkill>)> OnClick;
  int m_skillID = 0;
};

}  // namespace kest
