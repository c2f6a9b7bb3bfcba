#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "protocol/core/enums.h"

// Whether the player can pay. The server checks again; these only spare a request.
namespace kest::KeUIUtils {

// When it falls short, says so, or offers the shop that sells it. Guild crystals always pass.
bool ReqCheckUserData(CostType type, int itemId, std::int64_t count, bool showMessage = true);

bool ReqCheckUserDiamondTotal(std::int64_t amount);
bool ReqCheckUserDiamondPaid(std::int64_t amount);
bool ReqCheckUserGold(std::int64_t amount);
bool ReqCheckItemMatCount(int materialId, std::int64_t count);
bool ReqCheckItemPieceCharCount(int pieceId, std::int64_t count);
bool ReqCheckUserGodPoint(std::int64_t amount);
bool ReqCheckUserHonorPoint(std::int64_t amount);
bool ReqCheckGuildDiamondTotal(std::int64_t amount);

bool ReqCheckUserBossTicket();
bool ReqCheckUserPvpTicket();
bool ReqCheckUserPartyRaidTicket();
bool ReqCheckUserDefenseWarTicket();
bool ReqCheckUserAttrDungeonTicket(int needCount);

// Whether the equipment inventory would still have a free slot after that many more.
bool ReqCheckEquSlot(int needCount = 0);

// Gold, or all diamonds; 0 for any other type.
std::int64_t GetUserData(CostType type);
// KeDataManager::GetOwnAsset, at once and whenever it may have changed.
Observable<std::int64_t> ObserveOwnAsset(CostType type, int itemId, bool useTotal = true);

}  // namespace kest::KeUIUtils
