/*
 * Maps a failed server result to what the player sees and what happens after. ErrorCode looks the
 * result up in a constant table, marks the session data at once where the rule calls for it, and
 * publishes a notice through the shared subject. The follow-up travels inside the notice as a
 * callback, so it runs only when the listener calls it. EndsSession reads the same table, which
 * keeps its answer in step with the reaction.
 */
#include "net/server_error_code.h"

#include "core/game_lifecycle_manager.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "tables/client/text.h"

namespace kest::KeServerErrorCode {
namespace {

constexpr int kTitleText = 2000163;
constexpr int kUnknownCodeText = 2100001;

// From Box on, an OK box and what follows it.
enum class Reaction { Nothing, Line, Box, Home, Restart, Quit, Store };

// One row of the table. The text stays 0 for Nothing, which shows no notice and so never looks a
// text up.
struct Rule {
  KTResult result;
  Reaction reaction;
  int text = 0;
};

using enum KTResult;
using enum Reaction;

// Searched from the top, so the first row of a result wins and a second one for it would have no
// effect. A result that should stay silent still needs a row with Nothing, since one without a row
// gets the unknown-code box.
constexpr Rule kRules[] = {
    {KTR_INVALID_SESSION, Restart, 2100032},
    {KTR_DUPLICATED_SESSION, Restart, 2002164},
    {KTR_MAINTENANCE, Quit, 2100033},
    {KTR_BAD_CLIENT_REVISION, Store, 2100020},
    {KTR_BAD_ASSET_BUILD_NO, Restart, 2100034},
    {KTR_BAD_META_BUNDLE_VERSION, Restart, 2100034},
    {BadAccountData, Box, 2100035},
    {KTR_DB_EXCEPTION, Box, 2100036},
    {KTR_EXCEPTION_SHARD_MAPPER, Box, 2100037},
    {BadTime, Box, 2001946},
    {BadRevision, Box, 2001946},
    {BadGamepotResult, Line, 2003469},
    {BadPeriod, Line, 2003494},
    {BadCouponCode, Box, 2004531},
    {AlreadyShopRefresh, Home, 2000384},
    {KTR_SHOP_GENERAL_REFRESH, Home, 2000384},
    {AlreadyOpenGuildRaid, Nothing},
    {KTR_LAND_WAR_ALREADY_OCCUPY, Nothing},
    {KTR_LAND_WAR_ALREADY_ATTACK_GUILD, Nothing},
    {BadGuildLeaderChangeMinute, Box, 2003668},
    {AlreadyGuildLeaderChange, Line, 2003669},
    {KTR_GUILD_DATA_EMPTY, Line, 2001440},
    {KTR_GUILD_EXIST_GUILD, Line, 2000667},
    {KTR_GUILD_CREATE_NEED_DIA, Line, 2000182},
    {KTR_GUILD_TARGET_GRADE_WRONG, Line, 2001442},
    {KTR_GUILD_NAME_DUPLICATE, Line, 2000657},
    {KTR_GUILD_MEMBER_FULL, Line, 2000662},
    {KTR_GUILD_ALREADY_MEMBER, Line, 2000667},
    {KTR_GUILD_MAX_APPLY_COUNT, Line, 2000664},
    {KTR_GUILD_MAX_GIVE_APPLY_COUNT, Line, 2000663},
    {KTR_GUILD_ALREADY_APPLY, Line, 2000686},
    {KTR_GUILD_CHECK_REJOIN_TIME, Line, 2000666},
    {KTR_GUILD_NEED_BATTLE_POINT, Line, 2000665},
    {KTR_GUILD_MEMBER_COUNT_WRONG, Line, 2003600},
    {KTR_GUILD_APPLY_LIST_NOT_EMPTY, Line, 2003601},
    {KTR_GUILD_NOT_LEADER, Line, 2000689},
    {KTR_PAYMENT_CONSUME_FAIL, Box, 2000163},
    {KTR_SHOP_PACKAGE_BUY_MAX_COUNT, Box, 2004159},
    {KTR_LAND_WAR_ALREADY_ATTACK_END, Line, 2001819},
    {KTR_LAND_WAR_ALREADY_BATTLE_MEMBER, Line, 2001820},
    {KTR_LAND_WAR_BAD_ROUND_TYPE, Line, 2001821},
    {KTR_LAND_WAR_DEFENSE_LIST_EMPTY, Line, 2001822},
    {KTR_LAND_WAR_BAD_ATTACK_COUNT, Line, 2001823},
    {KTR_LAND_WAR_LAND_GRADE, Line, 2001825},
    {KTR_LAND_WAR_BAD_LAND_IDX, Line, 2001826},
    {KTR_LAND_WAR_BAD_GUILD_IDX, Line, 2001826},
    {KTR_LAND_WAR_ATTACK_LIST_EMPTY, Line, 2001827},
    {KTR_LAND_WAR_BAD_BATTLE_COUNT, Line, 2001828},
    {KTR_LAND_WAR_CAN_BATTLE_DEFENSE_NULL, Line, 2001829},
    {KTR_LAND_WAR_ALREADY_REWARDED, Line, 2001830},
    {KTR_EXPLORE_NOT_ING, Line, 2001636},
    {KTR_PVP_ALREADY_MY_RANK_CHANGE, Line, 2001886},
    {KTR_PVP_ALREADY_TARGET_RANK_CHANGE, Line, 2001886},
    {KTR_PVP_RANKING_TURN_EXPIRE, Line, 2001886},
};

// Null for a result without a row; both callers treat that as a case of its own.
const Rule* RuleFor(KTResult result) {
  const Rule* rule = std::ranges::find(kRules, result, &Rule::result);
  return rule == std::end(kRules) ? nullptr : rule;
}

// Runs after the box's OK. A plain Box matches none of these lines, so its OK does nothing
// further.
void FollowUp(Reaction reaction) {
  if (reaction == Restart) KeGameLifecycleManager::QuitGame();
  if (reaction == Quit) KeGameLifecycleManager::QuitApplication();
  if (reaction == Store) KeGameLifecycleManager::GoToMarket();
  // The box may be answered much later, so whether a state manager exists is asked here and not
  // when the box is made.
  if (reaction == Home && KeGameStateManager::Existing()) KeGameStateManager::Instance().ChangeState(EGameState::Home);
}

void ShowBox(const std::string& text, Reaction reaction) {
  // The callback captures the reaction by value, because it outlives this call.
  Notices().OnNext(
      {.isBox = true, .title = GetString(kTitleText), .text = text, .then = [reaction] { FollowUp(reaction); }});
}

}  // namespace

const Subject<Notice>& Notices() {
  // Made on first use and never destroyed, so it can still be used while other statics are torn
  // down at exit.
  [[clang::no_destroy]] static const Subject<Notice> notices;
  return notices;
}

void ErrorCode(KTResult result) {
  const Rule* rule = RuleFor(result);
  // The result's number goes into the text as an argument, so the player can see which code came
  // back.
  if (!rule) return ShowBox(GetString(kUnknownCodeText, static_cast<int>(result)), Box);

  if (rule->reaction == Store) KeDataManager::Instance().IsBadClientRevision = true;
  // Set before the box is shown, not on its OK: the push channel reads this flag and stops
  // reconnecting and handling pushes while the player is still reading.
  if (rule->reaction == Store || rule->reaction == Restart) KeDataManager::Instance().IsSessionInvalid = true;
  if (rule->reaction == Line) Notices().OnNext({.text = GetString(rule->text)});
  // Relies on the order of Reaction: Box and whatever is declared after it open a box.
  // KTR_MAINTENANCE, for example, has Quit, so it shows text 2100033 and its OK calls
  // QuitApplication.
  if (rule->reaction >= Box) ShowBox(GetString(rule->text), rule->reaction);
}

bool EndsSession(KTResult result) {
  const Rule* rule = RuleFor(result);
  // Also relies on that order, with Restart, Quit and Store last; Home falls below and does not
  // count. KTR_GAMEPOT_EXCEPTION has no row, so it is named here, while any other result without
  // one gives false.
  return result == KTR_GAMEPOT_EXCEPTION || (rule && rule->reaction >= Restart);
}

}  // namespace kest::KeServerErrorCode
