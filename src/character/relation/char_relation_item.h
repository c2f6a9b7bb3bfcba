#pragma once

#include "assets/asset.h"

namespace kest {

class KeUIEffect;

// A character's card in the relation views: the figure in a frame, whether the player owns the character, and how far
// she is from owning it (the pieces) or how far it is awakened. A tap opens the character.
class KeUISCharRelationItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // The story's relationship list only tells owned from not owned.
  void SetIcon(int index, int charId, bool useRelationship);
  void UpdateView(Handle<KeUIEffect> figureEffect);
  void UpdateAwakenLv(int level);
  void OnBtnClick();

  int index = 0;
  int charId = 0;

 private:
  void LoadFigure();
  void ShowLook(Handle<KeUIEffect> figureEffect, bool plain) const;
  void ShowPieces(Handle<KeUIEffect> figureEffect);
  Handle<KeUIEffect> FigureEffect() const;
  Routine RedrawNextFrame();

  Handle<Node> trFrameTop;
  Handle<Node> trFrameBottom;
  Handle<Node> trCount;
  Handle<Node> trAwakenLv;
  Handle<Node> activeFrameT;
  Handle<Node> goFigure;
  bool m_bUseRelationship = false;
  bool isRedrawDue = false;
};

}  // namespace kest
