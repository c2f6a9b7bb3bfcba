/*
 * Plays the results of a pull: rewards lie in their slots as icons or closed gems, the bonus fades
 * in, the gems open, and a final effect brings the mileage and the way out. OnSetupView fills
 * everything and starts ShowGem; each opened gem comes back through OnGemOpened, and the last one
 * starts PlayFinalGetEffect. A character piece that completes a character pauses this for a
 * request and a presentation, and Update resumes it once isReturned is set. Opening and closing
 * both raise runCount, and the waiting tasks compare it so that none acts on a later run.
 */
#include "character/gacha/gacha_reward.h"

#include "assets/asset_manager.h"
#include "character/collection/char_summon.h"
#include "character/gacha/gacha_btn_pick.h"
#include "character/gacha/gacha_gem_effect.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/states/start_values.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/shop/gacha_data.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/rewards/get_reward.h"
#include "items/icons/icon_sub_char.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kEquipGemPath[] = "Gacha/Gacha_Equip_Effect";
constexpr char kCharGemPath[] = "Gacha/Gacha_Gem_Effect";
constexpr char kMileageFx[] = "UI_Fx_MileageReward";
constexpr int kGachaNodeLayer = 12;
constexpr int kTextMileageRewards = 2000738;
constexpr int kTextMileageGained = 2000736;
constexpr int kTextMileage = 2000737;
constexpr int kTextShortcutTitle = 2000094;
constexpr int kTextShortcut = 2003403;
constexpr int kTextShortcutDesc = 2003404;
// In seconds, like the other delays. After a lone plain gem, whose own pause is 0.2 s, the final
// effect starts 0.7 s after it has opened and the lock goes another 2.5 s later.
constexpr double kBonusDelay = 1.5;
constexpr float kBonusFade = 1;
constexpr double kFinalDelay = 0.5;
constexpr double kFinalHold = 2.5;

// These three come as a closed gem; other kinds show their icon straight away.
bool IsGem(RwdType type) { return type == RwdType::Equip || type == RwdType::EquipPiece || type == RwdType::CharPiece; }

void PutSlot(Handle<Node> slot) {
  if (slot) KeAssetManager::Instance().PutAssetChild(slot);
}

// A part that the reveal shows later holds its room from the start, unseen and untouchable, so that the popup keeps
// its size and its OK stays where it was.
void Reserve(const Handle<Node>& node, bool isComing) {
  // Reveal does not activate the node, so a part that is not coming stays hidden even if it is
  // revealed.
  node->SetActive(isComing);
  const auto group = node->GetOrAdd<CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
}

void Reveal(const Handle<Node>& node, float alpha = 1) {
  const auto group = node->GetOrAdd<CanvasGroup>();
  group->alpha = alpha;
  group->interactable = true;
  group->blocksRaycasts = true;
}

}  // namespace

KEST_REGISTER(KeUIGachaReward, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot, m_trItemBonusRoot, m_trItemMileageRoot, goBonus, goMileage, goContent, goTitle, goEffect,
              goCloseDesc, goScreenLock, goBG, goShortCut, txtMileageGet, txtMilegeBefore, txtMileageAfter,
              btnOpenAllGems, btnPickAgain);
  KEST_HANDLERS(OnBtnAutoOpenGem, OnBtnShortcut, OnBtnClose, OnBtnMileageReward);
}

void KeUIGachaReward::SetReward(List<Ref<RwdItemProto>> rewards, List<Ref<RwdItemProto>> bonus,
                                List<Ref<RwdItemProto>> mileage) {
  rewardList = std::move(rewards);
  rewardBonus = std::move(bonus);
  rewardMileage = std::move(mileage);
}

void KeUIGachaReward::SetMileage(int before, int after) {
  mileageBefore = before;
  mileageAfter = after;
}

// Back works only once the final effect has switched the background on.
bool KeUIGachaReward::IsAllowedBackNavigation() const { return goBG && goBG->IsActive(); }
bool KeUIGachaReward::IsLocked() const { return goScreenLock->IsActive(); }

void KeUIGachaReward::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIGachaReward::OnClosed() {
  // Ends the tasks that still wait, before their slots are emptied below.
  ++runCount;
  for (const auto& slot : m_trItemRoot) PutSlot(slot);
  for (const auto& slot : m_trItemBonusRoot) PutSlot(slot);
  PutSlot(m_trItemMileageRoot);
  gachaGemList.clear();
  KeUIManager::Instance().VisibleGachaUIRoot(false);
  // Taken out before the call, so it runs once per pull and one set during the call is not lost.
  // It runs last, when the slots are empty and the gacha root is hidden.
  if (const auto redraw = std::exchange(redrawGacha, nullptr)) redraw();
}

void KeUIGachaReward::OnSetupView() {
  // Has to come first: it clears the gem list and the piece flag that FillSlot sets, and raises
  // the run number that ShowGem gets.
  InitUI();
  // Stops at the shorter of the two: with 10 slots and 1 reward, only the first slot is filled.
  for (int i = 0; i < m_trItemRoot.Count() && i < rewardList.Count(); ++i) FillSlot(rewardList[i], m_trItemRoot[i]);
  for (int i = 0; i < m_trItemBonusRoot.Count(); ++i) {
    const bool shown = i < rewardBonus.Count();
    m_trItemBonusRoot[i]->SetActive(shown);
    if (shown) FillSlot(rewardBonus[i], m_trItemBonusRoot[i]);
  }
  // goBonus also holds the mileage prize, so the row has to go by itself when there is a prize but
  // no bonus.
  if (const auto row = goBonus->Find("BonusRow")) row->SetActive(!rewardBonus.empty());
  SetMileageSlot();
  // Before the button is reserved, since reserving turns its group off and the button would then
  // read as locked.
  picksAgain = PreparePickAgain();
  Reserve(goBonus, !rewardBonus.empty() || !rewardMileage.empty());
  Reserve(goMileage, mileageAfter - mileageBefore >= 1);
  // Only known after the slots are filled, as FillSlot notes the character pieces.
  Reserve(goShortCut, m_bExistCharPiece);
  Reserve(btnPickAgain->GetNode(), picksAgain);
  // The button and the closing hint exclude each other: the player sees one or the other at the
  // end.
  Reserve(goCloseDesc, !picksAgain);
  ShowGem(runCount);
}

// Whether the last pick can be had again; its button is filled in now, so that it holds its room from the start.
bool KeUIGachaReward::PreparePickAgain() {
  // Used up here, so that a later opening without a new one offers no second pick.
  const auto last = std::exchange(pickAgain, nullptr);
  if (!last) return false;
  // A group left from the last run would make the button read as locked.
  Reveal(btnPickAgain->GetNode());
  btnPickAgain->GetNode()->SetActive(true);
  btnPickAgain->SetRedrawGacha(redrawGacha);
  btnPickAgain->Init(*last);
  // Offered only for a pick that costs something and that the button lets the player make now.
  return btnPickAgain->Data().cost >= 1 && btnPickAgain->IsInteractable();
}

void KeUIGachaReward::InitUI() {
  ++runCount;
  animFinalGet = GetNode()->Get<Animator>();
  if (animFinalGet) animFinalGet->Stop();
  for (const auto& node : {goTitle, goEffect, goContent, goBonus, goMileage, goCloseDesc, goBG, goShortCut}) {
    node->SetActive(false);
  }
  btnOpenAllGems->GetNode()->SetActive(false);
  btnPickAgain->GetNode()->SetActive(false);
  Lock(false);
  summonCharIDList.clear();
  gachaGemList.clear();
  isAutoOpen = false;
  isReturned = false;
  m_bExistCharPiece = false;
}

void KeUIGachaReward::Lock(bool locked) { goScreenLock->SetActive(locked); }

void KeUIGachaReward::FillSlot(const Ref<RwdItemProto>& rwd, Handle<Node> slot) {
  PutSlot(slot);
  if (!rwd) return;
  // Character pieces are gems, so no summon starts while the slots are being filled; that waits
  // for the opened gem.
  if (!IsGem(rwd->rwd_type)) return CreateRewardItem(rwd, slot);
  if (rwd->rwd_type == RwdType::CharPiece) m_bExistCharPiece = true;
  const auto path = rwd->rwd_type == RwdType::CharPiece ? kCharGemPath : kEquipGemPath;
  const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, slot);
  const auto gem = node ? node->Get<KeUISGachaGemEffect>() : nullptr;
  if (!gem) return;
  // Guarded, because a gem can report after its wait, when this window may be gone.
  gem->Init(rwd, Guarded([this](Handle<KeUISGachaGemEffect> clicked) { OnGemClicked(clicked); }),
            Guarded([this](Handle<KeUISGachaGemEffect> opened) { OnGemOpened(opened); }));
  gachaGemList.push_back(gem);
}

void KeUIGachaReward::CreateRewardItem(const Ref<RwdItemProto>& rwd, Handle<Node> slot) {
  PutSlot(slot);
  if (GetIsSummonableChar(rwd)) {
    const int charId = CharOfPiece(rwd->meta_id);
    // The request goes out while the character's icon is already being placed; if it fails, the
    // task puts the pieces back in this slot.
    SummonCharSubAsync(runCount, charId, rwd, slot);
    const auto icon = KeUIUtils::CreateItemCell<KeUISIconSubChar>(slot, KeDefine::ICON_CHARSUB);
    if (!icon) return;
    const auto character = Tables().Character()[rwd->meta_id];
    icon->SetIconSubChar(rwd->meta_id, 0, character ? character->JobType : 0);
    if (icon->m_goNewTag) icon->m_goNewTag->SetActive(true);
    icon->GetNode()->SetAsFirstSibling();
    return;
  }
  const Handle<Node> icon = KeUIUtils::CreateItemIcon(rwd->rwd_type, rwd->meta_id, rwd->count, slot);
  if (!icon) return;
  icon->SetAsFirstSibling();
  KeUIUtils::SetIconActiveOptions(icon, rwd->rwd_type, EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
}

void KeUIGachaReward::SetMileageSlot() {
  // Only the first prize has a slot here; OnBtnMileageReward lists them all.
  const bool shown = !rewardMileage.empty() && rewardMileage[0];
  m_trItemMileageRoot->SetActive(shown);
  if (!shown) return;
  const auto& first = *rewardMileage[0];
  // The prize says how much it is, whatever its kind.
  const Handle<Node> icon = KeUIUtils::CreateItemIcon(first.rwd_type, first.meta_id, first.count, m_trItemMileageRoot);
  if (icon) KeUIUtils::SetIconActiveOptions(icon, first.rwd_type, EIconActiveOptions::ShowCount);
  // Moved after the icon is made, so that it ends up ahead of it among the children.
  if (const auto fx = m_trItemMileageRoot->Find(kMileageFx)) fx->SetAsFirstSibling();
}

void KeUIGachaReward::OnBtnMileageReward() {
  if (rewardMileage.empty()) return;
  const auto popup = KeUIManager::Instance().Open<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST, EUIOpenType::GachaBody);
  if (!popup) return;
  popup->Init(rewardMileage, EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
  popup->SetTitle(GetString(kTextMileageRewards));
  // The popup takes the layer of the gacha nodes and this window's sorting order, so that it is
  // drawn with the results.
  KeTransformUtils::SetLayerRecursively(popup->GetNode(), kGachaNodeLayer);
  KeUIUtils::SetCanvasSortOrder(popup->GetNode(), sortingOrder);
  popup->GetNode()->Get<Canvas>()->receivesInput = true;
}

// Only pieces that came in this pull count, and only for a character not owned nor made here already.
bool KeUIGachaReward::GetIsSummonableChar(const Ref<RwdItemProto>& rwd) const {
  if (!rwd || rwd->rwd_type != RwdType::CharPiece || summonCharIDList.Contains(rwd->meta_id)) return false;
  const auto piece = Tables().ItemPieceChar()[rwd->meta_id];
  if (!piece || piece->MixResult == 0) return false;
  const bool owned =
      Data().SubChars.Find([&](const auto& sub) { return sub && sub->CharId == piece->MixResult; }) != nullptr;
  // With a MixCount of 10, a reward of 10 pieces makes the character and one of 9 stays pieces.
  return !owned && rwd->count >= piece->MixCount;
}

Task<> KeUIGachaReward::ShowGem(int run) {
  Lock(true);
  goContent->SetActive(true);
  if (!rewardBonus.empty() || !rewardMileage.empty()) {
    co_await Delay(kBonusDelay);
    if (run != runCount) co_return;
    // Thirty steps of a thirtieth make about a second. The last step falls just short of full
    // alpha, so the call after the loop sets it to 1.
    for (float shown = 0; shown < kBonusFade; shown += 1.0F / 30) {
      Reveal(goBonus, shown / kBonusFade);
      co_await Delay(1.0 / 30);
      if (run != runCount) co_return;
    }
    Reveal(goBonus);
  }
  // With nothing to open, the final effect follows at once.
  if (gachaGemList.empty()) PlayFinalGetEffect(run, 0);
  if (gachaGemList.Count() > 1) {
    btnOpenAllGems->GetNode()->SetActive(true);
  } else if (!gachaGemList.empty()) {
    // A single gem opens by itself. Returning here keeps the lock that the call has just set,
    // which the final effect takes off.
    OnBtnAutoOpenGem();
    co_return;
  }
  Lock(false);
}

void KeUIGachaReward::OnGemClicked(Handle<KeUISGachaGemEffect> gem) {
  // Until the character's presentation closes.
  if (GetIsSummonableChar(gem->GetRewardItem())) Lock(true);
}

void KeUIGachaReward::OnGemOpened(Handle<KeUISGachaGemEffect> gem) {
  gachaGemList.Remove(gem);
  if (gachaGemList.empty()) {
    btnOpenAllGems->GetNode()->SetActive(false);
    // The gem's own pause is added, so that a UR clip can finish before the final effect.
    PlayFinalGetEffect(runCount, gem->OpenDelay());
  }
  // Held in a local, because CreateRewardItem empties the slot in which the gem lies.
  const auto reward = gem->GetRewardItem();
  if (const int i = rewardList.IndexOf(reward); i >= 0 && i < m_trItemRoot.Count()) {
    return CreateRewardItem(reward, m_trItemRoot[i]);
  }
  if (const int j = rewardBonus.IndexOf(reward); j >= 0 && j < m_trItemBonusRoot.Count()) {
    CreateRewardItem(reward, m_trItemBonusRoot[j]);
  }
}

void KeUIGachaReward::OnBtnAutoOpenGem() {
  btnOpenAllGems->GetNode()->SetActive(false);
  Lock(true);
  // Tells Update to go on with the remaining gems after a presentation, instead of unlocking.
  isAutoOpen = true;
  OpenAllGems(runCount);
}

// Each gem starts opening after the one before has had its pause; a summon waits for its presentation.
Task<> KeUIGachaReward::OpenAllGems(int run) {
  while (!gachaGemList.empty()) {
    const auto gem = gachaGemList[0];
    gem->OpenGem();
    const float delay = gem->OpenDelay();
    // Asked before the wait, as the character may count as owned by the time the gem has opened.
    const bool summons = GetIsSummonableChar(gem->GetRewardItem());
    gachaGemList.Remove(gem);
    // Update starts a new loop over what is left of the list.
    if (summons) co_return;
    co_await Delay(delay);
    if (run != runCount) co_return;
  }
}

void KeUIGachaReward::Update() {
  // The flag is cleared as it is read, so one return resumes the opening once.
  if (!std::exchange(isReturned, false)) return;
  if (isAutoOpen) {
    // If the summon came from the last gem the list is empty and this does nothing; the final
    // effect then takes the lock off.
    OpenAllGems(runCount);
    return;
  }
  Lock(false);
}

Task<> KeUIGachaReward::SummonCharSubAsync(int run, int charId, Ref<RwdItemProto> piece, Handle<Node> slot) {
  // The window may be gone when the reply comes, and the handle tells so before a member is read.
  const Handle<KeUIGachaReward> self = this;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharSubSummonReq{.char_id = charId});
  if (result != KTResult::KTR_SUCCESS) {
    // Nothing was made: the pieces stay pieces, and the player goes on.
    if (!context.IsValid() || run != runCount) co_return;
    // The slot already shows the character's icon, so it is emptied before the pieces go back in.
    PutSlot(slot);
    const Handle<Node> icon = KeUIUtils::CreateItemIcon(piece->rwd_type, piece->meta_id, piece->count, slot);
    if (icon) {
      KeUIUtils::SetIconActiveOptions(icon, piece->rwd_type,
                                      EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
    }
    // No presentation will follow, so Update is told to go on right away.
    isReturned = true;
    co_return;
  }
  if (self && run == runCount) summonCharIDList.push_back(charId);
  // Applied even if the window has closed or begun another run, since the server has already made
  // the character.
  ApplyCharSummon(*res);
  KeUIUtils::GetCharPrefab(charId, false, EUIOpenType::GachaBody, EUIWindowOption::ExclusiveInAllLayers);
}

Task<> KeUIGachaReward::PlayFinalGetEffect(int run, float delay) {
  co_await Delay(delay + kFinalDelay);
  if (run != runCount) co_return;
  // From here the back key works too.
  goBG->SetActive(true);
  if (animFinalGet) animFinalGet->Play();
  ShowMileage();
  // These parts have held their room since the setup, so only their alpha and input change.
  if (m_bExistCharPiece) Reveal(goShortCut);
  if (picksAgain) Reveal(btnPickAgain->GetNode());
  co_await Delay(kFinalHold);
  if (run != runCount) co_return;
  // Shown together with the unlocking, as OnBtnClose does nothing while the lock is on.
  if (!picksAgain) Reveal(goCloseDesc);
  Lock(false);
}

void KeUIGachaReward::ShowMileage() {
  const int gained = mileageAfter - mileageBefore;
  // The same condition as when the room was reserved: from 90 to 100 shows a gain of 10, from 90
  // to 90 shows nothing.
  if (gained < 1) return;
  txtMileageGet->SetText(GetString(kTextMileageGained, gained));
  txtMilegeBefore->SetText(GetString(kTextMileage, mileageBefore));
  txtMileageAfter->SetText(GetString(kTextMileage, mileageAfter));
  Reveal(goMileage);
}

void KeUIGachaReward::OnBtnShortcut() {
  KeUIUtils::DrawMessageBox(GetString(kTextShortcutTitle), GetString(kTextShortcut), EMessageBox::Ok_Cancel,
                            Guarded([this] {
                              // Closes before the change of state, so that OnClosed returns the
                              // slots and hides the gacha root first.
                              Close();
                              KeGameStateManager::Instance().ChangeState(EGameState::Inven, {EInvenTab::PieceChar});
                            }),
                            {}, EUIOpenType::GachaPopup, GetString(kTextShortcutDesc));
}

void KeUIGachaReward::OnBtnClose() {
  // Ignored during the reveal, so that a tap cannot cut off an opening or a summon.
  if (!IsLocked()) Close();
}

}  // namespace kest
