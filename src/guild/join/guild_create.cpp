/*
 * Founds a guild under a typed name, paid for in diamonds. Setup shows the cost and the name
 * length limits from the game constants. The button checks the name, then the diamonds, and passes
 * the name to a coroutine that asks the server. A successful reply is written into the shared
 * user, guild and member data before the popup closes and the guild is loaded again.
 */
#include "guild/join/guild_create.h"

#include "core/time/time.h"
#include "core/utils/input_utils.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/input_field.h"
#include "guild/guild_reload.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr int kLengthRuleText = 2000634;
constexpr int kFewDiamondsText = 2000182;
constexpr int kAlreadyMemberText = 2000667;

// Closes the popup and shows the guild she now belongs to.
Task<> ReloadAfter(Handle<KeUIWindow> popup) {
  if (popup) popup->Close();
  co_await KeGuildReload::GuildInfoAsync();
}

}  // namespace

KEST_REGISTER(KeUIGuildCreate, KeUIWindow) {
  KEST_FIELDS(m_txCnt, m_Input, txtDesc);
  KEST_HANDLERS(OnBtnCreate);
}

void KeUIGuildCreate::OnSetupView() {
  const auto& constants = *KeTableManager::Instance().GameConstant();
  m_txCnt->SetText(ToNumberString(constants.GuildCreateDia));
  m_Input->SetText("");
  // Cleared first, so that setting up the same window twice leaves one subscriber instead of two.
  m_Input->onEndEdit.Clear();
  m_Input->onEndEdit.Subscribe(this, [this](const std::string& text) { OnEndInput(text); });
  txtDesc->SetText(GetString(kLengthRuleText, constants.NameLenMin, constants.NameLenMax));
}

// Only for the message that a failed check shows.
void KeUIGuildCreate::OnEndInput(const std::string& text) { KeInputUtils::CheckInput(text, EInputRule::GuildName); }

void KeUIGuildCreate::OnBtnCreate() {
  const std::string name = m_Input->GetText();
  // Trimming serves the blank test alone: a name of three spaces stops here without a message,
  // while a name with a leading space goes on to the check and the request with that space.
  if (Trim(name).empty()) return;
  // Asked again here because OnEndInput drops its result and so cannot hold the button back.
  if (!KeInputUtils::CheckInput(name, EInputRule::GuildName)) return;
  if (!KeUIUtils::ReqCheckUserDiamondTotal(KeTableManager::Instance().GameConstant()->GuildCreateDia)) {
    return KeUIUtils::DrawLineMsg(GetString(kFewDiamondsText));
  }
  GuildCreateAsync(name);
}

Task<> KeUIGuildCreate::GuildCreateAsync(std::string name) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildCreateReq{.guild_name = name});
  // The server knows of a membership that this screen does not, so the guild is loaded as after a
  // success. Other failures leave the popup open with the name still in it.
  if (result == KTResult::KTR_GUILD_EXIST_GUILD) {
    KeUIUtils::DrawLineMsg(GetString(kAlreadyMemberText));
    co_return co_await ReloadAfter(this);
  }
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeDataManager& data = KeDataManager::Instance();
  KeUserDataChangeset::New(res->change_list)->Apply();
  data.User->TodayGuildLoginRewarded.Set(res->today_guild_login_reward);
  data.User->LastGuildLeaveAt.Set(KeTime::ConvertToLocalTime(res->guild_leave_date));
  data.UpdateGuild(res->guild_info);
  data.UpdateGuildMember(res->guild_member_info);
  // Not awaited: the chat channel is subscribed without waiting for the guild's reload to end.
  ReloadAfter(this);
  KeChatManager::Instance().SubscribeChannel(ChatMessageType::GuildChat);
}

}  // namespace kest
