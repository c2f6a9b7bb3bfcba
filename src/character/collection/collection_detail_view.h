#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISIconCharCollection;
struct KeCharacterCollectionData;

// Another player's collection, read-only (KeDefine::UI_CHAR_COLLECTION_DETAIL_VIEW_MAIN): her daughter and the
// characters she owns. A card opens that character's detail.
class KeUICharCollectionDetailViewMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISIconCharCollection;
  static LookupKey<KeUICharCollectionDetailViewMain> PartKey() { return {}; }

 public:
  Handle<KeUICharCollectionDetailViewMain> Init(Ref<KeCharData> mainChar, int eduTotal,
                                                Ref<KeCharacterCollectionData> charCollection,
                                                List<Ref<KeEquipItemData>> equipItems, Ref<PvpRankingProto> pvpUserData,
                                                int avatarId);
  void Refresh() override;
  void OnBtnDaughter();
  void OnBtnSubChar(Ref<KeCharData> charData);
  void OnBtnClose() { Close(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void SetMainChar();
  void FillGrid();

  Handle<Node> m_goDaughter;
  Handle<Image> m_imgDaughter;
  Handle<Node> m_trCompletedGrid;
  List<Handle<KeUISIconCharCollection>> completedSlots;
  Ref<KeCharData> mainChar;
  int eduTotal = 0;
  int avatarId = 0;
  Ref<KeCharacterCollectionData> collection;
  List<Ref<KeEquipItemData>> equipItems;
  Ref<PvpRankingProto> pvpUserData;
};

}  // namespace kest
