// The lobby's character: who is shown, in which outfit, and how the player changes that.

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "character/interaction/swipe_manager.h"
#include "core/debug.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/render/text.h"
#include "engine/widgets/toggle.h"
#include "home/chat/chat_manager.h"
#include "home/lobby/home.h"
#include "net/api_server.h"
#include "protocol/character_item/home_char.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/spine_tint.h"
#include "ui/scroll/paging_scroll_view.h"
#include "ui/utils/display.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {

// These windows are only named here, as types for the WindowOf checks that block swiping.
class KeUIAttendanceBasic;
class KeUIAttendanceSpecial;
class KeUIMemorialDayReward;
class KeUIStarterMissionMain;
class KeUITimeMissionMain;
class KeUIUserInfoMain;

namespace {

constexpr int kTextOutfitNeedsStory = 2000099;
constexpr char kEnterLeftwards[] = "Home_CharChange_Common_Enter_01";
constexpr char kEnterRightwards[] = "Home_CharChange_Common_Enter_02";
constexpr char kLeaveLeftwards[] = "Home_CharChange_Common_Close_01";
constexpr char kLeaveRightwards[] = "Home_CharChange_Common_Close_02";

// No story counts as not cleared, so callers can pass the result of UnlockingStory as it is.
bool IsCleared(const Ref<KeTableStoryModeData>& story) {
  return story && Data().IsClearStoryInfo(story->Group, story->Id);
}

Ref<HomeCharImageProto> FindChoice(const List<Ref<HomeCharImageProto>>& choices, int charId) {
  return choices.Find([&](const auto& choice) { return choice->char_id == charId; });
}

// The characters form a ring that begins with the main one, who also stands in for anyone unknown.
int NeighbourOfHomeChar(int step) {
  List<int> ring{Data().MainChar->CharId};
  for (const auto& companion : Data().SubChars) ring.push_back(companion->CharId);
  const int place = std::max(ring.IndexOf(Data().HomeCharId()), 0);
  // Adding the count keeps the index from going negative. With a ring of 1, 2, 3, a step of -1
  // from 1 gives (0 - 1 + 3) % 3 = 2, which is 3; a step of 1 from 3 gives (2 + 1 + 3) % 3 = 0,
  // which is 1 again.
  return ring[(place + step + ring.Count()) % ring.Count()];
}

void ApplySubwayMode(Handle<Node> illustration) {
  if (!illustration) return;
  const auto subway = illustration->GetOrAdd<KeSpineSubway>();
  // The mode is switched off explicitly as well, since this also runs on an illustration that is
  // already on show.
  Data().IsSubwayMode ? subway->EnableSubway() : subway->DisableSubway();
}

Handle<Node> TakeIllustration(std::string_view path, Handle<Node> holder) {
  const Handle<Node> illustration = KeAssetManager::Instance().GetAsset(EAssetType::CharacterHome, path, holder);
  ApplySubwayMode(illustration);
  return illustration;
}

void PutBack(Handle<Node>& illustration) {
  // The handle is emptied as the illustration is returned, so a second call does nothing and no
  // one goes on using a returned figure.
  if (illustration) KeAssetManager::Instance().PutBack(EAssetType::CharacterHome, std::exchange(illustration, nullptr));
}

void StopCharAni(Handle<Animator> animation) {
  if (!animation) return KeDebug::LogWarning("KeUIHome char animation is not found.");
  // Takes the pose from an entry clip without playing it, so a figure that does not slide in still
  // stands in its place.
  animation->Sample(kEnterLeftwards, 1);
}

}  // namespace

void KeUIHome::SetChar(ESwipeDirection direction) {
  const int charId = Data().HomeCharId();
  // The main character's look depends on job and avatar too; a companion's follows from the id
  // alone.
  const auto show = KeUtils::IsMainChar(charId)
                        ? KeDataManager::GetCharShow(charId, Data().MainChar->Job, Data().User->AvatarId.Value())
                        : KeDataManager::GetSubCharShow(charId);
  m_TableChar = Tables().Character()[charId];
  m_iShowCharId = show ? show->Id : 0;
  // UnlockingStory reads m_iShowCharId, so the id must be set before this line.
  m_btnDeadCutIn->SetActive(!Data().IsIOSReview && UnlockingStory());
  // Stays true until CoSetChar has reached the point of swapping the figures. If the routine is
  // cut short before that, OnEnable sees the flag and asks for the figure again.
  m_isCharStale = true;
  Restart(m_charChange, CoSetChar(direction));
}

Routine KeUIHome::CoSetChar(ESwipeDirection direction) {
  const bool slides = direction != ESwipeDirection::None;
  const bool leftwards = direction == ESwipeDirection::Left;
  KeCharInteractManager::Instance().StopInteraction();
  // The old figure has to finish sliding out before it is put back; without a direction it is
  // swapped at once.
  if (m_goChar && slides) co_await CoSlideChar(leftwards ? kLeaveLeftwards : kLeaveRightwards);
  PutBack(m_goChar);

  // From here to the new figure nothing waits, so the swap cannot stop halfway.
  m_isCharStale = false;
  m_goChar = TakeIllustration(ChooseIllustration(), m_trChar);
  m_spineAni = m_goChar ? m_goChar->GetInChildren<Skeleton>() : nullptr;
  if (!m_spineAni) co_return;
  SetSpineInteract();
  if (!slides) co_return StopCharAni(m_goChar->Get<Animator>());

  co_await CoSlideChar(leftwards ? kEnterLeftwards : kEnterRightwards);
  // The second outfit stays in the looping Idle that was started for the slide.
  if (IsAlternateImageChosen()) co_return;
  m_spineAni->SetAnimation(0, "Smile", false);
  // Queued behind the single Smile, so the figure falls back into a looping Idle.
  m_spineAni->AddAnimation(0, "Idle", true);
}

Routine KeUIHome::CoSlideChar(std::string clip) {
  if (m_spineAni) m_spineAni->SetAnimation(0, "Idle", true);
  co_await KeUIUtils::CoPlayAnimation(m_goChar->Get<Animator>(), clip);
}

std::string KeUIHome::ChooseIllustration() const {
  const auto show = Tables().CharShow()[m_iShowCharId];
  if (!show) return {};
  // This covers characters without an unlocking story too, the main one among them. A picture
  // choice counts only after the story is cleared.
  if (!IsCleared(UnlockingStory())) return Data().IsIOSReview ? show->IllustHome_IOS : show->IllustHome;
  return IsAlternateImageChosen() && !show->IllustHome_Adult.empty() ? show->IllustHome_Adult : show->IllustHome;
}

// The story that earns a companion their second outfit, or null.
Ref<KeTableStoryModeData> KeUIHome::UnlockingStory() const {
  // The CharName column is matched against the show id, not the character id, so the group depends
  // on the look that SetChar has just settled.
  const auto group = Tables().StoryCharGrp().Find([this](const auto& row) { return row->CharName == m_iShowCharId; });
  if (!group || KeUtils::IsMainChar(Data().HomeCharId())) return nullptr;
  return Tables().StoryMode().GetCharStoryList(group->Id).Find(
      [](const auto& story) { return !story->OpenAdultResource.empty(); });
}

Ref<HomeCharImageProto> KeUIHome::ImageChoice() const {
  // OnBtnCutInDead changes the choice through this reference, which is how a new picture gets into
  // the shared data.
  return KeUtils::IsMainChar(Data().HomeCharId()) ? nullptr : Data().HomeCharImageChoice(Data().HomeCharId());
}

bool KeUIHome::IsAlternateImageChosen() const {
  const auto choice = ImageChoice();
  // No stored choice means the ordinary image; any value other than kOrdinaryImage counts as the
  // alternate.
  return choice && choice->image != kOrdinaryImage;
}

void KeUIHome::SetSpineInteract() {
  // OnEnable can get here before the first figure has been drawn.
  if (!m_TableChar || !m_spineAni) return;
  KeCharInteractManager& interaction = KeCharInteractManager::Instance();
  // A bubble that was hidden in mid-sentence would never fade.
  interaction.StopInteraction();
  interaction.SetTalkHolder(m_trChar);
  if (IsAlternateImageChosen()) {
    // The second outfit has no lines: a tap on her greets no one.
    interaction.ReleaseSpineAni();
    m_spineAni->SetAnimation(0, "Idle", true);
    return;
  }
  interaction.SetSpineAni(m_spineAni, m_TableChar);
  interaction.PlayInteraction();
}

void KeUIHome::SubwayModeRefresh() {
  SetChar(ESwipeDirection::None);
  // SetChar takes the main figure anew and TakeIllustration applies the mode to it. An open
  // preview is not replaced, so it is changed in place.
  ApplySubwayMode(m_goCharAdult);
}

void KeUIHome::SetupSwipe() {
  // Setup runs at each opening and again after a preview; removing the old handlers first keeps
  // one swipe from counting twice.
  RemoveSwipeHandlers();
  const KeSwipeManager& swipes = KeSwipeManager::Instance();
  m_swipeHandlers.Add(
      swipes.OnSwipeLeft.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Left, fingers); }));
  m_swipeHandlers.Add(
      swipes.OnSwipeRight.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Right, fingers); }));
}

bool KeUIHome::GetIsEnableSwipeHomeChar(int fingerCount) const {
  const KeUIManager& ui = KeUIManager::Instance();
  const bool isCovered = ui.WindowOf<KeUIUserInfoMain>() || ui.WindowOf<KeUIAttendanceBasic>() ||
                         ui.WindowOf<KeUIAttendanceSpecial>() || ui.WindowOf<KeUIMemorialDayReward>() ||
                         ui.WindowOf<KeUITimeMissionMain>() || ui.WindowOf<KeUIStarterMissionMain>() ||
                         KeChatManager::Instance().ChatMode.Value() == EChatMode::ViewOpen;
  if (isCovered || KeUIFeatures::IsTutorialPlaying()) return false;
  // Swiping takes one finger, at least one companion to change to and a visible lobby. A drag on
  // the banner strip must turn its pages, not the character.
  return fingerCount == 1 && !Data().SubChars.empty() && GetVisibility() && !m_uiBannerScrollview->IsDragging();
}

void KeUIHome::OnSwipe(ESwipeDirection direction, int fingerCount) {
  if (!GetIsEnableSwipeHomeChar(fingerCount)) return;
  // A left swipe goes to the next character in the ring, a right swipe to the one before. The new
  // id must be stored first, because SetChar reads it from the data.
  Data().User->HomeCharId.Set(NeighbourOfHomeChar(direction == ESwipeDirection::Left ? 1 : -1));
  SetChar(direction);
}

void KeUIHome::OnBtnCutInDead() {
  const auto story = UnlockingStory();
  if (!story) return;
  const auto show = Tables().CharShow()[m_iShowCharId];
  // While the story is not cleared, the button only previews the outfit and names the story that
  // is needed; the stored choice is left alone.
  if (!IsCleared(story))
    return SetCutInDeadChar(m_iShowCharId,
                            GetString(kTextOutfitNeedsStory, GetString(show->Name), GetString(story->Name)));

  const auto choice = ImageChoice();
  // Without a second picture the player cannot switch to it, but can still switch back from it.
  if (!choice || (choice->image == kOrdinaryImage && show->IllustHome_Adult.empty())) return;
  choice->image = choice->image == kOrdinaryImage ? kAlternateImage : kOrdinaryImage;
  SetChar(ESwipeDirection::None);
}

// The preview of an outfit that is yet to be earned.
void KeUIHome::SetCutInDeadChar(int charShowId, const std::string& text) {
  RemoveSwipeHandlers();
  SetUIVisible(false);
  // This returns any earlier preview, so it has to come before the new one is taken below.
  SetCutInDeadInfoUI(true);
  m_txStoryClearInfo->SetText(text);
  const std::string& outfit = Tables().CharShow()[charShowId]->IllustHome_Adult;
  if (!outfit.empty()) m_goCharAdult = TakeIllustration(outfit, m_trCharAdult);
}

void KeUIHome::SetCutInDeadInfoUI(bool bSet) {
  PutBack(m_goCharAdult);
  m_goStoryClearInfo->SetActive(bSet);
  m_trCharAdult->SetActive(bSet);
  m_trChar->SetActive(!bSet);
  m_toggleUI->SetActive(!bSet);
}

void KeUIHome::OnBtnCutInDeadOkay() {
  SetUIVisible(true);
  SetCutInDeadInfoUI(false);
  SetSpineInteract();
  // Undoes what SetCutInDeadChar did on opening: the interface is back, the preview is returned,
  // and interaction and swipes work again.
  SetupSwipe();
}

// The stored list takes the choices whatever the server answers.
Task<> KeUIHome::HomeCharChangeAsync() {
  HomeCharUpdateReq request{.home_char_id = Data().HomeCharId()};
  auto& changes = request.home_char_image_list;
  for (const auto& choice : Data().HomeCharImageChoices) {
    const auto stored = FindChoice(Data().HomeCharImageList, choice->char_id);
    // The exchange writes the new image and yields the old one. With 1 stored and 2 chosen, the
    // entry now holds 2 and joins the list because 1 differs from 2; equal values add nothing.
    // Choices without a stored entry are passed over.
    if (stored && std::exchange(stored->image, choice->image) != choice->image) changes.push_back(stored);
  }
  if (changes.empty() && request.home_char_id == m_iCharSubId) co_return;

  const auto own = FindChoice(Data().HomeCharImageList, request.home_char_id);
  // The home character's own entry goes along even if its picture is unchanged, but not twice.
  if (own && !changes.Contains(own)) changes.push_back(own);
  co_await KTApiServer::Instance().Send(this, request);
}

}  // namespace kest
