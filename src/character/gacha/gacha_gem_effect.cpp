/*
 * Takes one closed gem of the reward window from idle to opened. Init picks its looks and timings
 * by the reward's grade, a click or open-all starts CoOpenGem, and after a share of the opening
 * clip the owner's callback puts the reward in the gem's place. The active idle node marks a gem
 * as still closed, and useCount ties a running opening to the use it began in.
 */
#include "character/gacha/gacha_gem_effect.h"

#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"

namespace kest {
namespace {

// Equipment grades 7 to 10 are the rare ones.
ItemGrade EquipGrade(int grade) {
  switch (grade) {
    case 7: return ItemGrade::R;
    case 8: return ItemGrade::SR;
    case 9: return ItemGrade::SSR;
    case 10: return ItemGrade::UR;
    default: return ItemGrade::N;
  }
}

ItemGrade CharGrade(int grade) {
  switch (static_cast<CharGradeType>(grade)) {
    case CharGradeType::CGT_R: return ItemGrade::R;
    case CharGradeType::CGT_SR: return ItemGrade::SR;
    case CharGradeType::CGT_SSR: return ItemGrade::SSR;
    case CharGradeType::CGT_UR: return ItemGrade::UR;
    default: return ItemGrade::N;
  }
}

constexpr float kPlainOpenDelay = 0.2F;
constexpr float kUROpenShare = 0.8F;
constexpr float kPlainOpenShare = 0.2F;

void Show(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace

KEST_REGISTER(KeUISGachaGemEffect, KeAssetUI) {
  KEST_FIELDS(goGemIdle, goGemOpen, goGemIdleN, goGemIdleR, goGemIdleSR, goGemIdleSSR, goGemIdleUR, goGemOpenN,
              goGemOpenUR, animGemOpen);
  KEST_HANDLERS(OnClickGemOpen);
}

// An id without a row counts as grade 0, which both grade helpers turn into N, as does a reward of
// another type.
ItemGrade KeUISGachaGemEffect::GetItemGrade(RwdType rwdType, int id) {
  switch (rwdType) {
    case RwdType::Equip: {
      const auto row = Tables().ItemEquip()[id];
      return EquipGrade(row ? row->Grade : 0);
    }
    case RwdType::EquipPiece: {
      const auto row = Tables().ItemPieceEquip()[id];
      return EquipGrade(row ? row->Grade : 0);
    }
    case RwdType::CharPiece: {
      const auto row = Tables().Character()[id];
      return CharGrade(row ? row->Grade : 0);
    }
    default: return ItemGrade::N;
  }
}

void KeUISGachaGemEffect::Init(Ref<RwdItemProto> rwd, Callback onClicked, Callback onOpened) {
  ++useCount;
  rewardItem = std::move(rwd);
  onGemClicked = std::move(onClicked);
  onGemOpened = std::move(onOpened);
  eItemGrade = rewardItem ? GetItemGrade(rewardItem->rwd_type, rewardItem->meta_id) : ItemGrade::N;
  goGemIdle->SetActive(true);
  goGemOpen->SetActive(false);
  Show(goGemIdleN, eItemGrade == ItemGrade::N);
  Show(goGemIdleR, eItemGrade == ItemGrade::R);
  Show(goGemIdleSR, eItemGrade == ItemGrade::SR);
  Show(goGemIdleSSR, eItemGrade == ItemGrade::SSR);
  Show(goGemIdleUR, eItemGrade == ItemGrade::UR);
  const bool ur = eItemGrade == ItemGrade::UR;
  Show(goGemOpenUR, ur);
  Show(goGemOpenN, !ur);
  animLength = animGemOpen ? animGemOpen->CurrentLength() : 0;
  // With a clip of 2 s, a UR gem reports its opening after 1.6 s and asks for a pause of 2 s; the
  // others report after 0.4 s and ask for 0.2 s.
  openDelay = ur ? animLength : kPlainOpenDelay;
  waitTime = animLength * (ur ? kUROpenShare : kPlainOpenShare);
}

void KeUISGachaGemEffect::OnUnload() {
  // An opening begun in use 3 finds 4 after its wait and stops.
  ++useCount;
  onGemClicked = nullptr;
  onGemOpened = nullptr;
}

void KeUISGachaGemEffect::OnClickGemOpen() {
  if (!goGemIdle->IsActive()) return;
  // Told before the opening starts, so that the window can lock itself first for a summon.
  if (auto clicked = std::exchange(onGemClicked, nullptr)) clicked(this);
  OpenGem();
}

void KeUISGachaGemEffect::OpenGem() {
  if (!goGemIdle->IsActive()) return;
  CoOpenGem(useCount);
}

// A task, not a routine: the window may be hidden behind a character's presentation meanwhile.
Task<> KeUISGachaGemEffect::CoOpenGem(int use) {
  // With the idle node hidden, a second click or an open-all returns early.
  goGemIdle->SetActive(false);
  goGemOpen->SetActive(true);
  if (animGemOpen) animGemOpen->Play();
  co_await Delay(waitTime);
  if (use != useCount) co_return;
  // The handler may send this gem back to the pool, where OnUnload clears the member, so it runs
  // from a local and only once.
  if (auto opened = std::exchange(onGemOpened, nullptr)) opened(this);
}

}  // namespace kest
