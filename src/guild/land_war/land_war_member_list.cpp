/*
 * Loads the defenders of one land and draws them as cells, for both the attack list and the
 * defence list. LandWarBattleInfoAsync writes the answer into the shared land-war data, then
 * UpdateDefenseList draws the cells and the count, and OnBattleInfo lets the derived window use
 * the rest. Later changes in the data redraw the kept list without another request. Cells are
 * cloned from one hidden pattern and reused, so a cell may show a different defender after each
 * redraw.
 */
#include "guild/land_war/land_war_member_list.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "battle/party/battle_user_info.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/land_war.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextLife = 2001229;
constexpr int kTextPower = 2002113;
constexpr int kTextRoundLeft = 2000429;
// Of the defenders, those still standing and all.
constexpr int kTextStanding = 9560039;
// Exactly 50 is still green.
constexpr double kRedBelowPercent = 50;
// Where a list keeps the pattern of its cells, unshown.
constexpr std::string_view kCellPatterns = "CellPatterns";

}  // namespace

KEST_REGISTER(KeUILandWarMemberCell, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txName, m_txBp, m_goLock, m_trHpList);
  KEST_OPTIONAL_FIELDS(m_PrevWindow);
  KEST_HANDLERS(OnBtnInfo);
}

std::int64_t KeUILandWarMemberCell::GetMemberIndex() const { return m_DefenseInfo ? m_DefenseInfo->member_idx : 0; }

// The defender must not be null, for its fields are read at once. Cells are reused, so the icon of
// the last defender is given back before a new one is taken.
void KeUILandWarMemberCell::SetMember(Ref<LandWarDefenseProto> defenseInfo, int landId, std::int64_t guildId) {
  m_DefenseInfo = std::move(defenseInfo);
  auto& assets = KeAssetManager::Instance();
  if (m_uiCharIcon) assets.PutAssetChild(m_trIconChar);
  m_uiCharIcon = assets.GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(m_DefenseInfo->portrait_id, m_DefenseInfo->member_idx, false, [] {});
  m_txName->SetText(KeUIUtils::PlayerText(m_DefenseInfo->member_name));
  m_txBp->SetText(GetString(kTextPower, ToNumberString(m_DefenseInfo->battle_point)));
  const auto& dead = KeDataManager::Instance().LandWar->DeadMemberIdxList;
  // Beaten counts from either source: the shared list, or the flag in the defender's own record.
  m_goLock->SetActive(dead.Contains(m_DefenseInfo->member_idx) || m_DefenseInfo->member_dead);
  m_landIdx = landId;
  m_guildIdx = guildId;
  UpdateHP();
}

void KeUILandWarMemberCell::UpdateHP() {
  if (!m_DefenseInfo || !m_trHpList) return;
  double total = 0;
  double left = 0;
  const auto& chars = m_DefenseInfo->defense_char_list;
  for (const auto& life : chars) {
    if (!life) continue;
    total += life->life;
    left += life->life_play;
  }
  // Lives are summed before dividing, so strong characters weigh more: 20 of 100 and 300 of 300
  // make 320 of 400, or 80%. With no total, both labels are hidden.
  const double percent = total > 0 ? left / total * 100 : 0;
  // The text is cut, not rounded, while the colour goes by the exact value: 49.9 reads 49% and is
  // red.
  const std::string text = GetString(kTextLife) + ToNumberString(std::trunc(percent)) + "%";
  for (const auto& [name, shown] : {std::pair{"TextGreen", total > 0 && percent >= kRedBelowPercent},
                                    std::pair{"TextRed", total > 0 && percent < kRedBelowPercent}}) {
    const auto node = m_trHpList->Find(name);
    if (!node) continue;
    node->SetActive(shown);
    if (const auto label = node->Get<Text>()) label->SetText(text);
  }
  const auto slots = m_trHpList->Find("Slots");
  if (!slots) return;
  const auto children = slots->Children();
  for (int i = 0; i < children.Count(); ++i) {
    // Slots beyond the party, or with a null entry, are hidden. Characters beyond the slots still
    // count in the percentage above.
    const auto life = i < chars.Count() ? chars[i] : nullptr;
    children[i]->SetActive(life != nullptr);
    if (!life) continue;
    const auto full = children[i]->Find("Full");
    const auto image = full ? full->Get<Image>() : nullptr;
    if (image) image->SetFillAmount(life->life > 0 ? life->life_play / life->life : 0.0F);
  }
}

Task<> KeUILandWarMemberCell::LandWarPartyInfoAsync() {
  if (!m_DefenseInfo) co_return;
  // Copied before the wait, since the cell may be given another defender before the answer comes.
  // The popup then still shows the one that was asked for.
  const auto defender = m_DefenseInfo;
  const int landIdx = m_landIdx;
  const std::int64_t guildIdx = m_guildIdx;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      m_PrevWindow,
      LandWarPartyInfoReq{.land_idx = landIdx, .guild_idx = guildIdx, .member_idx = defender->member_idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBattleUserInfo>(KeDefine::UI_BATTLEUSER_INFO);
  if (!popup) co_return;
  popup->Init(res->char_list, res->lv, GetNode(), BATTLE_TYPE::GUILD_LANDWAR);
  popup->SetLandWarData(guildIdx, defender->member_idx, landIdx, defender->defense_char_list);
}

KEST_REGISTER(KeUILandWarMemberList, KeUIWindow) { KEST_FIELDS(m_txTime, m_txDefenseCount, m_trDeck); }

// Once in the window's life: a pooled window that listened at each opening would redraw the map as often.
void KeUILandWarMemberList::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // Closing the list by any way redraws the map, so callers need not do it themselves.
  OnCloseAsObservable().Subscribe(this, [this] { RedrawMap(); });
  // The land war's data keeps the records of these defenders, which its pushes patch. Not by Refresh, which asks again.
  KeDataManager::Instance().Events->LandWarChanged.Subscribe(this, [this] {
    if (IsOpened()) RedrawDefenders();
  });
}

void KeUILandWarMemberList::SetRedrawMap(std::function<void()> redraw) { redrawMap = std::move(redraw); }

// Also when no data changed: the player comes back to a map drawn afresh.
void KeUILandWarMemberList::RedrawMap() const {
  if (redrawMap) redrawMap();
}

// With the list emptied, RedrawDefenders does nothing, so a change in the data cannot bring back
// the last land's defenders while the answer is awaited.
void KeUILandWarMemberList::OnSetupView() {
  // Another land's, from the last opening, until this one's answer comes.
  m_defenseList.clear();
  LandWarBattleInfoAsync();
}

Task<> KeUILandWarMemberList::LandWarBattleInfoAsync() {
  // Without a land there is nothing to ask, and a failed request leaves the window as it was.
  if (!m_keLandWarSpot) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, LandWarBattleInfoReq{.land_idx = m_keLandWarSpot->Idx, .guild_idx = m_keLandWarSpot->GuildIdx.Value()});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto& landWar = KeDataManager::Instance().LandWar;
  // The player's own defeat and battle count go into the shared data, where the attack button of a
  // cell checks them. All of it is stored before the window check, so closing the list loses
  // nothing.
  if (res->member_dead) landWar->AddDeadMember(KeDataManager::Instance().User->UserIdx);
  landWar->SetDefenders(res->defense_list);
  landWar->SetUserBattleCount(res->battle_count);
  if (!context.IsValid()) co_return;
  UpdateDefenseList(res->defense_list);
  OnBattleInfo(*res);
}

List<Handle<Node>> KeUILandWarMemberList::ShowCells(int count) {
  // Cells whose nodes are gone are dropped first, or the loops below would touch them.
  std::erase_if(cells, [](Handle<Node> cell) { return !cell; });
  while (cells.Count() < count) {
    const Handle<Node> pattern = CellPattern();
    if (!pattern) break;
    cells.push_back(pattern->Clone(m_trDeck));
  }
  // Surplus cells are hidden, not destroyed: with 8 cells and 5 defenders, the last 3 wait for a
  // longer list.
  for (int index = 0; index < cells.Count(); ++index) cells[index]->SetActive(index < count);
  // Fewer than count come back when no pattern could be built, so the caller must go by the size
  // of this list.
  return {cells.begin(), cells.begin() + std::min(count, cells.Count())};
}

Handle<Node> KeUILandWarMemberList::CellPattern() {
  if (cellPattern) return cellPattern;
  const Handle<Node> keeper = Node::Create(std::string(kCellPatterns), GetNode());
  // The keeper is inactive, so the pattern built under it is not seen; its clones go under
  // m_trDeck.
  keeper->SetActive(false);
  const Ref<Template> source = KeAssetManager::Instance().LoadAsset(EAssetType::UI, CellPath());
  cellPattern = source ? source->BuildPattern(keeper) : nullptr;
  return cellPattern;
}

void KeUILandWarMemberList::UpdateDefenseList(const List<Ref<LandWarDefenseProto>>& defenseList) {
  m_defenseList = defenseList;
  // Nulls go before the cells are counted, so that each cell shown has a defender and the total is
  // right.
  std::erase(m_defenseList, nullptr);
  const List<Handle<Node>> shown = ShowCells(m_defenseList.Count());
  for (int index = 0; index < shown.Count(); ++index) FillCell(shown[index], m_defenseList[index]);
  const auto& landWar = KeDataManager::Instance().LandWar;
  // The time left is written when the list is drawn; no timer here moves it on.
  m_txTime->SetText(GetString(kTextRoundLeft, KeUIUtils::ConvertRemainDateTime(landWar->NextUpdateTime.Value())));
  const int total = m_defenseList.Count();
  const int beaten = static_cast<int>(std::ranges::count_if(m_defenseList, [&](const auto& defender) {
    // One already beaten when the list came counts too, not only those that pushes and battles reported.
    return defender->member_dead || landWar->DeadMemberIdxList.Contains(defender->member_idx);
  }));
  // With 10 defenders and 3 beaten, the text gets 7 and 10. One known as beaten from both sources
  // is counted once.
  m_txDefenseCount->SetText(GetString(kTextStanding, total - beaten, total));
}

void KeUILandWarMemberList::RedrawDefenders() {
  // A copy is passed because UpdateDefenseList overwrites m_defenseList, which would otherwise be
  // its own argument.
  if (!m_defenseList.empty()) UpdateDefenseList(List<Ref<LandWarDefenseProto>>(m_defenseList));
}

}  // namespace kest
