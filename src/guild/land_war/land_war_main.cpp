/*
 * Runs the land-war map window: it draws the round, the lands and the buttons, and reloads them
 * when a round ends. Refresh either asks the server or redraws from the shared land-war data, and
 * both ways end in ResetSpots and then CheckMyFightingSpot, which decides the attack and declare
 * buttons. Changes in that data, the countdown and the end of a fight lead back into the same
 * path. Answers are written to the data before the window is touched, so they are kept even when
 * the map has closed. The watched attack lives in that data too, and outlasts the window.
 */
#include "guild/land_war/land_war_main.h"

#include <string>

#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "engine/animation/tween.h"
#include "engine/io/preferences.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "guild/land_war/land_war_map_scv.h"
#include "guild/land_war/land_war_party_setting.h"
#include "guild/land_war/land_war_record.h"
#include "guild/land_war/land_war_rules.h"
#include "guild/land_war/land_war_spot_marker.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBattleRound = 2001808;
constexpr int kTextReadyRound = 2001809;
constexpr int kTextNoDefenseDuringBattle = 2001832;
constexpr int kTextNotStaff = 2001837;
constexpr int kTextAttackLandChanged = 2001899;
constexpr int kTextDefenseFailed = 2001900;
constexpr int kTextSetDefenseDeck = 2001903;
constexpr int kTextNoticeTitle = 2000163;
constexpr int kTextAttackWon = 9560042;
constexpr int kTextAttackLost = 9560043;
constexpr char kRefreshTag[] = "refresh";
constexpr char kFightingTag[] = "check_fighting_spot";
// The declare button fades to this when no declarations are left.
constexpr float kSpentAlpha = 0.5F;
// Above 1, so that nothing reads it as dimmed.
constexpr float kFullAlpha = 1.01F;
constexpr float kBattleIconDrop = 100;
constexpr float kBattleIconSeconds = 0.5F;

// Takes an empty handle too, and then does nothing.
void Show(const Handle<Button>& button, bool shown) {
  if (button) button->GetNode()->SetActive(shown);
}

}  // namespace

KEST_REGISTER(KeUILandWarMain, KeUIWindow) {
  KEST_FIELDS(trSpotRoot, btnAttack, btnDeclareWar, btnReward, btnMyGuildSpot, btnDefenseDeck, btnBattleLog,
              goNoDefenseDeck, goBattleIcon, goDimBG, goDimHint, txtTimeCaption, txtTimeValue, txtDeclareCount, uiMap);
  KEST_HANDLERS(OnBtnDeclareWar, OnBtnDimBG, OnBtnAttack, OnBtnMyGuildSpot, OnBtnDefenseDeck, OnBtnBattleLog,
                OnBtnReward);
}

void KeUILandWarMain::OnStart() { RefreshOn(KeDataManager::Instance().Events->LandWarChanged); }

// Each opening starts with no target choice and no trust in the lands left from before.
// reloadOnShow makes the next Refresh ask the server.
void KeUILandWarMain::OnSetupView() {
  reloadOnShow = true;
  isTargetFocusView = false;
  landsAnswered = false;
  const auto group = PrepareSubscription(this);
  const auto& landWar = KeDataManager::Instance().LandWar;
  // What the lobby last heard may lie a round or more behind; the prompt for a deck goes by the round of now.
  landWar->CalcNextRoundTime();
  // Collecting the reward sets the id to 0, which hides the button through this subscription.
  landWar->RewardFixId.Subscribe(this, [this](int id) { Show(btnReward, id > 0); }).AddTo(*group);
  landWar->NextUpdateTime.Subscribe(this, [this] { Refresh(); }).AddTo(*group);
  ShowDefenseDeck();
}

void KeUILandWarMain::Refresh() {
  const auto group = PrepareSubscription(this, kRefreshTag);
  const auto& landWar = KeDataManager::Instance().LandWar;
  // An attack of hers that the server called off by a push, told once, at once or as the map next opens.
  if (landWar->AttackFailAt != 0) CheckAttackFail(landWar->AttackFailType, landWar->AttackFailAt);
  DrawRoundCaption();

  // Attack, declare and own-land buttons stay hidden until CheckMyFightingSpot has judged the
  // lands again, so none is left over from an earlier state.
  Show(btnAttack, false);
  Show(btnDeclareWar, false);
  Show(btnMyGuildSpot, false);
  Show(btnDefenseDeck, KeLandWar::MyGuild() != 0);
  Show(btnBattleLog, true);
  DefenseDeckNew();

  if (KeDataManager::Instance().User->IsGuildStaff()) {
    landWar->AttackCount
        .Subscribe(this,
                   [this](int) {
                     // Each change in the number of attacks redraws the count and also the declare
                     // button, which is dimmed when none are left.
                     txtDeclareCount->SetText(std::to_string(KeLandWar::DeclarationsLeft()));
                     CheckMyFightingSpot();
                   })
        .AddTo(*group);
  }
  // The count is staff's business, and its chip goes with it.
  if (const auto chip = txtDeclareCount->GetNode()->Parent())
    chip->SetActive(KeDataManager::Instance().User->IsGuildStaff());

  const DateTime next = landWar->NextUpdateTime.Value();
  const DateTime now = KeTime::NowOnServerTimeZone();
  if (next >= now) {
    KeObservable::CountdownTimer(next)
        .Subscribe(
            this,
            [this](std::int64_t seconds) {
              // The timer gives whole seconds left, turned into a span for the text. When it runs
              // out, the round is over and the lands are asked for anew.
              txtTimeValue->SetText(KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(seconds)));
            },
            Guarded([this] { ReloadInfo(); }))
        .AddTo(*group);
  }
  // Asks the server on the first refresh of an opening or once the round's end has passed;
  // otherwise the lands are redrawn from the data at hand. The flag is cleared before the request,
  // so a refresh that the answer sets off does not ask again while the end lies ahead.
  if (reloadOnShow || next <= now) {
    reloadOnShow = false;
    ReloadInfo();
  } else {
    ResetSpots();
  }

  const bool battle = KeLandWar::IsBattleRound();
  goBattleIcon->SetActive(battle);
  if (!battle) return;
  const Vec2 at = goBattleIcon->LocalPosition();
  // The icon is lifted to 100 and drops back to 0 with a bounce, keeping its x. This plays at each
  // refresh in a battle round.
  goBattleIcon->SetLocalPosition({at.x, kBattleIconDrop});
  Tweens::MoveLocalY(goBattleIcon, 0, kBattleIconSeconds).SetEase(Ease::OutBounce);
}

// An answer may name the round that the client had already rolled on to, without a new end to refresh for.
void KeUILandWarMain::DrawRoundCaption() {
  // For a round that is neither of the two, the caption keeps its last text.
  const LandWarRoundType round = KeDataManager::Instance().LandWar->CurrentRoundType.Value();
  if (round == LandWarRoundType::LAND_WAR_BATTLE) txtTimeCaption->SetText(GetString(kTextBattleRound));
  if (round == LandWarRoundType::LAND_WAR_READY) txtTimeCaption->SetText(GetString(kTextReadyRound));
}

void KeUILandWarMain::DefenseDeckNew() {
  goNoDefenseDeck->SetActive(!KeLandWar::IsBattleRound() && !KeLandWar::HasDefenseDeck());
}

void KeUILandWarMain::ShowDefenseDeck() {
  // The prompt is for guild members only, and only while a deck can still be set. Its OK goes
  // through OnBtnDefenseDeck, which checks the round again, since a battle may have begun while
  // the box was open.
  if (KeLandWar::IsBattleRound() || KeLandWar::HasDefenseDeck() || KeLandWar::MyGuild() == 0) return;
  KeUIUtils::DrawMessageBox(GetString(kTextNoticeTitle), GetString(kTextSetDefenseDeck), EMessageBox::Ok_Cancel,
                            Guarded([this] { OnBtnDefenseDeck(); }));
}

void KeUILandWarMain::ReloadInfo() {
  // The lands stay hidden until ResetSpots shows them again with the answer.
  trSpotRoot->SetActive(false);
  LandWarInfoAsync();
}

Task<> KeUILandWarMain::LandWarInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, LandWarInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeDataManager::Instance().LandWar->Update(res);
  if (!context.IsValid()) co_return;
  // Must be set before ResetSpots, which leads to WatchAttack: until then an attack missing from
  // the lands may not be told as ended.
  landsAnswered = true;
  DrawRoundCaption();
  DefenseDeckNew();
  ResetSpots();
  CheckAttackFail(res->unexpected_attack_fail_type, res->unexpected_attack_fail_at);
}

void KeUILandWarMain::ResetSpots() {
  trSpotRoot->SetActive(true);
  uiSpots.clear();
  const auto& landWar = KeDataManager::Instance().LandWar;
  for (const auto& child : trSpotRoot->Children()) {
    const auto marker = child->Get<KeUISLandWarSpot>();
    if (!marker) continue;
    // A marker finds its land by its node's name: one named "12" gets land 12. A name that is no
    // number gives the marker no land.
    const auto landIdx = ParseInt(child->Name());
    marker->Init(landIdx ? landWar->GetSpot(*landIdx) : nullptr);
    uiSpots.push_back(marker);
  }
  CheckMyFightingSpot();
}

void KeUILandWarMain::CheckMyFightingSpot() {
  const std::int64_t mine = KeLandWar::MyGuild();
  const auto& spots = KeDataManager::Instance().LandWar->Spots;
  Show(btnMyGuildSpot, KeLandWar::OwnSpot() != nullptr);
  const auto group = PrepareSubscription(this, kFightingTag);
  // Without a guild the index is 0, which is also the attacker of a land that nobody attacks.
  // Going on would take such lands for the player's own attacks.
  if (mine == 0) {
    Show(btnAttack, false);
    Show(btnDeclareWar, false);
    UpdateTargetFocusView(isTargetFocusView);
    return;
  }
  const auto attacking = spots.Find(
      [mine](const auto& spot) { return spot->AttackGuildIdx.Value() == mine && KeLandWar::IsFighting(*spot); });
  const auto defending = spots.Find([mine](const auto& spot) {
    return spot->GuildIdx.Value() == mine && spot->AttackGuildIdx.Value() != 0 && KeLandWar::IsFighting(*spot);
  });
  // Runs before the buttons are set, but only notes or tells an attack; the buttons go by the
  // lands alone.
  WatchAttack(attacking);
  const bool battle = KeLandWar::IsBattleRound();
  Show(btnAttack, battle && attacking);
  // A guild may declare only in a battle round and while it neither attacks nor defends in a
  // running fight.
  Show(btnDeclareWar, battle && !attacking && !defending);
  const int left = KeLandWar::DeclarationsLeft();
  if (btnDeclareWar) {
    const auto bg = btnDeclareWar->GetNode()->Find("Bg");
    // With 0 left the button is at half alpha and cannot be pressed; with 1 or more it is full and
    // live.
    if (bg) bg->GetOrAdd<CanvasGroup>()->alpha = left < 1 ? kSpentAlpha : kFullAlpha;
    btnDeclareWar->SetInteractable(left > 0);
  }
  // One timer is enough: the guild's attack is watched before its defence, and when the timer
  // fires this method runs again and picks whichever fight is left.
  if (const auto watched = attacking ? attacking : defending) {
    KeObservable::Timer(watched->AttackEndTime.Value())
        .Subscribe(this, Guarded([this](std::int64_t) { CheckMyFightingSpot(); }))
        .AddTo(*group);
  }
  UpdateTargetFocusView(isTargetFocusView);
}

// An attack ends by the clock or with its last defender, often while the map is closed: the map tells how as soon as
// the server no longer names the guild as the land's attacker, at its next opening if not before.
void KeUILandWarMain::WatchAttack(const Ref<KeLandWarSpotData>& attacking) {
  // A reference into the shared data, so writing it here also changes what the next opening finds.
  // 0 means that no attack is watched.
  int& watched = KeDataManager::Instance().LandWar->WatchedAttackLand;
  const bool moved = !attacking || attacking->Idx != watched;
  if (watched != 0 && moved && landsAnswered) {
    const auto land = KeDataManager::Instance().LandWar->GetSpot(watched);
    // Past its end by this device's clock, the attack is still the server's to settle.
    if (!land || land->AttackGuildIdx.Value() != KeLandWar::MyGuild()) {
      if (land) TellAttackEnded(*land);
      watched = 0;
    }
  }
  // A new attack is taken up only when the old one is settled, which may have happened just above
  // in the same call.
  if (attacking && watched == 0) watched = attacking->Idx;
}

void KeUILandWarMain::TellAttackEnded(const KeLandWarSpotData& land) {
  const auto marker = trSpotRoot->Find(std::to_string(land.Idx));
  const auto spot = marker ? marker->Get<KeUISLandWarSpot>() : nullptr;
  const std::string name = KeLandWar::LandName(spot ? spot->Grade() : 0);
  // The attack was won if the land now belongs to the player's guild. Otherwise the message names
  // the present holder.
  const bool won = land.GuildIdx.Value() == KeLandWar::MyGuild();
  const std::string text = won ? GetString(kTextAttackWon, name)
                               : GetString(kTextAttackLost, name, KeUIUtils::PlayerText(land.GuildName.Value()));
  KeUIUtils::DrawMessageBox(GetString(kTextNoticeTitle), text, EMessageBox::Ok);
}

void KeUILandWarMain::UpdateTargetFocusView(bool active) {
  goDimBG->SetActive(active);
  // The dimmed map says what the lit lands are for.
  goDimHint->SetActive(active);
  for (const auto& marker : uiSpots) {
    if (marker) marker->UpdateFocusView(active);
  }
}

void KeUILandWarMain::CentreOn(Handle<Node> marker) {
  if (!marker || !uiMap) return;
  const Vec2 at = marker->LocalPosition();
  // The map moves opposite to the marker: one at (120, -40) moves the map to (-120, 40), which
  // brings it to the middle.
  uiMap->MoveTo(-at.x, -at.y);
}

void KeUILandWarMain::CentreOnLand(int landIdx) { CentreOn(trSpotRoot->Find(std::to_string(landIdx))); }

void KeUILandWarMain::OnBtnDeclareWar() {
  isTargetFocusView = true;
  UpdateTargetFocusView(true);
  // One of the possible targets is picked at random to centre on. With none, the map stays dimmed
  // until the choice is left, and the method returns before drawing an index from an empty list.
  const auto candidates = uiSpots.Where([](const auto& marker) { return marker && marker->IsNextTarget(); });
  if (candidates.empty()) return;
  CentreOn(candidates[Random::Range(0, candidates.Count())]->GetNode());
  // Members who are not staff may look at the targets, but are told of their rank.
  if (!KeDataManager::Instance().User->IsGuildStaff()) KeUIUtils::DrawLineMsg(GetString(kTextNotStaff));
}

void KeUILandWarMain::OnBtnDimBG() { EndTargetSelection(); }

void KeUILandWarMain::EndTargetSelection() {
  isTargetFocusView = false;
  UpdateTargetFocusView(false);
}

std::function<void()> KeUILandWarMain::AttackedAction() {
  // The action may be called long after it was made, so it checks that the map is still open
  // before touching it.
  return Guarded([this] {
    if (!IsOpened()) return;
    EndTargetSelection();
    CheckMyFightingSpot();
  });
}

void KeUILandWarMain::OnBtnAttack() {
  if (const auto spot = KeLandWar::AttackedSpot()) CentreOnLand(spot->Idx);
}

void KeUILandWarMain::OnBtnMyGuildSpot() {
  if (const auto spot = KeLandWar::OwnSpot()) CentreOnLand(spot->Idx);
}

void KeUILandWarMain::OnBtnDefenseDeck() {
  if (KeLandWar::IsBattleRound()) return KeUIUtils::DrawLineMsg(GetString(kTextNoDefenseDuringBattle));
  const auto setting = KeUIManager::Instance().OpenBody<KeUILandWarPartySetting>(KeUILandWarPartySetting::kPath, this);
  if (setting) {
    // Here true asks for the defence deck; the attack list passes false for the attack party. On
    // return only the missing-deck mark is redrawn.
    setting->SetLandWarInfo(true, Guarded([this] {
                              if (IsOpened()) DefenseDeckNew();
                            }));
  }
}

Task<> KeUILandWarMain::LandWarRecordInfo() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, LandWarRecordReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Stored before the popup opens, as InitRecordList is given no list.
  KeDataManager::Instance().LandWar->RecordList = res->record_list;
  if (!context.IsValid()) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUILandWarRecord>(KeUILandWarRecord::kPath);
  if (popup) popup->InitRecordList();
}

Task<> KeUILandWarMain::LandWarRewardCollectAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, LandWarRewardCollectReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The gains are applied without asking whether the map is still open, because the server has
  // already paid them out.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  KeDataManager::Instance().LandWar->RewardFixId.Set(0);
  KeUIGetReward::ShowGains(changes, context);
}

void KeUILandWarMain::CheckAttackFail(LandWarUnexpectedAttackFailType type, std::int64_t failAt) {
  const std::string at = std::to_string(failAt);
  // Only the last failure time is kept, as text. It is saved before the type is looked at, so a
  // type without a message is also counted as told.
  if (Preferences::GetString(KeDefine::PrefKey_LandWarAttackFailAt) == at) return;
  Preferences::SetString(KeDefine::PrefKey_LandWarAttackFailAt, at);
  Preferences::Save();
  int text = 0;
  if (type == LandWarUnexpectedAttackFailType::AttackLandChange) text = kTextAttackLandChanged;
  if (type == LandWarUnexpectedAttackFailType::DefenseFail) text = kTextDefenseFailed;
  if (text == 0) return;
  KeUIUtils::DrawMessageBox(GetString(kTextNoticeTitle), GetString(text), EMessageBox::Ok);
}

}  // namespace kest
