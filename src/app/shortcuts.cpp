/*
 * Takes the player to the screen that a shortcut, a tooltip or an offer names. GoShortcut picks a
 * helper by type; the helpers typically change the game state first, open the screen over it and
 * then hand it a tab, an id or an event. Screens opened through Open are checked first: when the
 * build lacks one, the player gets a line of text and the caller a null handle, which it tests
 * before calling Init. Everything else is read from the shared player data and the tables.
 */
#include "ui/utils/shortcuts.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/gacha/get_adult_char.h"
#include "character/gacha/get_char.h"
#include "character/tab/character_tab.h"
#include "content/hunt/hunt_map.h"
#include "content/party_raid/party_raid_main.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/states/start_values.h"
#include "data/characters/char_data.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "guild/donate/guild_donate.h"
#include "home/lobby/home.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "missions/events/event_main.h"
#include "missions/roulette/roulette_main.h"
#include "protocol/core/enums.h"
#include "shop/currency/shop_main.h"
#include "shop/event/shop_event_exchange.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/paid/shop_trigger.h"
#include "shop/vip/benefits_main.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {

// Declared only, as these classes serve just as template arguments for finding or closing a
// window.
class KeUICharAwaken;
class KeUICharCollectionMain;
class KeUICharStatTree;
class KeUIGuildMain;
class KeUIHome;
class KeUIQuest;

namespace {

using namespace KeDefine;

constexpr int kTextNeedsVipLevel = 2002276;
constexpr int kTextNotInThisBuild = 9004101;
constexpr int kTextNoFastBattles = 2003051;
constexpr int kTextNoFastTickets = 9010136;
constexpr int kFirstBossRetryGroup = 2;

// On null from a missing screen the player has already been told, so callers need no message of
// their own.
Handle<KeUIWindow> Open(std::string_view path, EUIOpenType layer = EUIOpenType::Body,
                        Handle<KeUIWindow> parent = nullptr) {
  return KeUIUtils::RequireScreen(path) ? KeUIManager::Instance().Open(path, layer, parent) : nullptr;
}
Handle<KeUIWindow> Open(std::string_view path, EUIOpenType layer, KeUIWindowRef parent) {
  return KeUIUtils::RequireScreen(path) ? KeUIManager::Instance().Open(path, layer, parent) : nullptr;
}

// The state reads `data` by position and exact type. {EInvenTab::Equip} reaches the inventory as
// entry 0, while a value of another type there would be ignored.
void GoTo(EGameState state, const KeGameStateData& data = {}) {
  KeGameStateManager::Instance().ChangeState(state, data);
}

// Opens the screen in that state, above the state's window `Base` when one is named.
template <class Base = void>
Handle<KeUIWindow> GoToScreen(EGameState state, std::string_view path) {
  // Checked before the state changes, so a missing screen leaves the player where she is.
  if (!KeUIUtils::RequireScreen(path)) return nullptr;
  GoTo(state);
  if constexpr (std::is_void_v<Base>) {
    return Open(path);
  } else {
    // Looked up only after GoTo, because the state opens its window as it starts.
    return Open(path, EUIOpenType::Body, KeUIManager::Instance().WindowOf<Base>());
  }
}

void GoToContent(std::string_view path) { GoToScreen<KeUIQuest>(EGameState::Quest, path); }

void GoToShop(EShopType tab) {
  // A refused screen stays null through the cast, and Init is then skipped.
  if (const auto shop = GoToScreen(EGameState::Home, UI_SHOP_MAIN).As<KeUIShopMain>()) shop->Init(tab, 0);
}

void GoToPaidShop(EShopType tab, int itemId) {
  if (const auto shop = GoToScreen(EGameState::Home, UI_SHOP_PAY_MAIN).As<KeUIShopPayMain>()) shop->Init(tab, itemId);
}

void GoToVipShop() {
  const int needed = KeUIUtils::ReqVipUserBuffCheckLv(EVIPType::VIP_SHOP_OPEN_SLOT);
  // Tested before any change of state, so a refused player stays on her screen. If level 5 is
  // needed, level 4 gets the message and level 5 goes in.
  if (Data().User->VipLv.Value() < needed) return KeUIUtils::DrawLineMsg_VipName(GetString(kTextNeedsVipLevel), needed);
  if (const auto benefits = GoToScreen(EGameState::Home, UI_BENEFIT_MAIN).As<KeUIBenefitsMain>())
    benefits->Init(EBenefitTab::VipShop);
}

void GoToArena() {
  const auto rule = Tables().ContentsOpen()[EContentsOpen::PVP];
  // The rule decides before anything opens. While the arena is locked the state does not change,
  // and the rule's own handler answers the tap; without a rule there is nothing to hand it.
  if (KeContentsOpenManager::CheckContentsOpen(rule)) return GoToContent(UI_PVP_MAIN);
  if (rule) KeContentsOpenManager::OnBtn_ContentsOpen(*rule);
}

// The fast battles' box over the hunt, or the hunt with a word of why there is none to fight.
void GoToFastBattles() {
  // Entered before the checks, so that each outcome, box or message, appears over the hunt.
  GoTo(EGameState::Battle);
  const auto tickets = Tables().ItemMat().GetItemMatList(ItemMatType::FAST_TICKET);
  // Any kind of fast ticket will do. With no battles left and no ticket the first message shows;
  // with 3 battles and no ticket, the second. With a ticket the box opens, even at 0 battles.
  const bool hasTicket =
      std::ranges::any_of(tickets, [](const auto& ticket) { return Data().Material->GetCount(ticket->Id) > 0; });
  if (Data().User->FastHuntCount.Value() <= 0 && !hasTicket)
    return KeUIUtils::DrawLineMsg(GetString(kTextNoFastBattles));
  // Without a ticket the box could only show a button that does nothing: she is told where tickets come from.
  if (!hasTicket) return KeUIUtils::DrawLineMsg(GetString(kTextNoFastTickets));
  KeUIManager::Instance().OpenPopup(UI_FAST_BATTLE);
}

void GoToBosses() {
  const auto cleared = Tables().Hunt()[Data().User->ClearHuntId.Value()];
  // A cleared hunt in group 2 or later opens the boss list. Group 1, or a cleared id without a row
  // in the table, leads to the battle instead.
  cleared && cleared->Grp >= kFirstBossRetryGroup ? GoToContent(UI_BOSS_RETRY_MAIN) : GoTo(EGameState::Battle);
}

// The character's tab on `page`, over the collection. Null when the player lacks the character.
Handle<KeUICharacter> GoToCharacter(int charId, ECharacterPage page = ECharacterPage::Main) {
  // The state changes before ownership is checked, so a player without the character ends up at
  // the collection.
  GoTo(EGameState::Character);
  const auto owned = Data().GetCharById(charId);
  if (!owned) return nullptr;
  const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(UI_CHARACTER_MAIN);
  if (!tab) return nullptr;
  tab->Init(owned, Data().User->AvatarId.Value(), {});
  tab->SetStartPage(page);
  return tab;
}

// The tab that is open, opened again where it stands on `page`, with the character it shows. False with none open.
bool ReopenCharacter(ECharacterPage page) {
  // The answer is about the tab having been open, not about the reopening: it is true even if
  // OpenBody gives nothing, and the callers then look for no other character.
  if (!KeUIManager::Instance().WindowOf<KeUICharacter>().IsOpened()) return false;
  if (const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(UI_CHARACTER_MAIN)) tab->SetStartPage(page);
  return true;
}

// The training of the friend on the open tab; with none open, of her first friend with a star still to light (or her
// first friend, when every star is lit), or her friends' list without one.
void GoToTraining() {
  KeUIManager::Instance().CloseIfOpen<KeUICharAwaken>();
  if (ReopenCharacter(ECharacterPage::Training)) return;
  const auto& friends = Data().SubChars;
  // Also guards the call to front() below, which needs at least one friend.
  if (friends.empty()) return GoTo(EGameState::Character);
  const int topStar = Tables().GameConstant()->StarLvMax;
  // With a top of 5, friends at 5, 5 and 3 stars give the third one; friends at 5 and 5 give the
  // first.
  const auto trainable = std::ranges::find_if(friends, [&](const auto& sub) { return sub->StarLevel < topStar; });
  GoToCharacter((trainable != friends.end() ? *trainable : friends.front())->CharId, ECharacterPage::Training);
}

// The awakening of the character named, or with none named of the one on the open tab.
void GoToAwakening(int charId) {
  KeUIManager::Instance().CloseIfOpen<KeUICharStatTree>();
  // An id that the player does not own, such as 0, counts as none named. An owned one skips the
  // open tab and goes to its own character. With neither, GoToCharacter stops at the collection.
  if (!Data().GetCharById(charId) && ReopenCharacter(ECharacterPage::Awaken)) return;
  GoToCharacter(charId, ECharacterPage::Awaken);
}

// False means only that no such event is running. A screen missing from the build still gives
// true, as the player has been told about it.
bool OpenEvent(EventSystemType type, std::string_view path) {
  const auto event = Data().EventMainData->GetInProgressEvent(type);
  if (!event) return false;
  const Handle<KeUIWindow> window = Open(path);
  // The path decides the class of the window; casts that do not fit, or a null window, give null
  // and are skipped.
  if (const auto hub = window.As<KeUIEventMain>()) hub->Init(event);
  if (const auto shop = window.As<KeUIShopEventExchange>()) shop->Init(event, /*bHideBanner=*/false);
  if (const auto wheel = window.As<KeUIRouletteMain>()) wheel->Init(event, /*bHideBanner=*/false);
  return true;
}

}  // namespace

// Silent, unlike RequireScreen, and it answers by loading the asset.
bool KeUIUtils::HasScreen(std::string_view path) {
  return KeAssetManager::Instance().LoadAsset(EAssetType::UI, path) != nullptr;
}

bool KeUIUtils::RequireScreen(std::string_view path) {
  if (KeUIUtils::HasScreen(path)) return true;
  DrawLineMsg(GetString(kTextNotInThisBuild));
  return false;
}

// Returns false only when an event shortcut finds no running event; unknown types and refused
// screens give true. The meaning of `id` depends on the type: a character, an item in the paid
// shop, a raid or a gacha. Other types ignore it.
bool KeUIUtils::GoShortcut(ShortCutType type, int id) {
  using enum ShortCutType;
  using enum EGameState;
  switch (type) {
    case SC_Home_Main: GoTo(Home); break;
    case SC_StoryMode_Main: GoToScreen<KeUIHome>(Home, UI_STORYMODE_MAIN); break;
    case SC_Alba_Main: GoToScreen(Home, UI_ALBA_MAIN); break;

    case SC_Battle_Main: GoTo(Battle); break;
    case SC_Battle_FastHunt: GoToFastBattles(); break;
    case SC_Battle_HuntList:
      GoTo(Battle);
      KeUIBattleHuntMap::Show(HUNTMAP_MODE::WORLDMAP);
      break;

    case SC_Collection_Main: GoTo(Character); break;
    case SC_Character_Main: GoToCharacter(id); break;
    case SC_Character_Training: GoToTraining(); break;
    case SC_Character_Awaken: GoToAwakening(id); break;
    case SC_Edu_Main: GoToScreen<KeUICharCollectionMain>(Character, UI_EDU_MAIN); break;

    case SC_Inven_Main: GoTo(Inven); break;
    case SC_Diecast_Main: GoTo(Inven, {EInvenTab::Equip}); break;
    case SC_Inven_Piece: GoTo(Inven, {EInvenTab::PieceChar}); break;

    // The gacha state wants both entries, type first and id second. With fewer than two it falls
    // back to Unknown and -1.
    case SC_Gacha_Main: GoTo(Gacha, {GachaType::Unknown, id}); break;
    case SC_Gacha_Event: GoTo(Gacha, {GachaType::GachaEvent, id}); break;
    case SC_Gacha_Regular: GoTo(Gacha, {GachaType::GachaRegular, id}); break;
    case SC_Gacha_Ad: GoTo(Gacha, {GachaType::GachaAd, id}); break;
    case SC_Gacha_Once: GoTo(Gacha, {GachaType::GachaOnce, id}); break;

    case SC_Shop_Main: GoToShop(EShopType::GENERAL); break;
    case SC_PvpPointShop_Main: GoToShop(EShopType::PVP); break;
    case SC_Shop_Jewel: GoToShop(EShopType::JEWEL); break;
    case SC_Shop_ExchagePiece: GoToShop(EShopType::CHAR_PIECE); break;
    case SC_Shop_Package: GoToPaidShop(EShopType::PACKAGE, id); break;
    case SC_Shop_Dia: GoToPaidShop(EShopType::DIAMOND, id); break;
    case SC_Shop_Period: GoToPaidShop(EShopType::PERIOD, id); break;
    case SC_Shop_Daily: GoToPaidShop(EShopType::DAILY, id); break;
    case SC_Shop_Weekly: GoToPaidShop(EShopType::WEEKLY, id); break;
    case SC_Vip_Shop: GoToVipShop(); break;

    case SC_PvpList_Main:
    case SC_Arena_Main: GoToArena(); break;
    case SC_JointMatch_Main:
      // An id names the raid to show, as an invitation does.
      if (const auto raids = GoToScreen<KeUIQuest>(EGameState::Quest, UI_PARTYRAID_MAIN).As<KeUIPartyRaidMain>();
          raids && id != 0) {
        raids->SetRaidID(id);
      }
      break;
    case SC_Attrdungeon_Main: GoToContent(UI_ATTR_DUNGEON_MAIN); break;
    case SC_Boss_Main: GoToBosses(); break;

    // The guild state first waits for the server, so the building travels in the data and reaches
    // the hall once the reply is in.
    case SC_Picnic_Main: GoTo(Guild, {EBuildingType::EXPLORE}); break;
    case SC_LandWar_Main: GoTo(Guild, {EBuildingType::LANDWAR}); break;
    case SC_Guild_Raid: GoTo(Guild, {EBuildingType::RAID}); break;
    // Unlike the guild shortcuts above, this does not change the state: the popup opens with the
    // guild hall's window as its parent.
    case SC_Guild_Donate:
      if (const auto donate =
              Open(UI_GUILD_DONATE, EUIOpenType::PopUp, KeUIManager::Instance().WindowOf<KeUIGuildMain>())
                  .As<KeUIGuildDonate>()) {
        donate->Init();
      }
      break;

    case SC_Event_Dungeon: return OpenEvent(EventSystemType::Dungeon, UI_EVENT_MAIN);
    case SC_Event_Collect: return OpenEvent(EventSystemType::Shop, UI_SHOP_EVENT_EXCHANGE);
    case SC_Event_Roulette: return OpenEvent(EventSystemType::Roulette, UI_ROULETTE_MAIN);
    default: break;
  }
  return true;
}

void KeUIUtils::OpenDiamondShop() {
  // Opens over the current window without going home first, as SC_Shop_Dia does, so the player
  // keeps her place.
  const auto shop = Open(UI_SHOP_PAY_MAIN, EUIOpenType::Body, KeUIManager::Instance().CurrentWindow());
  if (const auto paid = shop.As<KeUIShopPayMain>()) paid->Init(EShopType::DIAMOND, 0);
}

void KeUIUtils::OpenShortcut(ItemMethodType type, int itemId) {
  // A material with an id needs the row whose Par is that item: (Material, 120) looks for Par 120.
  // With id 0, or for any other type, the first row of the type will do.
  const bool byItem = type == ItemMethodType::Material && itemId > 0;
  const auto method =
      Tables().ItemMethod().Find([&](const auto& row) { return row->Type == type && (!byItem || row->Par == itemId); });
  if (!method) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemMethod>(UI_TOOLTIP_ITEM_METHOD);
  if (!tooltip) return;
  if (type != ItemMethodType::CharPiece) return tooltip->SetTooltip(method, itemId);
  // For pieces, itemId is what they combine into, so it is matched with MixResult and not with the
  // piece's own id.
  const auto piece = Tables().ItemPieceChar().Find([&](const auto& row) { return row->MixResult == itemId; });
  tooltip->SetCharPieceTooltip(method, piece);
  tooltip->SetTitle(KeUIUtils::GetItemName(RwdType::CharPiece, itemId));
  tooltip->SetDesc(KeUIUtils::GetItemDesc(RwdType::CharPiece, itemId));
}

void KeUIUtils::GetCharPrefab(int charId, bool ignoreTalk, EUIOpenType layer, EUIWindowOption options) {
  const auto character = Tables().Character()[charId];
  // A character missing from the table counts as grade 0, so neither event below is sent, but the
  // window still opens.
  const auto grade = static_cast<CharGradeType>(character ? character->Grade : 0);
  // Sent before the window opens, so the event counts even when the window does not come up.
  if (grade == CharGradeType::CGT_UR) Data().UserExperienceEvent("ur", "");
  if (grade == CharGradeType::CGT_SSR) Data().UserExperienceEvent("ssr", "");
  const auto window = KeUIManager::Instance().Open<KeUIGacha>("Gacha/GetChar", layer);
  if (!window) return;
  window->Init(charId);
  // None keeps the options that the window came with; it does not clear them.
  if (options != EUIWindowOption::None) window->Options = options;
  window->SetGachaLayer(layer == EUIOpenType::GachaBody);
  if (!ignoreTalk) window->PlaySoundAndTalk(charId);
}

void KeUIUtils::GetAdultCharPrefab(int charId, int charShowId, bool ignoreTalk, EUIOpenType layer,
                                   EUIWindowOption options) {
  // The main character has no second outfit.
  const auto character = Tables().Character()[charId];
  // An unknown id stops here as well, before any window opens.
  if (!character || character->Type != CharType::CT_CHAR_SUB) return;
  const auto window = KeUIManager::Instance().Open<KeUIAdultGacha>("Gacha/GetAdultChar", layer);
  if (!window) return;
  window->Init(charId, charShowId);
  if (options != EUIWindowOption::None) window->Options = options;
  window->SetGachaLayer(layer == EUIOpenType::GachaBody);
  // The talk follows the outfit shown, charShowId, and not the character's id.
  if (!ignoreTalk) window->PlaySoundAndTalk(charShowId);
}

void KeUIUtils::ShowTriggerShop(std::function<void()> action) {
  // Asked silently, because the player did not request this offer and should not hear that its
  // screen is missing. Without the screen no offer is looked up.
  const auto offer = KeUIUtils::HasScreen(UI_SHOP_TRIGGER) ? Data().ShopTrigger->GetTriggerPopupInfo() : nullptr;
  const auto popup = offer ? Open(UI_SHOP_TRIGGER, EUIOpenType::PopUp).As<KeUIPopupShopTrigger>() : nullptr;
  if (popup) {
    popup->SetShopTriggerItem(offer);
    // The action waits for the popup to close; with no offer or no popup it runs at once below.
    // Callers can therefore put their next step in it either way. It may be empty.
    return popup->SetCloseAction(std::move(action));
  }
  if (action) action();
}

}  // namespace kest
