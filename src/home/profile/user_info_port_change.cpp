/*
 * Lets the player pick a profile portrait from a filtered list and sends the pick to the server.
 * FilterBy drives what is listed: a change restyles the filter button and rebuilds
 * m_filterPortraitList, from which the cells are bound by index. A tap only moves the local
 * selection. The request goes out from the change button, and the user's data is written once the
 * server reports success.
 */
#include "home/profile/user_info_port_change.h"

#include <algorithm>

#include "character/collection/list_options.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/options/option_data.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/core/user.h"
#include "tables/catalogue/character_tables.h"
#include "ui/effects/style_pack.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Any type but the main character's is locked when no owned sub character has the portrait's
// character id, so an empty SubChars locks them all.
bool IsLocked(const Ref<KeTablePortraitData>& portrait, const KeTableCharacterData& character) {
  if (character.Type == CharType::CT_CHAR_MAIN) return KeUIUtils::IsLockCharMain(portrait);
  return std::ranges::none_of(Data().SubChars,
                              [&](const Ref<KeCharData>& owned) { return owned->CharId == portrait->Char; });
}

}  // namespace

KEST_REGISTER(KeUIUserInfoPortChange, KeUIWindow) {
  KEST_FIELDS(m_ScvIconChar, styleFilterBy);
  KEST_HANDLERS(OnBtnFilterBy, OnBtnChangePortrait);
}

KeUIUserInfoPortChange::KeUIUserInfoPortChange() : FilterBy(ECharacterFilterBy::All) {}
KeUIUserInfoPortChange::~KeUIUserInfoPortChange() = default;

void KeUIUserInfoPortChange::OnSetupView() {
  const auto subscriptions = PrepareSubscription(this);
  if (!subscriptions) return;
  FilterBy.Set(ECharacterFilterBy::All);
  FilterBy
      .Subscribe(this,
                 [this](ECharacterFilterBy flags) { styleFilterBy->Apply(flags == ECharacterFilterBy::All ? 0 : 1); })
      .AddTo(*subscriptions);
  // The first value is skipped because it is the current one, not a change; the list is built
  // below, once the selection is known.
  FilterBy.AsObservable().Skip(1).Subscribe(this, [this] { ResetList(); }).AddTo(*subscriptions);
  // Must come before ResetList, as the cells compare their portrait with this id to show the
  // selection.
  selectPortraitId = Data().User->PortraitId.Value();
  ResetList();
}

void KeUIUserInfoPortChange::ResetList() {
  FliterList();
  if (m_filterPortraitList.empty()) return m_ScvIconChar->ClearCells();
  m_ScvIconChar->SetItems(m_filterPortraitList.Count(),
                          [this](int index, Handle<Node> cell) { OnUpdateChar(index, cell); });
}

void KeUIUserInfoPortChange::FliterList() {
  const ECharacterFilterBy flags = FilterBy.Value();
  m_filterPortraitList =
      Tables().Portrait().FindAll([&](const auto& row) { return KeUtils::IsMatchingFilter(row->Char, flags); });
}

void KeUIUserInfoPortChange::OnUpdateChar(int index, Handle<Node> cell) {
  const auto icon = cell->Get<KeUISIconUser>();
  if (!icon) return;
  const auto portrait = m_filterPortraitList[index];
  const auto character = Tables().Character()[portrait->Char];
  if (!character) return KeDebug::LogWarning(Format("KeTableChar id {0} not found.", portrait->Char));
  icon->SetIconUser(portrait->Id, 0, true);
  icon->SetOnClick(Guarded([this, icon] { OnBtnUIChar(icon); }));
  icon->SetLockIconActive(IsLocked(portrait, *character));
  icon->IsUICharSelectById(selectPortraitId);
}

void KeUIUserInfoPortChange::OnBtnUIChar(Handle<KeUISIconUser> icon) {
  if (!icon) return;
  // The id is remembered, not the cell, so the pick outlives a filter change and OnUpdateChar can
  // mark it again.
  selectPortraitId = icon->PortraitId;
  m_ScvIconChar->RefreshCells();
}

void KeUIUserInfoPortChange::OnBtnFilterBy() {
  const auto filter = KeUIManager::Instance().OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this);
  if (filter) filter->Init(FilterBy.Value(), Guarded([this](ECharacterFilterBy flags) { FilterBy.Set(flags); }));
}

void KeUIUserInfoPortChange::OnBtnChangePortrait() {
  if (selectPortraitId != Data().User->PortraitId.Value()) ChangePortraitAsync();
}

Task<> KeUIUserInfoPortChange::ChangePortraitAsync() {
  // Copied before the wait: another portrait may be tapped meanwhile, and the id stored on success
  // must be the one that was sent.
  const int portraitId = selectPortraitId;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, PortraitUpdateReq{portraitId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Stored even if the window has closed in the meantime, since the server has already accepted
  // it; only Close needs a valid context.
  Data().User->PortraitId.Set(portraitId);
  if (context.IsValid()) Close();
}

}  // namespace kest
