// The library of stories that may be read again, and what a first reading pays.
#pragma once

#include <functional>
#include "assets/asset.h"
#include "core/options/option_data.h"
#include "engine/async/task.h"

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

// Forward declarations are enough here because these six types appear only as the argument of
// Handle. A source file that calls into them needs their own headers.
class Image;
class KeUIScView;
class LayoutGroupEffect;
class ListView;
class StylePack;
class Text;

// One window serves three kinds of story, each with its own root node and list of rows. Character
// stories go one level deeper than the others: m_CharStoryGroups lists the groups, while
// m_currentCharGrpData and m_CharacterStoryDatas hold one group and its stories.
class KeUIStoryMode : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/StoryMode_Main";

  // The two flags are the ones SetCharList takes. SetMainList and SetRelationList have no
  // bStoryClear, so those lists cannot learn from their arguments that a story was just cleared.
  void SetStoryList(bool bReset, bool bStoryClear);
  Task<> StoryClearInfoAsync();
  // When the story player has been read to its end. A story read before pays nothing again.
  Task<> StoryModeClearAsync(Ref<KeTableStoryModeData> tableStoryMode);
  // Likewise for a relationship story, by the story it played.
  Task<> RelationStoryClearAsync(int relationStory);

 private:
  void OnSetupView() override;
  void OnStart() override;
  void LateUpdate() override;
  void OnBtnFilterBy();
  void SetFilter(ECharacterFilterBy filter);
  void OnBtnMainStory();
  void OnBtnCharStory();
  void OnBtnRelationshipStory();
  void SetCharList(bool bReset, bool bStoryClear);
  void OnBtnStoryCharGrp(Ref<KeTableStoryCharGrpData> group);
  void StartCarousel();
  Handle<Node> OnGetItemByIndex(int index);
  void OnRollingChanged(int index);
  // The close button takes the same way out as back navigation, so a change to
  // ProcessSelfBackNavigation changes both. Its bool result is dropped here.
  void OnBtnClose() { ProcessSelfBackNavigation(); }
  bool ProcessSelfBackNavigation() override;
  // Matches the Action of both KeUISStoryModeItem and KeUISStoryCharacterModeItem. Relationship
  // rows come from a different table type, hence the separate handler below.
  void OnBtnStoryItem(Ref<KeTableStoryModeData> row);
  void OnBtnRelationStoryItem(Ref<KeTableRelationStoryData> row);
  void SetCategoryButton();
  void SetMainList(bool bReset);
  void SetRelationList(bool bReset);
  // Takes the same three arguments, in the same order, as KeUIStoryModeReward::Init.
  void OpenRewards(const List<Ref<RwdItemProto>>& rewards, Ref<KeTableStoryModeData> row,
                   Ref<KeTableStoryCharGrpData> group);

  Handle<Node> m_goMainStory;
  Handle<KeUIScView> m_ScvMainStory;
  Handle<LayoutGroupEffect> scvMainStoryEffect;
  Handle<Node> m_goCharStory;
  Handle<Node> m_goCharListView;
  Handle<KeUIScView> m_ScvCharList;
  Handle<Node> m_goCharStoryListView;
  Handle<ListView> m_ScvCharStory;
  Handle<Node> m_trCharRoot;
  Handle<Node> m_goCharIllust;
  Handle<Node> m_goBtnTabChar;
  Handle<StylePack> styleFilterBy;
  // Value-initialised, so until a filter is set it is the enumerator whose value is 0.
  ECharacterFilterBy FilterBy{};
  Handle<Node> m_goRelationshipStory;
  Handle<KeUIScView> m_ScvRelationshipStory;
  Handle<LayoutGroupEffect> scvRelationshipStoryEffect;
  Handle<Node> m_goBtnTabMain;
  Handle<Node> m_goBtnTabRelationship;
  Handle<Text> m_txTitle;
  List<Ref<KeTableStoryModeData>> m_MainStoryDatas;
  List<Ref<KeTableRelationStoryData>> m_RelationStoryDatas;
  List<Ref<KeTableStoryCharGrpData>> m_CharStoryGroups;
  Ref<KeTableStoryCharGrpData> m_currentCharGrpData;
  List<Ref<KeTableStoryModeData>> m_CharacterStoryDatas;
  // Starts at 1, not 0: code that reads it before a tab has been chosen sees category 1.
  int m_iCategory = 1;
};

// An entry of the main stories: cleared, open, or locked with what it still needs, and what it pays.
class KeUISStoryModeItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Action = std::function<void(Ref<KeTableStoryModeData>)>;

  // Both rows have the same type, so swapping them still compiles. Only one row has a field here,
  // so whatever is needed from beforeStoryMode has to be used during Init.
  void Init(Ref<KeTableStoryModeData> tableStoryMode, Ref<KeTableStoryModeData> beforeStoryMode, Action OnClick);

 private:
  void CheckCurrentStoryLockView(bool bOnlyShowLockIcon);
  void SetReward();
  void OnBtnClick();

  Handle<Text> m_txName;
  Handle<Image> m_imgNameBG;
  Handle<Image> m_imgBG;
  Handle<Node> m_goOpen;
  Handle<Node> m_goLock;
  // The icon and the requirements are separate nodes, which lets a locked entry show the icon
  // alone, as bOnlyShowLockIcon asks.
  Handle<Node> m_goLockIcon;
  Handle<Node> m_goLockReq;
  Handle<Text> m_txReqLove;
  Handle<Text> m_txReqChar;
  Handle<Text> m_txReqHuntClear;
  // A requirement has one text but a list of backgrounds, so showing or hiding it means going
  // through the whole list as well as the text.
  List<Handle<Node>> m_goReqLoveBg;
  List<Handle<Node>> m_goReqCharBg;
  List<Handle<Node>> m_goReqHuntClearBg;
  Handle<Node> m_goReward;
  Handle<Node> m_trRewardRoot;
  Handle<Node> m_goClearMark;
  Handle<Node> m_goNewMark;
  // Empty until it is assigned, and calling an empty std::function throws std::bad_function_call.
  Action onClick;
  Ref<KeTableStoryModeData> m_tableStoryMode;
};

// A card of a character's stories in the carousel.
class KeUISStoryCharacterModeItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // A card holds one of these at a time. REQ_LOCK and NOT_OPEN are distinct states, so a test for
  // one does not cover the other.
  enum class CharStoryStatus { NONE, OPEN, REQ_LOCK, NOT_OPEN, CLEAR };
  using Action = std::function<void(Ref<KeTableStoryModeData>)>;

  void Init(Ref<KeTableStoryModeData> tableStoryMode, Ref<KeTableStoryCharGrpData> group, Action OnClick);
  void ShowSelectFrame(bool show);
  // No bool field records the selection, so the frame's node is what holds this state.
  bool IsSelectFrameShown() const;

 private:
  void UpdateView();
  void SetReward();
  void OnBtnClick();

  Handle<Text> m_txName;
  Handle<Image> m_goChar;
  Handle<Node> m_goClear;
  Handle<Node> m_goLock;
  Handle<Node> m_goNotOpenBG;
  Handle<Node> m_goSelectFrame;
  Handle<Text> m_txReqLove;
  Handle<Text> m_txReqChar;
  Handle<Text> m_txReqHuntClear;
  List<Handle<Node>> m_goReqLoveBg;
  List<Handle<Node>> m_goReqCharBg;
  List<Handle<Node>> m_goReqHuntClearBg;
  Handle<Node> m_goReward;
  Handle<Node> m_trRewardRoot;
  Action onClick;
  Ref<KeTableStoryModeData> m_tableStoryMode;
  CharStoryStatus m_eStatus = CharStoryStatus::NONE;
};

// A character in the list of character stories; locked until she may be read about.
class KeUISStoryModeCharGrp : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Action = std::function<void(Ref<KeTableStoryCharGrpData>)>;

  void Init(Ref<KeTableStoryCharGrpData> group, Action OnClick);

 private:
  void OnBtnClick();

  Handle<Image> m_goChar;
  Handle<Image> m_IBackground;
  Handle<Text> m_txName;
  Handle<Node> m_goNewMark;
  Handle<Node> m_goLock;
  Action m_onClick;
  Ref<KeTableStoryCharGrpData> m_TableStoryCharGrp;
};

// An entry of the relationship stories: open once every member of its relation is owned, else their cards.
class KeUISStoryRelationshipItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Action = std::function<void(Ref<KeTableRelationStoryData>)>;

  void Init(Ref<KeTableRelationStoryData> tableRelationStory, Action OnClick);

 private:
  void SetReward();
  // A Task, so a caller that does not await it may go on before it has finished.
  Task<> CompleteRelation();
  void OnBtnClick();

  Handle<Text> m_txName;
  Handle<Image> m_imgNameBG;
  Handle<Node> m_goOpen;
  Handle<Node> m_goLock;
  Handle<Node> m_trGroupParent;
  Handle<Node> m_goReward;
  Handle<Node> m_trRewardRoot;
  Handle<Node> m_goClearMark;
  Handle<Node> m_goNewMark;
  Action onClick;
  Ref<KeTableRelationStoryData> m_tableRelationStory;
};

// What the first reading of a story gave.
class KeUIStoryModeReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "StoryMode/StoryMode_Rwd";

  // The two rows have fields below but the reward protos have none, so the list must be used
  // during this call. The returned handle has the window's own type, so a caller can go on using
  // it directly.
  Handle<KeUIStoryModeReward> Init(const List<Ref<RwdItemProto>>& rewards, Ref<KeTableStoryModeData> storyData,
                                   Ref<KeTableStoryCharGrpData> storyCharGrp);

 private:
  void OnStart() override;
  void OnBtnConfirm() { Close(); }

  Handle<Node> m_trItemRoot;
  // Held by their base type, so an icon's own methods need a cast or must be called before it is
  // stored here.
  List<Handle<KeAssetUI>> m_listRewardIcon;
  Ref<KeTableStoryModeData> m_tableStoryMode;
  Ref<KeTableStoryCharGrpData> m_tableStoryCharGrpData;
};

}  // namespace kest
