/*
 * Runs the guild tab of a player without a guild, switching between a main panel and one framed
 * panel for search, her application or the ranking. Each button starts a request, and its reply
 * fills a list and picks the panel. Search results and her own application share one scroll view
 * and one list, and m_bSearch tells which of the two they hold. It has to be set before the list
 * is filled, because it decides on the cancel button and on whether a refresh asks the server
 * again.
 */
#include "guild/join/guild_join.h"

#include <charconv>

#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/input_utils.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/input_field.h"
#include "guild/hall/guild_main.h"
#include "guild/join/guild_create.h"
#include "guild/join/guild_join_item.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kNothingFoundText = 2000659;
constexpr int kNoApplicationText = 2001650;

// Fills a list, or clears it when there is nothing to show.
template <class Cell, class Row, class Fill>
void FillList(Handle<KeUIScView> view, Handle<LayoutGroupEffect> effect, const List<Row>& rows, Fill fill) {
  // An empty list clears the old cells and plays no effect.
  if (rows.empty()) return view->ClearCells();
  // The rows are captured by value, so a cell filled later still finds its row after the member
  // list has been replaced.
  view->SetItems(rows.Count(), [rows, fill](int index, Handle<Node> cell) {
    if (const auto item = cell->Get<Cell>()) fill(*item, rows[index]);
  });
  if (effect) effect->Play();
}

// False for an empty text, and for signs and spaces: "120" is a number, "-120" and "12 " are not.
bool IsDigitsOnly(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

KEST_REGISTER(KeUISGuildJoin, KeAssetUI) {
  KEST_FIELDS(m_goMain, m_ScvMember, scvMemberEffect, m_ScvRecommendGuild, scvRecommendGuildEffect, goSearch, goJoin,
              goRank, goDesc, scvRank, scvRankEffect, m_ISearchField);
  KEST_HANDLERS(OnBtnCreate, OnBtnGuildSearch, OnBtnApply, OnBtnRank, OnBtnClose);
}

void KeUISGuildJoin::Init() {
  ShowMain();
  // Hidden until the reply comes; SetRecommendGuildList shows it again. If the request fails, it
  // stays hidden.
  m_ScvRecommendGuild->SetActive(false);
  GuildRecommendAsync();
  m_ISearchField->SetText("");
}

void KeUISGuildJoin::ShowMain() {
  m_goMain->SetActive(true);
  for (const auto& node : {goDesc, goSearch, goJoin, goRank}) node->SetActive(false);
  m_ScvMember->SetActive(false);
}

// Everything but the main panel shows with the frame, one header at a time.
void KeUISGuildJoin::ShowPanel(Handle<Node> header) {
  m_goMain->SetActive(false);
  goDesc->SetActive(true);
  // Exactly the node passed in is switched on, so the header must be one of these three.
  for (const auto& node : {goSearch, goJoin, goRank}) node->SetActive(node == header);
  // Search and application use this list; the ranking has its own under its header.
  m_ScvMember->SetActive(header != goRank);
}

Task<> KeUISGuildJoin::GuildRecommendAsync() {
  const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(hall, GuildRecommendReq{});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // The reply goes through the hall instead of straight into this tab, and is dropped when no hall
  // lies above this node.
  if (hall) hall->SetRecommendGuildList(res->guild_list);
}

void KeUISGuildJoin::SetRecommendGuildList(const List<Ref<GuildProto>>& list) {
  m_ListRecommendGuild = list.Where([](const auto& guild) { return guild != nullptr; });
  m_ScvRecommendGuild->SetActive(true);
  FillList<KeUISGuildRankItem>(
      m_ScvRecommendGuild, scvRecommendGuildEffect, m_ListRecommendGuild,
      [](KeUISGuildRankItem& cell, const Ref<GuildProto>& guild) { cell.SetGuildJoinItem(guild); });
}

void KeUISGuildJoin::OnBtnGuildSearch() {
  const std::string text = m_ISearchField->GetText();
  if (Trim(text).empty()) return KeUIUtils::DrawLineMsg(GetString(kNothingFoundText));
  // The text is tested as typed, not trimmed: "120" searches by number, while "120 " goes on to
  // the name check.
  if (IsDigitsOnly(text)) {
    // A number too long for a guild's sends nothing.
    std::int64_t idx = 0;
    // Leading zeros vanish, so "007" looks for guild 7. Twenty nines exceed 64 bits and give an
    // error, which ends the search without a message.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), idx);
    if (error != std::errc{} || end != text.data() + text.size()) return;
    GuildSearchAsync(GuildSearchReq{.guild_idx = idx});
    return;
  }
  if (!KeInputUtils::CheckInput(text, EInputRule::GuildSearch)) return;
  GuildSearchAsync(GuildSearchReq{.guild_name = text});
}

Task<> KeUISGuildJoin::GuildSearchAsync(GuildSearchReq request) {
  const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(hall, request);
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (res->guild_list.empty()) co_return KeUIUtils::DrawLineMsg(GetString(kNothingFoundText));
  if (hall && context.IsValid()) hall->SetSearchGuildList(res->guild_list);
}

void KeUISGuildJoin::SetSearchGuildList(const List<Ref<GuildProto>>& list) {
  // Set before FillGuildList reads it, so that results carry no cancel button.
  m_bSearch = true;
  m_ListGuild = list.Where([](const auto& guild) { return guild != nullptr; });
  ShowPanel(goSearch);
  FillGuildList();
}

void KeUISGuildJoin::FillGuildList() {
  const bool isOwn = !m_bSearch;
  FillList<KeUISGuildJoinItem>(m_ScvMember, scvMemberEffect, m_ListGuild,
                               [isOwn](KeUISGuildJoinItem& cell, const Ref<GuildProto>& guild) {
                                 // Other guilds' rows hide the button and open on a tap; her own
                                 // application shows it, which also stops the row from opening.
                                 cell.ShowCancelButton(isOwn);
                                 cell.SetGuildJoinItem(guild);
                               });
}

void KeUISGuildJoin::OnBtnApply() {
  // Emptied before the request, so that old search results do not stand there while the reply is
  // awaited.
  m_ScvMember->ClearCells();
  GuildApplyInfoAsync();
}

Task<> KeUISGuildJoin::GuildApplyInfoAsync() {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, GuildApplyInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeDataManager& data = KeDataManager::Instance();
  // Stored before the check of the window: the flag belongs to the shared data and must be right
  // even if the tab has closed meanwhile. A missing guild in a successful reply means that no
  // application is open.
  data.IsApplyGuild = res->apply_guild != nullptr;
  if (!res->apply_guild) co_return KeUIUtils::DrawLineMsg(GetString(kNoApplicationText));
  if (!context.IsValid()) co_return;
  data.UserExperienceEvent("group", "");
  SetApplyGuild(res->apply_guild);
}

void KeUISGuildJoin::SetApplyGuild(Ref<GuildProto> guild) {
  m_ListGuild = {std::move(guild)};
  m_bSearch = false;
  ShowPanel(goJoin);
  FillGuildList();
}

void KeUISGuildJoin::OnBtnRank() {
  scvRank->ClearCells();
  GuildRankingAsync();
}

Task<> KeUISGuildJoin::GuildRankingAsync() {
  const auto hall = GetNode()->GetInParents<KeUIGuildMain>(KeUIGuildMain::PartKey());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(hall, GuildRankingInfoReq{GuildRankingType::GRT_LEVEL});
  // This one refusal refreshes the hall; other failures leave the panel as it was.
  if (result == KTResult::KTR_GUILD_NOT_LEADER && context.IsValid()) co_return hall->Refresh();
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  guildRanks = res->ranking_list.Where([](const auto& row) { return row != nullptr; });
  ShowPanel(goRank);
  FillList<KeUISGuildRankItem>(
      scvRank, scvRankEffect, guildRanks,
      [](KeUISGuildRankItem& cell, const Ref<GuildRankingProto>& row) { cell.SetGuildRank(row, false); });
}

void KeUISGuildJoin::OnBtnCreate() {
  const KeUIWindowRef hall = KeUIManager::Instance().WindowOf<KeUIGuildMain>();
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGuildCreate>(KeDefine::UI_GUILD_CREATE, hall);
  static_cast<void>(popup);
}

void KeUISGuildJoin::OnBtnClose() {
  // Closing takes two steps: from a framed panel back to the main one, and from there to the home
  // state.
  if (m_goMain->IsActive()) {
    if (const auto states = KeGameStateManager::Existing()) states->ChangeState(EGameState::Home);
    return;
  }
  ShowMain();
}

// Always reported as handled, since OnBtnClose has already done what going back means here.
bool KeUISGuildJoin::ProcessSelfBackNavigation() {
  OnBtnClose();
  return true;
}

void KeUISGuildJoin::SetGuildJoin() {
  // The list is active under search and application alike, so both tests are needed: without the
  // second, a refresh would replace her search results with her application.
  if (!m_ScvMember->IsActive() || m_bSearch) return;
  m_ScvMember->ClearCells();
  GuildApplyInfoAsync();
}

}  // namespace kest
