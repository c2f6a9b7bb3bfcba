#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "core/define/asset_paths.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "items/icons/icon.h"
#include "items/icons/icon_counters.h"
#include "protocol/shop_event/mail.h"
#include "protocol/shop_event/paid_shop.h"
#include "protocol/shop_event/pass.h"
#include "server/call.h"
#include "server/events.h"
#include "shop/paid/package_detail.h"
#include "shop/paid/shop_diamond.h"
#include "shop/paid/shop_period.h"
#include "shop/paid/shop_purchase.h"
#include "shop/paid/shop_trigger.h"
#include "shop/pass/battle_pass.h"
#include "support/game_test.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

// In the first battle pass season.
const DateTime kInSeason(2026, 1, 7, 12);

// One thing a product shows or delivers: its picture and its number.
struct Shown {
  std::string sprite;
  std::int64_t count = 0;
  auto operator<=>(const Shown&) const = default;
};
using Goods = std::vector<Shown>;

// What a product's popup or card promises, by where it says it comes.
struct Promise {
  Goods byMail;         // in the mail of the purchase
  Goods previewByMail;  // the same, as a pass card's previews draw them
  Goods dailyByMail;    // in the first day's mail of a pass, as previews
  Goods atFirstStep;    // when the first step of the battle pass is claimed
  std::int64_t diamondsByMail = 0;
  // Only where the product shows it: an offer's popup leaves it out, though the offer grants it.
  std::optional<std::int64_t> vipExpAtOnce;
};

std::int64_t NumberIn(std::string_view text) {
  std::int64_t number = 0;
  for (const char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) number = number * 10 + (c - '0');
  return number;
}

std::string SpriteOf(const Handle<Image>& image) {
  return image && image->GetSprite() ? image->GetSprite()->name : std::string();
}

Goods Sorted(Goods goods) {
  std::ranges::sort(goods);
  return goods;
}

// The item icons under a root, less the VIP experience, which comes apart.
Goods IconsIn(const Handle<Node>& root) {
  Goods goods;
  for (const auto& icon : root->GetAllInChildren<KeUIIconItem>()) {
    if (!icon->GetNode()->IsActiveInHierarchy() || icon->GetNode()->Get<KeUISIconVipExp>()) continue;
    goods.push_back({SpriteOf(icon->m_imgIcon), NumberIn(icon->m_txCount->GetText())});
  }
  return Sorted(goods);
}

std::int64_t VipExpIn(const Handle<Node>& root) {
  std::int64_t exp = 0;
  for (const auto& icon : root->GetAllInChildren<KeUISIconVipExp>())
    if (icon->GetNode()->IsActiveInHierarchy()) exp += NumberIn(icon->m_txCount->GetText());
  return exp;
}

// The chip that reads "VIP EXP +N".
std::int64_t VipExpTextIn(const Handle<Node>& root) {
  for (const auto& text : root->GetAllInChildren<Text>())
    if (text->GetText().find("VIP") != std::string::npos) return NumberIn(text->GetText());
  return 0;
}

// A pass card's previews: a picture and a count to a slot.
Goods PreviewIn(const Handle<Node>& group) {
  Goods goods;
  for (int slot = 0; const auto found = group->Find(Format("Row/Slot{0}", slot)); ++slot) {
    if (!found->IsActiveInHierarchy()) continue;
    goods.push_back(
        {SpriteOf(found->Find("imgIcon")->Get<Image>()), NumberIn(found->Find("txtCount")->Get<Text>()->GetText())});
  }
  return Sorted(goods);
}

// The first object of that name at any depth.
Handle<Node> Named(const Handle<Node>& root, std::string_view name) {
  for (const auto& child : root->Children()) {
    if (child->Name() == name) return child;
    if (const auto found = Named(child, name)) return found;
  }
  return nullptr;
}

bool IsDiamond(RwdType type) { return type == RwdType::DiaFree || type == RwdType::DiaPaid; }

List<Ref<KeTablePassStepData>> StepsOf(const KeTablePassData& season) {
  List<Ref<KeTablePassStepData>> steps;
  for (const auto& step : KeTableManager::Instance().PassStep())
    if (step->Group == season.Group) steps.push_back(step);
  std::ranges::sort(steps, {}, [](const auto& step) { return step->Step; });
  return steps;
}

class StorePromise : public test::GameTest {
 public:
  StorePromise() : GameTest({.demo = true}) {
    Clock::SetUtcSeconds(kInSeason.ToUnixSeconds());
    Login();
  }

  // Delivered items drawn by the icons that the popups use, so that both read alike.
  Goods AsIcons(const List<Ref<RwdItemProto>>& items) {
    const Handle<Node> root = Node::Create("Delivered", Ui().GetUIRoot(EUIOpenType::Body));
    for (const auto& item : items) KeUIUtils::CreateItemIcon(item->rwd_type, item->meta_id, item->count, root);
    Goods goods = IconsIn(root);
    root->Destroy();
    return goods;
  }
  // The same, as a pass card's previews draw them: by the kind's own picture.
  Goods AsPreviews(const List<Ref<RwdItemProto>>& items) {
    const Handle<Node> node = Node::Create("Delivered", Ui().GetUIRoot(EUIOpenType::Body));
    const Handle<Image> image = node->Add<Image>();
    Goods goods;
    for (const auto& item : items) {
      KeUIUtils::SetRwdTypeIcon(image, item->rwd_type, item->meta_id);
      goods.push_back({SpriteOf(image), item->count});
    }
    node->Destroy();
    return Sorted(goods);
  }
  List<Ref<MailProto>> Mails() {
    return Server().game.Read([](server::Call& call) { return call.account.mail_list; });
  }
  int ServerVipExp() {
    return Server().game.Read([](server::Call& call) {
      int exp = call.user.vip_exp;
      for (const auto& level : call.tables.Vip()) exp += level->Id < call.user.vip_lv ? level->Exp : 0;
      return exp;
    });
  }
  int ClientVipExp() {
    int exp = Data().User->VipExp.Value();
    for (const auto& level : KeTableManager::Instance().Vip())
      exp += level->Id < Data().User->VipLv.Value() ? level->Exp : 0;
    return exp;
  }
  // The store settles the same order twice, as it may.
  void Buy(int rowId, const std::string& productId) {
    const server::StorePurchase purchase{
        .orderId = Format("order-{0}-{1}", productId, rowId), .productId = productId, .rowId = rowId};
    for (int told = 0; told < 2; ++told) Server().game.Edit([&](server::Call& call) { call.Raise(purchase); });
  }
  // What the premium pass's first step pays when she reaches it and claims it.
  Goods ClaimFirstPremiumStep(int season) {
    const auto first = StepsOf(*KeTableManager::Instance().Pass()[season]).front();
    WaitUntil([&] { return Data().ShopPass->Get(season) && Data().ShopPass->Get(season)->is_premium; }, "the premium");
    Server().game.Edit([&](server::Call& call) {
      for (const auto& pass : call.account.pass_list)
        if (pass->meta_id == season) pass->pass_point = first->ReqPoint;
    });
    Data().ShopPass->UpdatePoint(season, first->ReqPoint);
    Ui().OpenBody<KeUISShopBattlePass>(KeDefine::UI_SHOP_BATTLEPASS_MAIN);
    Tap("ClaimPremium");
    const Goods goods = IconsIn(Wait("PopUp_Com_GetReward"));
    Tap("PopUp_Com_GetReward/Ok");
    return goods;
  }
  template <class T>
  Handle<T> Popup(const char* path) {
    const auto popup = Ui().OpenPopup<T>(path);
    Step(0.1);
    return popup;
  }
  template <class T>
  Handle<T> Card(const char* path) {
    return KeUIUtils::CreateItemCell<T>(Ui().GetUIRoot(EUIOpenType::Body), path);
  }
};

struct Product {
  std::string kind;
  int rowId;
  std::string productId;
  std::function<Promise(StorePromise&)> promise;
};

// Every product of the tables: what its card or popup shows, and where it says that comes.
List<Product> EveryProduct() {
  const auto& tables = KeTableManager::Instance();
  List<Product> products;
  for (const auto& row : tables.ShopDia()) {
    products.push_back({"diamonds", row->Id, row->GoogleProductID, [row](StorePromise& test) {
                          const auto card = test.Card<KeUISDiamondShopItem>("Shop/Shop_Cell_Diamond");
                          card->SetVipShopItem(row);
                          const auto shown = [&](const char* name) {
                            const auto node = Named(card->GetNode(), name);
                            return node->IsActiveInHierarchy() ? NumberIn(node->Get<Text>()->GetText()) : 0;
                          };
                          const Promise promise{.diamondsByMail = shown("m_txCnt") + shown("txtBonusCount"),
                                                .vipExpAtOnce = shown("txVipExp")};
                          card->GetNode()->Destroy();
                          return promise;
                        }});
  }
  for (const auto& row : tables.ShopPackage()) {
    products.push_back({"package", row->Id, row->GoogleProductID, [row](StorePromise& test) {
                          const auto detail = test.Popup<KeUISShopPackageDetail>(KeDefine::UI_SHOP_PACKAGE_DETAIL);
                          detail->SetShopItem(row, 0);
                          const auto root = test.Wait("m_trRwdRoot");
                          const Promise promise{.byMail = IconsIn(root), .vipExpAtOnce = VipExpIn(root)};
                          detail->Close();
                          return promise;
                        }});
  }
  for (const auto& row : tables.ShopPeriod()) {
    products.push_back({"period pass", row->Id, row->GoogleProductID, [row](StorePromise& test) {
                          const auto card = test.Card<KeUISShopItemPeriod>("Shop/Shop_Cell_Period");
                          card->Init(row);
                          const auto find = [&](const char* name) { return Named(card->GetNode(), name); };
                          const Promise promise{.previewByMail = PreviewIn(find("trFirstRwdGrp")),
                                                .dailyByMail = PreviewIn(find("trDailyRwdGrp")),
                                                .vipExpAtOnce = VipExpTextIn(card->GetNode())};
                          card->GetNode()->Destroy();
                          return promise;
                        }});
  }
  for (const auto& row : tables.ShopTrigger()) {
    products.push_back({"offer", row->Id, row->GoogleProductID, [row](StorePromise& test) {
                          const auto offer = Share(ShopTriggerProto{
                              .meta_id = row->Id, .buy_end_at = static_cast<std::int64_t>(Clock::UtcSeconds()) + 3600});
                          test.Server().game.Edit([&](server::Call& call) { call.account.shop_trigger = offer; });
                          const auto popup = test.Popup<KeUIPopupShopTrigger>(KeDefine::UI_SHOP_TRIGGER);
                          popup->SetShopTriggerItem(offer);
                          const Promise promise{.byMail = IconsIn(test.Wait("m_trRwdRoot"))};
                          popup->Close();
                          return promise;
                        }});
  }
  for (const auto& row : tables.Pass()) {
    // The season running on the day of the test; the others are sold alike.
    if (row->Id == 1)
      products.push_back({"battle pass", row->Id, row->GoogleProductID, [row](StorePromise& test) {
                            const auto popup =
                                test.Popup<KeUIPopupShopBattlePassPremiumBuy>(KeDefine::UI_SHOP_BATTLEPASS_PREMIUM_BUY);
                            popup->Init(StepsOf(*row), row);
                            const auto first = test.Wait("m_trFirstRwdRoot");
                            const Promise promise{.atFirstStep = IconsIn(first), .vipExpAtOnce = VipExpIn(first)};
                            popup->Close();
                            return promise;
                          }});
  }
  return products;
}

// Each product arrives as its card or popup says: the goods in the purchase's mail, a pass's first day in a mail of
// its own, the battle pass's step reward only when that step is claimed, and the VIP experience at once, which the
// client hears of as the store settles; the box after the purchase speaks of mail only where goods come by mail, and
// of the VIP experience that came. A purchase that the store tells of twice pays once.
TEST_F(StorePromise, EveryProductDeliversWhatItShowsWhereItSays) {
  const auto products = EveryProduct();
  ASSERT_FALSE(products.empty());
  for (const Product& product : products) {
    SCOPED_TRACE(Format("{0} {1}", product.kind, product.rowId));
    Server().game.Edit([](server::Call& call) {
      call.account.mail_list.clear();
      call.account.pass_list.clear();
      call.account.shop_period_list.clear();
    });
    const Promise promise = product.promise(*this);
    const int vipExp = ServerVipExp();
    Buy(product.rowId, product.productId);
    const int gained = ServerVipExp() - vipExp;
    if (promise.vipExpAtOnce) EXPECT_EQ(gained, *promise.vipExpAtOnce);
    WaitUntil([&] { return ClientVipExp() == ServerVipExp(); }, "the VIP experience on the client");

    const auto mails = Mails();
    List<Ref<RwdItemProto>> mailed;
    for (const auto& mail : mails) mailed.insert(mailed.end(), mail->item_list.begin(), mail->item_list.end());
    if (promise.diamondsByMail > 0) {
      std::int64_t diamonds = 0;
      for (const auto& item : mailed) diamonds += IsDiamond(item->rwd_type) ? item->count : 0;
      EXPECT_EQ(diamonds, promise.diamondsByMail);
    }
    if (!promise.byMail.empty()) {
      ASSERT_FALSE(mails.empty());
      const Goods first = AsIcons(mails.front()->item_list);
      EXPECT_TRUE(std::ranges::includes(first, promise.byMail));
    }
    if (!promise.previewByMail.empty()) {
      ASSERT_EQ(mails.size(), 2u);
      EXPECT_TRUE(std::ranges::includes(AsPreviews(mails.front()->item_list), promise.previewByMail));
      EXPECT_TRUE(std::ranges::includes(AsPreviews(mails.back()->item_list), promise.dailyByMail));
    }
    if (!promise.atFirstStep.empty()) {
      EXPECT_TRUE(mails.empty()) << "the premium pass sends no mail";
      EXPECT_EQ(ClaimFirstPremiumStep(product.rowId), promise.atFirstStep);
    }
    const bool mailsGoods = promise.diamondsByMail > 0 || !promise.byMail.empty() || !promise.previewByMail.empty();
    EXPECT_EQ(mails.size(), (mailsGoods ? 1u : 0u) + (promise.dailyByMail.empty() ? 0u : 1u));
    const std::string thanks = KeShopPurchase::ThanksFor(product.rowId, product.productId);
    EXPECT_EQ(thanks.find("mail") != std::string::npos, mailsGoods) << thanks;
    const auto vipAt = thanks.find("VIP EXP +");
    EXPECT_EQ(vipAt == std::string::npos ? 0 : NumberIn(thanks.substr(vipAt)), gained) << thanks;
    const bool promisesSomething = promise.diamondsByMail > 0 || !promise.byMail.empty() ||
                                   !promise.previewByMail.empty() || !promise.atFirstStep.empty();
    EXPECT_TRUE(promisesSomething);
  }
}

}  // namespace
}  // namespace kest
