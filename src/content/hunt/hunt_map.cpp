/*
 * Draws the hunt's progress in two views: the stages of the current ground joined by lines, and
 * the world map with all grounds. Refresh reads the stage being hunted and the last cleared one,
 * and the views are drawn from these two. Each change of view goes through UpdateView, which stops
 * running routines, sets what is visible and moves on to the stage view, the world view or the
 * effect that uncovers a new ground. Stage spots and lines are made afresh each time, while the
 * figure of the main character is made once and moved about.
 */
#include "content/hunt/hunt_map.h"

#include "assets/asset_manager.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/hunt_progress.h"
#include "content/hunt/map_scv.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/animation/tweens.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIMainBattle;

namespace {

constexpr int kTextWorldMap = 2003096;
constexpr int kTextDropsHere = 2003097;
// Grounds with a lower id have no cover for SetWorldMapDim to show or hide.
constexpr int kFirstCoveredGroup = 2;
constexpr Color kBeatenBoss = Color::FromBytes(0xff, 0xff, 0xff);
constexpr Color kUnbeatenBoss = Color::FromBytes(0x5f, 0x5f, 0x60);

Handle<Node> Take(std::string_view path, Handle<Node> parent, int number) {
  const Handle<Node> part = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, parent);
  part->SetName(std::to_string(number));
  return part;
}

// Grows the piece's icon on a world spot, named so that the face says what it is, or hides both for the id 0.
void ShowPiece(Handle<Node> spot, int pieceId) {
  const Handle<Node> frame = spot->Find("IconShadow");
  const auto piece = KeTableManager::Instance().ItemPieceChar()[pieceId];
  // An id that the tables lack still shows the icon frame, but no cap, since there is no name to
  // put in it.
  frame->SetActive(pieceId != 0);
  spot->Find("PieceCap")->SetActive(piece != nullptr);
  if (pieceId == 0) return;
  if (piece) spot->Find("PieceCap/Text")->Get<Text>()->SetText(GetString(kTextDropsHere, GetString(piece->Name)));
  HuntProgress::ShowCharPiece(pieceId, frame->Find("Icon")->Get<Image>());
  frame->SetScale({0, 0});
  frame->Get<KeTweenScale>()->TweenPlay();
}

}  // namespace

KEST_REGISTER(KeUIBattleHuntMap, KeUIWindow) {
  KEST_FIELDS(worldView, stageViewGroup, worldMapSpotList, dimMapList, uiMap, uiStageMap, m_trStageLineRoot,
              m_trStageSpotRoot, viewTitle, stageBG, stageCharPos, btnViewType, m_goFxBlock, m_goBossButton);
  KEST_HANDLERS(OnClickWorldMap, OnClickBossSpot, OnClickChangeView);
}

void KeUIBattleHuntMap::Show(HUNTMAP_MODE view) {
  auto& ui = KeUIManager::Instance();
  // Above the resident hunt, which leads back to it.
  if (const auto map = ui.OpenBody<KeUIBattleHuntMap>(KeDefine::UI_HUNTMAP_MAIN, ui.WindowOf<KeUIMainBattle>()))
    map->m_ECurrentView = view;
}

void KeUIBattleHuntMap::OnStart() {
  RefreshOn(Data().Events->NewDay);
  RefreshOn(Data().Events->HuntGroundChanged);
  OnCloseAsObservable().Subscribe(this, [this] {
    DestroyAsset();
    // With NONE, UpdateView falls back to the stage view unless Show has chosen another.
    m_ECurrentView = HUNTMAP_MODE::NONE;
  });
}

void KeUIBattleHuntMap::OnSetupView() {
  // DrawWorldSpots shows the spots that have a ground in the tables, so the others stay hidden.
  for (const Handle<Node> spot : worldMapSpotList) spot->SetActive(false);
  Refresh();
}

void KeUIBattleHuntMap::Refresh() {
  m_PlayingHuntData = HuntProgress::NextStage();
  // Null while no stage has been cleared, so each use tests it. m_PlayingHuntData is used without
  // a test and must exist.
  m_ClearHuntData = HuntProgress::ClearedStage();
  UpdateView(m_ECurrentView);
}

void KeUIBattleHuntMap::UpdateView(HUNTMAP_MODE mode) {
  using enum HUNTMAP_MODE;
  // An effect left running would go on moving the map and would close the window at its end.
  StopAllRoutines();
  m_ECurrentView = mode == NONE ? STAGE : mode;
  const bool isStage = m_ECurrentView == STAGE;
  btnViewType[0]->SetActive(!isStage);
  btnViewType[1]->SetActive(isStage);
  worldView->SetActive(!isStage);
  m_goFxBlock->SetActive(mode == FX_BOSS);
  m_goBossButton->SetActive(m_ClearHuntData != nullptr);
  for (const Handle<Node> part : stageViewGroup) part->SetActive(isStage);
  // Hidden until a view places it again, so it does not stay at an old spot. On a finished world
  // map it remains hidden.
  SetActiveIfAny(m_SdChar, false);

  if (isStage) return UpdateStageView();
  viewTitle->SetText(GetString(kTextWorldMap));
  mode == FX_BOSS ? UpdateFxView() : UpdateWorldMapView();
}

void KeUIBattleHuntMap::UpdateStageView() {
  DestroyAsset();
  const auto& tables = KeTableManager::Instance();
  const int group = m_PlayingHuntData->Grp;
  viewTitle->SetText(GetString(tables.HuntGroup()[group]->Name));
  KeUIUtils::SetImage(Format("SpriteBG/Stage/BG_Stage_{0}", group), stageBG);

  const auto stages = tables.Hunt().GetHuntGrp(group);
  Vec2 startPos{};
  // The first stage only sets startPos, as a line needs two ends; 10 stages give 9 lines. A line
  // counts as clear once the stage at its far end is reached.
  for (int i = 0; i < stages.Count(); ++i) {
    const Vec2 position{stages[i]->XPosition, stages[i]->YPosition};
    const Handle<Node> spot = Take("Stage/Stage_Tag", m_trStageSpotRoot, i + 1);
    spot->SetLocalPosition(position);
    DrawStageSpot(spot, *stages[i], i == stages.Count() - 1);
    if (i > 0) DrawLine(i - 1, startPos, position, stages[i]->Id <= m_PlayingHuntData->Id);
    startPos = position;
  }
  uiStageMap->MoveCategory(m_PlayingHuntData->Num);
}

void KeUIBattleHuntMap::DrawStageSpot(Handle<Node> spot, const KeTableHuntData& stage, bool isLast) {
  // Reached and beaten differ at the stage being hunted. With 12 cleared and 13 hunted, 13 has the
  // reached background, but its boss mark stays dark.
  const bool isReached = stage.Id <= m_PlayingHuntData->Id;
  const bool isBeaten = m_ClearHuntData && stage.Id <= m_ClearHuntData->Id;
  spot->Find("ClearBG")->SetActive(isReached);
  spot->Find("ReadyBG")->SetActive(!isReached);
  for (const auto& [name, isShown] : {std::pair{"MidBoss", stage.BossStage == 1}, {"FinalBoss", isLast}}) {
    const Handle<Image> mark = spot->Find(name)->Get<Image>();
    mark->SetActive(isShown);
    mark->SetColor(isBeaten ? kBeatenBoss : kUnbeatenBoss);
  }
  spot->Find("Cap")->Get<Text>()->SetText(Format("{0}-{1}", stage.Grp, stage.Num));
  if (stage.Id != m_PlayingHuntData->Id) return;

  // The figure outlives the spots, so it only stands where one says.
  SetSDChar(stageCharPos);
  // Spot and figure have different parents, so the place is carried over in world coordinates. The
  // figure can still be missing after SetSDChar.
  if (m_SdChar) m_SdChar->SetWorldPosition(spot->Find("CharPos")->WorldPosition());
}

void KeUIBattleHuntMap::DrawLine(int index, Vec2 start, Vec2 end, bool isClear) {
  const Handle<Node> line = Take("Stage/Stage_Line", m_trStageLineRoot, index);
  KeUIUtils::PlaceStageLine(line, start, end, isClear);
}

// At once, so that no old spot answers to the name of a new one.
void KeUIBattleHuntMap::DestroyAsset() {
  for (const Handle<Node> root : {m_trStageSpotRoot, m_trStageLineRoot}) {
    for (const Handle<Node> part : root->Children()) part->DestroyNow();
  }
}

void KeUIBattleHuntMap::UpdateWorldMapView() {
  const int group = m_PlayingHuntData->Grp;
  const bool isFinished = HuntProgress::IsLastStageCleared();
  // While ground 3 is hunted, grounds up to 3 are open and those up to 2 count as beaten. Once the
  // last stage is cleared, the current ground counts as beaten too.
  DrawWorldSpots(group, isFinished ? group : group - 1);
  if (!SpotOf(group)) return;
  if (!isFinished) SetSDChar(SpotOf(group)->Find("EventArea/CharPos"));
  uiMap->MoveCategory(group - 1);
}

// Takes the two limits separately, so the effect can first draw the map as it was before the new
// ground opened.
void KeUIBattleHuntMap::DrawWorldSpots(int lastOpenGroup, int lastBeatenGroup) {
  for (const auto& group : KeTableManager::Instance().HuntGroup()) {
    const Handle<Node> spot = SpotOf(group->Id);
    if (!spot) continue;
    spot->SetActive(true);
    spot->Find("Cap")->Get<Text>()->SetText(GetString(group->Name));
    SetWorldMapDim(group->Id, group->Id > lastOpenGroup);
    ShowPiece(spot, group->Id <= lastBeatenGroup ? HuntProgress::CharPieceOf(group->Id) : 0);
  }
}

void KeUIBattleHuntMap::SetWorldMapDim(int index, bool isShow) {
  if (index < kFirstCoveredGroup) return;
  // This list is indexed by the ground's id itself, whereas worldMapSpotList is indexed by the id
  // less 1.
  dimMapList[index]->SetActive(isShow);
  // Brings back full opacity, which an earlier fade of the same cover may have taken away.
  dimMapList[index]->SetColor(Color::FromBytes(0xff, 0xff, 0xff));
}

// Gives null for 0 and for grounds beyond the list, so callers can pass a ground without checking
// its range first.
Handle<Node> KeUIBattleHuntMap::SpotOf(int group) const {
  return group >= 1 && group <= worldMapSpotList.Count() ? worldMapSpotList[group - 1] : nullptr;
}

// Makes the figure on first use and later only moves it to the new parent. If none can be made,
// m_SdChar stays null and nothing is shown.
void KeUIBattleHuntMap::SetSDChar(Handle<Node> parent) {
  if (!m_SdChar) {
    const auto mainChar = KeDataManager::Instance().MainChar;
    const auto show = KeDataManager::GetCharShow(mainChar->CharId, mainChar->Job);
    if (show) m_SdChar = KeAssetManager::Instance().GetInstantAsset(EAssetType::SDCharacter, show->Sd, parent);
    if (!m_SdChar) return;
  }
  m_SdChar->SetParent(parent);
  m_SdChar->SetLocalPosition({0, 0});
  m_SdChar->SetActive(true);
}

void KeUIBattleHuntMap::UpdateFxView() {
  const int beaten = m_ClearHuntData ? m_ClearHuntData->Grp : 0;
  // With nothing cleared, beaten is 0 and has no spot, so the plain world map is shown instead of
  // the effect.
  if (!SpotOf(beaten) || !SpotOf(m_PlayingHuntData->Grp)) return UpdateView(HUNTMAP_MODE::WORLDMAP);
  // Leaves the new ground covered and the beaten ground's piece hidden, for the routine to reveal
  // one after the other.
  DrawWorldSpots(beaten, beaten - 1);
  uiMap->MoveCategory(beaten - 1);
  StartRoutine(PlayFxPieceIcon(beaten));
}

Routine KeUIBattleHuntMap::PlayFxPieceIcon(int beatenGroup) {
  const int opened = m_PlayingHuntData->Grp;
  co_await Delay(1);
  // A ground without a piece skips both the reveal and its pause.
  if (const int piece = HuntProgress::CharPieceOf(beatenGroup)) {
    ShowPiece(SpotOf(beatenGroup), piece);
    co_await Delay(1);
  }
  uiMap->MoveCategory(opened - 1);
  co_await Delay(0.5);
  const Handle<KeTweenAlpha> fade = dimMapList[opened]->Get<KeTweenAlpha>();
  if (fade) {
    KeSoundManager::PlayUI("Sound/UI/TrialTower_RemoveFog");
    fade->TweenPlay();
    // Waits out the fade, so the figure does not appear on a ground that is still covered.
    co_await Delay(fade->duration);
  }
  co_await FinishPieceFx(SpotOf(opened));
}

// Ends the effect by closing the map. The spot needs no test, because UpdateFxView turns back when
// the ground has none.
Routine KeUIBattleHuntMap::FinishPieceFx(Handle<Node> spot) {
  SetSDChar(spot->Find("EventArea/CharPos"));
  co_await Delay(1);
  Close();
}

void KeUIBattleHuntMap::OnClickWorldMap(int group) {
  // The stage view can draw only the ground being hunted, so clicks on other grounds do nothing,
  // nor does a click once the last stage is cleared.
  if (group == m_PlayingHuntData->Grp && !HuntProgress::IsLastStageCleared()) UpdateView(HUNTMAP_MODE::STAGE);
}

void KeUIBattleHuntMap::OnClickBossSpot() {
  if (!m_ClearHuntData) return UpdateView(HUNTMAP_MODE::STAGE);
  // Copied before Close, so nothing of the window is needed afterwards. As this stage is already
  // cleared, TryBoss treats it as a retry.
  const int stageId = m_ClearHuntData->Id;
  Close();
  KeHuntManager::Instance().TryBoss(stageId);
}

void KeUIBattleHuntMap::OnClickChangeView() {
  // Any view other than the plain world map leads to it, so a switch during the effect ends the
  // effect there.
  UpdateView(m_ECurrentView == HUNTMAP_MODE::WORLDMAP ? HUNTMAP_MODE::STAGE : HUNTMAP_MODE::WORLDMAP);
}

}  // namespace kest
