/*
 * Shows one character's stats and profile on tabs, with a detailed stat list that opens on demand.
 * Init draws the frame, resolves name, age, outfit and marks by character type, then passes the
 * parameters to SetStatus and the profile row to the shared profile functions. The stat lists are
 * driven by constant tables that pair a text id with a member of the parameter message, so a row
 * changes in the table and not in the drawing code. The buttons alter only the tab index or the
 * expand flag and redraw what depends on it; the numbers are not computed again.
 */
#include "character/profile/char_status.h"

#include <cmath>

#include "character/panel/character_panel.h"
#include "character/profile/char_profile.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/scroll_rect.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextStatsTitle = 2001261;
constexpr int kTextProfileTitle = 2000489;
constexpr int kTextAge = 2002323;
constexpr int kStatsTab = 0;
constexpr int kStatMarks = 4;

// A stat line: its name's text id and its value, shown as a share when it is one.
struct Stat {
  int name = 0;
  // A pointer to member lets the tables name a field before any message exists; null marks an
  // empty cell.
  float CharParamProto::* value = nullptr;
  bool isShare = false;
};

// Two stats to a default row.
constexpr Stat kDefaultRows[][2] = {
    {{507, &CharParamProto::life}, {509, &CharParamProto::mana}},
    {{513, &CharParamProto::atk}, {556, &CharParamProto::dmg_res}},
    {{516, &CharParamProto::phy_def}, {521, &CharParamProto::mag_def}},
    {{524, &CharParamProto::hit}, {526, &CharParamProto::avo}},
    {{528, &CharParamProto::cri}, {531, &CharParamProto::cri_res}},
    {{535, &CharParamProto::phy_pie}, {536, &CharParamProto::mag_pie}},
    {{553, &CharParamProto::life_cure_pro, true}, {510, &CharParamProto::mana_cure}},
    {{534, &CharParamProto::eat_life_pro, true}, {560, &CharParamProto::attr_res}},
};

// A raw amount and its share, twice to a detail row.
constexpr Stat kDetailRows[][4] = {
    {{505, &CharParamProto::life_raw},
     {506, &CharParamProto::life_per, true},
     {545, &CharParamProto::mana_raw},
     {546, &CharParamProto::mana_per, true}},
    {{511, &CharParamProto::atk_raw},
     {512, &CharParamProto::atk_per, true},
     {554, &CharParamProto::dmg_res_raw},
     {555, &CharParamProto::dmg_res_per, true}},
    {{514, &CharParamProto::phy_def_raw},
     {515, &CharParamProto::phy_def_per, true},
     {519, &CharParamProto::mag_def_raw},
     {520, &CharParamProto::mag_def_per, true}},
    {{547, &CharParamProto::hit_raw},
     {548, &CharParamProto::hit_per, true},
     {549, &CharParamProto::avo_raw},
     {550, &CharParamProto::avo_per, true}},
    {{551, &CharParamProto::cri_raw}, {552, &CharParamProto::cri_per, true}, {}, {}},
};
// The node names are looked up under each row, so they must match the layout. Their order follows
// the columns of the stat tables.
constexpr const char* kDefaultParts[][2] = {{"StatName1", "StatValue1"}, {"StatName2", "StatValue2"}};
constexpr const char* kDetailParts[][2] = {{"StatName1_1", "StatValue1_1"},
                                           {"StatName1_2", "StatValue1_2"},
                                           {"StatName2_1", "StatValue2_1"},
                                           {"StatName2_2", "StatValue2_2"}};

// The cast drops the fraction instead of rounding: 1234.9 is shown as 1234.
std::string Number(float value) { return ToNumberString(static_cast<std::int64_t>(value)); }

void SetPart(Handle<Node> row, const char* part, const std::string& text) {
  // A missing row or node is passed over, but a node that is found must carry a Text.
  if (const auto node = row ? KeTransformUtils::FindDeepChild(row, part) : nullptr) node->Get<Text>()->SetText(text);
}

void ShowStat(Handle<Node> row, const char* const (&parts)[2], const Stat& stat, const CharParamProto& stats) {
  SetPart(row, parts[0], GetStringOrEmpty(stat.name));
  // An empty cell still has its value text cleared, so the layout's placeholder does not stay
  // visible. The last detail row relies on this for its second half.
  if (!stat.value) return SetPart(row, parts[1], "");
  const float value = stats.*stat.value;
  SetPart(row, parts[1], stat.isShare ? PercentText(value) : Number(value));
}

}  // namespace

std::string PercentText(float share) {
  // Rounding happens at a tenth of a percent: 0.1234 becomes 123.4, then 123, then 12.3. It also
  // absorbs float noise, so 0.1 held as slightly more than 0.1 still gives exactly 10.
  const double percent = std::round(static_cast<double>(share) * 1000) / 10;
  // The quotient is exact when the rounded number divides by ten, so a plain comparison is enough:
  // 100 / 10 is whole and prints as "10%", while 123 / 10 is not and keeps its decimal.
  const bool isWhole = percent == std::floor(percent);
  return ToNumberString(percent, isWhole ? "F0" : "F1") + "%";
}

KEST_REGISTER(KeUICharStatus, KeUIWindow) {
  KEST_FIELDS(m_trSDRoot, m_txTitle, m_txInfomation, m_txDesc, m_imgJobType, m_goTabs, m_goPanes, m_txName, m_txAge,
              m_txHp, m_txAttack, m_txBattlePoint, m_txStr, m_txDex, m_txWis, m_txVit, m_goMark, m_scStatus,
              m_goDefaultStatus, m_goDetailStatus, m_goExpand, m_goAwakenLv, m_goStarLv);
  KEST_OPTIONAL_FIELDS(m_goLine);
  KEST_HANDLERS(OnBtnChangeTab, OnBtnExpand, OnBtnClose);
}

void KeUICharStatus::Init(Ref<KeCharData> charInfo, int avatarId, bool isMine) {
  iTabIndex = kStatsTab;
  // Drawn ahead of the checks, so title and tabs are right even when there is no character to
  // show.
  DrawFrame();
  if (!charInfo) return;
  const KeCharData& shown = *charInfo;
  const auto row = Tables().Character()[shown.CharId];
  if (!row) return;
  const bool isMain = row->Type == CharType::CT_CHAR_MAIN;
  Ref<KeTableCharProfileData> profile;

  // Each branch sets the visibility of the age, awakening and star nodes, both on and off. A
  // window filled first with one type and then with the other would otherwise keep the wrong ones.
  if (isMain) {
    m_TableCharShow = KeDataManager::GetCharShow(shown.CharId, shown.Job, avatarId);
    const auto avatar = Tables().Avatar()[avatarId];
    // The player's own name is read from the live user data; another player's comes from the
    // record passed in.
    const std::string& name = isMine ? KeDataManager::Instance().User->DaughterName.Value() : shown.Name.Value();
    m_txName->SetText(KeUIUtils::PlayerText(name));
    // Her own account may wear no outfit yet (one made before new accounts were given one): her level tells her age.
    const int age = avatar ? avatar->ReqAge : isMine ? static_cast<int>(Data().User->AgeTypeVar) : 0;
    m_txAge->SetText(GetString(kTextAge, KeUIUtils::ReqCharAge(static_cast<AgeType>(age))));
    m_txAge->GetNode()->Parent()->SetActive(true);
    // The same age that was printed picks the profile row, so the text and the age line agree. For
    // another player whose outfit has no row, that age is 0.
    profile = KeCharProfile::Find(shown.CharId, age);
    m_goAwakenLv->SetActive(false);
    m_goStarLv->GetNode()->SetActive(false);
  } else {
    m_TableCharShow = KeDataManager::GetSubCharShow(shown.CharId);
    m_txName->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : "");
    m_txAge->GetNode()->Parent()->SetActive(false);
    profile = KeCharProfile::Find(shown.CharId, std::nullopt);
    m_goAwakenLv->SetActive(true);
    ShowAwakenMarks(m_goAwakenLv, shown.AwakenLv);
    m_goStarLv->GetNode()->SetActive(true);
    m_goStarLv->SetStarLv(shown.StarLevel, shown.AwakenLv);
  }

  KeUIUtils::SetJobTypeIcon(static_cast<JobType>(row->JobType), m_imgJobType);
  const auto job = Tables().JobType()[row->JobType];
  // StatAttr counts from 1 and the list from 0: a value of 3 lights m_goMark[2] and turns the
  // others off. A job without a row turns them all off.
  for (int k = 1; k <= kStatMarks && k <= m_goMark.Count(); ++k) m_goMark[k - 1]->SetActive(job && job->StatAttr == k);
  if (shown.Parameters) SetStatus(*shown.Parameters);
  // Each Init begins collapsed, whatever the window showed before.
  SetExpand(false);
  KeCharProfile::Show(m_txInfomation, m_txDesc, profile, isMain, true);
  m_goSD = KeCharProfile::LoadSD(m_goSD, m_TableCharShow, m_trSDRoot);
}

void KeUICharStatus::DrawFrame() {
  m_txTitle->SetText(GetString(iTabIndex == kStatsTab ? kTextStatsTitle : kTextProfileTitle));
  // The tab and the pane at the same index are shown together, so both lists must be in the same
  // order.
  for (int i = 0; i < m_goTabs.Count(); ++i) SetActiveIfAny(m_goTabs[i]->Find("Check"), i == iTabIndex);
  for (int i = 0; i < m_goPanes.Count(); ++i) m_goPanes[i]->SetActive(i == iTabIndex);
}

void KeUICharStatus::OnBtnChangeTab(int index) {
  if (index == iTabIndex) return;
  iTabIndex = index;
  DrawFrame();
}

void KeUICharStatus::OnBtnExpand() { SetExpand(!bExpand); }

// The one place that changes bExpand, so the flag, the detail rows, the scrolling and the plus and
// minus signs stay in step.
void KeUICharStatus::SetExpand(bool expand) {
  bExpand = expand;
  // The list scrolls vertically only while the detail rows are out.
  m_scStatus->vertical = expand;
  for (const auto& row : m_goDetailStatus) row->SetActive(expand);
  for (const auto& line : m_goLine) line->SetActive(expand);
  SetActiveIfAny(KeTransformUtils::FindDeepChild(m_goExpand, "Plus"), !expand);
  SetActiveIfAny(KeTransformUtils::FindDeepChild(m_goExpand, "Minus"), expand);
  // Reset after the rows are switched, because an offset left from the longer list would not suit
  // the shorter one.
  m_scStatus->SetNormalizedPosition({0, 1});
}

void KeUICharStatus::SetStatus(const CharParamProto& stats) {
  m_txHp->SetText(Number(stats.life));
  m_txAttack->SetText(Number(stats.atk));
  m_txBattlePoint->SetText(ToNumberString(stats.battle_point));
  m_txStr->SetText(Number(stats.str));
  m_txDex->SetText(Number(stats.dex));
  m_txWis->SetText(Number(stats.wis));
  m_txVit->SetText(Number(stats.vit));
  // The shorter of layout and table sets the limit: the table has eight rows, so a ninth node
  // would keep its own text, and with six nodes the last two rows are not shown.
  for (int i = 0; i < m_goDefaultStatus.Count() && i < static_cast<int>(std::size(kDefaultRows)); ++i) {
    for (int part = 0; part < 2; ++part)
      ShowStat(m_goDefaultStatus[i], kDefaultParts[part], kDefaultRows[i][part], stats);
  }
  // Filled even while the rows are hidden, so expanding them later needs no parameters.
  for (int i = 0; i < m_goDetailStatus.Count() && i < static_cast<int>(std::size(kDetailRows)); ++i) {
    for (int part = 0; part < 4; ++part) ShowStat(m_goDetailStatus[i], kDetailParts[part], kDetailRows[i][part], stats);
  }
}

}  // namespace kest
