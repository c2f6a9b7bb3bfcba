/*
 * Declares a window that is filled through one of the Init overloads and then shows one character
 * at a time. Show puts a character on screen, and the next and previous lookups name its
 * neighbours for swiping. InitVSInfo brings in an arena opponent, and bShowVSInfo decides whether
 * the footer menu is available.
 */
#pragma once

#include <string>

#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KePageControl;
class KeUISCharacter;
class KeUISIconSubChar;
class Text;
// A scoped enum has int as its underlying type unless its definition says otherwise, so this
// declaration is enough to pass it by value without its header.
enum class ESwipeDirection;

// Another player's characters, read-only, one at a time and paged by swiping
// (KeDefine::UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN).
class KeUICharacterDetailViewMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Each one sets everything that the view shows, so nothing of a player seen before is left over.
  Handle<KeUICharacterDetailViewMain> Init(const UserProfileDetailRes& res, Ref<KeCharData> start);
  Handle<KeUICharacterDetailViewMain> Init(Ref<KeCharData> main, Ref<KeCharacterCollectionData> collection,
                                           List<Ref<KeEquipItemData>> equipment, Ref<KeCharData> start, int avatarId,
                                           int educationTotal);
  // Takes protocol objects instead of client data. Only this overload lets the caller leave out
  // educationTotal, which then counts as 0.
  Handle<KeUICharacterDetailViewMain> Init(const List<Ref<CharProto>>& charProtos,
                                           const List<Ref<EquipProto>>& equipProtos, Ref<KeCharData> start,
                                           int avatarId, int educationTotal = 0);
  // An arena opponent: both battle points are counted up side by side.
  void InitVSInfo(Ref<PvpRankingProto> opponent);

  Ref<KeCharData> ShownChar() const;
  int eduTotal = 0;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void Refresh() override;
  // Worked out on each call, so a change to bShowVSInfo reaches the footer only when this is next
  // asked.
  bool FooterMenuEnabled() const override { return !bShowVSInfo; }

  void Show(Ref<KeCharData> character, bool reset, ESwipeDirection direction);
  void UpdatePage();
  void SetupSwipe();
  void OnSwipe(ESwipeDirection direction, int fingers);
  Ref<KeCharData> GetNextCharacter() const;
  Ref<KeCharData> GetPreviousCharacter() const;
  List<Ref<KeCharData>> Collectibles() const;
  void SetUIVisible(bool visible);
  void SetVSInfo();
  // The handles and targets are taken by value, so the coroutine keeps its own copies while it is
  // suspended.
  Routine CoNumCount(Handle<Text> mine, Handle<Text> theirs, std::int64_t myTarget, std::int64_t theirTarget,
                     bool myPvpBpWin);
  void SetEquipment(List<Ref<EquipProto>> equipProtos);

  void OnBtnCharMain();
  void OnBtnCharSub(Handle<KeUISIconSubChar> icon);
  void OnBtnItemEqu(std::string slotName);
  void OnBtnPopupState();
  void OnBtnRemoveUI();
  void OnBtnShowUI();
  void OnBtnAttr(std::string anchorPath);
  void OnBtnJobTooltip(std::string anchorPath);
  void OnBtnCollection();
  void OnBtnClose() { Close(); }

  Handle<KeUISCharacter> UIChar;
  Handle<Node> m_goUIRemoveBtn;
  Handle<Node> m_goUIShowBtn;
  List<Handle<Node>> m_goUIVisible;
  Handle<Node> m_goVSInfo;
  Handle<KePageControl> pages;
  bool bIsUIHide = false;
  bool bShowVSInfo = false;
  Ref<KeCharData> mainChar;
  int otherAvatarId = 0;
  Ref<KeCharacterCollectionData> charCollection;
  List<Ref<KeEquipItemData>> equipItems;
  Ref<KeCharData> startChar;
  Ref<PvpRankingProto> userData;
  // Holds the swipe subscriptions together so that they can be dropped in one call.
  CompositeDisposable m_swipeHandlers;
};

}  // namespace kest
