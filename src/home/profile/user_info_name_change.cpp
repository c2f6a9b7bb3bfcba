/*
 * Checks a new name, shows its price and sends the rename for the player, her daughter or her
 * guild. Init sets the kind of name first, and nearly everything after it branches on that. The
 * button handler checks the text again, then sends a guild rename directly if the balance allows,
 * or puts a purchase alert before a personal one. Each request applies the returned changes and
 * sets the new name in the shared data, whether or not the popup is still there, and closes it
 * only if it is.
 */
#include "home/profile/user_info_name_change.h"

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/guild/guild_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "guild/donate/guild_donate.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/user.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kLengthRuleText = 2001024;
constexpr int kDiaDescText = 2001033;
constexpr int kGuildCrystalDescText = 2004070;
constexpr int kTicketCountText = 2001039;
constexpr int kUseTicketText = 2001026;
constexpr int kNoticeTitle = 2000094;
constexpr int kFewCrystalsText = 2000961;
constexpr int kRenamedTitle = 2000163;
constexpr int kGuildRenamedText = 2004071;

using ENameType = KeUIUserInfoNameChange::ENameType;

// Whatever is not UserName gets the daughter's ticket, so callers must rule out GuildName first,
// as Init does.
ItemMatType TicketType(ENameType type) {
  return type == ENameType::UserName ? ItemMatType::CHANGE_NAME_USER : ItemMatType::CHANGE_NAME_CHAR_MAIN;
}

}  // namespace

KEST_REGISTER(KeUIUserInfoNameChange, KeUIWindow) {
  KEST_FIELDS(m_inputName, m_goIsAleadyExist, m_goIsShort, m_goIsAllNumber, m_goIsCharRegex, m_goIsBanText, m_TextBan,
              txtDesc, m_goIsTicket, m_imgTicketIcon, m_txTicketCount, m_goIsDia, m_goDia, m_goGuildDia, m_txDiaCount,
              m_txDiaDesc);
  KEST_HANDLERS(OnBtnChangeName);
}

// The order matters: the kind is read by all the steps below, InitUI clears the name that UpdateUI
// then fills in, and the ticket id must be known before UpdateBtnStatue picks the price.
void KeUIUserInfoNameChange::Init(ENameType eNameType) {
  m_ENameType = eNameType;
  InitUI();
  // Zero stands for no ticket. It is reset so that a guild rename cannot keep the id from an
  // earlier personal one.
  m_iItemMatId = 0;
  if (m_ENameType != ENameType::GuildName) {
    const auto tickets =
        Tables().ItemMat().FindAll([&](const auto& row) { return row->Type == TicketType(m_ENameType); });
    // If several rows share the ticket type, the last one found is used.
    if (!tickets.empty()) m_iItemMatId = tickets.back()->Id;
  }
  UpdateUI();
  UpdateBtnStatue();
  Options = EUIWindowOption::ExclusiveInLayer;
}

// Also runs after each edit, to wipe the markers of the previous attempt. It empties m_stName as
// well, which stays empty until the button handler accepts a text.
void KeUIUserInfoNameChange::InitUI() {
  m_stName.clear();
  for (const auto& marker : {m_goIsAleadyExist, m_goIsShort, m_goIsAllNumber, m_goIsCharRegex, m_goIsBanText}) {
    marker->SetActive(false);
  }
  m_TextBan->SetText("");
  const bool isGuild = m_ENameType == ENameType::GuildName;
  m_goGuildDia->SetActive(isGuild);
  m_goDia->SetActive(!isGuild);
}

void KeUIUserInfoNameChange::UpdateUI() {
  m_stName = CurrentName();
  m_inputName->SetTextSilently(m_stName);
  // Init can run again on the same window, and a handler left from before would make each edit
  // count twice.
  m_inputName->onEndEdit.Clear();
  m_inputName->onEndEdit.Subscribe(this, [this](const std::string& text) { OnInputName(text); });
  const auto constants = Tables().GameConstant();
  txtDesc->SetText(GetString(kLengthRuleText, constants->NameLenMin, constants->NameLenMax));
  m_txDiaDesc->SetText(GetString(m_ENameType == ENameType::GuildName ? kGuildCrystalDescText : kDiaDescText));
}

// Shows exactly one of the two prices: the ticket with its count while one is held, otherwise the
// diamond cost for this kind of name.
void KeUIUserInfoNameChange::UpdateBtnStatue() {
  m_goIsTicket->SetActive(false);
  m_goIsDia->SetActive(false);
  if (HasTicket()) {
    m_goIsTicket->SetActive(true);
    // The row is there whenever HasTicket holds, because the id was taken from this same table.
    KeUIUtils::SetTableIconImage(Tables().ItemMat()[m_iItemMatId]->Icon, m_imgTicketIcon);
    m_txTicketCount->SetText(GetString(kTicketCountText, Data().Material->GetCount(m_iItemMatId)));
    return;
  }
  m_goIsDia->SetActive(true);
  const auto constants = Tables().GameConstant();
  m_txDiaCount->SetText(ToNumberString(m_ENameType == ENameType::GuildName ? constants->GuildNameChangeDiaCost
                                                                           : constants->NameChangeDiaCost));
}

// The player's and the daughter's names share one rule; only the guild's differs.
EInputRule KeUIUserInfoNameChange::GetInputRule() const {
  return m_ENameType == ENameType::GuildName ? EInputRule::GuildName : EInputRule::DaughterName;
}

std::string KeUIUserInfoNameChange::CurrentName() const {
  switch (m_ENameType) {
    case ENameType::UserName: return Data().User->Name.Value();
    case ENameType::DaughterName: return Data().User->DaughterName.Value();
    case ENameType::GuildName: return Data().Guild->Name.Value();
  }
  return {};
}

// The zero test comes first, so the material count is not asked for without a ticket id. Guild
// renames thus never have a ticket.
bool KeUIUserInfoNameChange::HasTicket() const {
  return m_iItemMatId != 0 && KeUIUtils::ReqCheckItemMatCount(m_iItemMatId, 1);
}

// Old markers go before the new check. The result is not used here, since the button handler
// checks the text again before anything is sent.
void KeUIUserInfoNameChange::OnInputName(std::string inputText) {
  InitUI();
  KeInputUtils::CheckInput(inputText, GetInputRule());
}

void KeUIUserInfoNameChange::OnBtnChangeName() {
  const std::string text = m_inputName->GetText();
  if (!KeInputUtils::CheckInput(text, GetInputRule())) return;
  m_stName = text;
  // Confirming the present name ends here, before any price is asked.
  if (m_stName == CurrentName()) return;
  if (m_ENameType == ENameType::GuildName) return ChangeNameGuild();
  ChangeNamePersonal();
}

// Sends without a purchase alert when the guild's balance covers the cost; otherwise it offers the
// way to the donation popup.
void KeUIUserInfoNameChange::ChangeNameGuild() {
  if (KeUIUtils::ReqCheckGuildDiamondTotal(Tables().GameConstant()->GuildNameChangeDiaCost)) {
    ChangeNameGuildAsync(m_stName);
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kNoticeTitle), GetString(kFewCrystalsText), EMessageBox::Ok_Cancel, [] {
    if (const auto donate = KeUIManager::Instance().OpenPopup<KeUIGuildDonate>(KeDefine::UI_GUILD_DONATE))
      donate->Init();
  });
}

void KeUIUserInfoNameChange::ChangeNamePersonal() {
  const auto alert =
      KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT, nullptr, EUIOpenType::PopUp);
  if (!alert) return;
  const bool isUser = m_ENameType == ENameType::UserName;
  // The name is copied into the callback, because a further edit would clear m_stName through
  // InitUI while the alert is open.
  alert->SetOnConfirm(
      Guarded([this, isUser, name = m_stName] { isUser ? ChangeNameUserAsync(name) : ChangeNameDaughterAsync(name); }));
  // A ticket goes before diamonds: one ticket is the whole price if any is held.
  if (HasTicket()) {
    alert->SetText(GetString(kUseTicketText));
    alert->SetCost(CostType::Material, 1, m_iItemMatId);
    return;
  }
  alert->SetCost(CostType::DiaFreeFirst, Tables().GameConstant()->NameChangeDiaCost);
}

Task<> KeUIUserInfoNameChange::ChangeNameUserAsync(std::string stName) {
  // HasTicket is asked anew as the request is built, so use_ticket follows the count at that
  // moment. The general error popup is skipped because failures are handled below.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, UserNameUpdateReq{.name = stName, .use_ticket = HasTicket()}, /*skipFallbackErrorPopup=*/true);
  if (result == KTResult::KTR_SUCCESS) {
    KeUserDataChangeset::New(res->change_list)->Apply();
    Data().User->Name.Set(stName);
    if (context.IsValid()) Close();
    co_return;
  }
  // A name already in use is shown beside the field and the popup stays open for another try;
  // other failures go to the common error display.
  if (result == KTResult::KTR_CREATE_USE_USER_NAME) {
    if (context.IsValid()) m_goIsAleadyExist->SetActive(true);
    co_return;
  }
  KeServerErrorCode::ErrorCode(result);
}

Task<> KeUIUserInfoNameChange::ChangeNameDaughterAsync(std::string stName) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharNameUpdateReq{.name = stName, .use_ticket = HasTicket()}, /*skipFallbackErrorPopup=*/true);
  if (result == KTResult::KTR_SUCCESS) {
    // The returned changes carry the price paid, so they are applied along with the new name and
    // before the popup closes.
    KeUserDataChangeset::New(res->change_list)->Apply();
    Data().User->DaughterName.Set(stName);
    if (context.IsValid()) Close();
    co_return;
  }
  if (result == KTResult::KTR_CREATE_FORMAT_CHAR_NAME) {
    if (context.IsValid()) m_goIsAleadyExist->SetActive(true);
    co_return;
  }
  KeServerErrorCode::ErrorCode(result);
}

Task<> KeUIUserInfoNameChange::ChangeNameGuildAsync(std::string stName) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildNameUpdateReq{.guild_idx = Data().Guild->Idx.Value(), .guild_name = stName},
      /*skipFallbackErrorPopup=*/true);
  // Guild renames have no marker of their own: any failure goes to the common error display and
  // leaves the popup open.
  if (result != KTResult::KTR_SUCCESS) {
    KeServerErrorCode::ErrorCode(result);
    co_return;
  }
  KeUserDataChangeset::New(res->guild_change_list)->Apply();
  Data().Guild->Name.Set(stName);
  if (context.IsValid()) Close();
  // Follows the close and stands outside the context check, so the confirmation appears even if
  // the popup went away first.
  KeUIUtils::DrawMessageBox(GetString(kRenamedTitle), GetString(kGuildRenamedText), EMessageBox::Ok);
}

}  // namespace kest
