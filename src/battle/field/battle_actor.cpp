#include "battle/field/battle_actor.h"

#include "assets/asset_manager.h"
#include "battle/field/field_parts.h"
#include "battle/window/actor_info.h"
#include "core/debug.h"
#include "core/define/define.h"
#include "data/data_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"

namespace kest {
namespace {

constexpr int kInfoAboveFigure = 3;
constexpr float kSideStepSeconds = 0.25f;
constexpr float kClearMixSeconds = 0.1f;

}  // namespace

KEST_REGISTER(KeBattleActor, KeAssetActor) { KEST_FIELDS(m_skelAni, m_Renderer, m_trSkelFxRoot, m_trSkelShadowRoot); }

void KeBattleActor::InitAsset(EAssetType type) {
  KeAssetActor::InitAsset(type);
  const Handle<Node> figure = m_skelAni->GetNode();
  m_skelAni->GetMesh();
  height = figure->LocalPosition().y + m_skelAni->MeshBounds().max.y * figure->Scale().y;
}

void KeBattleActor::InitActor(int iCharId, int iAvatarId, int iJobId, EBattleTeam eTeam, int depth) {
  m_iCharId = iCharId;
  m_iAvatarId = iAvatarId;
  m_iJobId = iJobId;
  m_eTeam = eTeam;
  calledBy.clear();
  bDead = false;
  m_TableChar = KeTableManager::Instance().Character()[iCharId];
  m_TableShow = KeDataManager::GetCharShow(iCharId, iJobId, iAvatarId);
  const Handle<KeUISBattleActorInfo> hud = GetNode()->GetInParents<KeUISBattleActorInfo>();
  m_trActorInfo = hud ? hud->InfoRoot() : nullptr;
  m_iDefaultSort = depth * KeDefine::BATTLE_ACTOR_SORT_ORDER;
  GetNode()->SetScale({1, 1});
  ResetActor();
}

void KeBattleActor::ResetActor() {
  StopAllRoutines();
  move.reset();
  fade.reset();
  m_dicExSDAni.clear();
  m_skelAni->SetAlpha(1);
  PlayIdle();
  ReSetSortOrder();
  GetNode()->SetAnchoredPosition({});
  if (m_trActorInfo) m_trActorInfo->SetAnchoredPosition({});
}

int KeBattleActor::GetAttr() const { return m_TableChar ? m_TableChar->Attr : 0; }

JobType KeBattleActor::GetJobType() const { return static_cast<JobType>(m_TableChar ? m_TableChar->JobType : 0); }

// The main character's looks are named after the job of some age; in a battle she goes by the job that she has.
std::string KeBattleActor::CharName() const {
  if (!calledBy.empty()) return calledBy;
  const bool isMain = m_TableChar && m_TableChar->Type == CharType::CT_CHAR_MAIN;
  if (const auto job = isMain ? KeTableManager::Instance().Job()[m_iJobId] : nullptr) return GetString(job->Name);
  return GetString(m_TableShow->Name);
}

void KeBattleActor::SetActAnimation(EBattleActorSDAni eAniNew, std::string_view stAni, bool bLoop, bool bAddIdle) {
  PlayAnimation(KeCharAnim::isContaineAnimation(m_skelAni, stAni) ? std::string(stAni) : GetSDAnimation(eAniNew), 0,
                bLoop, bAddIdle);
}

void KeBattleActor::PlayAnimation(std::string_view stAni, float fAniTime, bool bLoop, bool bAddIdle) {
  if (stAni.empty()) return;
  KeCharAnim::PlayAnimation(m_skelAni, stAni, fAniTime, bLoop);
  if (bAddIdle && !bLoop) KeCharAnim::AddSkelAnimation(m_skelAni, EBattleActorSDAni::IdleBattle, GetJobType(), true);
}

std::string KeBattleActor::GetSDAnimation(EBattleActorSDAni eAni) const {
  if (const auto other = m_dicExSDAni.find(eAni); other != m_dicExSDAni.end()) return other->second;
  if (m_TableChar) return KeCharAnim::GetSkelAnimation(eAni, GetJobType());
  KeDebug::LogError(Format("KeBattleActor GetSDAnimation : {0}", m_iCharId));
  return KeCharAnim::GetCommonSkelAnimation(EBattleActorSDAni::Idle_1);
}

void KeBattleActor::SetExAnimation(EBattleActorSDAni eAni, std::string_view stAni) {
  if (KeCharAnim::isContaineAnimation(m_skelAni, stAni)) m_dicExSDAni[eAni] = stAni;
}

void KeBattleActor::RemoveExAnimation(EBattleActorSDAni eAni, std::string_view stAni) {
  std::erase_if(m_dicExSDAni, [&](const auto& entry) { return entry.first == eAni && entry.second == stAni; });
}

void KeBattleActor::ClearAnimation() { m_skelAni->SetEmptyAnimations(kClearMixSeconds); }

void KeBattleActor::SetAppear() {
  SetVisibility(true);
  PlayIdle();
  SetAlpha(0, 1, KeTableManager::Instance().GameConstant()->Btl_NewStart_Time / 2.0f);
}

void KeBattleActor::SetDead(std::string_view stDeadAni, float fAniTime) {
  bDead = true;
  SetActAnimation(EBattleActorSDAni::Dead, stDeadAni, false, false);
  SetAlpha(1, 0, fAniTime + KeDefine::BATTLE_DEAD_ALPHA_TIME);
}

void KeBattleActor::SetVisibility(bool bVisible) { m_skelAni->SetVisible(bVisible); }

bool KeBattleActor::GetVisiblity() const { return m_skelAni->IsVisible(); }

void KeBattleActor::SetAlpha(float fFrom, float fTo, float fTime) {
  m_skelAni->SetAlpha(fFrom);
  fade = Fade{fFrom, fTo, fTime};
}

void KeBattleActor::SetMoveTo(Vec2 vMovePos) { move = Move{Position(), vMovePos}; }

Routine KeBattleActor::MoveAndreturn(Vec2 vMovePos) {
  SetMoveTo(vMovePos);
  co_await Delay(kSideStepSeconds);
  SetMoveToPlace();
}

void KeBattleActor::SetSortOrder(int order, bool ignoreInfo) {
  m_iCurrentSort = order;
  m_Renderer->SetSortingOrder(order);
  if (!ignoreInfo) KeUIUtils::SetCanvasSortOrder(m_trActorInfo, order + kInfoAboveFigure);
}

void KeBattleActor::Update() {
  if (move) UpdatePosition();
  if (fade) UpdateAlpha();
}

void KeBattleActor::UpdatePosition() {
  if (HasArrived(Position(), move->to)) return MoveEnd();
  const float progress = ComMoveCurve().Evaluate(move->time / KeDefine::BATTLE_ACTOR_MOVE_TIME);
  GetNode()->SetWorldPosition(Lerp(move->from, move->to, Clamp01(progress)));
  if (m_trActorInfo) m_trActorInfo->SetWorldPosition(Position());
  move->time += FieldDeltaTime();
}

// One that was felled on the way stays down.
void KeBattleActor::MoveEnd() {
  move.reset();
  if (!bDead) PlayIdle();
}

void KeBattleActor::UpdateAlpha() {
  fade->time += FieldDeltaTime();
  const bool isOver = fade->time >= fade->duration;
  m_skelAni->SetAlpha(isOver ? fade->to : Lerp(fade->from, fade->to, fade->time / fade->duration));
  if (isOver) fade.reset();
}

}  // namespace kest
