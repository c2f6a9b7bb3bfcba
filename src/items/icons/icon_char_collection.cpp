/*
 * Draws one character's card in the collection and decides what a tap on it does. Both public
 * setters go through Fill, which stores the entry and the mode flags, draws what each card has,
 * and then branches to ShowOwned or ShowMissing. Those two set the same parts in opposite ways,
 * because a card is reused for different characters. Taps read the stored flags and find the
 * surrounding window by walking up the node tree, so a card needs no link to its owner.
 */
#include "items/icons/icon_char_collection.h"

#include "character/collection/collection_detail_view.h"
#include "character/collection/collection_main.h"
#include "character/collection/no_collection.h"
#include "character/panel/character_panel.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/options/option_data.h"
#include "core/utils/color_utils.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_party.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextCountOfMax = 2000132;
constexpr int kTextNotOwnedYet = 2003910;

// The card's info line follows the chosen sort order, so the player sees the figure the list is
// sorted by. An order without a case here gives an empty line.
std::string InfoOf(const KeCharData& character, int orderBy, int piecesHeld) {
  const CharParamProto& stats = *character.Parameters;
  const auto text = [](int id, const FormatArg& value) { return GetString(id, ToNumberString(value)); };
  switch (static_cast<ECharacterOrderBy>(orderBy)) {
    using enum ECharacterOrderBy;
    case Piece: return text(2002110, piecesHeld);
    case Hp: return text(2002112, stats.life);
    case BattlePoint: return text(2002113, stats.battle_point);
    case Atk: return text(2002114, stats.atk);
    case Str: return text(2002115, stats.str);
    case Wis: return text(2002116, stats.wis);
    case Dex: return text(2002117, stats.dex);
    case Vit: return text(2002118, stats.vit);
    default: return {};
  }
}

void SetEffects(Handle<Node> card, KeUIEffect::EEffectMode mode) {
  // Inactive children are included, so that a part switched on later already has the right look.
  for (const auto effect : card->GetAllInChildren<KeUIEffect>(Include::Inactive)) effect->SetEffectMode(mode);
}

}  // namespace

KEST_REGISTER(KeUISIconCharCollection, KeUIIcon) {
  KEST_FIELDS(ImgBG, ImgBorder, GoBGMax, GoStarLv, favoriteEdit, favoriteOn, favoriteOff);
  KEST_HANDLERS(OnClickCollectionIcon, OnClickFavorite);
}

Handle<Node> KeUISIconCharCollection::Part(std::string_view path) const { return GetNode()->Find(path); }

void KeUISIconCharCollection::SetIconCollection(Ref<KeCharacterCollectionItemData> entry, int orderBy,
                                                bool friendView) {
  Fill(entry, orderBy, friendView, false);
}

void KeUISIconCharCollection::SetIconCollectionFavorite(Ref<KeCharacterCollectionItemData> entry, int orderBy) {
  Fill(entry, orderBy, false, true);
}

void KeUISIconCharCollection::Fill(Ref<KeCharacterCollectionItemData> entry, int orderBy, bool friendView,
                                   bool favoriteItem) {
  data = entry;
  isFriendView = friendView;
  isFavoriteItem = favoriteItem;
  // Leaves edit mode, which a reused card might still be in; the window turns it on again with its
  // own call.
  SetFavorite(false);
  // Taking an icon from the pool clears its click, so each fill sets it anew. The action captures
  // this and is therefore wrapped in Guarded.
  SetOnClick(Guarded([this] { OnClickCollectionIcon(); }));

  const auto& character = data->CharacterRef;
  // The name and picture are reached through the stat row and then its show row; if either is
  // missing, those parts are left alone.
  const auto stat = KeDataManager::GetCharStat(character->Id, 0);
  if (const auto show = stat ? Tables().CharShow()[stat->Show] : nullptr) {
    Part("Name")->Get<Text>()->SetText(GetString(show->Name));
    for (const char* figure : {"Figure/Char/1", "Figure/Shadow/1"}) {
      const auto image = Part(figure)->Get<Image>();
      KeUIUtils::SetTableIconImage(show->CharList, image);
      // The native size comes from the picture, so it has to be set after the picture.
      image->SetNativeSize();
    }
  }
  KeUIUtils::SetJobTypeIcon(static_cast<JobType>(character->JobType), Part("Job")->Get<Image>());
  KeUIUtils::SetAttrTypeIcon(character->Attr, Part("Attr")->Get<Image>());
  if (data->HasCharacter()) return ShowOwned(orderBy);
  ShowMissing();
}

int KeUISIconCharCollection::PiecesHeld() const { return data->Piece ? data->Piece->Count.Value() : 0; }

void KeUISIconCharCollection::ShowOwned(int orderBy) {
  const KeCharData& character = *data->Character;
  Part("Info")->Get<Text>()->SetText(InfoOf(character, orderBy, PiecesHeld()));
  // A friend's character is never marked as new, since the mark concerns the player's own.
  Part("New")->SetActive(!isFriendView && KeUIUtils::IsNewEquipCharIcon(data->Character));
  // Undoes the greyscale that ShowMissing may have left on a reused card.
  SetEffects(GetNode(), KeUIEffect::EEffectMode::None);
  UpdateAwakenLv(character.AwakenLv);
  UpdateFrameAwakenLv(character.AwakenLv);
  UpdateStarLv();
}

void KeUISIconCharCollection::ShowMissing() {
  const int held = PiecesHeld();
  const int needed = data->PieceRef ? data->PieceRef->MixCount : 0;
  // The null test matters: without a piece row both numbers can be zero, and 0 >= 0 would mark the
  // character as obtainable. With 50 needed, 49 held leaves the card grey, and 50 gives it full
  // colour and the New mark.
  const bool isEnough = data->PieceRef && held >= needed;
  Part("Info")->Get<Text>()->SetText(GetString(kTextCountOfMax, ToNumberString(held), ToNumberString(needed)));
  Part("New")->SetActive(isEnough);
  SetEffects(GetNode(), isEnough ? KeUIEffect::EEffectMode::None : KeUIEffect::EEffectMode::Grayscale);
  // The stars show the level the character starts with, while the frame is the one for level 1
  // whatever that level is.
  UpdateAwakenLv(data->CharacterRef->BaseAwakenLv);
  UpdateFrameAwakenLv(1);
  // Star levels belong to an owned character; UpdateStarLv switches the part back on for one.
  GoStarLv->SetActive(false);
}

void KeUISIconCharCollection::UpdateAwakenLv(int level) { ShowAwakenStars(Part("AwakenLv"), level); }

void KeUISIconCharCollection::UpdateFrameAwakenLv(int level) {
  const auto& borders = Tables().AwakenLvBorder();
  const auto row = borders[level];
  // A level without a border row keeps the frame as it was.
  if (!row) return;
  KeUIUtils::SetCharBorderIcon(level, ImgBorder);
  ImgBG->SetColor(KeUtils::HexToColor(row->BGColor));
  // Compares the level with the number of rows, which relies on levels running from 1 without
  // gaps: with 6 rows, only level 6 shows the top background.
  GoBGMax->SetActive(level == borders.Count());
}

void KeUISIconCharCollection::UpdateStarLv() {
  GoStarLv->SetActive(true);
  if (data->Character) GoStarLv->SetStarLv(data->Character->StarLevel, data->Character->AwakenLv);
}

void KeUISIconCharCollection::SetFavorite(bool bEditMode, bool isFavorite) {
  // Stored before the early return, because a card that hides the favourite control still needs
  // the mode: a tap on a missing character in edit mode answers with a message.
  isFavoriteEditMode = bEditMode;
  if (isFriendView || !data || !data->HasCharacter() || !bEditMode) return favoriteEdit->SetActive(false);
  favoriteEdit->SetActive(true);
  bFavorite = isFavorite;
  if (const auto image = favoriteEdit->Get<Image>()) image->SetEnabled(true);
  favoriteOn->SetActive(bFavorite);
  favoriteOff->SetActive(!bFavorite);
}

// The argument is ignored. The collection window is given only the id and makes the change itself;
// outside that window nothing happens.
void KeUISIconCharCollection::OnClickFavorite(bool) {
  if (isFriendView || !data || !data->HasCharacter()) return;
  if (const auto book = GetNode()->GetInParents<KeUICharCollectionMain>(KeUICharCollectionMain::PartKey()))
    book->ChangeFavorite(data->CharacterRef->Id);
}

void KeUISIconCharCollection::OnClickCollectionIcon() {
  // Friend view is settled first, so a tap there never reaches the player's own favourites or
  // character window.
  if (isFriendView) {
    const auto holder =
        GetNode()->GetInParents<KeUICharCollectionDetailViewMain>(KeUICharCollectionDetailViewMain::PartKey());
    if (holder) holder->OnBtnSubChar(data->Character);
    return;
  }
  if (data->HasCharacter()) {
    // In edit mode the whole card acts as the favourite button.
    if (isFavoriteEditMode) return OnClickFavorite(!bFavorite);
    // A favourite's tab pages through the favourites only.
    List<Ref<KeCharacterCollectionItemData>> swipeList;
    if (isFavoriteItem) {
      const auto& favorites = Data().UserSetting->CharFavoriteList;
      // Walking the filtered list keeps its order and its filter: if it holds A, B, C and the
      // favourites are C, A, the tab pages through A, then C. For an ordinary card the list goes
      // over empty.
      for (const auto& entry : Data().CharacterCollection->FilteredCompletedItems) {
        if (favorites.Contains(entry->CharacterRef->Id)) swipeList.push_back(entry);
      }
    }
    const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(KeDefine::UI_CHARACTER_MAIN);
    if (tab) tab->Init(data->Character, Data().User->AvatarId.Value(), swipeList);
    return;
  }
  if (isFavoriteEditMode) return KeUIUtils::DrawLineMsg(GetString(kTextNotOwnedYet));
  const auto view = KeUIManager::Instance().OpenBody<KeUICharNoCollection>(KeDefine::UI_CHAR_NOCOLLECTION);
  if (!view) return;
  view->Init(data->CharacterRef->Id);
  // A summon there moves her card: the card's window draws itself again once the view has gone.
  if (const auto book = GetNode()->GetInParents<KeUICharCollectionMain>(KeUICharCollectionMain::PartKey())) {
    // The card may sit in either of two windows, so the collection window is tried first and the
    // detail view second; with neither around it, no close action is set.
    view->SetCloseAction(book->RefreshAction());
  } else if (const auto holder = GetNode()->GetInParents<KeUICharCollectionDetailViewMain>(
                 KeUICharCollectionDetailViewMain::PartKey())) {
    view->SetCloseAction(holder->RefreshAction());
  }
}

}  // namespace kest
