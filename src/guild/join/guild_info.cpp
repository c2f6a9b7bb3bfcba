/*
 * Shows another guild with its members and sends her application to it. Init keeps the guild,
 * fills the card and requests the members, whose reply is filtered, sorted and shown in the scroll
 * view. Applying passes a local check first, then the server's answer decides between a waiting
 * application, an immediate join and a reload for one who already has a guild. The shared
 * IsApplyGuild flag and the application kept on the device must change together here.
 */
#include "guild/join/guild_info.h"

#include <algorithm>

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "guild/guild_reload.h"
#include "guild/join/guild_apply.h"
#include "guild/join/guild_join_item.h"
#include "guild/member/guild_member_item.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr int kPendingElsewhereText = 2000658;
constexpr int kAppliedText = 2000697;
constexpr int kAlreadyMemberText = 2000667;

}  // namespace

KEST_REGISTER(KeUIGuildInfo, KeUIWindow) {
  KEST_FIELDS(m_ScvMember, scvMemberEffect, m_GuildJoin);
  KEST_HANDLERS(OnBtnGuildApply);
}

// The guild must not be null and is stored first, since both the card and the member request read
// it from the field.
void KeUIGuildInfo::Init(Ref<GuildProto> data) {
  m_GuildProto = std::move(data);
  SetGuildInfo();
  GuildMemberListAsync();
}

void KeUIGuildInfo::SetGuildInfo() {
  m_GuildJoin->SetGuildJoinItem(m_GuildProto);
  m_GuildJoin->ShowCancelButton(false);
}

void KeUIGuildInfo::RefreshUI() {
  m_ScvMember->ClearCells();
  GuildMemberListAsync();
}

Task<> KeUIGuildInfo::GuildMemberListAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildMemberListReq{.guild_idx = m_GuildProto->guild_idx});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  m_ListGuildMember = res->guild_list.Where([](const auto& member) { return member != nullptr; });
  // Ascending by the grade's number, so grade 1 stands before grade 3. Members of equal grade come
  // in no guaranteed order.
  std::ranges::sort(m_ListGuildMember, {}, [](const auto& member) { return static_cast<int>(member->member_grade); });
  SetMemberScView();
}

void KeUIGuildInfo::SetMemberScView() {
  if (m_ListGuildMember.empty()) return m_ScvMember->ClearCells();
  // Cells read the list through the window when they are filled, so a new list must be followed by
  // a new SetItems, or the count and the indices no longer match.
  m_ScvMember->SetItems(m_ListGuildMember.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUISGuildMemberItem>()) {
      // Her own guild acts on rows, never the one shown.
      row->SetGuildMemberItem(KeDataManager::Instance().Guild->Idx.Value(), m_ListGuildMember[index]);
    }
  });
  if (scvMemberEffect) scvMemberEffect->Play();
}

void KeUIGuildInfo::OnBtnGuildApply() {
  // An application already open ends the attempt before anything is sent.
  if (KeDataManager::Instance().IsApplyGuild) {
    KeUIUtils::DrawLineMsg(GetString(kPendingElsewhereText));
    return Close();
  }
  GuildApplyAsync();
}

Task<> KeUIGuildInfo::GuildApplyAsync() {
  if (!KeGuildApply::CheckApply(*m_GuildProto)) co_return;
  // Made after the local check, so a refused attempt never counts as asking. It lives in the
  // coroutine's frame, across the wait for the reply and until the coroutine returns; as a
  // temporary it would be gone before the request was sent.
  const KeGuildApply::Asking asking;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildApplyReq{.guild_idx = m_GuildProto->guild_idx});
  // Closes whatever the answer is; only a failed CheckApply leaves the popup open.
  Close();
  KeDataManager& data = KeDataManager::Instance();
  switch (result) {
    case KTResult::KTR_SUCCESS:
      KeUIUtils::DrawLineMsg(GetString(kAppliedText));
      // Zero while the guild decides: one open application at a time.
      if (res->guild_idx == 0) {
        data.IsApplyGuild = true;
        // The flag blocks a second application, while this keeps the guild's number so that she
        // can be told later of being taken in.
        KeGuildApply::Waits(m_GuildProto->guild_idx);
        co_return;
      }
      // She joined at once, so an application kept from before must go, or it could still be taken
      // for one that waits.
      KeGuildApply::Settled();
      data.User->TodayGuildLoginRewarded.Set(res->today_guild_login_reward);
      data.User->LastGuildLeaveAt.Set(KeTime::ConvertToLocalTime(res->guild_leave_date));
      data.UpdateGuildMember(res->guild_member_info);
      KeGuildReload::GuildInfoAsync();
      co_return;
    case KTResult::KTR_GUILD_EXIST_GUILD:
      KeUIUtils::DrawLineMsg(GetString(kAlreadyMemberText));
      KeGuildReload::GuildInfoAsync();
      co_return;
    case KTResult::KTR_GUILD_ALREADY_MEMBER: KeGuildReload::GuildInfoAsync(); co_return;
    default: co_return;
  }
}

}  // namespace kest
