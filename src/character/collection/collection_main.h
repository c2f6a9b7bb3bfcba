#pragma once

#include "core/options/option_data.h"
#include "engine/async/disposable.h"
#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Layout;
class ScrollRect;
class StylePack;
class Text;
class KeUISIconCharCollection;
struct KeCharacterCollectionItemData;

// Cells of a grid of collection cards share the canvas's width.
void FitCollectionCellWidth(Handle<Node> grid);

// The collection book (KeDefine::UI_CHAR_COLLECTION_MAIN): the daughter's card, then the favourites, the characters
// owned and those still missing, all in the order and under the filter of the player's options.
class KeUICharCollectionMain : public KeUIMain {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISIconCharCollection;
  static LookupKey<KeUICharCollectionMain> PartKey() { return {}; }

 public:
  void Refresh() override;
  void RefreshSlots();
  // The working list of favourites, while they are edited.
  void ChangeFavorite(int charID);
  void CancelFavoriteMode();
  void OnClickFavorite();
  bool IsFavoriteEditMode() const { return isFavoriteEditMode; }

  ReactiveProperty<ECharacterOrderBy> OrderBy{ECharacterOrderBy::BattlePoint};
  ReactiveProperty<ECharacterOrderDirection> OrderDirection{ECharacterOrderDirection::Descending};
  ReactiveProperty<ECharacterFilterBy> FilterBy{ECharacterFilterBy::All};

 protected:
  void OnSetupView() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Update() override;

  void OnBtnDaughter();
  void OnBtnOrderBy();
  void OnBtnOrderDirection();
  void OnBtnFilterBy();
  void OnBtnMyDeck();
  void OnBtnReset();
  void OnBtnRelation();
  void OnBtnClose();

  void Subscribe();
  void SetMainChar();
  void SetFavoriteSlots();
  void FillGrid(Handle<Node> grid, List<Handle<KeUISIconCharCollection>>& slots,
                const List<Ref<KeCharacterCollectionItemData>>& entries);
  void SetFavoriteButton();
  void SetEditMode(bool editing);
  void LeaveEditMode();
  Task<> SaveFavoritesAsync(List<int> favorites);

  Handle<Node> m_goDaughter;
  Handle<Image> m_imgDaughter;
  Handle<Node> m_trFavoriteTitle;
  Handle<Node> m_trFavoriteGrid;
  Handle<Node> m_trCompletedGrid;
  Handle<Node> m_trUncompletedGrid;
  Handle<Text> m_txFavoriteCap;
  Handle<StylePack> m_styleFavorite;
  Handle<Text> txOrderBy;
  Handle<Text> txOrderDirection;
  Handle<StylePack> styleOrderDirection;
  Handle<StylePack> styleFilterBy;
  Handle<ScrollRect> m_scroll;

  List<Handle<KeUISIconCharCollection>> favoriteSlots;
  List<Handle<KeUISIconCharCollection>> completedSlots;
  List<Handle<KeUISIconCharCollection>> uncompletedSlots;
  CompositeDisposable subscriptions;
  bool isInit = false;
  bool isFavoriteEditMode = false;
  bool isDirty = false;
};

}  // namespace kest
