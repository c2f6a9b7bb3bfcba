#pragma once

#include <functional>
#include <string>

namespace kest {

// The one road by which a store product is bought. The store, not the game server, takes the money; the server
// then grants the goods by itself, by push or by mail. Whatever the store reports, input is blocked from the
// request until its first report, and only that long.
namespace KeShopPurchase {

using Step = std::function<void()>;

// The row id is that of the table row sold. Without a store switched on, or without a product id, nothing happens.
void RequestPurchase(int id, const std::string& productId, Step successStep = {}, Step failureStep = {});
// The Nerion store's own page, where the player chooses what to buy.
void RequestPayCenter(Step successStep = {}, Step failureStep = {});

// What the box after a purchase says: where that product's goods come, and the VIP experience that it has brought.
std::string ThanksFor(int id, const std::string& productId);

}  // namespace KeShopPurchase
}  // namespace kest
