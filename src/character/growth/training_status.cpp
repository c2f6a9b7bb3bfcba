/*
 * Shows how much each stat would gain, as the next value less the current one. A table ties each
 * label's path to a status row, which supplies the number format, and to the two protocol fields
 * to subtract. init blanks the labels and opens the panel, UpdateStatusInfo fills them, and
 * folding only hides lines without touching their text.
 */
#include "character/growth/training_status.h"

#include <array>

#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kPlainFormat = 1;
// Closed, the panel keeps the battle point only.
constexpr int kLinesShownClosed = 1;
constexpr char kBattlePointLine[] = "Line/BattlePoint/Amount";

// The member pointers let one loop read a different field for each line, so a new stat needs only
// a new table entry.
struct StatLine {
  const char* path;
  int status;
  float CharSubParamInfoProto::* next;
  float CharParamProto::* current;
};

constexpr std::array<StatLine, 8> kLines{{
    {"Line/Vital/Amount", 7, &CharSubParamInfoProto::next_life, &CharParamProto::life},
    {"Line/Mana/Amount", 9, &CharSubParamInfoProto::next_mana, &CharParamProto::mana},
    {"Line/Atk/Amount", 13, &CharSubParamInfoProto::next_atk, &CharParamProto::atk},
    {"Line/Phy_Def/Amount", 16, &CharSubParamInfoProto::next_phy_def, &CharParamProto::phy_def},
    {"Line/Mag_Def/Amount", 21, &CharSubParamInfoProto::next_mag_def, &CharParamProto::mag_def},
    {"Line/Hit/Amount", 24, &CharSubParamInfoProto::next_hit, &CharParamProto::hit},
    {"Line/Avd/Amount", 26, &CharSubParamInfoProto::next_avo, &CharParamProto::avo},
    {"Line/Cri/Amount", 28, &CharSubParamInfoProto::next_cri, &CharParamProto::cri},
}};

std::string Gain(int format, float value) { return "+" + KeUIUtils::ConvertFormatString(format, value); }

}  // namespace

KEST_REGISTER(KeUITrainingStatus, KeUIWindow) {
  KEST_FIELDS(m_goCharParam);
  KEST_HANDLERS(OnBtnShowStatusInfo);
}

void KeUITrainingStatus::init() {
  GetNode()->SetActive(false);
  SetAmount(kBattlePointLine, {});
  for (const StatLine& line : kLines) SetAmount(line.path, {});
  // Forces the call below to do its work; if the panel were already marked open, it would return
  // early and leave buttons and lines unset.
  m_bOpen = false;
  OnBtnShowStatusInfo(true);
}

void KeUITrainingStatus::OnBtnShowStatusInfo(bool open) {
  if (open == m_bOpen) return;
  m_bOpen = open;
  if (const auto button = GetNode()->Find("Btn_Open")) button->SetActive(!open);
  if (const auto button = GetNode()->Find("Btn_Close")) button->SetActive(open);
  const auto lines = m_goCharParam->Find("Line");
  // Starts at child 1, so the first child of Line is never hidden and has to be the battle point.
  for (int i = kLinesShownClosed; lines && i < lines->ChildCount(); ++i) lines->Child(i)->SetActive(open);
}

// If either side is missing, the labels keep their earlier text. A next value of 120 against a
// current 100 is shown as a gain of 20.
void KeUITrainingStatus::UpdateStatusInfo(Ref<CharSubParamInfoProto> next, Ref<CharParamProto> current) {
  if (!next || !current) return;
  SetAmount(kBattlePointLine, Gain(kPlainFormat, next->next_battle_point - static_cast<float>(current->battle_point)));
  for (const StatLine& line : kLines) {
    // Without a status row the plain format is used, so the line still gets its number.
    const auto row = Tables().Status()[line.status];
    SetAmount(line.path, Gain(row ? row->Format : kPlainFormat, (*next).*line.next - (*current).*line.current));
  }
}

// A path that leads to no node, or to one without a Text, is skipped, so a layout may leave lines
// out.
void KeUITrainingStatus::SetAmount(std::string_view line, std::string text) {
  const auto node = m_goCharParam->Find(line);
  const auto label = node ? node->Get<Text>() : nullptr;
  if (label) label->SetText(text);
}

}  // namespace kest
