#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "tables/fwd.h"

namespace kest {

class KeUISCharStarLv;
struct KeCharacterCollectionItemData;

// A character's card in a collection book, the player's own or another's: name, figure, job and attribute, a figure
// chosen by the book's order or the pieces gathered, the awakening, and the favourite toggle while those are edited.
class KeUISIconCharCollection : public KeUIIcon {
  KEST_COMPONENT;

 public:
  // `orderBy` is the book's sort key (ECharacterOrderBy).
  void SetIconCollection(Ref<KeCharacterCollectionItemData> data, int orderBy, bool friendView);
  // For the list of favourites.
  void SetIconCollectionFavorite(Ref<KeCharacterCollectionItemData> data, int orderBy);
  // The book says whether the card is among the favourites it is editing.
  void SetFavorite(bool bEditMode, bool isFavorite = false);
  void UpdateAwakenLv(int level);
  void UpdateFrameAwakenLv(int level);
  void UpdateStarLv();
  void OnClickCollectionIcon();
  void OnClickFavorite(bool isOn);

  Ref<KeCharacterCollectionItemData> data;
  bool isFriendView = false;
  bool bFavorite = false;
  bool isFavoriteEditMode = false;
  bool isFavoriteItem = false;

 private:
  void Fill(Ref<KeCharacterCollectionItemData> entry, int orderBy, bool friendView, bool favoriteItem);
  void ShowOwned(int orderBy);
  void ShowMissing();
  int PiecesHeld() const;
  Handle<Node> Part(std::string_view path) const;

  Handle<Image> ImgBG;
  Handle<Image> ImgBorder;
  Handle<Node> GoBGMax;
  Handle<KeUISCharStarLv> GoStarLv;
  Handle<Node> favoriteEdit;
  Handle<Node> favoriteOn;
  Handle<Node> favoriteOff;
};

}  // namespace kest
