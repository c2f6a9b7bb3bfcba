/*
 * Drives the credits windows: a menu that opens the others, a roll that moves by itself, and a
 * scrolling list of artists. For the roll, table rows are folded into groups, each group fills one
 * cell, and a routine then moves the column of cells past the viewport, fades in the thanks and
 * closes the window. Presses reach that routine through moveSpeed, which it reads every frame. The
 * artist list instead fills its cells on request, by index.
 */
#include "missions/credits/credits.h"

#include <algorithm>
#include <cctype>

#include "assets/asset_manager.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/new_account/intro_movie.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kIntroMoviePath[] = "Tutorial/IntroMovieController";
constexpr char kArtistBoxEven[] = "Sprite/Common/Credits_Box_01";
constexpr char kArtistBoxOdd[] = "Sprite/Common/Credits_Box_02";
constexpr Color kPatternEven = Color::FromBytes(0xC8, 0x4A, 0xDF, 38);
constexpr Color kPatternOdd = Color::FromBytes(0x63, 0x57, 0xA5, 38);
constexpr int kTextIllustratedBy = 2003455;
constexpr int kTextVoicedBy = 2003456;
constexpr double kThanksFadeSeconds = 0.5;
constexpr double kThanksSeconds = 3;

bool IsType(std::string_view type, std::string_view wanted) {
  // Case is ignored, and the lengths must agree too, so a mere prefix does not match.
  return std::ranges::equal(type, wanted, [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Ids below 1 mean no text, and the empty result later hides the label or name.
std::string TextOrEmpty(int id) { return id < 1 ? std::string() : std::string(GetString(id)); }

void SetTextShown(Handle<Text> text, const std::string& value) {
  text->GetNode()->SetActive(!value.empty());
  if (!value.empty()) text->SetText(value);
}

// An empty name takes no room in its row.
void SetNamed(Handle<Node> row, std::string_view child, const std::string& value) {
  const auto node = row->Find(child);
  if (!node) return;
  node->Get<Text>()->SetText(value);
  node->SetActive(!value.empty());
}

template <class Table>
auto AllRows(const Table& table) {
  List<decltype(*table.begin())> rows;
  for (const auto& row : table) rows.push_back(row);
  return rows;
}

}  // namespace

KEST_REGISTER(KeUICreditMain, KeUIWindow) { KEST_HANDLERS(OnClickStaffRoll, OnClickArtist, OnClickIntroMovie); }

void KeUICreditMain::OnClickStaffRoll() { KeUIManager::Instance().OpenPopup(KeUICreditStaffRoll::kPath); }

void KeUICreditMain::OnClickArtist() { KeUIManager::Instance().OpenPopup(KeUICreditArtist::kPath); }

void KeUICreditMain::OnClickIntroMovie() {
  const auto movie = KeUIManager::Instance().OpenPopup<KeUIIntroMovie>(kIntroMoviePath);
  // Upright, as the window is; the player may still turn it to fill the screen.
  if (movie) movie->Init(EIntroOrientation::Portrait, true);
}

KEST_REGISTER(KeUICreditStaffRoll, KeUIWindow) { KEST_FIELDS(rtViewport, rtContent, canvasThanks); }

// Folds the flat table into groups in row order. Title, Part, Person, Person, Roll, Person gives
// two groups: the first has a title, a part and two names, the second a role and one name.
List<KeUICreditStaffRoll::StaffRollData> KeUICreditStaffRoll::BuildGroups(const List<Ref<KeTableStaffRollData>>& rows) {
  List<StaffRollData> groups;
  // Set by a person and cleared by a heading, so headings in a row share one group and the next
  // heading after a name opens another.
  bool startsGroup = true;
  for (const auto& row : rows) {
    if (IsType(row->Type, "Person")) {
      startsGroup = true;
      // Persons listed before any heading still need a group to go into, which then has no
      // headings.
      if (groups.empty()) groups.push_back({});
      // Both lists grow together, even by an empty string, because the cell pairs name1[i] with
      // name2[i].
      groups.back().name1.push_back(TextOrEmpty(row->name1));
      groups.back().name2.push_back(TextOrEmpty(row->name2));
      continue;
    }
    if (startsGroup) groups.push_back({});
    startsGroup = false;
    StaffRollData& group = groups.back();
    if (IsType(row->Type, "Title")) group.title = TextOrEmpty(row->name1);
    if (IsType(row->Type, "Part")) group.part = TextOrEmpty(row->name1);
    if (IsType(row->Type, "Roll")) group.role = TextOrEmpty(row->name1);
  }
  return groups;
}

void KeUICreditStaffRoll::OnSetupView() {
  canvasThanks->alpha = 0;
  // A press may have left the speed doubled when the window last closed.
  moveSpeed = originalMoveSpeed;
  // An earlier roll must end before a new one starts, or two would move the same content and one
  // could close the window early.
  StopAllRoutines();
  dataList = BuildGroups(AllRows(KeTableManager::Instance().StaffRoll()));
  auto& assets = KeAssetManager::Instance();
  assets.PutAssetChild(rtContent);
  for (const auto& group : dataList) {
    if (const auto cell =
            assets.GetAsset<KeUISCreditStaffRollCell>(EAssetType::UI, KeUISCreditStaffRollCell::kPath, rtContent))
      cell->Init(group);
  }
  // The cells are laid out before the roll starts, since it takes its starting point from the
  // height of the content.
  UpdateLayouts();
  StartRoutine(Roll());
}

// Waits for the content to have a height, because a height of 0 would start the roll in the wrong
// place. Content 3000 high in a viewport of 1200 goes from -3000 to just past 1200, which at 1.2 a
// frame takes about 3500 frames.
Routine KeUICreditStaffRoll::Roll() {
  while (rtContent->Size().y == 0) co_await EndOfFrame();
  // The first heading rises from the bottom edge at once, and the thanks wait until the last name has left the top.
  rtContent->SetAnchoredPosition({rtContent->AnchoredPosition().x, -rtContent->Size().y});
  while (rtContent->AnchoredPosition().y <= rtViewport->Size().y) {
    co_await EndOfFrame();
    const Vec2 at = rtContent->AnchoredPosition();
    rtContent->SetAnchoredPosition({at.x, at.y + moveSpeed});
  }
  // Each frame adds its share of the fade: 0.1 seconds of 0.5 adds 0.2. The cap makes alpha reach
  // exactly 1, which ends the loop.
  while (canvasThanks->alpha < 1) {
    co_await EndOfFrame();
    canvasThanks->alpha =
        std::min(1.0f, canvasThanks->alpha + static_cast<float>(Clock::DeltaTime() / kThanksFadeSeconds));
  }
  co_await Delay(kThanksSeconds);
  Close();
}

KEST_REGISTER(KeUISCreditStaffRollCell, KeAssetUI) { KEST_FIELDS(txtTitle, txtPart, txtRole, goNameGroup); }

// Makes the number of name rows match the data, then fills them. The list of rows stays with the
// cell, so a second call reuses those it has.
void KeUISCreditStaffRollCell::Init(KeUICreditStaffRoll::StaffRollData data) {
  SetTextShown(txtTitle, data.title);
  SetTextShown(txtPart, data.part);
  SetTextShown(txtRole, data.role);
  if (data.name1.empty()) return;
  if (goNameGroupList.empty()) goNameGroupList.push_back(goNameGroup);
  // There is at least one name here, so the first row, goNameGroup itself, is never destroyed and
  // can still be cloned below.
  while (goNameGroupList.Count() > data.name1.Count()) {
    goNameGroupList.back()->Destroy();
    goNameGroupList.pop_back();
  }
  while (goNameGroupList.Count() < data.name1.Count()) goNameGroupList.push_back(goNameGroup->Clone(GetNode()));
  for (int i = 0; i < data.name1.Count(); ++i) {
    const Handle<Node> row = goNameGroupList[i];
    // A person with one name uses txtName3 and leaves the pair empty; with two names it is the
    // other way round. All three are set each time, so a reused row keeps nothing old.
    const bool single = data.name2[i].empty();
    SetNamed(row, "txtName1", single ? std::string() : data.name1[i]);
    SetNamed(row, "txtName2", single ? std::string() : data.name2[i]);
    SetNamed(row, "txtName3", single ? data.name1[i] : std::string());
  }
}

KEST_REGISTER(KeUICreditArtist, KeUIWindow) { KEST_FIELDS(scvArtistList); }

void KeUICreditArtist::OnSetupView() {
  const auto rows = AllRows(KeTableManager::Instance().Artist());
  // The callback holds its own copy of the rows, as the list may ask for cells after this method
  // has returned.
  scvArtistList->SetItems(rows.Count(), [rows](int index, Handle<Node> cell) {
    if (const auto artist = cell->Get<KeUISCreditArtistCell>()) artist->Init(rows[index], index % 2 == 1);
  });
}

KEST_REGISTER(KeUISCreditArtistCell, KeAssetUI) {
  KEST_FIELDS(imgChar, imgCharShadow, imgBG, imgPattern, txtCharName, txtIlustrator, txtVoiceActor);
}

void KeUISCreditArtistCell::Init(Ref<KeTableArtistData> data, bool usePurple) {
  KeUIUtils::SetImage(data->Illust, imgChar);
  KeUIUtils::SetImage(data->Illust, imgCharShadow);
  KeUIUtils::SetImage(usePurple ? kArtistBoxOdd : kArtistBoxEven, imgBG);
  imgPattern->SetColor(usePurple ? kPatternOdd : kPatternEven);
  txtCharName->SetText(GetString(data->Char));
  txtIlustrator->SetText(GetString(kTextIllustratedBy, GetString(data->Illustrator)));
  txtVoiceActor->SetText(GetString(kTextVoicedBy, GetString(data->VoiceActor)));
}

}  // namespace kest
