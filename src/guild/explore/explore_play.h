#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/async/disposable.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISExploreBgScroll;
class Skeleton;
class Slider;
class Text;
struct KeTableCharacterData;
struct KeTableExploreData;

// A member of the running picnic, with the score of the last play.
class KeUISExplorePlayInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Stands for the member's own score.
  static constexpr int kOwnScore = 2147483647;

  bool IsMatch(std::int64_t userID) const;
  void SetExploreInfo(int tableID, Ref<ExploreMemberProto> memberProto, bool isMyData, int initScore);
  void PlayMoveAnimation(int score, int titleID, const std::string& strMsg);
  void UpdateScoreView();

 private:
  void OnUnload() override;
  void LoadBackground(int tableID);
  void LoadCharacter(int portraitId);
  void ClearCharacter();
  // The figure walks on the moving strip, or stands still on a stopped one.
  void Walk(bool walking);
  // Her figure cheers or stumbles, and then the new score shows.
  Routine PlayResult();
  void PlayResultVoice() const;

  Handle<Node> m_trCharSD;
  Handle<Node> m_trBg;
  Handle<KeUISExploreBgScroll> m_Scroll;
  Handle<Node> m_goLoadCharSD;
  Handle<Skeleton> m_spineAni_SD;
  Ref<KeTableCharacterData> tableChar;
  RoutineHandle m_result;
  Handle<Text> m_txName;
  Handle<Text> m_txDamage;
  Handle<Text> m_txDeltaScore;
  Handle<Text> m_txRewardMsg;
  Handle<Text> m_txResultMsg;
  Handle<Node> m_goMyTagBG;
  Handle<Node> m_goMyFrame;
  Handle<Node> m_goOtherFrame;
  bool m_bMyData = false;
  Ref<ExploreMemberProto> m_memberProto;
  int m_iCurScore = 0;
  int m_iDeltaScore = 0;
  bool m_bResultSuccess = false;
  // The kind of the last play, 1 to 3, which chooses the cheer.
  int m_iResultKind = 0;
};

// The running picnic: the guild's score against its goal, the members' plays, and her own play button.
class KeUIExplorePlay : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int tableId, bool bProceeding);
  void Refresh() override;
  void UpdateStatus();
  void UpdateMyRecord(int score);

  void OnBtnPlay();
  void OnBtnCloseExplore();
  void OnBtnClose();

 private:
  void OnStart() override;
  void OnSetupView() override;
  // The picnic shown has ended for the guild: the player is told, and the screen closes.
  void ForceClose();
  // A push moves the gauge; opening and details set it at once.
  void UpdateSlider(bool bDirect = true);
  void UpdateUserInfo(Ref<ExploreMemberProto> userInfo, int metaID, const std::string& strReward);
  void ResetView();
  void InitUserInfo(Ref<ExploreMemberProto> myInfo, const List<Ref<ExploreMemberProto>>& guildInfoList);
  void StartCoolDown();
  void SetScoreText(int score);
  Routine PlaySlider(int value);
  Task<> ExploreDetailAsync();
  Task<> ExplorePlayAsync(int extraCnt);
  Task<> ExploreCloseAsync();

  Ref<KeTableExploreData> tableExplore;
  Ref<UserExploreProto> userData;
  bool m_bProceeding = false;
  DateTime nextUserCoolAt;
  // The score the gauge text shows while the gauge moves.
  int oldScoreValue = 0;
  // The seconds of cool-down left when the countdown started, which fill the dial.
  double totalSec = 0;
  RoutineHandle m_playSlider;
  Disposable m_coolDown;
  Disposable m_endCountdown;

  Handle<Text> m_txTitle;
  Handle<Text> m_txScore;
  Handle<Slider> m_slScore;
  Handle<Text> m_txMyScore;
  Handle<Text> m_txPlayCount;
  Handle<Text> m_txDisable;
  Handle<Text> m_txCool;
  Handle<Image> m_imgCool;
  Handle<Text> m_txEndTime;
  Handle<Node> m_btnPlay;
  Handle<Node> m_goDia;
  Handle<Node> m_btnPlayDisable;
  Handle<Node> m_goCool;
  Handle<Node> m_btnCloseExplore;
  Handle<Node> m_goRewardDesc;
  Handle<Node> m_trMemberList;
};

}  // namespace kest
