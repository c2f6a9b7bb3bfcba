#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class Image;
class KeStoryTouch;
class KeTypewriter;
class KeUIAniController;
class KeUIStoryCharFxController;
class Text;
class Toggle;

// Plays a story of the tables, line by line. Open it on the Tutorial layer, and call one Init at once.
class KeUIStoryMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  enum class EStoryType { Tutorial, Main, Event, Relation };

  // Opened and set up as a tutorial's story. Null when the template is missing.
  static Handle<KeUIStoryMain> OpenTutorial(int storyId, Handle<KeUIWindow> uiPrev = nullptr);

  Handle<KeUIStoryMain> Init(int storyId);
  Handle<KeUIStoryMain> Init(Ref<KeTableStoryModeData> tableStoryMode, bool isVoice);
  Handle<KeUIStoryMain> InitRelationStory(int storyId, bool isVoice);
  Handle<KeUIStoryMain> InitEvent(int storyModeId, int storyId, bool isVoice);

  // After an Init: what the opener does at the close when the story was played to its end, such as claiming it.
  void SetOnClear(std::function<void()> action) { onClear = std::move(action); }
  void SetStory(int iStoryId);
  void SetAuto(bool bAuto);
  // Whether the window closes after this line.
  bool IsCloseLine() const;
  // Read to the end, or skipped.
  bool IsCleared() const { return m_bClear; }

  // Starts the story over.
  void Refresh() override { OnSetupView(); }
  bool ProcessSelfBackNavigation() override;

 private:
  using Line = Ref<KeTableStoryLineData>;
  using Framing = Handle<KeUIAniController>;
  using Character = Handle<KeUIStoryCharFxController>;
  static constexpr int kPositions = 5;

  void OnStart() override;
  void OnSetupView() override;
  Handle<KeUIStoryMain> Prepare(EStoryType type, int storyId, bool isVoice);
  void OnClosed();

  void SetStoryLine();
  void ShowName();
  void ShowText(const std::string& text);
  void AppendLog(std::string_view entry);
  void SetLineAnimation(std::string_view clipName);
  Task<> PlayVoice(std::string path);
  void ScheduleLineEnd();
  void Schedule(double seconds, void (KeUIStoryMain::*step)());
  void EndTyping();
  // What a touch does, or the pass of a line by itself.
  void NextLine();
  void GoToNextLine();
  void CompleteLine();
  void ShowTouchCue(bool shown) const;
  Handle<KeTypewriter> Typewriter() const;

  void OnBtn_NextLine();
  void OnToggleAuto();
  void OnBtn_Hide();
  void OnBtn_Show();
  void OnBtn_Skip();
  void OnBtn_Exit() { Close(); }
  void OnBtn_Log();
  void OnBtnPauseTalk();
  void OnBtnResumeTalk();

  // story_stage.cpp
  static bool IsNullOrEmpty(std::string_view path) { return path.empty() || path == "0"; }
  // Gives the clip's length.
  float PlayClip(Handle<Animator> animator, std::string_view clipName) const;
  void SetStyle(const Line& tableLine);
  void SetMusic(const std::string& path);
  void LoadStoryBG(const Line& tableLine);
  void StopStoryBGAni() const;
  Framing LoadStoryStyleObject(Framing uiCurObj, Handle<Node> trRoot, const std::string& stLoadObj,
                               const std::string& stLoadAni);
  void Dismiss(Framing object, Handle<Animator> exitAnimator);
  Routine PutAniController(Framing object, float delay);
  Routine SetSpineChar(Line tableLine);
  void SetPosition(const Line& tableLine, int position);
  Character LoadStoryCharacterObject(Character uiCurObj, Handle<Node> trRoot, const std::string& stLoadObj,
                                     Ref<KeTableStoryCharacterFxData> fxData, bool talker);
  void Animate(Character character, const KeTableStorySpineData& row);
  void SortByDepth() const;
  void Lengthen(float seconds) { m_fUIAniTime_Max = std::max(m_fUIAniTime_Max, seconds); }
  void PutObj(Framing object);
  void PutObj(Character character);
  void ClearAll();

  Handle<Toggle> m_tgAuto;
  Handle<Node> m_goLogRoot;
  Handle<Text> m_txBackLog;
  Handle<Node> m_goExit;
  Handle<Node> m_goNormalMenu;
  Handle<Node> m_goStatShow;
  Handle<Node> m_goStatHide;
  Handle<KeStoryTouch> m_touch;
  Handle<Image> m_imgFxFadeFg;
  Handle<Node> m_trBG;
  Handle<Node> m_goFrameBG;
  Handle<Node> m_trImageRoot;
  Handle<Node> m_trTitleRoot;
  Handle<Node> m_trFgRoot;
  Handle<Node> m_trNameRoot;
  Handle<Node> m_trLinesRoot;
  List<Handle<Node>> m_trCharPos;

  EStoryType m_EStoryType = EStoryType::Tutorial;
  Ref<KeTableStoryModeData> m_tableStoryMode;
  int eventStoryModeId = 0;
  int playingStoryId = 0;
  bool isPlayVoice = false;

  Ref<KeTableStoryData> m_tableStory;
  Line m_tableStoryLine;
  int m_iStoryLineId = 0;
  // The line has ended, and a touch goes on; in this frame.
  bool m_bNextTouch = false;
  std::int64_t lineEndedInFrame = -1;
  bool m_bAuto = false;
  bool m_bHide = false;
  bool m_bClear = false;
  // What comes next by itself: the line's end, or the next line.
  Disposable scheduled;
  // These count up, so that a late answer can tell that its story or line is over.
  int playCount = 0;
  int lineCount = 0;

  // Seconds. The line ends with the longest of the seven.
  float m_fLineTypingTime = 0;
  float m_fUIAniTime_Max = 0;
  float m_fCharActAniTime = 0;
  float m_fLineAniTime = 0;
  float m_fBGAniTime = 0;
  float m_fImgTweenTime = 0;
  float m_fVoiceEndTime = 0;
  float typingSpeed = 0;
  double voiceStartTime = 0;
  double m_fPauseTalkTime = 0;

  std::string m_strBGMPath;
  std::string bgClipName;
  Framing m_uiImg;
  Framing m_uiTitle;
  Framing m_uiFg;
  Framing m_uiName;
  Framing m_uiLine;
  std::array<Character, kPositions> m_uiChars;
  std::array<int, kPositions> depths{};
  // On their way out, and not yet back in their pools.
  List<Framing> leavingObjects;
  List<Character> leavingCharacters;
  std::function<void()> onClear;
};

}  // namespace kest
