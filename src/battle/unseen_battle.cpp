#include "battle/unseen_battle.h"

#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/level_rises.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/records/codec.h"
#include "engine/records/record.h"
#include "engine/text/format.h"
#include "home/rewards/get_reward.h"
#include "home/rewards/level_up.h"
#include "protocol/core/battle.h"
#include "protocol/core/item.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// The account, the outcome and the rewards of the fight in play.
constexpr char kKeyAccount[] = "UnseenBattle.Account";
constexpr char kKeyResult[] = "UnseenBattle.Result";
constexpr char kKeyRewards[] = "UnseenBattle.Rewards";
// The level that the fight raised her to, 0 for none.
constexpr char kKeyLevel[] = "UnseenBattle.Level";

constexpr int kTextWonAway = 9008020;
constexpr int kTextAwayTitle = 9008021;
constexpr int kTextWonAwayNoRewards = 9008022;
constexpr int kTextLostAway = 9008023;

std::string AccountKey() { return ToString(KeDataManager::Instance().User->UserIdx); }

std::string EncodeRewards(const List<Ref<RwdItemProto>>& rewards) {
  std::string text = "[";
  for (const auto& reward : rewards) {
    if (text.size() > 1) text += ',';
    text += records::Encode(*reward);
  }
  return text + "]";
}

List<Ref<RwdItemProto>> DecodeRewards(std::string_view text) {
  try {
    return records::DecodeList<RwdItemProto>(text);
  } catch (const std::exception&) {
    return {};
  }
}

// One icon to a kind of gain, as each change set groups its own; a piece of equipment stays one of its own.
void AddRewards(List<Ref<RwdItemProto>>& rewards, const List<Ref<RwdItemProto>>& more) {
  for (const auto& reward : more) {
    const auto same = rewards.Find([&](const auto& kept) {
      return kept->rwd_type != RwdType::Equip && kept->rwd_type == reward->rwd_type && kept->meta_id == reward->meta_id;
    });
    if (same) {
      same->count += reward->count;
    } else {
      rewards.push_back(records::Clone(reward));
    }
  }
}

// A fight of this account is still to be told.
bool IsPending() {
  const KeDataManager& data = KeDataManager::Instance();
  return data.User && Preferences::HasKey(kKeyAccount) && Preferences::GetString(kKeyAccount) == AccountKey();
}

void Forget() {
  for (const char* key : {kKeyAccount, kKeyResult, kKeyRewards, kKeyLevel}) Preferences::DeleteKey(key);
  Preferences::Save();
}

}  // namespace

namespace KeUnseenBattle {

void Keep(const Ref<BattleStartProto>& record, const Ref<KeUserDataChangeset>& gains, int newLevel,
          const Ref<KeUserDataChangeset>& levelGifts) {
  if (!record) return;
  const bool isWin = record->battle_result == BattleResult::WIN;
  List<Ref<RwdItemProto>> rewards;
  // The level's gifts are told with the fight's, as the level's notice then has no record to show them from.
  for (const auto& paid : {gains, levelGifts}) {
    if (isWin && paid) AddRewards(rewards, paid->GenerateRwdItems(true));
  }
  // The level comes with the next login if the result never shows, and what it opened is told then.
  if (isWin && newLevel > 0) KeLevelRises::Note(KeDataManager::Instance().User->Lv.Value(), newLevel);
  Preferences::SetString(kKeyAccount, AccountKey());
  Preferences::SetInt(kKeyResult, static_cast<int>(record->battle_result));
  Preferences::SetString(kKeyRewards, EncodeRewards(rewards));
  Preferences::SetInt(kKeyLevel, isWin ? newLevel : 0);
  // Now, as a game that is killed saves nothing as it goes.
  Preferences::Save();
}

void Seen() {
  if (Preferences::HasKey(kKeyAccount)) Forget();
}

void TellIfAny(Handle<KeUIWindow> lobby) {
  if (!IsPending() || KeUIFeatures::IsTutorialPlaying()) return;
  const auto result = static_cast<BattleResult>(Preferences::GetInt(kKeyResult));
  const List<Ref<RwdItemProto>> rewards = DecodeRewards(Preferences::GetString(kKeyRewards));
  const int newLevel = Preferences::GetInt(kKeyLevel);
  Forget();
  const bool isWin = result == BattleResult::WIN;
  // The login brought the level already: the notice celebrates it over the fight's outcome.
  if (isWin && newLevel > 0) {
    if (const auto notice = KeUIManager::Instance().OpenNotice<KeUILevelUp>(KeDefine::UI_CHAR_LEVELUP))
      notice->Init(newLevel);
  }
  if (isWin && !rewards.empty()) {
    const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST, lobby);
    if (popup) popup->Init(rewards)->SetTitle(GetString(kTextWonAway));
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextAwayTitle), GetString(isWin ? kTextWonAwayNoRewards : kTextLostAway),
                            EMessageBox::Ok);
}

}  // namespace KeUnseenBattle
}  // namespace kest
