/*
 * Fetches the guild's record of donations, gifts and openings and lists it with the newest entry
 * first. Opening the window sends the request; the answer is stored and handed to
 * UpdateHistoryList, which replaces the rows, and each row formats its own entry through
 * DonateHistoryMessage. The table's maximum sets both the number in the footer and the number of
 * rows.
 */
#include "guild/donate/guild_history.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_donation.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kDateText = 2001319;
constexpr int kDonatedText = 2000950;
constexpr int kDiamondsName = 2000633;
constexpr int kGiftAllText = 2000962;
constexpr int kGiftTargetText = 2000963;
constexpr int kFooterText = 2000952;
constexpr int kRaidOpenedText = 9190075;
constexpr int kPicnicOpenedText = 9190076;
constexpr char kHistoryCell[] = "Guild/GuildDonateHistory_Cell";

// Pads with a leading zero, so 7 reads 07.
std::string TwoDigits(int value) { return Format("{0:00}", value); }

}  // namespace

std::string DonateHistoryMessage(const GuildDonateGiftHistoryProto& entry) {
  // A lambda, so that the item's name is looked up just for the two kinds of gift; the other
  // entries don't use their item fields here.
  const auto item = [&] { return KeUIUtils::GetItemName(entry.item_type, entry.item_id); };
  switch (entry.history_type) {
    case GuildDonateGiftHistoryType::Donate:
      return GetString(kDonatedText, GetString(kDiamondsName), entry.guild_crystal);
    case GuildDonateGiftHistoryType::GiftAll: return GetString(kGiftAllText, item(), entry.item_count);
    case GuildDonateGiftHistoryType::GiftTarget: {
      std::string names;
      // Each name is followed by a space, the last one included.
      for (const auto& name : entry.target_member_list) names += KeUIUtils::PlayerText(name) + " ";
      return GetString(kGiftTargetText, names, item(), entry.item_count);
    }
    case GuildDonateGiftHistoryType::RaidOpened: return GetString(kRaidOpenedText, entry.guild_point);
    case GuildDonateGiftHistoryType::PicnicOpened: return GetString(kPicnicOpenedText, entry.guild_point);
    // A type without a text here gives an empty message; its row still shows the date and the
    // name.
    default: return {};
  }
}

KEST_REGISTER(KeUISGuildDonateHistory, KeAssetUI) { KEST_FIELDS(m_trIconChar, m_txDateTime, m_txName, m_txMsg); }

void KeUISGuildDonateHistory::Init(Handle<KeUIWindow> owner, Ref<GuildDonateGiftHistoryProto> donateInfo) {
  // Rows can be set up more than once, so the icon of the previous entry is given back before a
  // new one is fetched.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  m_Owner = owner;
  m_DonateInfo = std::move(donateInfo);
  // Read through the member, because the parameter has been moved from. Holding the reference also
  // keeps the entry alive as long as the row needs it.
  const GuildDonateGiftHistoryProto& entry = *m_DonateInfo;
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(entry.portrait_id, 0, true);
  m_iBattleDateTime = entry.action_at;
  const DateTime at = KeTime::ConvertToLocalTime(double(entry.action_at));
  m_txDateTime->SetText(
      GetString(kDateText, TwoDigits(at.Month()), TwoDigits(at.Day()), TwoDigits(at.Hour()), TwoDigits(at.Minute())));
  m_txName->SetText(KeUIUtils::PlayerText(entry.user_name));
  m_txMsg->SetText(DonateHistoryMessage(entry));
}

KEST_REGISTER(KeUIGuildMsg, KeUIWindow) { KEST_FIELDS(m_trMsgRoot, m_txFooterMsg, trEmpty); }

void KeUIGuildMsg::Init() {
  // The same limit that UpdateHistoryList applies, so the footer and the list agree.
  m_txFooterMsg->SetText(GetString(kFooterText, KeTableManager::Instance().GameConstant()->GuildDonateHistoryMax));
}

// The empty note waits for the answer, so an open window never claims a history it has not been told.
void KeUIGuildMsg::OnSetupView() {
  trEmpty->SetActive(false);
  GuildDonateGiftHistoryAsync();
}

Task<> KeUIGuildMsg::GuildDonateGiftHistoryAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildDonateGiftHistoryReq{});
  // A failed request leaves the list and the hidden empty note as they are. The validity check has
  // to come before any member is used, as the window may have closed during the wait.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  donateHistoryInfo = res->donate_gift_history_list;
  UpdateHistoryList(donateHistoryInfo);
}

void KeUIGuildMsg::UpdateHistoryList(List<Ref<GuildDonateGiftHistoryProto>> list) {
  KeAssetManager& assets = KeAssetManager::Instance();
  // Clears the rows of an earlier answer first; otherwise the new ones would be added below them.
  assets.PutAssetChild(m_trMsgRoot);
  // Must precede the sort, which reads action_at through every entry.
  std::erase(list, nullptr);
  // Newest first, so the cut below drops the oldest: of 120 entries with a maximum of 100, the 20
  // oldest are left out. Entries with equal times have no fixed order among themselves.
  std::ranges::sort(list, std::greater{}, [](const auto& entry) { return entry->action_at; });
  const int shown = std::min(list.Count(), KeTableManager::Instance().GameConstant()->GuildDonateHistoryMax);
  for (int i = 0; i < shown; ++i) {
    const auto row = assets.GetAsset<KeUISGuildDonateHistory>(EAssetType::UI, kHistoryCell, m_trMsgRoot);
    if (row) row->Init(this, list[i]);
  }
  // Decided by the number of entries rather than of rows created, so a row that could not be
  // loaded does not bring up the empty note.
  trEmpty->SetActive(shown == 0);
}

}  // namespace kest
