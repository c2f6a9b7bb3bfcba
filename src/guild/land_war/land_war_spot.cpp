/*
 * Shows one land with its owner, challenger and rewards, and offers the action open to the player.
 * Init stores what the opener passes, OnSetupView draws the title and rewards, and Refresh derives
 * the rest from the live data, again after each change it is subscribed to and when the countdown
 * ends. Occupying and declaring war share one request, told apart by whether the land has an
 * owner. Its answer is written to the shared land data before the window closes.
 */
#include "guild/land_war/land_war_spot.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "guild/land_war/land_war_atk_list_main.h"
#include "guild/land_war/land_war_defense_list_main.h"
#include "guild/land_war/land_war_rules.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNobody = 2001810;
constexpr int kTextOccupied = 2001815;
constexpr int kTextOccupyFailed = 2001816;
constexpr int kTextAlreadyOccupied = 2001817;
constexpr int kTextAlreadyAttacked = 2001818;
constexpr int kTextNoDefenseDeck = 2001901;
constexpr int kTextNoDeclarations = 2001902;
constexpr char kRefreshTag[] = "refresh";

// A missing button is passed over, so Refresh need not check each one.
void Show(const Handle<Button>& button, bool shown) {
  if (button) button->GetNode()->SetActive(shown);
}

bool IsShown(const Handle<Button>& button) { return button && button->GetNode()->IsActive(); }

}  // namespace

KEST_REGISTER(KeUILandWarSpot, KeUIWindow) {
  KEST_FIELDS(goHeader, goTime, goOccupant, goChallenger, goRewards, goButtons, goButtonEmpty, btnDefense, btnAttack,
              btnOccupy, btnDeclareWar, txCannotDeclar, txtHeaderTitle, txtOccupantName, txtChallengerName, txtTime,
              trRewardRoot);
  KEST_HANDLERS(OnBtnDefense, OnBtnAttack, OnBtnOccupy, OnBtnDeclareWar);
}

// The two callbacks serve different moments: redrawMap is only passed on to the list windows,
// while attacked runs here after a successful request. With a null land, Refresh and
// LandWarAttackAsync return early.
void KeUILandWarSpot::Init(int grade_, Ref<KeLandWarSpotData> data_, bool nextTarget_, std::function<void()> redrawMap_,
                           std::function<void()> attacked_) {
  grade = grade_;
  data = std::move(data_);
  nextTarget = nextTarget_;
  redrawMap = std::move(redrawMap_);
  attacked = std::move(attacked_);
}

void KeUILandWarSpot::OnStart() { RefreshOn(KeDataManager::Instance().Events->LandWarChanged); }

void KeUILandWarSpot::OnSetupView() {
  // A grade outside the known ones has an empty name, and the title then stays as it was.
  if (const std::string name = KeLandWar::LandName(grade); !name.empty()) txtHeaderTitle->SetText(name);
  // Icons of an earlier setup go back first, or the rewards would pile up under the same root.
  KeAssetManager::Instance().PutAssetChild(trRewardRoot);
  if (const auto row = KeTableManager::Instance().LandWar()[grade]) {
    SetRwdFix(trRewardRoot, row->Reward);
    SetRwdGuildExp(trRewardRoot, row->RwdGuildExp);
  }
  const auto group = PrepareSubscription(this);
  // This subscription goes into the window's untagged group, apart from the refresh group, which
  // Refresh renews each time it runs.
  KeDataManager::Instance().LandWar->NextUpdateTime.Subscribe(this, [this] { Refresh(); }).AddTo(*group);
}

// Goes from the reward id to its row, and from there through the element ids to one icon each. A
// missing row or element is passed over, so the remaining rewards still show. The amount on the
// icon is the element's ValMin.
void KeUILandWarSpot::SetRwdFix(Handle<Node> parent, int rewardFixId) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto fix = tables.RewardFix()[rewardFixId];
  if (!fix) return;
  for (const int elementId : fix->Rwd) {
    const auto element = tables.RewardElement()[elementId];
    if (!element) continue;
    KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, parent, EItemIconOptions::StyleSubInfoRed);
  }
}

void KeUILandWarSpot::SetRwdGuildExp(Handle<Node> parent, int guildExp) {
  KeUIUtils::CreateOverrideItemIcon(RwdTypeOverride::Guild_Exp, guildExp, parent, EItemIconOptions::StyleSubInfoRed);
}

void KeUILandWarSpot::Refresh() {
  // Comes before anything can return, so that a countdown from the previous state does not go on
  // writing the time when the attack is over or the land is null.
  PrepareSubscription(this, kRefreshTag);
  if (!data) return;
  const std::int64_t myGuild = KeLandWar::MyGuild();
  const bool hasGuild = myGuild != 0;
  const bool staff = hasGuild && KeDataManager::Instance().User->IsGuildStaff();
  // Needs the guild check: an unowned land also holds 0, so a player without a guild would
  // otherwise count as its owner.
  const bool mine = hasGuild && data->GuildIdx.Value() == myGuild;
  const bool fighting = KeLandWar::IsFighting(*data);
  const bool myAttackHere = hasGuild && data->AttackGuildIdx.Value() == myGuild;
  // Searches all lands, this one included, for a running attack by the player's guild. Attacks
  // past their end time do not count, even if the attacker is still set.
  const bool busyElsewhere =
      hasGuild && KeDataManager::Instance().LandWar->Spots.IndexWhere([myGuild](const auto& spot) {
        return spot->AttackGuildIdx.Value() == myGuild && KeLandWar::IsFighting(*spot);
      }) >= 0;
  const bool battleRound = KeLandWar::IsBattleRound();
  const bool owned = data->GuildIdx.Value() != 0;
  const bool attackingHere = myAttackHere && fighting;

  goHeader->SetActive(true);
  goOccupant->SetActive(true);
  goRewards->SetActive(true);
  // An unowned land has no challenger block, whatever its attack fields hold.
  goChallenger->SetActive(owned && fighting);
  txtOccupantName->SetText(owned ? KeUIUtils::PlayerText(data->GuildName.Value()) : GetString(kTextNobody));
  if (owned) txtChallengerName->SetText(KeUIUtils::PlayerText(data->AttackGuildName.Value()));
  // At most one of the four buttons shows. The player's own land has defence in any round; another
  // guild's land has attack while the player's guild is fighting there, for members who are not
  // staff too. Otherwise staff can declare war on an owned land or occupy an empty one, both only
  // in a battle round and for a next target.
  Show(btnDefense, owned && mine);
  Show(btnAttack, owned && attackingHere && battleRound && !mine);
  Show(btnOccupy, !owned && staff && battleRound && nextTarget);
  Show(btnDeclareWar, owned && staff && battleRound && !mine && !attackingHere && nextTarget);
  // The counterpart of the declare button: the same conditions, but for players who are not staff,
  // including those without a guild.
  txCannotDeclar->SetActive(owned && !staff && !mine && !attackingHere && battleRound && nextTarget);
  // Another guild's running attack holds the land until it ends, as the challenger block shows.
  const bool othersFight = fighting && !myAttackHere;
  // Here the button stays visible but cannot be pressed. Used-up declarations do not block it,
  // since OnBtnDeclareWar answers that case with a message.
  if (btnDeclareWar) btnDeclareWar->SetInteractable(!busyElsewhere && !othersFight);
  // Occupying also needs a declaration left. OnBtnOccupy does not check this again and relies on
  // the button being disabled.
  if (btnOccupy) btnOccupy->SetInteractable(KeLandWar::DeclarationsLeft() > 0 && !busyElsewhere);
  // The notice for players who cannot declare is not a button, so the empty block shows together
  // with it.
  const bool anyButton = IsShown(btnDefense) || IsShown(btnAttack) || IsShown(btnOccupy) || IsShown(btnDeclareWar);
  goButtons->SetActive(anyButton);
  goButtonEmpty->SetActive(!anyButton);

  goTime->SetActive(fighting);
  if (!fighting) return;
  StartCountdown();
}

void KeUILandWarSpot::StartCountdown() {
  // Clears the time of an earlier attack, which would otherwise stand there until the first tick.
  txtTime->SetText("");
  const auto group = PrepareSubscription(this, kRefreshTag);
  // The end is read once, so a changed end time reaches the countdown only through another
  // Refresh, which starts a new one.
  const DateTime end = data->AttackEndTime.Value();
  KeObservable::CountdownTimer(end)
      .Subscribe(
          this,
          [this](std::int64_t seconds) {
            txtTime->SetText(KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(seconds)));
          },
          Guarded([this] { Refresh(); }))
      .AddTo(*group);
}

// Works for any window class with a kPath, SetLandWarSpotData and SetRedrawMap. The land is handed
// over only after opening, so the list window cannot count on having it while OpenBody runs.
template <class ListWindow>
void KeUILandWarSpot::OpenList() {
  const auto list = KeUIManager::Instance().OpenBody<ListWindow>(ListWindow::kPath, this);
  if (!list) return;
  list->SetLandWarSpotData(data);
  list->SetRedrawMap(redrawMap);
}

void KeUILandWarSpot::OnBtnDefense() { OpenList<KeUILandWarDefenseListMain>(); }

void KeUILandWarSpot::OnBtnAttack() {
  // The attack list asks for a defence deck as well, whereas the defence list opens without one.
  if (!KeLandWar::HasDefenseDeck()) return KeUIUtils::DrawLineMsg(GetString(kTextNoDefenseDeck));
  OpenList<KeUILandWarAtkListMain>();
}

void KeUILandWarSpot::OnBtnOccupy() {
  if (!KeLandWar::HasDefenseDeck()) return KeUIUtils::DrawLineMsg(GetString(kTextNoDefenseDeck));
  LandWarAttackAsync();
}

void KeUILandWarSpot::OnBtnDeclareWar() {
  // Declarations are checked first, so a player who lacks both hears about them and not about the
  // deck.
  if (KeLandWar::DeclarationsLeft() < 1) return KeUIUtils::DrawLineMsg(GetString(kTextNoDeclarations));
  if (!KeLandWar::HasDefenseDeck()) return KeUIUtils::DrawLineMsg(GetString(kTextNoDefenseDeck));
  LandWarAttackAsync();
}

Task<> KeUILandWarSpot::LandWarAttackAsync() {
  if (!data) co_return;
  const std::string landName = txtHeaderTitle->GetText();
  // Name and owner are taken before the wait, because the land can change while the request runs.
  // Owner 0 marks an occupation and picks the messages below; any other value marks a declaration.
  const std::int64_t owner = data->GuildIdx.Value();
  // The common error popup is skipped because the branches below show their own message for each
  // failure.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, LandWarAttackReq{.land_idx = data->Idx, .guild_idx = owner}, /*skipFallbackErrorPopup=*/true);
  const auto& landWar = KeDataManager::Instance().LandWar;
  if (result == KTResult::KTR_SUCCESS) {
    KeSoundManager::PlayUI("Sound/UI/LandWar_DW");
    KeSoundManager::PlayTalkAsync("Sound/UI/LandWar_Horn", /*bAllowDup=*/true);
    for (const auto& land : res->land_list) {
      if (!land) continue;
      // The answer can list several lands, and each one known here is patched in place, so whoever
      // shares the record sees the change.
      if (const auto spot = landWar->GetSpot(land->land_idx)) spot->Update(land);
    }
    landWar->AttackCount.Set(res->attack_count);
    // Runs after the lands and the attack count are updated, so the opener draws the new state.
    if (attacked) attacked();
    if (owner == 0) KeUIUtils::DrawLineMsg(GetString(kTextOccupied, landName));
  } else if (result == KTResult::KTR_LAND_WAR_ALREADY_OCCUPY) {
    // Another guild was quicker, so the lands held here are out of date; after the message they
    // are fetched again before the window closes.
    KeUIUtils::DrawLineMsg(GetString(kTextAlreadyOccupied));
    co_await LandWarInfoAsync();
  } else if (result == KTResult::KTR_LAND_WAR_ALREADY_ATTACK_GUILD) {
    KeUIUtils::DrawLineMsg(GetString(kTextAlreadyAttacked));
    co_await LandWarInfoAsync();
  } else if (owner == 0) {
    KeUIUtils::DrawLineMsg(GetString(kTextOccupyFailed, landName));
  } else {
    // Session and other failures of a declaration still reach the player.
    KeServerErrorCode::ErrorCode(result);
  }
  // Reached after success and failure alike. The check comes last because the window may have gone
  // during either request.
  if (context.IsValid()) Close();
}

Task<> KeUILandWarSpot::LandWarInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, LandWarInfoReq{});
  // A failed fetch leaves the lands as they were, and the caller still goes on to close the
  // window.
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The land and the map redraw on the data's LandWarChanged.
  KeDataManager::Instance().LandWar->Update(res);
}

}  // namespace kest
