// What a line of a story puts on the stage: backgrounds, framing objects, characters and music.

#include "assets/asset_manager.h"
#include "core/sound/sound_manager.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/base/sort.h"
#include "engine/render/image.h"
#include "engine/resources/resources.h"
#include "missions/story/story_main.h"
#include "tables/catalogue/story_rows.h"
#include "tables/client/table_manager.h"
#include "ui/animation/ani_controller.h"
#include "ui/animation/tweens.h"
#include "ui/effects/story_char_fx_controller.h"
#include "ui/parts/screen_helpers.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

// In place of a path: take it off the stage.
constexpr std::string_view kRemove = "None";
// Looked for anywhere in the first background's name, not only as the whole name; a match hides
// the frame.
constexpr std::string_view kFramelessBackground = "Bg_Sto_Trans";
// Clip positions in the animator found under a framing object's root: 0 plays when an object comes
// in, 1 when it leaves.
constexpr int kEntryClip = 0;
constexpr int kExitClip = 1;
constexpr float kFadeOutSeconds = 0.5f;
constexpr Color kListenerTint{0.3f, 0.3f, 0.3f, 1};

// A row may leave out the positions that it does not use.
template <class T>
T At(const List<T>& values, int position) {
  // Only the upper bound is checked, so position must not be negative. With two values, position 2
  // gives T{}: 0 for a number, an empty string for text.
  return position < values.Count() ? values[position] : T{};
}

// Controllers sit on a child of their asset's root.
Handle<Node> RootOf(Handle<Component> controller) { return controller->GetNode()->Parent(); }

// Compares prefab names, not whole paths. The test against kRemove keeps "None" from ever counting
// as the object already held.
bool IsSameObject(Handle<Component> held, std::string_view path) {
  return held && path != kRemove && KeUIUtils::GetPrefabNameOfClone(RootOf(held)) == Resources::NameOf(path);
}

Handle<Node> LoadUnder(std::string_view path, Handle<Node> root) {
  return KeAssetManager::Instance().GetAsset(EAssetType::UI, path, root);
}

void ReturnToPool(Handle<Node> root) { KeAssetManager::Instance().PutBack(EAssetType::UI, root); }

// Gives the clip's length, or 0 without one.
float PlayClipAt(Handle<Animator> animator, int index) {
  const ClipState* state = KeUIUtils::GetAnimationState(animator, index);
  return state && animator->Play(state->Name()) ? state->Length() : 0;
}

void SetBackground(Handle<Node> node, std::string_view name) {
  const Handle<Image> image = node->Get<Image>();
  // "Black" and "White" are tints, not pictures to load. Any name but "Black" sets the tint back
  // to white, or a picture following a black screen would stay black.
  image->SetColor(name == "Black" ? kBlack : kWhite);
  if (name != "Black" && name != "White") KeUIUtils::SetImage(name, image);
}

}  // namespace

float KeUIStoryMain::PlayClip(Handle<Animator> animator, std::string_view clipName) const {
  const ClipState* state = animator && !clipName.empty() ? animator->State(clipName) : nullptr;
  if (!state) return 0;
  // At typing speed 0 the clip is not played but sampled at 1. Its length is returned either way,
  // so a result above 0 does not mean that the clip is running.
  typingSpeed != 0 ? animator->Play(clipName) : animator->Sample(clipName, 1);
  return state->Length();
}

void KeUIStoryMain::SetStyle(const Line& tableLine) {
  const Ref<KeTableStoryStyleData> style = tableLine->Style;
  // A line without a style leaves the whole stage, music included, as the previous line set it.
  if (!style) return;
  LoadStoryBG(tableLine);
  m_trNameRoot->SetActive(true);

  m_uiImg = LoadStoryStyleObject(m_uiImg, m_trImageRoot, style->Img, style->AniImg);
  if (const auto tween = m_uiImg ? m_uiImg->GetNode()->GetInChildren<KeTweenAlpha>() : nullptr) {
    m_fImgTweenTime = tween->duration;
  }
  m_uiTitle = LoadStoryStyleObject(m_uiTitle, m_trTitleRoot, style->Title, style->AniTitle);
  m_uiFg = LoadStoryStyleObject(m_uiFg, m_trFgRoot, style->Fg, style->AniFg);
  // GetOrAdd matters because the same foreground can stay for several lines and come here each
  // time.
  if (const Handle<Node> cover = m_uiFg ? m_uiFg->GetNode()->Find("Bg") : nullptr) cover->GetOrAdd<KeFullscreen>();

  // A line without a name or text puts the box back at once, with no exit animation. The exchange
  // empties the member first, so it never points at an object already in the pool.
  if (tableLine->Name == 0) {
    PutObj(std::exchange(m_uiName, nullptr));
  } else {
    m_uiName = LoadStoryStyleObject(m_uiName, m_trNameRoot, style->Name, style->AniName);
  }
  if (tableLine->Desc == 0) {
    PutObj(std::exchange(m_uiLine, nullptr));
  } else {
    m_uiLine = LoadStoryStyleObject(m_uiLine, m_trLinesRoot, style->Win, style->AniWin);
  }
  SetMusic(style->Bgm);
}

void KeUIStoryMain::SetMusic(const std::string& path) {
  // An empty path keeps the current music, "None" stops it, and any other path plays.
  if (IsNullOrEmpty(path)) return;
  m_strBGMPath = path == kRemove ? "" : path;
  if (m_strBGMPath.empty()) return KeSoundManager::StopBGM();
  KeSoundManager::PlayBgmAsync(m_strBGMPath, true, true);
}

void KeUIStoryMain::LoadStoryBG(const Line& tableLine) {
  // A row with fewer than two names keeps the current pictures, but its animation below is still
  // applied.
  if (const auto& names = tableLine->BG; names.Count() >= 2) {
    SetActiveIfAny(m_goFrameBG, names[0].find(kFramelessBackground) == std::string::npos);
    SetBackground(m_trBG->Find("Bg1"), names[0]);
    SetBackground(m_trBG->Find("Bg2"), names[1]);
  }
  bgClipName = tableLine->BGAni;
  m_fBGAniTime = PlayClip(m_trBG->Get<Animator>(), bgClipName);
}

void KeUIStoryMain::StopStoryBGAni() const {
  const Handle<Animator> animator = m_trBG->Get<Animator>();
  // Acts only while this line's clip is running, and takes it to its end pose instead of leaving
  // it halfway.
  if (animator && animator->IsPlaying(bgClipName)) animator->Sample(bgClipName, 1);
}

KeUIStoryMain::Framing KeUIStoryMain::LoadStoryStyleObject(Framing uiCurObj, Handle<Node> trRoot,
                                                           const std::string& stLoadObj, const std::string& stLoadAni) {
  const bool hasPreset = !IsNullOrEmpty(stLoadAni);
  // An empty path means no change, so it is handled like the object already on stage: it stays,
  // and at most a new preset is started on it.
  if (IsNullOrEmpty(stLoadObj) || IsSameObject(uiCurObj, stLoadObj)) {
    if (!uiCurObj || !hasPreset) return uiCurObj;
    uiCurObj->SetAniPreset(stLoadAni);
    Lengthen(uiCurObj->GetAniPresetDuration());
    return uiCurObj;
  }

  // Looked up before the new object is loaded, so that object's own animators cannot be found by
  // mistake.
  const Handle<Animator> animator = trRoot->GetInChildren<Animator>();
  // When an object is removed with a preset, the preset serves as its exit animation. Without one,
  // or at typing speed 0, removal goes through Dismiss below, and the null load then ends the
  // call.
  if (stLoadObj == kRemove && uiCurObj && hasPreset && typingSpeed != 0) {
    uiCurObj->SetAniPreset(stLoadAni);
    StartRoutine(PutAniController(uiCurObj, uiCurObj->GetAniPresetDuration()));
    return nullptr;
  }
  if (uiCurObj) Dismiss(uiCurObj, animator);
  const Handle<Node> loaded = stLoadObj == kRemove ? nullptr : LoadUnder(stLoadObj, trRoot);
  if (!loaded) return nullptr;

  const Framing object = loaded->GetInChildren<KeUIAniController>();
  PlayClipAt(animator, kEntryClip);
  object->InitProperty();
  // A pooled object must not carry over an earlier preset, so it is cleared when the row names
  // none.
  hasPreset ? object->SetAniPreset(stLoadAni) : object->ClearAniPreset();
  Lengthen(object->GetAniPresetDuration());
  return object;
}

void KeUIStoryMain::Dismiss(Framing object, Handle<Animator> exitAnimator) {
  const float seconds = typingSpeed != 0 ? PlayClipAt(exitAnimator, kExitClip) : 0;
  // Zero covers both skipping at typing speed 0 and a root without an exit clip. Either way there
  // is nothing to wait for.
  if (seconds == 0) return PutObj(object);
  StartRoutine(PutAniController(object, seconds));
}

Routine KeUIStoryMain::PutAniController(Framing object, float delay) {
  // The stage members no longer hold this object, so the list is what lets ClearAll find it if the
  // routine is stopped during the delay.
  leavingObjects.push_back(object);
  co_await Delay(delay);
  PutObj(object);
}

// A position to a frame, as loading a figure takes a while.
Routine KeUIStoryMain::SetSpineChar(Line tableLine) {
  // The line is passed by value because this routine runs on over several frames, after its caller
  // has gone on.
  m_fCharActAniTime = 0;
  for (int position = 0; position < kPositions; ++position) {
    SetPosition(tableLine, position);
    co_await NextFrame();
  }
}

void KeUIStoryMain::SetPosition(const Line& tableLine, int position) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto row = tables.StorySpine()[At(tableLine->Spine, position)];
  auto fx = tables.StoryCharacterFx()[At(tableLine->AniSpine, position)];
  // An effect of type 0 counts as no effect; turning it into null lets the later checks test the
  // pointer alone.
  if (fx && fx->FxType == 0) fx = nullptr;

  Character& character = m_uiChars[position];
  // A missing spine row becomes an empty path, which keeps the figure already at this position.
  // Only "None" removes it.
  character = LoadStoryCharacterObject(character, m_trCharPos[position], row ? std::string(row->Prefab) : "", fx,
                                       At(tableLine->Talker, position) != 0);
  if (!character) return;
  if (fx) character->StartFx();
  character->SetEmotion(At(tableLine->Emotion, position));
  depths[position] = At(tableLine->ZSpine, position);
  // Sorted after every position, not once at the end, since a frame is drawn between positions.
  SortByDepth();
  if (row) Animate(character, *row);
}

KeUIStoryMain::Character KeUIStoryMain::LoadStoryCharacterObject(Character uiCurObj, Handle<Node> trRoot,
                                                                 const std::string& stLoadObj,
                                                                 Ref<KeTableStoryCharacterFxData> fxData, bool talker) {
  if (stLoadObj == kRemove) {
    if (!uiCurObj) return nullptr;
    // A listener is tinted dark, so the tint is lifted before the fade. The position is free at
    // once, while leavingCharacters keeps the figure reachable until the fade's callback returns
    // it to the pool.
    uiCurObj->SetSpineColor(kWhite);
    leavingCharacters.push_back(uiCurObj);
    StartRoutine(uiCurObj->SetAlpha(1, 0, kFadeOutSeconds, [this, uiCurObj] { PutObj(uiCurObj); }));
    return nullptr;
  }

  Character character = uiCurObj;
  if (!IsNullOrEmpty(stLoadObj) && !IsSameObject(uiCurObj, stLoadObj)) {
    // A replaced figure goes back at once, without the fade that "None" gives.
    PutObj(uiCurObj);
    const Handle<Node> loaded = LoadUnder(stLoadObj, trRoot);
    if (!loaded) return nullptr;
    // The prefab needs a direct child named "Pos": the controller sits there, and RootOf goes up
    // exactly one level to find the root to return.
    character = loaded->Find("Pos")->GetOrAdd<KeUIStoryCharFxController>();
    character->InitProperty();
  }
  if (!character) return nullptr;
  character->SetSpineColor(talker ? kWhite : kListenerTint);
  if (fxData) {
    character->SetFxData(fxData);
    Lengthen(fxData->Time);
  }
  return character;
}

void KeUIStoryMain::Animate(Character character, const KeTableStorySpineData& row) {
  const Handle<Skeleton> figure = character->GetNode()->GetInChildren<Skeleton>();
  if (!figure) return;
  const bool acts = !IsNullOrEmpty(row.Act);
  const bool loops = !IsNullOrEmpty(row.Loop);
  if (acts) {
    figure->SetAnimation(0, row.Act, false);
    m_fCharActAniTime = figure->Duration(row.Act);
  }
  // A loop follows the act if there is one, else starts at once. With an act of 1.5 seconds and a
  // typing time of 4, the loop is queued with 1.5 and the idle with max(4, 1.5) = 4. Without a
  // loop, the idle gets max(0, 1.5) = 1.5.
  if (loops)
    acts ? figure->AddAnimation(0, row.Loop, true, m_fCharActAniTime) : figure->SetAnimation(0, row.Loop, true);
  if (!IsNullOrEmpty(row.Idle)) {
    figure->AddAnimation(0, row.Idle, true, std::max(loops ? m_fLineTypingTime : 0, m_fCharActAniTime));
  }
}

// The canvas is flat: a greater z means drawn earlier.
void KeUIStoryMain::SortByDepth() const {
  List<int> positions;
  for (int position = 0; position < kPositions; ++position) positions.push_back(position);
  // Depths 2, 0, 1 give keys -2, 0, -1 and so the order 0, 2, 1: position 0 is drawn first and
  // position 1 ends up in front. The stable sort keeps equal depths in position order.
  StableSortBy(positions, [this](int position) { return -depths[position]; });
  for (const int position : positions) m_trCharPos[position]->SetAsLastSibling();
}

void KeUIStoryMain::PutObj(Framing object) {
  if (!object) return;
  // Does nothing for an object that was not leaving, so every way off the stage can end here.
  leavingObjects.Remove(object);
  object->ClearAniPreset();
  object->ResetProperty();
  ReturnToPool(RootOf(object));
}

// Other screens take figures from the same pools.
void KeUIStoryMain::PutObj(Character character) {
  if (!character) return;
  leavingCharacters.Remove(character);
  character->SetEmotion("");
  character->SetSpineColor(kWhite);
  character->ResetProperty();
  ReturnToPool(RootOf(character));
}

void KeUIStoryMain::ClearAll() {
  // Must come first: a delayed removal still waiting would otherwise put back an object that is
  // already in the pool.
  StopAllRoutines();
  for (Character& character : m_uiChars) PutObj(std::exchange(character, nullptr));
  for (Framing* held : {&m_uiFg, &m_uiImg, &m_uiTitle, &m_uiName, &m_uiLine}) PutObj(std::exchange(*held, nullptr));
  // PutObj removes from this same list, so the loop runs over a copy taken out by the exchange;
  // looping over the member itself would change it underfoot.
  for (const Character character : std::exchange(leavingCharacters, {})) PutObj(character);
  for (const Framing object : std::exchange(leavingObjects, {})) PutObj(object);
  // Forgets the path only; the music itself is not stopped here.
  m_strBGMPath.clear();
}

}  // namespace kest
