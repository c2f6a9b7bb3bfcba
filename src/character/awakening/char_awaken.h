// Awakening a sub-character: the steps it needs, what the next level gives, and the awakening itself.
#pragma once

#include "data/fwd.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class CanvasGroup;
class Graphic;
class Image;
class KeUICharAwakenAnim;
class KeUICharAwakenEffect;
class KeUICharAwakenStatCompare;
class KeUICharacter;
class Text;

// Character and table rows are held by Ref, scene nodes and other windows by Handle, so code here
// has to expect the two to go away at different times.
class KeUICharAwaken : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // `tab` is the hero tab it is opened over, or none: hidden while the awakening shows, and where the back key leads.
  void Init(Ref<KeCharData> charInfo, Handle<KeUICharacter> tab);
  void Refresh() override;
  // The on-screen back button comes here too, through OnClickBackBtn, which drops the result, so a
  // change to how the window is left belongs in this one place.
  bool ProcessSelfBackNavigation() override;

  void OnBtnAwaken();
  void OnClickBackBtn() { ProcessSelfBackNavigation(); }
  void OnBtnPiece();

  bool IsAwakening() const { return m_bIsAwaken; }
  bool ReqCheck();

 protected:
  void OnStart() override;
  void OnCreate() override;
  void OnDisable() override;
  void OnSetupView() override;

 private:
  void LoadChar();
  void UpdateUI();
  void UpdateItems();
  void UpdateAwakenLine(int iAwakenLv);
  void UpdateTitle();
  void UpdateAttrInfo();
  void UpdateJobType();
  void UpdateSkillInfo();
  void SetReqTrainingLevel();
  void SetReqItemCharPiece();
  void SetReqGold();
  // `checkPath` is a view and owns no text, so the caller's string must outlive the call; `have`
  // and `need` are the line's own copies.
  void SetRequirement(const Handle<Text>& line, std::string_view checkPath, bool met, std::string have,
                      std::string need);
  Task<> CharSubStarInfoAsync(int charId);
  Task<> CharSubAwakenUpgradeAsync(int charId, int pieceId);
  // The two parameter records are taken by value, so the routine holds its own references to the
  // before and after stats for as long as it runs, even if the character gets a new record
  // meanwhile.
  Routine PlayAwakenAnim2(int skillActId, int skillPasId, Ref<CharParamProto> prev, Ref<CharParamProto> curr);
  Routine FadeOut(float fadeOutTime);
  // Hands no Routine back, so a caller can't wait on it; FadeOut and CoFadeIn return one that can
  // be waited on.
  void FadeIn(float fadeOutTime);
  Routine CoFadeIn(float fadeOutTime);
  void FadePanel(float alpha);
  Handle<Graphic> BackgroundImage() const;
  void CancelAnimation();
  Ref<KeTableItemPieceCharData> PieceItem() const;

  Handle<Node> trMainPanel;
  Handle<KeUICharAwakenEffect> trEffectPanel;
  Handle<Node> m_trChar;
  Handle<Node> m_trCharBg;
  Handle<Node> m_trJobSkl;
  // A field of the window and not a constant, in spite of its capitals: until it is assigned, a
  // comparison sees 0.
  int MAX_AWAKEN_LEVEL = 0;
  Ref<KeCharData> m_CharInfo;
  Ref<KeTableAwakenLvData> m_TableAwakenLv;
  Ref<KeTableItemPieceCharData> m_tableItemPieceChar;
  Handle<Node> m_goLoadChar;
  Handle<Node> m_goLoadCharBg;
  Handle<KeUICharacter> m_uiChar;
  Handle<Node> m_trTitleIcon;
  Handle<Text> m_txTrainingLevel;
  Handle<Text> m_txGoldCount;
  Handle<Text> m_txItemPieceCharCount;
  Handle<Image> m_imgPieceCharIcon;
  bool m_bIsAwaken = false;
  Handle<KeUICharAwakenStatCompare> m_statCompare;
  Ref<KeTableCharShowData> m_TableCharShow;
  Handle<Node> m_trAnim;
  Handle<Node> m_goTooltip;
  // Plain numbers that own nothing, so emptying this list by itself stops no animation.
  List<int> tweens;
  // Starts at full size, so using it before another value is stored doesn't shrink a node to
  // nothing.
  Vec2 restScale{1, 1};
  Vec2 restPosition;
};

}  // namespace kest
