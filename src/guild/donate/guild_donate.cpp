/*
 * Lets the player choose a number of donations, shows their cost and rewards, and sends them after
 * a confirmation. The count is the one piece of state: CheckCount changes it and UpdateCount
 * redraws everything derived from it. The donate button checks the balance again, opens the alert,
 * and its confirmation starts the request, whose answer is applied to the user and guild data
 * before the labels are refreshed.
 */
#include "guild/donate/guild_donate.h"

#include <limits>

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "guild/guild_reload.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_donation.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/balance.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kEnoughText = 2000406;
constexpr int kShortText = 2001438;
constexpr int kFewDiamondsText = 2000677;
constexpr int kDoneTitle = 2000094;
constexpr int kDonatedText = 2000950;
constexpr int kDiamondsName = 2000633;
constexpr int kAskText = 2000951;
constexpr int kUnitText = 2000997;

const KeTableGameConstData& GameConstants() { return *KeTableManager::Instance().GameConstant(); }

// What the wire can carry as a donation's diamonds.
constexpr std::int64_t kMostDiamonds = std::numeric_limits<int>::max();

}  // namespace

KEST_REGISTER(KeUIGuildDonate, KeUIWindow) {
  KEST_FIELDS(m_txGuildPoint, m_txGuildExp, m_txRequireDiaCount, m_txDonateCount);
  KEST_OPTIONAL_FIELDS(scCountControl, m_txDonateUnit, m_goPaidOnly);
  KEST_HANDLERS(OnBtnDonate);
}

void KeUIGuildDonate::Init() {
  // Rewards of a single donation; UpdateCount writes the same two labels for the whole count.
  m_txGuildPoint->SetText(std::to_string(GameConstants().GuildDonateRwdGuildPoint));
  m_txGuildExp->SetText(std::to_string(GameConstants().GuildDonateRwdGuildExp));
  if (m_txDonateUnit) m_txDonateUnit->SetText(GetString(kUnitText, ToNumberString(GameConstants().GuildDonateDia)));
}

void KeUIGuildDonate::OnSetupView() {
  UpdateCount();
  if (scCountControl) scCountControl->SetAction(Guarded([this](int step) { CheckCount(step); }));
}

// Widened before multiplying: 50,000 donations at 50,000 each make 2.5 billion, which is more than
// a 32-bit int holds.
std::int64_t KeUIGuildDonate::Cost() const { return std::int64_t{m_iDonateCount} * GameConstants().GuildDonateDia; }

void KeUIGuildDonate::UpdateCount() {
  const std::int64_t cost = Cost();
  m_txDonateCount->SetText(ToNumberString(m_iDonateCount));
  const int owned = KeDataManager::Instance().User->DiaPaid.Value();
  // Compares with the price of one donation, not with the cost of the chosen count.
  SetActiveIfAny(m_goPaidOnly, owned < GameConstants().GuildDonateDia);
  m_txRequireDiaCount->SetText(GetString(KeUIUtils::ReqCheckUserDiamondPaid(cost) ? kEnoughText : kShortText,
                                         ToNumberString(owned), ToNumberString(cost)));
  m_txGuildPoint->SetText(std::to_string(std::int64_t{GameConstants().GuildDonateRwdGuildPoint} * m_iDonateCount));
  m_txGuildExp->SetText(std::to_string(std::int64_t{GameConstants().GuildDonateRwdGuildExp} * m_iDonateCount));
}

void KeUIGuildDonate::CheckCount(int step) {
  const int price = GameConstants().GuildDonateDia;
  // Steps of zero or less need no balance check and stop at 0.
  if (step < 1) {
    m_iDonateCount = std::max(m_iDonateCount + step, 0);
  } else if (KeUIUtils::ReqCheckUserDiamondPaid((std::int64_t{m_iDonateCount} + step) * price)) {
    m_iDonateCount += step;
  } else {
    // Falls back to the most that the balance allows: with 250 diamonds at 100 each, a step of 10
    // from 1 ends at 2, with a message. A price of 0 would divide by zero, so it gives 0.
    m_iDonateCount = price > 0 ? KeDataManager::Instance().User->DiaPaid.Value() / price : 0;
    KeUIUtils::DrawLineMsg(GetString(kFewDiamondsText));
  }
  UpdateCount();
}

void KeUIGuildDonate::OnBtnDonate() {
  if (m_iDonateCount <= 0) return;
  const std::int64_t cost = Cost();
  // The count outlives a closing of the window while the balance may shrink, so a count that was
  // affordable when chosen is checked again.
  if (!KeUIUtils::ReqCheckUserDiamondPaid(cost) || cost > kMostDiamonds) {
    return KeUIUtils::DrawLineMsg(GetString(kFewDiamondsText));
  }
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kAskText));
  alert->SetCost(CostType::DiaPaidOnly, cost);
  alert->SetOnConfirm(Guarded([this] { GuildDonateAsync(); }));
}

Task<> KeUIGuildDonate::GuildDonateAsync() {
  // Copied before the wait, since the count can change until the answer arrives; the closing
  // message must name the amount that was sent.
  const int count = m_iDonateCount;
  // The narrowing relies on the limit that OnBtnDonate applies to the cost.
  const auto dia = static_cast<int>(Cost());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildDonateReq{.donate_count = count, .dia = dia});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied before UpdateCount, which reads the balance from the user data.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (changes->HasPlusDelta) changes->DrawPlusDeltaMessages(true);
  KeUserDataChangeset::New(res->guild_change_list)->Add(res->guild_member_change_list)->Apply();
  // The window may be gone after the wait, so its labels are touched only here, behind the check.
  // The data changes and the closing message do not depend on it.
  if (context.IsValid()) UpdateCount();
  // A new level of the guild is told in the same box, where a line beneath it would pass unseen.
  std::string text = GetString(kDonatedText, GetString(kDiamondsName), ToNumberString(dia));
  // From this second wait on, only local values are used, so the message also appears when the
  // window has closed meanwhile.
  const std::string newLevel = KeGuildReload::NewLevelText(co_await KeGuildReload::FollowGrowthAsync());
  if (!newLevel.empty()) text += "\n" + newLevel;
  KeUIUtils::DrawMessageBox(GetString(kDoneTitle), text, EMessageBox::Ok);
}

}  // namespace kest
