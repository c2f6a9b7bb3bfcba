/*
 * Lets the player browse main, character and relationship stories in three tabs, play them and
 * collect their rewards. SetStoryList is the hub: tabs, filter, back navigation and cleared
 * stories go through it, and it fills the list of the current category. The rows' Init methods
 * work out lock, requirement and reward views from the tables and the user's data, and hand clicks
 * back to the window. A click opens the story player, whose clear callback reports to the server,
 * applies the answer to the shared user data, opens the reward window and redraws. In those
 * coroutines user data is updated before the check that the window still exists.
 */
#include "missions/story/story_mode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>

#include "assets/asset_manager.h"
#include "character/collection/list_options.h"
#include "character/interaction/char_interact_manager.h"
#include "character/relation/char_relation_item.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/list_view.h"
#include "missions/story/sound_downloader.h"
#include "missions/story/story_main.h"
#include "missions/story/story_reward_icon.h"
#include "net/api_server.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/relation.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/effects/style_pack.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// The first two values are compared with the Cate column of the story table, so they must match
// the table's data. The relation value serves just as a tab of this window, since relationship
// stories come from a table of their own.
constexpr int kMainCategory = 1;
constexpr int kCharCategory = 2;
constexpr int kRelationCategory = 3;
constexpr int kTextCharStories = 2000456;
constexpr int kTextNeedsAge = 2001596;
constexpr int kTextNeedsAwakening = 2002353;
constexpr int kTextNeedsAwakeningAndStars = 2002354;
constexpr int kTextNeedsJob = 2002350;
constexpr int kTextNeedsOlder = 2002351;
constexpr int kTextNeedsFriend = 2002352;
constexpr float kShrinkDistance = 900;
constexpr float kFadeDistance = 350;
constexpr float kLeastEmphasis = 0.1f;
constexpr Color kCardUnmetText = Color::FromBytes(0x36, 0x3D, 0x3D);
constexpr Color kCardMetText = Color::FromBytes(0xAB, 0xAB, 0xAD);
constexpr Color kClosedFigure = Color::FromBytes(0x5F, 0x5F, 0x60);
constexpr Color kClosedBackground = Color::FromBytes(0x82, 0x81, 0x81);
constexpr int kTextMainStories = 2000455;
constexpr int kTextRelationStories = 2003920;
constexpr int kTextNeedsMembers = 2002358;
constexpr char kRelationCardPath[] = "Character/CharRelation_Item";
constexpr int kTextNeedsLove = 2002355;
constexpr int kTextNeedsHunt = 2002356;
constexpr int kTextStillLocked = 2000098;
constexpr char kStoryPlayerPath[] = "StoryMode/Story_Main";
constexpr float kScrollSpeed = 3000;
constexpr Color kUnmetText = Color::FromBytes(0, 0, 0);
constexpr Color kMetText = Color::FromBytes(0x5f, 0x5f, 0x60);

// The name plate of a main story, by its title label; other labels keep the template's.
std::optional<Color> PlateColour(int titleLabel) {
  switch (titleLabel) {
    case 1: return Color::FromBytes(0xA6, 0x22, 0x63);
    case 2: return Color::FromBytes(0x45, 0xA1, 0xB6);
    case 3: return Color::FromBytes(0x68, 0x26, 0x58);
    default: return std::nullopt;
  }
}

// The marks sit inside the button's face, at any depth.
Handle<Node> FindWithin(Handle<Node> node, std::string_view name) {
  // Depth first: a child's whole subtree is searched before its next sibling, and the starting
  // node itself is not tested. With two nodes of the same name, the first one met this way wins.
  for (const auto& child : node->Children()) {
    if (child->Name() == name) return child;
    if (const auto found = FindWithin(child, name)) return found;
  }
  return nullptr;
}

// A clear is recorded under the pair of group and id, so both must come from the same row. The row
// is taken by reference, so callers holding a Ref that may be null test it first.
bool IsCleared(const KeTableStoryModeData& row) { return Data().IsClearStoryInfo(row.Group, row.Id); }

// Bundles a requirement's label with its background pair for a single call. The list is held by
// reference, so a Requirement must not outlive the row whose list it was built from; here they are
// made as temporaries in the argument list.
struct Requirement {
  Handle<Text> text;
  const List<Handle<Node>>& backgrounds;
};

struct Colours {
  Color unmet;
  Color met;
};

// Toggles the label's parent, so that the whole requirement line disappears and not just its text.
// The text itself is left to the caller.
void ShowStoryRequirement(const Requirement& requirement, bool shown, bool met, Colours colours) {
  requirement.text->GetNode()->Parent()->SetActive(shown);
  if (!shown) return;
  // Index 0 is the background for an unmet requirement and index 1 the one for a met one. With
  // fewer than two, the text colour alone tells the difference.
  if (requirement.backgrounds.Count() >= 2) {
    requirement.backgrounds[0]->SetActive(!met);
    requirement.backgrounds[1]->SetActive(met);
  }
  requirement.text->SetColor(met ? colours.met : colours.unmet);
}

// The daughter's age, or the awakening of the story's character. A card counts a higher awakening as enough, whatever
// the stars.
void ShowCharRequirement(const KeTableStoryModeData& row, const Requirement& requirement, Colours colours,
                         bool higherAwakeningSuffices) {
  // A star requirement alone shows nothing: stars are read further down as an addition to an
  // awakening requirement.
  const bool shown = row.ReqCharAwaken != 0 || row.ReqDaughterAge != 0;
  if (!shown) return requirement.text->GetNode()->Parent()->SetActive(false);
  // Age takes precedence. A row that asks for both an age and an awakening shows the age alone.
  if (row.ReqDaughterAge != 0) {
    const auto age = static_cast<AgeType>(row.ReqDaughterAge);
    requirement.text->SetText(GetString(kTextNeedsAge, ToNumberString(KeUIUtils::ReqCharAge(age))));
    return ShowStoryRequirement(requirement, true, Data().User->AgeTypeVar >= age, colours);
  }
  const auto group = KeTableManager::Instance().StoryCharGrp()[row.Group];
  const auto character = group ? Data().GetCharById(group->Char) : nullptr;
  // Without a group row or an owned character there is no awakening to compare, so the requirement
  // counts as unmet.
  if (!character) return ShowStoryRequirement(requirement, true, false, colours);
  bool met = character->AwakenLvMax >= row.ReqCharAwaken;
  if (row.ReqCharStar != 0) {
    requirement.text->SetText(
        GetString(kTextNeedsAwakeningAndStars, ToNumberString(row.ReqCharAwaken), ToNumberString(row.ReqCharStar)));
    const bool stars = character->StarLevelMax >= row.ReqCharStar;
    // For a row asking awakening 3 and 5 stars, a character at awakening 4 with 2 stars meets it
    // on a card (4 > 3) but not in the main list, where the stars are missing. At awakening 3 with
    // 5 stars both count it as met.
    met = higherAwakeningSuffices ? character->AwakenLvMax > row.ReqCharAwaken || (met && stars) : met && stars;
  } else {
    requirement.text->SetText(GetString(kTextNeedsAwakening, ToNumberString(row.ReqCharAwaken)));
  }
  ShowStoryRequirement(requirement, true, met, colours);
}

// Open groups first, then those with a story to read, then by their order.
bool CompareCharGrp(const Ref<KeTableStoryCharGrpData>& a, const Ref<KeTableStoryCharGrpData>& b) {
  // False sorts before true, hence the negations. An open group with a new story and Order 9 gives
  // (false, false, 9), an open one without gives (false, true, 1), and a closed one (true, true,
  // 0), in that sequence whatever their Order. HasNewStory is not asked for closed groups, which
  // therefore sort by Order alone.
  const auto key = [](const KeTableStoryCharGrpData& group) {
    const bool open = group.IsCharOpen();
    return std::tuple(!open, !(open && group.HasNewStory()), group.Order);
  };
  return key(*a) < key(*b);
}

// The name plate of a relationship story, by its title label.
Color RelationPlateColour(int titleLabel) {
  // Unlike PlateColour, this has a colour for unlisted labels too, so a reused entry is repainted
  // on each Init instead of keeping the plate of the row it showed before.
  switch (titleLabel) {
    case 5: return Color::FromBytes(0x9A, 0x10, 0x57);
    case 6: return Color::FromBytes(0x0F, 0x75, 0x83);
    default: return Color::FromBytes(0x65, 0x1C, 0xA4);
  }
}

List<Ref<KeTableRelationCharData>> MembersOf(int relationId) {
  return KeTableManager::Instance().RelationChar().FindAll(
      [relationId](const auto& member) { return member->Relation == relationId; });
}

bool OwnsAll(const List<Ref<KeTableRelationCharData>>& members) {
  // True for an empty list, so a relation without member rows counts as fully owned. Ownership is
  // looked up among SubChars alone, by CharId.
  return std::ranges::all_of(members, [](const auto& member) {
    return std::ranges::any_of(Data().SubChars, [&](const auto& owned) { return owned->CharId == member->Char; });
  });
}

}  // namespace

KEST_REGISTER(KeUIStoryMode, KeUIWindow) {
  KEST_FIELDS(m_goMainStory, m_ScvMainStory, m_goCharStory, m_goCharListView, m_ScvCharList, m_goCharStoryListView,
              m_ScvCharStory, m_trCharRoot, styleFilterBy, m_goRelationshipStory, m_ScvRelationshipStory,
              m_goBtnTabMain, m_goBtnTabChar, m_goBtnTabRelationship, m_txTitle);
  // The list code tests these effects for null before playing them, while the fields above are
  // used without a test. Moving a field between the two groups means changing its uses as well.
  KEST_OPTIONAL_FIELDS(scvMainStoryEffect, scvRelationshipStoryEffect);
  KEST_HANDLERS(OnBtnMainStory, OnBtnCharStory, OnBtnRelationshipStory, OnBtnFilterBy, OnBtnClose);
}

void KeUIStoryMode::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // The event moves the selection frame while the player scrolls; OnGetItemByIndex frames cards
  // that are created later.
  m_ScvCharStory->onSnapChanged.Subscribe(this, [this](int index) { OnRollingChanged(index); });
  // Counterpart of the StopInteraction call in OnSetupView. The two belong together: without this
  // one, closing the window would not start the interaction again.
  OnCloseAsObservable().Subscribe(this, [] { KeCharInteractManager::Instance().PlayInteraction(); });
}

void KeUIStoryMode::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  // Starts from everything hidden, because SetStoryList switches the three category roots and
  // leaves the two inner character views to SetCharList.
  for (const auto& root :
       {m_goMainStory, m_goCharStory, m_goCharStoryListView, m_goCharListView, m_goRelationshipStory})
    root->SetActive(false);
  m_iCategory = kMainCategory;
  FilterBy = ECharacterFilterBy::All;
  styleFilterBy->Apply(0);
  // Known clears are drawn at once. An empty list may mean either that nothing was fetched yet or
  // that nothing is cleared, so in both cases the server is asked and the roots stay hidden until
  // its answer draws them.
  if (!Data().StoryClearList.empty()) return SetStoryList(true, false);
  StoryClearInfoAsync();
}

void KeUIStoryMode::OnBtnMainStory() {
  m_iCategory = kMainCategory;
  SetStoryList(false, false);
}

void KeUIStoryMode::OnBtnFilterBy() {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this);
  if (popup) popup->Init(FilterBy, Guarded([this](ECharacterFilterBy filter) { SetFilter(filter); }));
}

void KeUIStoryMode::SetFilter(ECharacterFilterBy filter) {
  // Choosing the same filter again keeps the list as it is, with no rebuild and no reset.
  if (filter == FilterBy) return;
  FilterBy = filter;
  styleFilterBy->Apply(FilterBy == ECharacterFilterBy::All ? 0 : 1);
  // The filter changes which groups are in the list, so an old scroll position would no longer
  // mean anything; hence the reset.
  SetStoryList(true, false);
}

// The card nearest the centre stands out; the others shrink and fade with their distance.
void KeUIStoryMode::LateUpdate() {
  if (!m_goCharStoryListView->IsActiveInHierarchy()) return;
  for (const auto& item : m_ScvCharStory->ShownItems()) {
    const float distance = std::abs(m_ScvCharStory->DistanceToSnap(item.node));
    // Scale falls to its floor more slowly than the play button's alpha. At distance 175 the scale
    // is about 0.81 and the alpha 0.5; at 450 the scale is 0.5 while the alpha, which would be
    // negative, is held at 0.1. The scale reaches 0.1 at 810.
    const float scale = std::clamp(1 - distance / kShrinkDistance, kLeastEmphasis, 1.0f);
    item.node->SetScale({scale, scale});
    const auto play = item.node->Find("BtnPlay");
    if (play) play->GetOrAdd<CanvasGroup>()->alpha = std::clamp(1 - distance / kFadeDistance, kLeastEmphasis, 1.0f);
  }
}

void KeUIStoryMode::OnBtnCharStory() {
  m_iCategory = kCharCategory;
  SetStoryList(false, false);
}

void KeUIStoryMode::OnBtnRelationshipStory() {
  m_iCategory = kRelationCategory;
  SetStoryList(false, false);
}

bool KeUIStoryMode::ProcessSelfBackNavigation() {
  // Back works in two steps: from the story cards it returns to the list of groups, and from there
  // it closes the window. Both count as handled.
  if (!m_goCharStoryListView->IsActive()) {
    Close();
    return true;
  }
  m_goCharStoryListView->SetActive(false);
  m_goCharListView->SetActive(true);
  SetStoryList(false, false);
  return true;
}

void KeUIStoryMode::SetCategoryButton() {
  // Tabs without a node named Check or New are skipped, so a template may leave out either mark.
  const auto mark = [this](Handle<Node> tab, int category, bool hasNew) {
    if (const auto check = FindWithin(tab, "Check")) check->SetActive(m_iCategory == category);
    if (const auto found = FindWithin(tab, "New")) found->SetActive(hasNew);
  };
  // New means open and not yet cleared. The main and character tabs work it out from the story
  // table on each call, while the relationship tab takes the answer from the user data.
  mark(m_goBtnTabMain, kMainCategory, std::ranges::any_of(KeTableManager::Instance().StoryMode(), [](const auto& row) {
         return row->Cate == kMainCategory && row->IsOpenStory() && !IsCleared(*row);
       }));
  mark(m_goBtnTabChar, kCharCategory, std::ranges::any_of(KeTableManager::Instance().StoryMode(), [](const auto& row) {
         return row->Cate == kCharCategory && row->IsOpenStory() && !IsCleared(*row);
       }));
  mark(m_goBtnTabRelationship, kRelationCategory, Data().IsExistNewRelationStory());
}

// bReset is passed on to the list that gets filled. bStoryClear matters to the character tab
// alone, where it keeps the story cards on show after a story was played.
void KeUIStoryMode::SetStoryList(bool bReset, bool bStoryClear) {
  m_goMainStory->SetActive(m_iCategory == kMainCategory);
  m_goCharStory->SetActive(m_iCategory == kCharCategory);
  m_goRelationshipStory->SetActive(m_iCategory == kRelationCategory);
  // An unlisted category would get the relationship title here but the main list at the end of the
  // method, so a new category needs a branch in both places.
  const int title = m_iCategory == kMainCategory   ? kTextMainStories
                    : m_iCategory == kCharCategory ? kTextCharStories
                                                   : kTextRelationStories;
  m_txTitle->SetText(GetString(title));
  SetCategoryButton();
  if (m_iCategory == kRelationCategory) return SetRelationList(bReset);
  if (m_iCategory == kCharCategory) return SetCharList(bReset, bStoryClear);
  SetMainList(bReset);
}

void KeUIStoryMode::SetCharList(bool bReset, bool bStoryClear) {
  // After a clear the cards stay in view and are built again from the group chosen last, so that
  // their status is worked out anew. Otherwise the tab goes back to its list of groups. The list
  // of groups is refilled in both cases, since a clear can change its order and its marks.
  if (bStoryClear) {
    m_ScvCharStory->Clear();
    if (!m_CharacterStoryDatas.empty()) StartCarousel();
  } else {
    m_goCharStoryListView->SetActive(false);
    m_goCharListView->SetActive(true);
  }
  // Groups with Char 0 belong to no single character and pass whatever filter is set.
  m_CharStoryGroups = KeTableManager::Instance().StoryCharGrp().FindAll(
      [this](const auto& group) { return group->Char == 0 || KeUtils::IsMatchingFilter(group->Char, FilterBy); });
  std::ranges::sort(m_CharStoryGroups, CompareCharGrp);
  if (m_CharStoryGroups.empty()) return m_ScvCharList->ClearCells();
  // The callback indexes the member list whenever a cell is drawn, also after this method has
  // returned. The list must therefore stay a member and keep its size in step with the count given
  // here.
  m_ScvCharList->SetItems(
      m_CharStoryGroups.Count(),
      [this](int index, Handle<Node> cell) {
        const auto item = cell->Get<KeUISStoryModeCharGrp>();
        if (!item) return;
        item->Init(m_CharStoryGroups[index], Guarded([this](auto group) { OnBtnStoryCharGrp(std::move(group)); }));
      },
      bReset);
}

void KeUIStoryMode::OnBtnStoryCharGrp(Ref<KeTableStoryCharGrpData> group) {
  const auto& tables = KeTableManager::Instance();
  // The conditions are checked in a fixed order, job, age, then ownership, and the first one that
  // fails gives the message. A missing table row leaves the name in the message empty.
  if (!group->IsOpenJob()) {
    const auto character = tables.Character()[group->Char];
    const auto job = character ? tables.JobType()[character->JobType] : nullptr;
    return KeUIUtils::DrawLineMsg(GetString(kTextNeedsJob, job ? std::string(GetString(job->Name)) : std::string()));
  }
  if (!group->IsOpenAge()) {
    const auto age = static_cast<AgeType>(group->DaughterAge);
    return KeUIUtils::DrawLineMsg(GetString(kTextNeedsOlder, ToNumberString(KeUIUtils::ReqCharAge(age))));
  }
  if (!group->IsOpenChar()) {
    const auto show = tables.CharShow()[group->Char];
    return KeUIUtils::DrawLineMsg(
        GetString(kTextNeedsFriend, show ? std::string(GetString(show->Name)) : std::string()));
  }
  m_goCharStoryListView->SetActive(true);
  m_goCharListView->SetActive(false);
  // Must be set before StartCarousel, as must m_CharacterStoryDatas below: OnGetItemByIndex hands
  // both to the cards. The group is also passed to the reward window after a clear.
  m_currentCharGrpData = group;

  auto& assets = KeAssetManager::Instance();
  // The earlier illustration goes back to the asset manager before the next is fetched, and the
  // handle is emptied. Without that, a group with no illustration path would leave a handle to an
  // asset already returned.
  if (m_goCharIllust) assets.PutBack(EAssetType::UI, m_goCharIllust);
  m_goCharIllust = nullptr;
  const auto show = tables.CharShow()[group->CharName];
  const std::string path = show ? (Data().IsIOSReview ? show->IllustChar_IOS : show->IllustChar) : std::string();
  if (!path.empty()) m_goCharIllust = assets.GetAsset(EAssetType::UI, path, m_trCharRoot);
  if (m_goCharIllust) m_goCharIllust->SetLocalPosition({static_cast<float>(group->Pivot), 0});
  m_CharacterStoryDatas = tables.StoryMode().GetCharStoryList(group->Id);
  m_ScvCharList->RefreshCells();
  m_ScvCharStory->Clear();
  // Keeps the carousel empty, and keeps the snap below from computing index -1 out of a count of
  // 0.
  if (m_CharacterStoryDatas.empty()) return;
  StartCarousel();
  // Despite its name this is the first story not yet cleared, whether or not it can be played.
  // With three stories and two cleared the carousel snaps to index 2; with all three cleared it
  // also snaps to 2, the last one.
  const int firstOpen = m_CharacterStoryDatas.IndexWhere([](const auto& row) { return !IsCleared(*row); });
  m_ScvCharStory->SnapTo(firstOpen < 0 ? m_CharacterStoryDatas.Count() - 1 : firstOpen);
  OnRollingChanged(m_ScvCharStory->SnapIndex());
}

void KeUIStoryMode::StartCarousel() {
  m_ScvCharStory->Init(ListView::kEndless, [this](int index) { return OnGetItemByIndex(index); });
}

// The carousel runs round: any index, negative ones too, names one of the group's stories.
Handle<Node> KeUIStoryMode::OnGetItemByIndex(int index) {
  const int count = m_CharacterStoryDatas.Count();
  // Also guards the remainder below against division by zero.
  if (count == 0) return nullptr;
  const Handle<Node> node = m_ScvCharStory->NewItem();
  // The remainder of a negative index is zero or negative in C++, so the count is added before a
  // second remainder. With 5 stories, index -1 gives -1, then 4, then 4; index 7 gives 2, then 7,
  // then 2.
  const int wrapped = ((index % count) + count) % count;
  if (const auto card = node->Get<KeUISStoryCharacterModeItem>()) {
    card->Init(m_CharacterStoryDatas[wrapped], m_currentCharGrpData,
               Guarded([this](auto row) { OnBtnStoryItem(std::move(row)); }));
    // Compares the raw index, not the wrapped one. With 3 stories, indexes 1 and 4 show the same
    // story, and comparing wrapped values would frame both cards when they are on show together.
    card->ShowSelectFrame(index == m_ScvCharStory->SnapIndex());
  }
  return node;
}

// Only the card at the centre is framed, so that a pooled card never keeps the frame of another place.
void KeUIStoryMode::OnRollingChanged(int index) {
  for (const auto& item : m_ScvCharStory->ShownItems()) {
    if (const auto card = item.node->Get<KeUISStoryCharacterModeItem>()) card->ShowSelectFrame(item.index == index);
  }
}

void KeUIStoryMode::SetRelationList(bool bReset) {
  // The predicate accepts every row, which copies the table into an indexable list that the cell
  // callback can read by position.
  m_RelationStoryDatas = KeTableManager::Instance().RelationStory().FindAll([](const auto&) { return true; });
  if (m_RelationStoryDatas.empty()) return m_ScvRelationshipStory->ClearCells();
  m_ScvRelationshipStory->SetItems(
      m_RelationStoryDatas.Count(),
      [this](int index, Handle<Node> cell) {
        const auto item = cell->Get<KeUISStoryRelationshipItem>();
        if (!item) return;
        item->Init(m_RelationStoryDatas[index], Guarded([this](auto row) { OnBtnRelationStoryItem(std::move(row)); }));
      },
      bReset);
  if (scvRelationshipStoryEffect) scvRelationshipStoryEffect->Play();
}

void KeUIStoryMode::SetMainList(bool bReset) {
  m_MainStoryDatas = KeTableManager::Instance().StoryMode().GetStoryList(kMainCategory);
  if (m_MainStoryDatas.empty()) return m_ScvMainStory->ClearCells();
  m_ScvMainStory->SetItems(
      m_MainStoryDatas.Count(),
      [this](int index, Handle<Node> cell) {
        const auto item = cell->Get<KeUISStoryModeItem>();
        if (!item) return;
        // The preceding story decides whether a locked entry shows a bare lock or its
        // requirements. The first entry has none and gets null.
        const auto before = index > 0 ? m_MainStoryDatas[index - 1] : nullptr;
        item->Init(m_MainStoryDatas[index], before, Guarded([this](auto row) { OnBtnStoryItem(std::move(row)); }));
      },
      bReset);
  const int firstOpen = m_MainStoryDatas.IndexWhere([](const auto& row) { return !IsCleared(*row); });
  // Aims one entry before the first story not yet cleared: if that is index 4, the list scrolls to
  // 3. Index 0 stays 0, and when everything is cleared the target is the last entry.
  const int target = firstOpen < 0 ? m_MainStoryDatas.Count() - 1 : std::max(firstOpen - 1, 0);
  m_ScvMainStory->ScrollToCell(target, kScrollSpeed);
  if (scvMainStoryEffect) scvMainStoryEffect->Play();
}

// Fetches the cleared main, character and relationship stories in one request. On failure nothing
// is stored or drawn.
Task<> KeUIStoryMode::StoryClearInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, StoryModeInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  Data().SetClearStoryInfoList(res->story_mode_list);
  Data().SetCleaRelationStoryIDList(res->relation_story_meta_id_list);
  // The window may have closed during the wait. The user data above outlives it and is stored
  // regardless, but nothing that touches a member may move above this check.
  if (!context.IsValid()) co_return;
  SetStoryList(false, false);
}

void KeUIStoryMode::OnBtnStoryItem(Ref<KeTableStoryModeData> row) {
  KeUIStorySoundDownloader::PlayWithVoicesIfWanted(
      row->Path, Guarded([this, row](bool withVoice) {
        // The player is opened from the downloader's answer, which also says whether to play with
        // voices. Init comes before SetOnClear, the order the player asks for.
        const auto player = KeUIManager::Instance().Open<KeUIStoryMain>(kStoryPlayerPath, EUIOpenType::Tutorial, this);
        if (!player) return;
        // The row goes to the player as a whole, and the callback keeps its own reference so that
        // the clear is reported for this story even if the list has been refilled in the meantime.
        player->Init(row, withVoice);
        player->SetOnClear(Guarded([this, row] { StoryModeClearAsync(row); }));
      }));
}

void KeUIStoryMode::OnBtnRelationStoryItem(Ref<KeTableRelationStoryData> row) {
  KeUIStorySoundDownloader::PlayWithVoicesIfWanted(
      row->Path, Guarded([this, row](bool withVoice) {
        const auto player = KeUIManager::Instance().Open<KeUIStoryMain>(kStoryPlayerPath, EUIOpenType::Tutorial, this);
        if (!player) return;
        // The player is given the Story number and not the row's Id. RelationStoryClearAsync turns
        // the number back into a row.
        player->InitRelationStory(row->Story, withVoice);
        player->SetOnClear(Guarded([this, row] { RelationStoryClearAsync(row->Story); }));
      }));
}

Task<> KeUIStoryMode::RelationStoryClearAsync(int relationStory) {
  // The server and the clear list know a relationship story by the row's Id, so the row is looked
  // up by its Story number first. If several rows shared a number, the first would be taken.
  const auto row =
      KeTableManager::Instance().RelationStory().Find([&](const auto& story) { return story->Story == relationStory; });
  // A story played again sends no request and opens no reward window.
  if (!row || Data().IsClearRelationStory(row->Id)) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, RelationStoryModeClearReq{.meta_id = row->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().SetClearRelationStory(row->Id);
  // The changeset is kept after being applied, because the rewards to show are generated from it
  // below.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  // The new marks belong to the user data, not to this window, so they are flagged even if the
  // window has closed.
  Data().NewMark->IsDirty.Set(true);
  if (!context.IsValid()) co_return;
  // Null row and group tell the reward window that no character look has to be presented when it
  // closes.
  OpenRewards(changes->GenerateRwdItems(true), nullptr, nullptr);
  SetStoryList(false, true);
}

void KeUIStoryMode::OpenRewards(const List<Ref<RwdItemProto>>& rewards, Ref<KeTableStoryModeData> row,
                                Ref<KeTableStoryCharGrpData> group) {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIStoryModeReward>(KeUIStoryModeReward::kPath, this);
  if (popup) popup->Init(rewards, std::move(row), std::move(group));
}

// The row is taken by value so that the coroutine holds its own reference across the wait,
// independent of the caller's.
Task<> KeUIStoryMode::StoryModeClearAsync(Ref<KeTableStoryModeData> tableStoryMode) {
  // The null test has to come first, as IsCleared works on the dereferenced row. A replay of a
  // cleared story ends here without a request.
  if (!tableStoryMode || IsCleared(*tableStoryMode)) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, StoryModeClearReq{.meta_id = tableStoryMode->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().SetSingleClearStoryInfo(res->story_mode);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  Data().NewMark->IsDirty.Set(true);
  if (!context.IsValid()) co_return;
  // The row and group travel along so that the reward window can present the look a character
  // story unlocks when it closes.
  OpenRewards(changes->GenerateRwdItems(true), tableStoryMode, m_currentCharGrpData);
  // The clear flag keeps the character tab on its story cards instead of returning to the list of
  // groups.
  SetStoryList(false, true);
}

KEST_REGISTER(KeUISStoryModeItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goOpen, m_goLock, m_goLockIcon, m_goLockReq, m_txReqLove, m_txReqHuntClear, m_goReqLoveBg,
              m_goReqHuntClearBg, m_goReward, m_trRewardRoot, m_goClearMark);
  // Init tests the image, label and mark handles for null before using them; the character
  // requirement, with its backgrounds, is skipped when its label is missing.
  KEST_OPTIONAL_FIELDS(m_imgNameBG, m_imgBG, m_txReqChar, m_goReqCharBg, m_goNewMark);
  KEST_HANDLERS(OnBtnClick);
}

// Runs again for each row that a pooled entry takes over, so a state set for one row must be set
// back for another. The callback and row are stored first because the later steps and the click
// read them.
void KeUISStoryModeItem::Init(Ref<KeTableStoryModeData> tableStoryMode, Ref<KeTableStoryModeData> beforeStoryMode,
                              Action OnClick) {
  onClick = std::move(OnClick);
  m_tableStoryMode = std::move(tableStoryMode);
  const auto& row = *m_tableStoryMode;
  // Named by its story, so that an entry can be found among the pooled ones.
  GetNode()->SetName("Story" + std::to_string(row.Id));
  m_txName->SetText(GetString(row.Name));
  if (m_imgBG) KeUIUtils::SetImage(row.TitleBg, m_imgBG);
  // A cleared story counts as open without its requirements being tested again, so it can be
  // replayed. Its reward is hidden.
  const bool cleared = IsCleared(row);
  if (cleared) {
    m_goOpen->SetActive(true);
    m_goLock->SetActive(false);
    m_goReward->SetActive(false);
  } else {
    // True when the story before this one is still to be cleared, which reduces a locked entry to
    // its icon. The first entry has no predecessor and so shows its requirements.
    CheckCurrentStoryLockView(beforeStoryMode && !IsCleared(*beforeStoryMode));
  }
  m_goClearMark->SetActive(cleared);

  const int love = Data().EduPoint->Total();
  ShowStoryRequirement({m_txReqLove, m_goReqLoveBg}, row.ReqLove != 0, love >= row.ReqLove, {kUnmetText, kMetText});
  if (row.ReqLove != 0) m_txReqLove->SetText(GetString(kTextNeedsLove, ToNumberString(row.ReqLove)));
  // Hunts are compared by id as a running order: with 12 as the cleared hunt, a requirement of 10
  // is met and one of 13 is not.
  ShowStoryRequirement({m_txReqHuntClear, m_goReqHuntClearBg}, row.ReqHunt != 0,
                       Data().User->ClearHuntId.Value() >= row.ReqHunt, {kUnmetText, kMetText});
  if (const auto hunt = KeTableManager::Instance().Hunt()[row.ReqHunt])
    m_txReqHuntClear->SetText(GetString(kTextNeedsHunt, GetString(hunt->Name)));
  if (m_txReqChar) ShowCharRequirement(row, {m_txReqChar, m_goReqCharBg}, {kUnmetText, kMetText}, false);
  // Plate colours are defined for main stories alone; for other categories or labels the image is
  // left untouched.
  const auto plate = row.Cate == kMainCategory ? PlateColour(row.TitleLabel) : std::nullopt;
  if (plate && m_imgNameBG) m_imgNameBG->SetColor(*plate);
  if (m_goNewMark) m_goNewMark->SetActive(false);
}

void KeUISStoryModeItem::CheckCurrentStoryLockView(bool bOnlyShowLockIcon) {
  const bool open = m_tableStoryMode->IsOpenStory();
  m_goOpen->SetActive(open);
  m_goLock->SetActive(!open);
  m_goReward->SetActive(open);
  // Rewards are filled for open entries alone. The icon and the requirements sit on the lock side,
  // so they are set just when the entry is locked, and exactly one of the two is shown.
  if (open) return SetReward();
  m_goLockIcon->SetActive(bOnlyShowLockIcon);
  m_goLockReq->SetActive(!bOnlyShowLockIcon);
}

void KeUISStoryModeItem::SetReward() { SetStoryRewardIcons(m_trRewardRoot, m_tableStoryMode->RwdNormal); }

void KeUISStoryModeItem::OnBtnClick() {
  // An entry that lists its requirements answers with a message, one that can be played calls
  // back, and one showing just the lock icon does nothing.
  if (m_goLockReq->IsActiveInHierarchy()) return KeUIUtils::DrawLineMsg(GetString(kTextStillLocked));
  if (m_goOpen->IsActiveInHierarchy() && onClick) onClick(m_tableStoryMode);
}

KEST_REGISTER(KeUISStoryCharacterModeItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goChar, m_goClear, m_goLock, m_goNotOpenBG, m_goSelectFrame, m_txReqLove, m_txReqChar,
              m_txReqHuntClear, m_goReqLoveBg, m_goReqCharBg, m_goReqHuntClearBg, m_goReward, m_trRewardRoot);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISStoryCharacterModeItem::ShowSelectFrame(bool show) { m_goSelectFrame->SetActive(show); }

bool KeUISStoryCharacterModeItem::IsSelectFrameShown() const { return m_goSelectFrame->IsActive(); }

// Works out one of four states, which UpdateView and OnBtnClick then rely on, so the status must
// be set before UpdateView runs.
void KeUISStoryCharacterModeItem::Init(Ref<KeTableStoryModeData> tableStoryMode, Ref<KeTableStoryCharGrpData> group,
                                       Action OnClick) {
  onClick = std::move(OnClick);
  m_tableStoryMode = std::move(tableStoryMode);
  const auto& row = *m_tableStoryMode;
  GetNode()->SetName("Card" + std::to_string(row.Id));
  if (group) KeUIUtils::SetImage(group->Illust, m_goChar);
  m_goChar->SetColor(Color(1, 1, 1, 0.7f));
  m_txName->SetText(GetString(row.Name));
  // The order matters: a cleared story stays playable whatever its requirements say now. Of the
  // locked ones, REQ_LOCK means the required story is done but something else is missing, and
  // NOT_OPEN that the story requirement itself is not met.
  if (IsCleared(row)) {
    m_eStatus = CharStoryStatus::CLEAR;
  } else if (row.IsOpenStory()) {
    m_eStatus = CharStoryStatus::OPEN;
  } else {
    m_eStatus = row.IsEnoughReqStory() ? CharStoryStatus::REQ_LOCK : CharStoryStatus::NOT_OPEN;
  }
  UpdateView();
}

void KeUISStoryCharacterModeItem::UpdateView() {
  const bool cleared = m_eStatus == CharStoryStatus::CLEAR;
  m_goClear->SetActive(cleared);
  // The group's figure set in Init becomes visible once the story is cleared; until then the
  // reward takes its place.
  m_goChar->GetNode()->SetActive(cleared);
  m_goLock->SetActive(m_eStatus == CharStoryStatus::REQ_LOCK || m_eStatus == CharStoryStatus::NOT_OPEN);
  m_goNotOpenBG->SetActive(m_eStatus == CharStoryStatus::NOT_OPEN);
  m_goReward->SetActive(!cleared);
  if (!cleared) SetReward();

  const auto& row = *m_tableStoryMode;
  const Colours colours{kCardUnmetText, kCardMetText};
  ShowStoryRequirement({m_txReqLove, m_goReqLoveBg}, row.ReqLove != 0, Data().EduPoint->Total() >= row.ReqLove,
                       colours);
  if (row.ReqLove != 0) m_txReqLove->SetText(GetString(kTextNeedsLove, ToNumberString(row.ReqLove)));
  ShowStoryRequirement({m_txReqHuntClear, m_goReqHuntClearBg}, row.ReqHunt != 0,
                       Data().User->ClearHuntId.Value() >= row.ReqHunt, colours);
  if (const auto hunt = KeTableManager::Instance().Hunt()[row.ReqHunt])
    m_txReqHuntClear->SetText(GetString(kTextNeedsHunt, GetString(hunt->Name)));
  // The last argument makes cards accept a higher awakening in place of stars, unlike the entries
  // of the main list.
  ShowCharRequirement(row, {m_txReqChar, m_goReqCharBg}, colours, true);
}

// The outfit that a story unlocks leads its rewards.
void KeUISStoryCharacterModeItem::SetReward() {
  const auto& look = m_tableStoryMode->OpenAdultResource;
  // Stays 0 when the text is empty or does not start with a number. "1203" gives 1203, and "12a"
  // gives 12 because parsing stops at the first character that is not a digit.
  int charShowId = 0;
  if (!look.empty()) std::from_chars(look.data(), look.data() + look.size(), charShowId);
  SetStoryRewardIcons(m_trRewardRoot, m_tableStoryMode->RwdNormal, charShowId);
}

void KeUISStoryCharacterModeItem::OnBtnClick() {
  // Open and cleared stories both play, the latter as a replay. A card waiting on its requirements
  // explains itself with a message, and one that is not open yet stays silent.
  switch (m_eStatus) {
    case CharStoryStatus::OPEN:
    case CharStoryStatus::CLEAR:
      if (onClick) onClick(m_tableStoryMode);
      return;
    case CharStoryStatus::REQ_LOCK: return KeUIUtils::DrawLineMsg(GetString(kTextStillLocked));
    default: return;
  }
}

KEST_REGISTER(KeUISStoryModeCharGrp, KeAssetUI) {
  KEST_FIELDS(m_goChar, m_IBackground, m_txName, m_goNewMark, m_goLock);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISStoryModeCharGrp::Init(Ref<KeTableStoryCharGrpData> group, Action OnClick) {
  m_onClick = std::move(OnClick);
  m_TableStoryCharGrp = std::move(group);
  const auto& row = *m_TableStoryCharGrp;
  GetNode()->SetName("CharGroup" + std::to_string(row.Id));
  KeUIUtils::SetImage(row.Illust, m_goChar);
  m_txName->SetText(GetString(row.Name));
  // The same three conditions that OnBtnStoryCharGrp checks one by one. A new condition has to be
  // added in both places, or an entry could look open and still refuse the click.
  const bool isOpen = row.IsOpenAge() && row.IsOpenChar() && row.IsOpenJob();
  m_goLock->SetActive(!isOpen);
  m_goChar->SetColor(isOpen ? Color(1, 1, 1, 1) : kClosedFigure);
  m_IBackground->SetColor(isOpen ? Color(1, 1, 1, 1) : kClosedBackground);
  // A closed group shows no mark even if it holds new stories, because the player could not get to
  // them.
  m_goNewMark->SetActive(isOpen && row.HasNewStory());
}

void KeUISStoryModeCharGrp::OnBtnClick() {
  // Locked groups call back as well: the window decides whether to open the group or to say what
  // is missing.
  if (m_onClick) m_onClick(m_TableStoryCharGrp);
}

KEST_REGISTER(KeUISStoryRelationshipItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goOpen, m_goLock, m_trGroupParent, m_goReward, m_trRewardRoot, m_goClearMark);
  KEST_OPTIONAL_FIELDS(m_imgNameBG, m_goNewMark);
  KEST_HANDLERS(OnBtnClick);
}

// Draws one of three states: members missing, story cleared, or open with its reward still to be
// earned. Each branch sets both the reward and the clear mark, so a pooled entry keeps nothing
// from its last row.
void KeUISStoryRelationshipItem::Init(Ref<KeTableRelationStoryData> tableRelationStory, Action OnClick) {
  onClick = std::move(OnClick);
  m_tableRelationStory = std::move(tableRelationStory);
  const auto& row = *m_tableRelationStory;
  GetNode()->SetName("Relation" + std::to_string(row.Id));
  m_txName->SetText(GetString(row.Name));
  // Removes the member cards of the row this entry showed before; otherwise they would pile up as
  // the list scrolls.
  KeAssetManager::Instance().PutAssetChild(m_trGroupParent);

  const auto members = MembersOf(row.Relation);
  const bool owned = OwnsAll(members);
  m_goOpen->SetActive(owned);
  m_goLock->SetActive(!owned);
  if (!owned) {
    m_goReward->SetActive(false);
    m_goClearMark->SetActive(false);
    // A locked entry shows one card per member of the relation, in table order.
    for (int i = 0; i < members.Count(); ++i) {
      const auto card = KeAssetManager::Instance().GetAsset<KeUISCharRelationItem>(EAssetType::UI, kRelationCardPath,
                                                                                   m_trGroupParent);
      if (card) card->SetIcon(i, members[i]->Char, true);
    }
  } else if (Data().IsClearRelationStory(row.Id)) {
    m_goReward->SetActive(false);
    m_goClearMark->SetActive(true);
  } else {
    // Owning the members does not by itself put the relation among the user's records. If it is
    // not there yet, the server is asked to add it, and the entry is drawn as open without waiting
    // for the answer.
    const auto& relations = Data().RelationData->relations;
    const bool known =
        std::ranges::any_of(relations, [&](const auto& record) { return record->relation_id == row.Relation; });
    if (!known) CompleteRelation();
    m_goReward->SetActive(true);
    m_goClearMark->SetActive(false);
    SetReward();
  }
  if (m_imgNameBG) m_imgNameBG->SetColor(RelationPlateColour(row.TitleLabel));
  if (m_goNewMark) m_goNewMark->SetActive(false);
}

void KeUISStoryRelationshipItem::SetReward() {
  // Clears the icons of the previous row before the group is looked up, so a story without a
  // reward group ends up with no icons rather than stale ones.
  KeAssetManager::Instance().PutAssetChild(m_trRewardRoot);
  const auto& tables = KeTableManager::Instance();
  const auto group = tables.RewardGroup()[m_tableRelationStory->RwdGrp];
  if (!group) return;
  for (const int fixId : group->RwdFix) AddStoryRewardIcons(m_trRewardRoot, fixId);
}

// Owning every member completes the relation itself; the entry is drawn again only when the list shows it.
Task<> KeUISStoryRelationshipItem::CompleteRelation() {
  // The entry is not a window itself, so the request is tied to the window around its node.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), RelationAddReq{.relation_id = m_tableRelationStory->Relation});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // From here on just the answer and the shared user data are used, not the entry, which may show
  // another row by now. That is why no validity check stands here; code that touches a member
  // would need one.
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (res->main_char) Data().UpdateChar(res->main_char);
  for (const auto& character : WithoutNulls(res->sub_char_list)) Data().UpdateChar(character);
  // Once the relation is among these records, the test in Init finds it and no further request is
  // sent for it.
  Data().RelationData->Update(res->relation_change_list);
}

void KeUISStoryRelationshipItem::OnBtnClick() {
  if (!m_goOpen->IsActiveInHierarchy())
    return KeUIUtils::DrawLineMsg(GetString(kTextNeedsMembers, GetString(m_tableRelationStory->Name)));
  if (onClick) onClick(m_tableRelationStory);
}

KEST_REGISTER(KeUIStoryModeReward, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot);
  KEST_HANDLERS(OnBtnConfirm);
}

void KeUIStoryModeReward::OnStart() {
  // Both the return of the icons and the presentation of an unlocked look wait for the close, so
  // the look does not cover the rewards.
  OnCloseAsObservable().Subscribe(this, [this] {
    for (const auto& icon : m_listRewardIcon) {
      if (icon) icon->PutAsset();
    }
    // The icons are back with their pool, so the list must not keep handles to them.
    m_listRewardIcon.clear();
    // A character story may unlock her grown-up look, which is presented once its rewards are seen.
    if (!m_tableStoryMode || !m_tableStoryCharGrpData || m_tableStoryMode->OpenAdultResource.empty()) return;
    int charShowId = 0;
    const auto& look = m_tableStoryMode->OpenAdultResource;
    // A look that is not a number ends the handler here, whereas the card's SetReward carries on
    // with 0.
    if (std::from_chars(look.data(), look.data() + look.size(), charShowId).ec != std::errc{}) return;
    KeUIUtils::GetAdultCharPrefab(m_tableStoryCharGrpData->Char, charShowId, /*ignoreTalk=*/true);
  });
}

// Adds to the icons already held and does not clear them, so it is meant to be called once per
// opening. Row and group may be null, in which case the close does no more than return the icons.
Handle<KeUIStoryModeReward> KeUIStoryModeReward::Init(const List<Ref<RwdItemProto>>& rewards,
                                                      Ref<KeTableStoryModeData> storyData,
                                                      Ref<KeTableStoryCharGrpData> storyCharGrp) {
  m_tableStoryMode = std::move(storyData);
  m_tableStoryCharGrpData = std::move(storyCharGrp);
  for (const auto& reward : rewards) {
    const auto icon = KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, m_trItemRoot,
                                                EItemIconOptions::StyleSubInfoRed);
    // A reward for which no icon could be made is left out, and the others are still shown.
    if (icon) m_listRewardIcon.push_back(icon->Get<KeAssetUI>());
  }
  return this;
}

}  // namespace kest
