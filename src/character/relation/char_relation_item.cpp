/*
 * Draws a character's card in a relation view: a frame, a figure and either an awakening level or
 * a count of collected pieces. SetIcon chooses the frame first, because the figure, its effect and
 * all later drawing are found through that frame. UpdateView looks up ownership afresh and picks
 * what to show, while ShowLook applies the bright or dimmed colours for every case. A card of a
 * missing character also listens for piece changes and redraws itself a frame later.
 */
#include "character/relation/char_relation_item.h"

#include "assets/asset_manager.h"
#include "character/collection/no_collection.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextCountOfMax = 2000132;
constexpr Color kDimmedFrame{0.67f, 0.66f, 0.67f, 1};
constexpr Color kDimmedFigure{0.25f, 0.247f, 0.247f, 1};

using EffectMode = KeUIEffect::EEffectMode;
using ColorMode = KeUIEffect::EColorMode;

void ApplyPack(Handle<Node> node, int index) {
  // Inactive children are searched too, so a pack on a hidden node is still given its style.
  if (const auto pack = node ? node->GetInChildren<StylePack>(Include::Inactive) : nullptr) pack->Apply(index);
}

}  // namespace

KEST_REGISTER(KeUISCharRelationItem, KeAssetUI) {
  KEST_FIELDS(trFrameTop, trFrameBottom, trCount, trAwakenLv);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISCharRelationItem::SetIcon(int newIndex, int newCharId, bool useRelationship) {
  index = newIndex;
  charId = newCharId;
  m_bUseRelationship = useRelationship;
  // Odd indices use the top frame and even ones the bottom, so neighbours alternate: 0 bottom, 1
  // top, 2 bottom.
  const bool isTop = index % 2 != 0;
  trFrameTop->SetActive(isTop);
  trFrameBottom->SetActive(!isTop);
  activeFrameT = isTop ? trFrameTop : trFrameBottom;

  LoadFigure();
  UpdateView(FigureEffect());
  // An owned character shows no piece count, so its card needs no subscription.
  if (Data().GetCharById(charId)) return;
  // Pieces may come in while the card shows; a burst of changes redraws it once.
  const auto subscriptions = PrepareSubscription(this);
  // The first value is skipped because UpdateView has just drawn the present state.
  Data()
      .CharPiece->UpdatedAt.AsObservable()
      .Skip(1)
      .Subscribe(this,
                 [this] {
                   // The exchange returns the old flag: of three changes in one frame, the first
                   // finds false and starts the routine, and the other two find true and return.
                   if (std::exchange(isRedrawDue, true)) return;
                   StartRoutine(RedrawNextFrame());
                 })
      .AddTo(*subscriptions);
}

Routine KeUISCharRelationItem::RedrawNextFrame() {
  co_await NextFrame();
  // Cleared when the frame has passed, so a later change can schedule another redraw.
  isRedrawDue = false;
  UpdateView(FigureEffect());
}

void KeUISCharRelationItem::LoadFigure() {
  KeAssetManager& assets = KeAssetManager::Instance();
  // The handle is emptied as the figure is put back, so if no new one can be loaded the card does
  // not keep a handle to the old one.
  if (goFigure) assets.PutBack(EAssetType::SDCharacter, std::exchange(goFigure, nullptr));
  const auto stat = KeDataManager::GetCharStat(charId, 0);
  const auto show = stat ? Tables().CharShow()[stat->Show] : nullptr;
  const Handle<Node> holder = activeFrameT->Find("CharPos");
  if (show && holder) goFigure = assets.GetAsset(EAssetType::SDCharacter, show->RelationInfo, holder);
}

Handle<KeUIEffect> KeUISCharRelationItem::FigureEffect() const {
  const Handle<Node> holder = activeFrameT ? activeFrameT->Find("CharPos") : nullptr;
  if (!holder) return nullptr;
  // This search also finds an effect added below on an earlier call, so redraws do not add a
  // second one to the same figure.
  if (const auto effect = holder->GetInChildren<KeUIEffect>()) return effect;
  // A figure made for other screens brings no effect of its own.
  const auto figure = goFigure ? goFigure->GetInChildren<Graphic>() : nullptr;
  return figure ? figure->GetNode()->Add<KeUIEffect>() : nullptr;
}

void KeUISCharRelationItem::UpdateView(Handle<KeUIEffect> figureEffect) {
  const auto owned = Data().GetCharById(charId);
  SetActiveIfAny(activeFrameT->Find("Dark"), !owned);
  SetActiveIfAny(activeFrameT->Find("Light"), static_cast<bool>(owned));
  const auto setMode = [&](EffectMode mode) {
    if (figureEffect) figureEffect->SetEffectMode(mode);
  };

  // Relationship mode comes first and hides both the count and the awakening level; ownership then
  // decides only between colour and grey.
  if (m_bUseRelationship) {
    trCount->SetActive(false);
    trAwakenLv->SetActive(false);
    setMode(owned ? EffectMode::None : EffectMode::Grayscale);
    return ShowLook(figureEffect, static_cast<bool>(owned));
  }
  if (owned) {
    trCount->SetActive(false);
    trAwakenLv->SetActive(true);
    UpdateAwakenLv(owned->AwakenLv);
    setMode(EffectMode::None);
    return ShowLook(figureEffect, true);
  }
  ShowPieces(figureEffect);
}

void KeUISCharRelationItem::ShowPieces(Handle<KeUIEffect> figureEffect) {
  trAwakenLv->SetActive(false);
  trCount->SetActive(true);
  // The link runs from piece to character, so the table is searched for the row whose mix result
  // is this character.
  const auto piece = Tables().ItemPieceChar().Find([this](const auto& row) { return row->MixResult == charId; });
  // Without a piece to collect, the card can only say that the character is missing.
  const int held = piece ? Data().CharPiece->GetCount(piece->Id) : 0;
  const int needed = piece ? piece->MixCount : 0;
  // The row itself must be tested: without one both numbers are 0, and 0 >= 0 alone would show the
  // card as complete.
  const bool isEnough = piece && held >= needed;
  if (const auto count = trCount->GetInChildren<Text>()) {
    count->SetText(GetString(kTextCountOfMax, ToNumberString(held), ToNumberString(needed)));
  }
  // With 30 of 50 pieces the count takes style 1 and the figure is grey; at 50 of 50 it takes
  // style 0 and the figure has its colours, though the character is not yet owned.
  ApplyPack(trCount, held < needed ? 1 : 0);
  if (figureEffect) figureEffect->SetEffectMode(isEnough ? EffectMode::None : EffectMode::Grayscale);
  ShowLook(figureEffect, isEnough);
}

void KeUISCharRelationItem::ShowLook(Handle<KeUIEffect> figureEffect, bool plain) const {
  // The frame is coloured before the effect is checked, so a card without a figure effect is still
  // dimmed.
  if (const auto frame = activeFrameT->Get<Image>()) frame->SetColor(plain ? kWhite : kDimmedFrame);
  if (!figureEffect) return;
  figureEffect->SetColorMode(plain ? ColorMode::None : ColorMode::Sub);
  if (!plain) figureEffect->SetColorEffect(kDimmedFigure);
}

void KeUISCharRelationItem::UpdateAwakenLv(int level) {
  for (const Handle<Node> mark : trAwakenLv->Children()) {
    // Each mark's number is its node name, so renaming the nodes changes the result. A name that
    // is not a number counts as 0.
    const int number = ParseInt(mark->Name()).value_or(0);
    // At level 3 the marks numbered 1 and 2 take style 0, and those from 3 upward take style 1.
    ApplyPack(mark, number >= level ? 1 : 0);
  }
}

void KeUISCharRelationItem::OnBtnClick() {
  // Ownership is looked up at the click and not taken from the last drawing, so a character gained
  // in the meantime opens the character screen.
  if (const auto owned = Data().GetCharById(charId)) {
    const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(KeDefine::UI_CHARACTER_MAIN);
    if (tab) tab->Init(owned, Data().User->AvatarId.Value(), {});
    return;
  }
  const auto view = KeUIManager::Instance().OpenBody<KeUICharNoCollection>(KeDefine::UI_CHAR_NOCOLLECTION);
  if (view) view->Init(charId);
}

}  // namespace kest
