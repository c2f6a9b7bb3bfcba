/*
 * Shows another player's profile and, on request, that player's party in a second popup. The
 * profile window keeps the reply it was given and the type of list it was opened from; that type
 * chooses the request sent for the party and later the heading of the deck. The reply arrives
 * asynchronously, so the result and the window's context are checked before anything is opened.
 * The deck keeps its own lists of characters and equipment, which it hands on to the detail view
 * when a slot is clicked.
 */
#include "character/profile/friend_info.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "battle/party/deck_info.h"
#include "character/collection/detail_view.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_rules.h"
#include "engine/render/display.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/trial_tower.h"
#include "protocol/character_item/job.h"
#include "protocol/core/user.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextLevel = 2000134;
constexpr int kTextCollection = 2000132;
constexpr int kTextNormalParty = 2003182;
constexpr int kTextArenaParty = 2003183;
constexpr int kTextTowerParty = 2300024;
constexpr int kSlots = 6;
constexpr float kScreenMargin = 16;
constexpr char kNoGuild[] = "-";

// The common form of four different replies, so the code after the wait does not depend on which
// request was sent.
struct PartyDetail {
  KTResult result;
  bool stillOpen = false;
  List<Ref<CharProto>> chars;
  List<Ref<EquipProto>> equipment;
  int lv = 0;
  int avatarId = 0;
};

// Works for any request whose reply has the four fields read below, which lets one body serve all
// the party types.
template <class Req>
Task<PartyDetail> AskParty(Handle<KeUIWindow> source, Req request) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(source, std::move(request));
  // The reply is read only after success. On failure the other members keep their defaults, so
  // stillOpen is false as well.
  if (result != KTResult::KTR_SUCCESS) co_return PartyDetail{result};
  co_return PartyDetail{result, context.IsValid(), res->char_list, res->equip_list, res->lv, res->avatar_id};
}

// Each list's party has its own request; any other opener asks for the profile's.
Task<PartyDetail> PartyOf(Handle<KeUIWindow> source, std::int64_t userIdx, PartyType type) {
  switch (type) {
    case PartyType::PARTY_NORMAL: return AskParty(source, JobRankingPartyDetailReq{userIdx});
    case PartyType::PARTY_PVP: return AskParty(source, PvpPartyDetailReq{userIdx});
    case PartyType::PARTY_TRIAL_TOWER: return AskParty(source, TrialTowerPartyDetailReq{userIdx});
    default: return AskParty(source, UserProfileDetailReq{userIdx});
  }
}

}  // namespace

KEST_REGISTER(KeUIFriendInfo, KeUIWindow) {
  KEST_FIELDS(m_trIconRoot, m_txName, m_txLevel, m_txBattlePoint, m_txGuild, m_trDetail);
  KEST_OPTIONAL_FIELDS(m_txUserId, m_txCollection);
  KEST_HANDLERS(OnBtnDetailView, OnBtnClose);
}

void KeUIFriendInfo::Init(Ref<UserProfileInfoRes> portraitInfo, PartyType type) {
  m_PortraitInfo = std::move(portraitInfo);
  partyType = type;
  // A repeated Init hands back the earlier icon first, so icons do not pile up under the root.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon =
      KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER_BIG, m_trIconRoot);
  if (!m_PortraitInfo) return;
  const UserProfileInfoRes& profile = *m_PortraitInfo;
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(profile.portrait_id, 0, false);
  // This text and the collection text are optional fields, so a layout without them is valid and
  // each is tested before use.
  if (m_txUserId) m_txUserId->SetText(std::to_string(profile.user_idx));
  m_txName->SetText(KeUIUtils::PlayerText(profile.user_name));
  m_txLevel->SetText(GetString(kTextLevel, profile.lv));
  m_txBattlePoint->SetText(ToNumberString(profile.battle_point));
  m_txGuild->SetText(profile.guild_name.empty() ? std::string(kNoGuild) : KeUIUtils::PlayerText(profile.guild_name));
  if (m_txCollection) {
    // The total is the number of rows in the piece table, so it grows with that table: 12 held
    // against 40 rows gives 12 and 40.
    m_txCollection->SetText(
        GetString(kTextCollection, profile.sub_char_count, KeTableManager::Instance().ItemPieceChar().Count()));
  }
}

void KeUIFriendInfo::OnBtnDetailView() {
  if (m_PortraitInfo) DetailViewAsync(m_PortraitInfo->user_idx, partyType);
}

Task<> KeUIFriendInfo::DetailViewAsync(std::int64_t userIdx, PartyType type) {
  // User and type are held by value across the wait, so the deck's heading fits the request that
  // was sent even if Init has since changed the members.
  const PartyDetail party = co_await PartyOf(this, userIdx, type);
  // The check must come before m_trDetail is read, as the window may have closed during the wait.
  if (party.result != KTResult::KTR_SUCCESS || !party.stillOpen) co_return;
  const auto deck = KeUIManager::Instance().OpenPopup<KeUIUserDeck>(KeDefine::UI_USER_DECK);
  if (deck) deck->Init(party.avatarId, party.chars, party.equipment, party.lv, m_trDetail, type);
}

KEST_REGISTER(KeUIUserDeck, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_trView, m_trSlotRoot);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIUserDeck::Init(int avatarId, const List<Ref<CharProto>>& charList, const List<Ref<EquipProto>>& equipProtos,
                        int lv, Handle<Node> trRect, PartyType eParty) {
  const int title = eParty == PartyType::PARTY_PVP           ? kTextArenaParty
                    : eParty == PartyType::PARTY_TRIAL_TOWER ? kTextTowerParty
                                                             : kTextNormalParty;
  m_txTitle->SetText(GetString(title));
  AvatarId = avatarId;
  m_rtBtnRoot = trRect;
  UserLevel = lv;
  CharList = charList;
  // Nulls are removed before slots are counted, so the rest move up: A, null, B puts B in the
  // second slot, under that slot's level requirement. It also keeps MakeRef below from being given
  // a null character.
  std::erase(CharList, nullptr);
  EquipProtos = equipProtos;
  std::erase(EquipProtos, nullptr);

  if (m_rtBtnRoot) {
    // Right below the control, whatever the two windows' layouts, but never off the screen at either edge.
    const float half = m_trView->Size().y / 2;
    // Positions are taken as centres. With a canvas from -360 to 360 and a view 400 high, half is
    // 200 and the limits are -144 and 144. A control 60 high at y 100 gives 100 - 30 - 200 = -130,
    // which is kept; one at -100 gives -330 and is raised to -144.
    const float below = m_rtBtnRoot->WorldPosition().y - m_rtBtnRoot->Size().y / 2 - half;
    const float lowest = kCanvasRect.min.y + half + kScreenMargin;
    // For a view too tall for the canvas the upper limit would fall below the lower one, and
    // std::clamp is undefined for such a pair. Raising it to the lower limit leaves a single
    // position.
    const float highest = std::max(kCanvasRect.max.y - half - kScreenMargin, lowest);
    m_trView->SetWorldPosition({m_trView->WorldPosition().x, std::clamp(below, lowest, highest)});
  }

  // Cells are created once and reused by later calls. One that fails to load still takes its place
  // in the list, so the loop ends, and it is skipped when the slots are filled.
  while (m_uiDeckInfos.Count() < kSlots) {
    m_uiDeckInfos.push_back(
        KeAssetManager::Instance().GetAsset(EAssetType::UI, KeDefine::ITEM_ICON_DECK_INFO, m_trSlotRoot));
  }
  for (int i = 0; i < kSlots; ++i) {
    const auto cell = m_uiDeckInfos[i] ? m_uiDeckInfos[i]->Get<KeUISDeckInfo>() : nullptr;
    if (!cell) continue;
    const auto character = i < CharList.Count() ? MakeRef<KeCharData>(CharList[i]) : nullptr;
    // A slot is locked either because the party has nobody for it or because the player's level is
    // below what that slot requires.
    if (!character || UserLevel < KeDataRules::ReqLvPartySet(i)) {
      cell->SetLock();
      continue;
    }
    // The callback holds its own reference to the character, which was created for this slot and
    // has no other owner here.
    cell->SetDeckInfo(character, UserLevel, [this, character] { OnBtnSlotCharIcon(character); });
  }
}

void KeUIUserDeck::OnBtnSlotCharIcon(Ref<KeCharData> startChar) {
  // Both popups are closed before the detail view opens, so neither remains over it.
  Close();
  KeUIManager::Instance().CloseIfOpen<KeUIFriendInfo>();
  const auto view =
      KeUIManager::Instance().OpenBody<KeUICharacterDetailViewMain>(KeDefine::UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN);
  if (view) view->Init(CharList, EquipProtos, std::move(startChar), AvatarId);
}

}  // namespace kest
