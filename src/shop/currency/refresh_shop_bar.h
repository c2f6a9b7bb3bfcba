#pragma once

#include <cstdint>
#include <functional>

#include "engine/async/disposable.h"
#include "engine/base/ref.h"
#include "engine/scene/object.h"
#include "tables/catalogue/kinds.h"

namespace kest {

class Component;
class Image;
class KeUIWindow;
class KeUserData;
class Node;
class Text;
struct KeTableShopRefreshData;
template <class T>
class ReactiveProperty;

// What sets one of the five refreshing shops apart: its rows in the tables, its renewal count in the player's data,
// and the text of its daily countdown.
struct KeRefreshShopKind {
  EShopRefreshType refresh;
  EShopType tab;
  ReactiveProperty<int> KeUserData::* count;
  int dayText;
  // The VIP shop's renewals are all paid.
  bool isFirstRenewalFree = true;
};

namespace KeRefreshShops {
extern const KeRefreshShopKind General, Pvp, Guild, Defense, Vip;
}

// The renewal bar of every refreshing shop, over the fields of the window or panel that shows it: the time to the next
// goods, the time to the next shop day, the free renewal or the paid one with its price. What a shop does at a turn of
// its goods is KeRefreshShopClock's.
class KeRefreshShopBar {
 public:
  struct Fields {
    Handle<Text> goodsTimer;
    Handle<Text> dayTimer;
    // Shown beside the paid renewal; the VIP shop has neither it nor a free renewal.
    Handle<Node> dayTimerGroup;
    Handle<Node> free;
    Handle<Node> paid;
    Handle<Image> costIcon;
    Handle<Text> cost;
  };

  explicit KeRefreshShopBar(const KeRefreshShopKind& kind) : kind(kind) {}

  Ref<KeTableShopRefreshData> Row() const;
  int Count() const;
  // The server's count, from an answer.
  void SetCount(int count) const;
  std::int64_t NextPrice() const;
  bool IsNextFree() const { return kind.isFirstRenewalFree && Count() == 0; }

  // The buttons and the price follow the count while `owner` lives; the subscription is returned.
  Disposable Follow(Handle<Component> owner, Fields fields);
  void ShowButtons() const;
  void ShowTimes() const;
  // The confirmation of a paid renewal above `parent`, with what it brings; `renew` runs once it is confirmed.
  void AskToRenew(Handle<KeUIWindow> parent, int question, std::function<void()> renew) const;
  // A paid renewal is sent only when she holds its price, in the shop's currency; a free one always.
  bool CanPayNext() const;

 private:
  const KeRefreshShopKind& kind;
  Fields fields;
};

}  // namespace kest
