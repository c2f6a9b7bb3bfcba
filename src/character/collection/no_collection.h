/*
 * Declares a window whose state is a character id and three table rows looked up from it. Init
 * sets only the id, while UpdateCharInfo sets all four and redraws; Refresh repeats that for the
 * same id, and swipes do it for a neighbouring one.
 */
#pragma once

#include "engine/async/disposable.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KePageControl;
class Skeleton;
class Slider;
class Text;
enum class ESwipeDirection;

// A character still to be found (KeDefine::UI_CHAR_NOCOLLECTION), greyed: what it is and how many of its pieces are
// held. With enough of them it can be summoned. Swipes go round the book's missing characters in its order.
class KeUICharNoCollection : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharNoCollection> Init(int charId);
  void Refresh() override;
  // A direction of None shows the character without a slide.
  void UpdateCharInfo(int charId, ESwipeDirection dir);
  int ShownCharId() const { return m_iCharId; }
  // Only looks up an id and leaves the view alone; with no missing characters it returns the
  // current one.
  int GetNextCharacterId() const;
  int GetPreviousCharacterId() const;

  void OnBtnCollect();
  void OnBtnAttr();
  void OnBtnJobTooltip();
  void OnBtnRemoveUI();
  void OnBtnShowUI();
  void OnBtnClose() { Close(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void SetupSwipe();
  void OnSwipe(ESwipeDirection direction, int fingers);
  int IndexOfShown() const;
  void ShowAwakenLv();
  void ShowJobType();
  void ShowSkills();
  void ShowPieces();
  Routine CoLoadChar(ESwipeDirection direction);
  void SetUIVisible(bool visible);
  Task<> SummonAsync(int charId);

  int m_iCharId = 0;
  Ref<KeTableCharacterData> m_TableChar;
  // May be null, which leaves the name blank and loads no illustration.
  Ref<KeTableCharShowData> m_TableCharShow;
  // May be null, in which case the summon button stays hidden.
  Ref<KeTableItemPieceCharData> m_TablePiece;
  // Sorting order given to the skeleton; an ordinary field of each window, despite its
  // constant-like name.
  int ORDER_IN_LAYER = 0;
  Handle<Node> m_goAttrIcon;
  // Borrowed from KeAssetManager, like the background below, and has to be given back to it.
  Handle<Node> m_goLoadChar;
  Handle<Node> m_goLoadCharBg;
  // Found inside m_goLoadChar, so it is not returned separately.
  Handle<Skeleton> m_spineAni;
  RoutineHandle m_loadChar;
  CompositeDisposable swipeHandlers;

  Handle<Node> m_trAttrRoot;
  Handle<Node> m_trChar;
  Handle<Node> m_trCharBg;
  Handle<Node> m_trJobType;
  Handle<Node> m_trSkillRoot;
  Handle<Node> m_goAwakenLv;
  Handle<Text> m_txName;
  Handle<Text> m_txGrade;
  Handle<Node> m_goUIRemoveBtn;
  Handle<Node> m_goUIShowBtn;
  List<Handle<Node>> m_goUIVisible;
  Handle<Node> m_btnCollect;
  Handle<KePageControl> pages;
  Handle<Slider> m_slPiece;
  Handle<Node> m_trPieceIcon;
  Handle<Text> m_txPieceCount;
};

}  // namespace kest
