/*
 * Lists the characters who can stand on the home screen and applies the player's choice. A change
 * of filter rebuilds the list, and each cell hands its taps to OnBtnSubCharIcon, which either
 * changes the home character or turns the icon to the other outfit. Choices take effect locally at
 * once. The server hears of them through HomeCharChangeAsync, which runs as the window closes and
 * compares the outfits chosen with those stored.
 */
#include "home/lobby/sub_char_list.h"

#include "character/collection/list_options.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/io/preferences.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_sub_adult.h"
#include "net/api_server.h"
#include "protocol/character_item/home_char.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextStoryFirst = 2000099;
constexpr char kFlipClip[] = "Flip";
constexpr float kSwapAt = 0.5f;

// The story that shows this character's other outfit, if any. The daughter has none.
Ref<KeTableStoryModeData> OutfitStory(const KeTableCharacterData& character) {
  if (character.Type != CharType::CT_CHAR_SUB) return nullptr;
  const auto stat = KeDataManager::GetCharStat(character.Id, 0);
  if (!stat) return nullptr;
  const auto group = Tables().StoryCharGrp().Find([&](const auto& row) { return row->CharName == stat->Show; });
  if (!group) return nullptr;
  // The first story of the group that names an OpenAdultResource counts. Each missing link on the
  // way, be it stat, group or story, gives null, and FlipOutfit then does nothing.
  return Tables().StoryMode().GetCharStoryList(group->Id).Find(
      [](const auto& story) { return !story->OpenAdultResource.empty(); });
}

}  // namespace

KEST_REGISTER(KeUISubCharList, KeUIWindow) {
  KEST_FIELDS(m_ScvSubChar, styleFilterBy);
  KEST_HANDLERS(OnBtnFilterBy, OnBtnClose);
}

void KeUISubCharList::OnStart() {
  KeUIWindow::OnStart();
  OnCloseAsObservable().Subscribe(this, [this] {
    // The window may close while the icon is part way through its turn, so it is set straight
    // again.
    if (m_iconAdult) m_iconAdult->GetNode()->SetRotation(0);
    HomeCharChangeAsync();
  });
}

void KeUISubCharList::OnSetupView() {
  // The setup adds its subscriptions anew each time, so the old ones go first. Otherwise one
  // change of filter would rebuild the list several times over.
  subscriptions.Clear();
  FilterBy.Set(ECharacterFilterBy::All);
  subscriptions.Add(FilterBy.Subscribe(
      this, [this](ECharacterFilterBy flags) { styleFilterBy->Apply(flags == ECharacterFilterBy::All ? 0 : 1); }));
  // The first value is skipped because ResetList is called below in any case, once the current
  // home character has been read.
  subscriptions.Add(FilterBy.AsObservable().Skip(1).Subscribe(this, [this] { ResetList(); }));
  isHomeCharIdChange = false;
  m_iCharSubId = Data().User->HomeCharId.Value();
  ResetList();
}

void KeUISubCharList::ResetList() {
  FliterList();
  if (!Data().MainChar) return m_ScvSubChar->ClearCells();
  // ShownCount is one more than the filtered list, for the daughter in front, whom the filter
  // never removes.
  m_ScvSubChar->SetItems(ShownCount(), Guarded([this](int index, Handle<Node> cell) { OnUpdateSubChar(index, cell); }));
}

void KeUISubCharList::FliterList() {
  m_filterCharList.clear();
  for (const auto& character : List<Ref<KeCharData>>(Data().SubChars)) {
    if (KeUtils::IsMatchingFilter(character->CharId, FilterBy.Value())) m_filterCharList.push_back(character);
  }
}

void KeUISubCharList::OnUpdateSubChar(int index, Handle<Node> cell) {
  const auto icon = cell ? cell->Get<KeUISIconCharSubAdult>() : nullptr;
  if (!icon) return;
  // Cell 0 is the daughter, so the others are shifted by one: cell 3 shows m_filterCharList[2].
  const auto character = index == 0 ? Data().MainChar : m_filterCharList[index - 1];
  icon->SetIcon(character);
  icon->SetOnClick(Guarded([this, icon] { OnBtnSubCharIcon(icon); }));
  icon->IsUICharSelectById(Data().User->HomeCharId.Value());
}

void KeUISubCharList::OnBtnSubCharIcon(Handle<KeUIIcon> icon) {
  isHomeCharIdChange = false;
  const auto adult = icon.As<KeUISIconCharSubAdult>();
  if (!adult || adult->m_iCharId == 0) return;
  m_iconAdult = adult;
  // With 12 at home, a tap on 15 brings 15 home, and a second tap on 15 falls through to
  // FlipOutfit.
  if (adult->m_iCharId != m_iCharSubId) {
    m_iCharSubId = adult->m_iCharId;
    Preferences::SetString(KeDefine::PrefKey_HomeCharIdx, std::to_string(m_iCharSubId));
    // Set before the event and the refill, since OnUpdateSubChar reads HomeCharId to mark the
    // chosen cell.
    Data().User->HomeCharId.Set(m_iCharSubId);
    Data().Events->HomeCharChosen.OnNext();
    m_ScvSubChar->RefillCells(false);
    isHomeCharIdChange = true;
    return;
  }
  FlipOutfit(adult);
}

void KeUISubCharList::FlipOutfit(Handle<KeUISIconCharSubAdult> icon) {
  const auto row = icon->m_TableChar;
  const auto story = row ? OutfitStory(*row) : nullptr;
  if (!story || Data().IsIOSReview) return;
  // The outfit turns only once its story is cleared. Until then a line names the character and the
  // story to finish first.
  if (Data().IsClearStoryInfo(story->Group, story->Id)) {
    StartRoutine(CoFlip(icon));
    return;
  }
  const auto owner = Tables().CharShow()[story->Group];
  KeUIUtils::DrawLineMsg(
      GetString(kTextStoryFirst, owner ? GetString(owner->Name) : std::string(), GetString(story->Name)));
}

// The outfits change places half way through the turn.
Routine KeUISubCharList::CoFlip(Handle<KeUISIconCharSubAdult> icon) {
  const auto clips = icon->GetNode()->Get<Animator>();
  if (clips) clips->Play(kFlipClip);
  // The wait also ends if the clip stops early, and without an animator it is skipped, so the
  // portrait changes in every case.
  while (clips && clips->IsPlaying() && clips->Current() && clips->Current()->NormalizedTime() < kSwapAt)
    co_await NextFrame();
  icon->SetPortraitIconAdult();
}

void KeUISubCharList::OnBtnFilterBy() {
  // The popup starts from the current filter. What it hands back goes into FilterBy, whose
  // subscription rebuilds the list.
  KeUIManager::Instance()
      .OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this)
      ->Init(FilterBy.Value(), Guarded([this](ECharacterFilterBy flags) { FilterBy.Set(flags); }));
}

Task<> KeUISubCharList::HomeCharChangeAsync() {
  KeDataManager& data = KeDataManager::Instance();
  const int homeCharId = data.User->HomeCharId.Value();
  List<Ref<HomeCharImageProto>> changed;
  bool dirty = false;
  for (const auto& working : data.HomeCharImageChoices) {
    const auto stored =
        data.HomeCharImageList.Find([&](const auto& entry) { return entry->char_id == working->char_id; });
    if (!stored) continue;
    if (stored->image != working->image) {
      changed.push_back(working);
      dirty = true;
    }
    // The stored list is brought into line before the request goes out, so the same difference is
    // not found again at the next close.
    stored->image = working->image;
  }
  const bool listsHome = changed.IndexWhere([&](const auto& entry) { return entry->char_id == homeCharId; }) >= 0;
  // The home character's entry goes along even when its outfit is unchanged. If 1 has a new outfit
  // and 2 stands at home, both are listed. This addition does not set dirty, so it causes no
  // request by itself.
  if (!listsHome) {
    const auto stored = data.HomeCharImageList.Find([&](const auto& entry) { return entry->char_id == homeCharId; });
    if (stored) changed.push_back(stored);
  }
  if (!isHomeCharIdChange && !dirty) co_return;
  co_await KTApiServer::Instance().Send(this,
                                        HomeCharUpdateReq{.home_char_id = homeCharId, .home_char_image_list = changed});
  isHomeCharIdChange = false;
}

}  // namespace kest
