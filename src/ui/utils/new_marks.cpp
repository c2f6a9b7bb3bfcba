/*
 * Works out, from the player's data and the tables, whether a button shows its badge. Some answers
 * are plain flags in Data().NewMark; the others are computed afresh on each call, by holding what
 * the player has against the requirement in a table row or against the clock. The equipment checks
 * share one path: WornIn finds the piece in a slot, BattlePointOf turns it into the score to beat,
 * and BestFreeItem searches the unworn pieces for a better one. No result is kept here, so a badge
 * follows the data the next time it is asked for.
 */
#include "ui/utils/new_marks.h"

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/time/time.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "protocol/character_item/alba.h"
#include "protocol/core/character.h"
#include "protocol/shop_event/pass.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/catalogue/unlock_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/balance.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_features.h"

namespace kest {
namespace {

using std::ranges::any_of;

// Education kinds and equipment slots are numbered from 1, so the loops over them include the
// count itself.
constexpr int kEduKinds = 6;
constexpr int kEquipSlots = 10;

// An empty slot, or a piece without a table row, scores 0, and any piece with a positive Bp beats
// it.
int BattlePointOf(const Ref<KeEquipItemData>& item) {
  const auto row = item ? Tables().ItemEquip()[item->Id] : nullptr;
  return row ? row->Bp : 0;
}

// An entry whose equip_idx is not among the player's items does not end the search, as a later
// entry for the slot may still match. Null means that no worn piece was found.
Ref<KeEquipItemData> WornIn(const KeCharData& character, EquipSlotType slot) {
  for (const Ref<CharEquipProto>& entry : character.Equipments) {
    if (!entry || entry->slot != slot) continue;
    if (const auto item = Data().Equip->Get(entry->equip_idx)) return item;
  }
  return nullptr;
}

// The earliest of the best, or null when none beats `toBeat`.
Ref<KeEquipItemData> BestFreeItem(const Ref<KeTableCharacterData>& character, EquipSlotType slot, int toBeat) {
  Ref<KeEquipItemData> best;
  for (const Ref<KeEquipItemData>& item : Data().Equip->Items) {
    // A worn piece is given no row, so the next check drops it together with the pieces that the
    // table does not know.
    const auto row = item->CharId > 0 ? nullptr : Tables().ItemEquip()[item->Id];
    // The comparison is strict and `toBeat` rises with each find, which keeps the first among
    // equals: against 100, pieces of 120, 150 and 150 leave the earlier 150.
    if (!row || row->Bp <= toBeat) continue;
    const auto type = Tables().ItemEquipType()[row->Type];
    if (!type || !KeUIUtils::IsEquipSlot(type, slot)) continue;
    if (!KeUIUtils::IsEquipJob(character, type) || !KeDataRules::IsEquipLv(row)) continue;
    best = item;
    toBeat = row->Bp;
  }
  return best;
}

bool CanTakeJob(const Ref<KeTableJobData>& job) {
  if (!job || static_cast<int>(Data().User->AgeTypeVar) < job->ReqAge) return false;
  // The list starts at 0 and the kinds at 1, so ReqEdu[0] is held against kind 1. The smaller
  // count bounds the loop, and a short list asks nothing of the remaining kinds.
  for (int i = 0; i < std::min(kEduKinds, job->ReqEdu.Count()); ++i) {
    if (Data().EduPoint->GetEduLevel(i + 1) < job->ReqEdu[i]) return false;
  }
  return true;
}

// A pass with a date that does not parse counts as not running.
bool IsRunning(const Ref<KeTablePassData>& pass) {
  const auto start = DateTime::Parse(pass->StartAt);
  const auto end = DateTime::Parse(pass->EndAt);
  return start && end && KeTime::GetIsInProgress(*start, *end);
}

}  // namespace

// A null list means that the player owns no equipment, an empty one that nothing beats what is
// worn. An empty slot scores 0 here, so a piece with a Bp of 0 is not offered for it.
List<Ref<KeEquipItemData>> KeUIUtils::GetNewEquip(const Ref<KeCharData>& character) {
  if (Data().Equip->Items.empty()) return nullptr;
  List<Ref<KeEquipItemData>> better;
  for (int number = 1; number <= kEquipSlots; ++number) {
    const auto slot = static_cast<EquipSlotType>(number);
    const auto best = BestFreeItem(character->TableChar, slot, BattlePointOf(WornIn(*character, slot)));
    if (best) better.push_back(best);
  }
  return better;
}

bool KeUIUtils::IsNewEquipCharIcon(const Ref<KeCharData>& character) {
  for (int number = 1; number <= kEquipSlots; ++number) {
    const auto slot = static_cast<EquipSlotType>(number);
    const auto worn = WornIn(*character, slot);
    // Unlike in GetNewEquip, an empty slot starts from INT32_MIN, so even a fitting piece with a
    // Bp of 0 counts. A worn piece still has to be beaten.
    if (BestFreeItem(character->TableChar, slot, worn ? BattlePointOf(worn) : INT32_MIN)) return true;
  }
  return false;
}

bool KeUIUtils::IsNewCharEquipSlot(const Ref<KeEquipItemData>& worn, const Ref<KeTableCharacterData>& character,
                                   EquipSlotType slot) {
  return BestFreeItem(character, slot, BattlePointOf(worn)) != nullptr;
}

bool KeUIUtils::IsNewEquip() {
  return IsNewEquipCharIcon(Data().MainChar) || any_of(Data().SubChars, &IsNewEquipCharIcon) || IsNewEdu();
}

bool KeUIUtils::IsNewEdu() {
  for (int kind = 1; kind <= kEduKinds; ++kind) {
    const int level = Data().EduPoint->GetEduLevel(kind);
    // At the last level there is nothing left to buy. Below it, the kind names the material and
    // the next level's row the amount: at level 4, row 5 gives MatCount.
    if (level >= Tables().EducationLevel().Count()) continue;
    const auto edu = Tables().Education()[kind];
    const auto next = Tables().EducationLevel()[level + 1];
    if (edu && next && ReqCheckItemMatCount(edu->ItemMat, next->MatCount)) return true;
  }
  return false;
}

bool KeUIUtils::IsNewUpgradeJob(int jobType) {
  for (const Ref<KeCharData>& character : Data().MainCharAllList) {
    if (character->ForceMake || (jobType != 0 && character->TableChar->JobType != jobType)) continue;
    const auto type = Tables().JobType()[character->TableChar->JobType];
    const auto stat = KeDataManager::GetCharStat(character->CharId, character->Job);
    // The place of the current job in its type's list, or -1 when the type, the stat or the job is
    // not found. In a list of 11, 12 and 13, a current job of 12 gives 1, and job 13 is the one to
    // check.
    const int tier = type && stat ? type->Job.IndexOf(stat->Job) : -1;
    if (tier >= 0 && type->Job.HasIndex(tier + 1)) return CanTakeJob(Tables().Job()[type->Job[tier + 1]]);
  }
  return false;
}

// The player's own level caps the enchant: at player level 20, a character at 20 gets no badge,
// whatever gold and materials there are.
bool KeUIUtils::IsNewAttrEnchant(const Ref<KeCharData>& character, const Ref<KeTableAttrData>& attr) {
  if (character->AttrEnchantLv >= Data().User->Lv.Value()) return false;
  const auto next = Tables().AttrEnct()[character->AttrEnchantLv + 1];
  return next && ReqCheckUserGold(next->ReqGold) && ReqCheckItemMatCount(attr->AttrEnctReqMatId, next->ReqMatCnt);
}

// True once a stack is large enough to combine: with a MixCount of 30, 30 pieces are enough and 29
// are not.
bool KeUIUtils::IsUnCompletedEquPiece() {
  return any_of(Data().EquipPiece->Items, [](const auto& stack) {
    const auto row = Tables().ItemPieceEquip()[stack->Id];
    return row && stack->Count.Value() >= row->MixCount;
  });
}

bool KeUIUtils::IsNewStory() {
  // While no story has been cleared, the flag alone decides and the tables are not searched.
  if (Data().StoryClearList.empty()) return Data().NewMark->NewStory.Value();
  const auto isUnread = [](const auto& row) {
    return row->IsOpenStory() && !Data().IsClearStoryInfo(row->Group, row->Id);
  };
  return Data().IsExistNewRelationStory() || Tables().StoryMode().Find(isUnread) != nullptr;
}

bool KeUIUtils::IsNewMail() { return Data().NewMark->Mail.Value(); }

// A player without a guild gets the badge too; a member keeps it until the day's login reward is
// taken.
bool KeUIUtils::IsNewAcademy() {
  return !Data().User->IsGuildMember() || !Data().User->TodayGuildLoginRewarded.Value();
}

bool KeUIUtils::IsNewRewardAlba() {
  return any_of(Data().AlbaData->Items, [](const Ref<AlbaProto>& job) {
    const auto row = Tables().Alba().Get(job->location, job->location_lv);
    const auto rank = row ? Tables().AlbaClass()[row->Class] : nullptr;
    return rank && job->is_run && Data().User->AlbaLv.Value() >= rank->AlbaLv &&
           KeTime::ConvertToLocalTime(job->alba_end_at) <= KeTime::NowOnServerTimeZone();
  });
}

bool KeUIUtils::IsNewBenefit() { return Data().NewMark->IsShopVipFund.Value(); }

bool KeUIUtils::IsNewGenaralShop() {
  const DateTime openedAt = KePlayerPrefs::GetDateTime(KeDefine::PrefKey_GenaralShopOpenAt);
  const KeShopRefresh& shops = *Data().ShopRefresh;
  return openedAt.DayOfYear() != KeTime::NowOnServerTimeZone().DayOfYear() || shops.IsDue(EShopRefreshType::GENERAL) ||
         shops.IsDue(EShopRefreshType::PVP);
}

// Date() cuts off the time, so the badge returns at midnight in the base time zone: after a gift
// at 23:50 it is back ten minutes later.
bool KeUIUtils::IsNewPackageShop() { return Data().User->DailyGiftAt.Value() < KeTime::NowOnBaseTimeZone().Date(); }

bool KeUIUtils::IsNewVipShop() { return Data().ShopRefresh->IsDue(EShopRefreshType::VIP); }

bool KeUIUtils::IsNewBattlePass() {
  const auto pass = Tables().Pass().Find(&IsRunning);
  const Ref<PassProto> progress = pass ? Data().ShopPass->Get(pass->Id) : nullptr;
  if (!progress) return false;
  // With premium, the lower of the two steps counts, so the badge stays until both sides have
  // caught up. A free_step of 5 and a premium_step of 3 give 3, and step 4 lights the badge once
  // its ReqPoint is reached; without premium the 5 stands.
  const int taken = progress->is_premium ? std::min(progress->free_step, progress->premium_step) : progress->free_step;
  const auto steps = Tables().PassStep().FindAll([&](const auto& step) { return step->Group == pass->Group; });
  return taken < steps.Count() &&
         any_of(steps, [&](const auto& step) { return step->Step > taken && step->ReqPoint <= progress->pass_point; });
}

// The unlock is checked first, so tickets for a feature that is still closed light nothing. The
// four checks below follow the same pattern.
bool KeUIUtils::IsNewBossRetry() {
  return KeUIFeatures::IsContentsOpen(EContentsOpen::BossRetry) && ReqCheckUserBossTicket();
}

bool KeUIUtils::IsNewPvp() { return KeUIFeatures::IsContentsOpen(EContentsOpen::PVP) && ReqCheckUserPvpTicket(); }

bool KeUIUtils::IsNewAttrDungeon() {
  return KeUIFeatures::IsContentsOpen(EContentsOpen::DayDungeon) && ReqCheckUserAttrDungeonTicket(1);
}

bool KeUIUtils::IsNewPartyRaid() {
  return KeUIFeatures::IsContentsOpen(EContentsOpen::PartyRaid) && ReqCheckUserPartyRaidTicket();
}

bool KeUIUtils::IsNewDefenseWar() {
  return KeUIFeatures::IsContentsOpen(EContentsOpen::Defense) && ReqCheckUserDefenseWarTicket();
}

bool KeUIUtils::IsNewAchieveMission() { return Data().NewMark->AchieveMission.Value(); }

bool KeUIUtils::IsNewAchieve() {
  return any_of(Data().Achieve->Items, [](const auto& item) {
    // Step indexes Condi directly: at Step 2 the value must reach Condi[2]. HasIndex has to come
    // before that lookup, because a Step past the last threshold has no entry.
    const auto row = Tables().Achievement()[item->Id];
    return !item->IsComplete && row && row->Condi.HasIndex(item->Step) && item->Value >= row->Condi[item->Step];
  });
}

bool KeUIUtils::IsNewMission() {
  return any_of(Data().Mission->Items, [](const auto& item) {
    const auto row = Tables().Mission()[item->Id];
    return !item->IsComplete && row && item->Value >= row->Condi;
  });
}

}  // namespace kest
