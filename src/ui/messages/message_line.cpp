/*
 * Creates rows of short text under m_trMsgPos and finally destroys its own node with them. The
 * single-message methods add a row at once, while lists and stat comparisons schedule theirs
 * m_fDelayTime apart, with m_iCount as the shared place in the queue. Adding a row or finishing a
 * batch starts a removal timer. These timers run side by side until StopAllRoutines cancels them
 * together with the rows still waiting.
 */
#include "ui/messages/message_line.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "protocol/core/character.h"
#include "protocol/core/enums.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/messages/message_line_item.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Templates for a stat row, one for a rise and one for a drop. Both receive the stat's name and
// the formatted amount.
constexpr int kTextStatUp = 2000240;
constexpr int kTextStatDown = 2000241;

// With the id of each one's Status row.
constexpr std::pair<float CharParamProto::*, int> kAnnouncedStats[] = {
    {&CharParamProto::str, 1},        {&CharParamProto::dex, 2},      {&CharParamProto::wis, 3},
    {&CharParamProto::vit, 4},        {&CharParamProto::life, 7},     {&CharParamProto::mana, 9},
    {&CharParamProto::mana_cure, 10}, {&CharParamProto::atk, 13},     {&CharParamProto::phy_def, 16},
    {&CharParamProto::mag_def, 21},   {&CharParamProto::hit, 24},     {&CharParamProto::avo, 26},
    {&CharParamProto::cri, 28},       {&CharParamProto::cri_res, 31}, {&CharParamProto::eat_life_pro, 34},
    {&CharParamProto::phy_pie, 35},   {&CharParamProto::mag_pie, 36}, {&CharParamProto::life_cure_pro, 53},
    {&CharParamProto::dmg_res, 56},   {&CharParamProto::attr_res, 60}};

void StyleLuckyRow(KeUIMessageLineItem& row, Color top, Color bottom, int size) {
  row.SetFontGradient(top, bottom);
  row.SetFontSize(size);
  row.SetFontOutline(kBlack, {3, 3});
  row.SetFontShadow(kBlack, {1, -1});
}

}  // namespace

KEST_REGISTER(KeUIMessageLine, Component) {
  KEST_FIELDS(m_fPlayTime, m_fDelayTime, m_trMsgPos);
  KEST_OPTIONAL_FIELDS(m_fRiseWithoutPopup);
}

// A popup may come up while the rows show, or go: they move with it.
void KeUIMessageLine::Update() {
  if (m_fRiseWithoutPopup == 0 || !m_trMsgPos) return;
  const Vec2 at = m_trMsgPos->AnchoredPosition();
  // The first position seen becomes the low one, before this method has moved the node. Both
  // heights are derived from it, so repeated switching cannot make the rows drift.
  if (!lowY) lowY = at.y;
  const float y = KeUIManager::Instance().IsPopupUp() ? *lowY : *lowY + m_fRiseWithoutPopup;
  if (y != at.y) m_trMsgPos->SetAnchoredPosition({at.x, y});
}

void KeUIMessageLine::SetLineMsg(std::string_view message) {
  if (const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST)) row->SetLineMsg(message, m_fPlayTime);
}

void KeUIMessageLine::SetLineMsgEnchant(std::string_view message) {
  if (const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST_ENCHANT)) row->SetLineMsg(message, m_fPlayTime);
}

void KeUIMessageLine::SetLineMsgVip(std::string_view message, int vipLv) {
  if (const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST_VIP).As<KeUIMessageLineItemVip>()) {
    row->SetLineMsg(message, m_fPlayTime, vipLv);
  }
}

void KeUIMessageLine::SetLineMsgSpecial(std::string_view message, LuckyGradeType grade) {
  const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST_SPECIAL);
  if (!row) return;
  // Other grades keep the template's own look.
  if (grade == LuckyGradeType::LUCKY_GRADE_1) {
    StyleLuckyRow(*row, Color::FromBytes(0xaf, 0xfd, 0xf8), Color::FromBytes(0x08, 0xed, 0xf0), 50);
  } else if (grade == LuckyGradeType::LUCKY_GRADE_2) {
    StyleLuckyRow(*row, Color::FromBytes(0xf9, 0xf7, 0x3b), Color::FromBytes(0xfe, 0xbf, 0x01), 60);
  }
  row->SetLineMsg(message, m_fPlayTime);
}

void KeUIMessageLine::SetCharEquipMsg() {
  if (const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST_EQUIP_SUCCEED)) {
    row->SetLineMsg({}, m_fPlayTime, EColorType::Up);
  }
}

// With no grades, no index is found in the list, so QueueRows gives each text a plain row.
void KeUIMessageLine::ListStringMessage(const List<std::string>& messages) { ListStringMessageSpecial(messages, {}); }

void KeUIMessageLine::ListStringMessageSpecial(const List<std::string>& messages, const List<LuckyGradeType>& grades) {
  InitCharParamMsg();
  QueueRows(messages, grades);
  ArmRemoval();
}

void KeUIMessageLine::ListStringEnchant(const List<std::string>& messages, Ref<CharParamProto> before,
                                        Ref<CharParamProto> after) {
  StopAllRoutines();
  // The texts take their places before the stats do. Counting from 0 with a delay of 0.5, two
  // texts take places 0 and 1, and the first changed stat follows at 2 * 0.5 = 1 second.
  QueueRows(messages, {});
  CharParamMsg(before, after, false);
}

void KeUIMessageLine::InitCharParamMsg() {
  // This cancels the removal timers too, so a caller has to arm a new one, as
  // ListStringMessageSpecial and CharParamMsg do.
  StopAllRoutines();
  m_iCount = 0;
}

void KeUIMessageLine::CharParamMsg(Ref<CharParamProto> before, Ref<CharParamProto> after, bool isCharEquip) {
  if (isCharEquip) SetCharEquipMsg();
  if (before && after) {
    for (const auto& [stat, statusId] : kAnnouncedStats) {
      CompareValue((*after).*stat, (*before).*stat, KeTableManager::Instance().Status()[statusId]);
    }
  }
  // Armed even when nothing was compared or changed, or a message without rows would never go
  // away.
  ArmRemoval();
}

void KeUIMessageLine::CompareValue(float current, float previous, Ref<KeTableStatusData> status) {
  // A stat whose Status row is missing is skipped.
  if (status) CompareValue(current, previous, status->Format, GetString(status->Name));
}

void KeUIMessageLine::CompareValue(float current, float previous, int format, std::string_view name) {
  const float delta = current - previous;
  // An unchanged stat takes no place, so it leaves no gap in the timing.
  if (delta == 0) return;
  // The amount keeps its sign: a stat that falls from 120 to 100 passes -20 to the formatter.
  const std::string text =
      GetString(delta > 0 ? kTextStatUp : kTextStatDown, name, KeUIUtils::ConvertFormatString(format, delta));
  const auto show = [this, text, color = delta > 0 ? EColorType::Up : EColorType::Down] {
    if (const auto row = AddRow(KeDefine::LINE_MESSAGE_LIST)) row->SetLineMsg(text, m_fPlayTime, color);
  };
  // Counted first, or the first row's timer would not cover it.
  const int place = m_iCount++;
  // The first place shows within this call. With a delay of 0.5, place 3 waits 1.5 seconds.
  if (place == 0) return show();
  StartRoutine(After(m_fDelayTime * place, show));
}

Handle<KeUIMessageLineItem> KeUIMessageLine::AddRow(std::string_view path) {
  const auto row = KeAssetManager::Instance().GetAsset<KeUIMessageLineItem>(EAssetType::UI, path, m_trMsgPos);
  if (row) ArmRemoval();
  return row;
}

void KeUIMessageLine::QueueRows(const List<std::string>& messages, const List<LuckyGradeType>& grades) {
  for (int i = 0; i < messages.Count(); ++i) {
    // The grade list may be shorter than the texts; those beyond its end count as LUCKY_NONE.
    const LuckyGradeType grade = grades.HasIndex(i) ? grades[i] : LuckyGradeType::LUCKY_NONE;
    // The place is fixed now, not when the row appears. The text is copied into the step because
    // the caller's list may be gone by then.
    StartRoutine(After(m_fDelayTime * m_iCount++, [this, grade, message = messages[i]] {
      grade == LuckyGradeType::LUCKY_NONE ? SetLineMsg(message) : SetLineMsgSpecial(message, grade);
    }));
  }
}

void KeUIMessageLine::ArmRemoval() {
  // The count is read as the timer starts, so a batch is queued before this call. With a play time
  // of 5, a delay of 0.5 and three counted rows, the node goes after 6.5 seconds.
  StartRoutine(After(m_fPlayTime + m_fDelayTime * m_iCount, [this] { GetNode()->Destroy(); }));
}

// `step` is taken by value so that the coroutine's own copy lives through the wait.
Routine KeUIMessageLine::After(float seconds, std::function<void()> step) {
  co_await Delay(seconds);
  step();
}

}  // namespace kest
