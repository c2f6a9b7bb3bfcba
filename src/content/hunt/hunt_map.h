#pragma once

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIStageScv;
class KeUIWorldMapScv;
class Text;

enum class HUNTMAP_MODE { NONE, WORLDMAP, STAGE, FX_BOSS };

// The stages of the present hunting ground, the map of all grounds, or the opening of a new ground on that map.
class KeUIBattleHuntMap : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Above the hunt window.
  static void Show(HUNTMAP_MODE view);
  void Refresh() override;

  HUNTMAP_MODE m_ECurrentView = HUNTMAP_MODE::NONE;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void UpdateView(HUNTMAP_MODE mode);

  void UpdateStageView();
  void DrawStageSpot(Handle<Node> spot, const KeTableHuntData& stage, bool isLast);
  void DrawLine(int index, Vec2 start, Vec2 end, bool isClear);
  void DestroyAsset();

  void UpdateWorldMapView();
  void DrawWorldSpots(int lastOpenGroup, int lastBeatenGroup);
  void SetWorldMapDim(int index, bool isShow);
  Handle<Node> SpotOf(int group) const;
  void SetSDChar(Handle<Node> parent);

  void UpdateFxView();
  Routine PlayFxPieceIcon(int beatenGroup);
  Routine FinishPieceFx(Handle<Node> spot);

  void OnClickWorldMap(int group);
  void OnClickBossSpot();
  void OnClickChangeView();

  Handle<Node> worldView;
  List<Handle<Node>> stageViewGroup;
  // From group 1 on; the covers are indexed by the group's id.
  List<Handle<Node>> worldMapSpotList;
  List<Handle<Image>> dimMapList;
  Handle<KeUIWorldMapScv> uiMap;
  Handle<KeUIStageScv> uiStageMap;
  Handle<Node> m_trStageLineRoot;
  Handle<Node> m_trStageSpotRoot;
  Handle<Text> viewTitle;
  Handle<Image> stageBG;
  Handle<Node> stageCharPos;
  // The faces of the switch: to the stages, and to the world.
  List<Handle<Node>> btnViewType;
  Handle<Node> m_goFxBlock;
  Handle<Node> m_goBossButton;

  Handle<Node> m_SdChar;
  Ref<KeTableHuntData> m_PlayingHuntData;
  Ref<KeTableHuntData> m_ClearHuntData;
};

}  // namespace kest
