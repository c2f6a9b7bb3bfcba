/*
 * Shows six educations with their levels, a polygon chart and a detail panel for the selected one,
 * and raises that one by a level through the server. OnSetupView resets the state and draws
 * everything once; later a selection redraws the panel, a material change redraws the marks and
 * the panel, and a successful upgrade redraws the panel and the chart. Education ids run from 1,
 * while the lists of widgets and chart corners run from 0, hence the shifts by one. The chart's
 * routines read the scale that SetPolygonMax stores, so it has to run before them.
 */
#include "character/education/edu_main.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/tab/character_tab.h"
#include "core/sound/sound_manager.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/button.h"
#include "engine/widgets/toggle.h"
#include "items/tooltips/tooltip_interaction.h"
#include "net/api_server.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/widgets/polygon.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextLevelWord = 2001278;
constexpr int kTextMatCount = 2000132;
constexpr int kTextLevel = 2000134;
constexpr int kFirstReaction = 7;
constexpr char kIdle[] = "Idle";
// A corner never quite reaches the centre, or the chart would lose its shape.
constexpr float kVertexFloor = 0.01f;

// The number of rows doubles as the highest level. Levels are looked up by level + 1 starting from
// level 0, so the rows are taken to run from 1 to Count without gaps.
int TopLevel() { return Tables().EducationLevel().Count(); }

// The bonus grows linearly: 2.5 per level at level 4 passes 10 to the status's own format. A
// missing status gives an empty text.
std::string StatValue(const Ref<KeTableStatusData>& status, float perLevel, int level) {
  return status ? KeUIUtils::ConvertFormatString(status->Format, perLevel * level) : "";
}

std::string StatName(const Ref<KeTableStatusData>& status) { return status ? GetString(status->Name) : ""; }

template <class T>
T At(const List<T>& values, int index) {
  // A row that lists fewer stats than the panel shows yields a zero id or value here instead of an
  // index out of range.
  return values.HasIndex(index) ? values[index] : T{};
}

Ref<KeTableCharShowData> MainShow() {
  // Null without a main character, so callers check the result before using it.
  const auto& main = Data().MainChar;
  return main ? KeDataManager::GetCharShow(main->CharId, main->Job, Data().User->AvatarId.Value()) : nullptr;
}

}  // namespace

KEST_REGISTER(KeUIEduMain, KeUIWindow) {
  KEST_FIELDS(m_trCharRoot, m_txEduLv, m_goEduFx, m_goEduNewMark, m_txInfoName, m_txInfoCurLv, m_txInfoUpLv,
              m_txInfoStat1_Name, m_txInfoCurStat1_Val, m_txInfoUpStat1_Val, m_txInfoStat2_Name, m_txInfoCurStat2_Val,
              m_txInfoUpStat2_Val, m_imgMat, m_txMatCount, m_txEduPoint, m_tgFirst, m_uiPolygon, btnUse, m_UItooltip);
  KEST_OPTIONAL_FIELDS(m_imgEduPointBg, m_imgEduPointFg, m_fPolygonAnimTime, m_fDefaultValue);
  KEST_HANDLERS(OnBtnSelectEducation, OnBtnEducation, OnBtnShortCut, OnBtnClose);
}

void KeUIEduMain::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUIEduMain::OnSetupView() {
  learning = {};
  m_OriVerticesDistance.fill(0);
  // Six corners need seven entries, because the last one repeats the first to close the outline.
  // Together with the zeroed start distances this makes the chart grow from its centre.
  m_uiPolygon->VerticesDistances = List<float>(kEduCount + 1, 0.0f);
  m_uiPolygon->SetMeshDirty();
  for (const auto& fx : m_goEduFx) fx->SetActive(false);
  LoadChar();
  // The selection is set by hand because the toggle below is switched on silently; the id and
  // m_tgFirst have to name the same education.
  m_iSelEduId = 1;
  m_UItooltip->GetNode()->SetActive(false);
  m_tgFirst->SetIsOnSilently(true);
  m_iMatItemCount = 0;
  UpdateEduInfo();
  UpdateEduPoint();
  const auto subscriptions = PrepareSubscription(this);
  // A changed stock can make a level affordable or put it out of reach, so the marks and the
  // panel's button follow it.
  Data().Material->UpdatedAt.Subscribe(this, [this](auto) { UpdateNewMark(); }).AddTo(*subscriptions);
}

void KeUIEduMain::LoadChar() {
  auto& assets = KeAssetManager::Instance();
  // The handle is cleared as the old illustration is handed back, and the skeleton is dropped with
  // it. If no new one can be loaded, StartTalk then finds no skeleton and does nothing.
  if (m_goLoadChar) assets.PutBack(EAssetType::UI, std::exchange(m_goLoadChar, nullptr));
  m_spineAni = nullptr;
  const auto show = MainShow();
  if (!show) return;
  m_goLoadChar = assets.GetAsset(EAssetType::UI, Data().IsIOSReview ? show->Illust_IOS : show->Illust, m_trCharRoot);
  m_spineAni = m_goLoadChar ? m_goLoadChar->GetInChildren<Skeleton>() : nullptr;
  const auto& constants = *Tables().GameConstant();
  if (constants.CharEduEnterVoice.empty()) return;
  KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + constants.CharEduEnterVoice, false,
                                static_cast<float>(constants.CharEduEnterVoiceDuration));
}

void KeUIEduMain::OnBtnSelectEducation(int iEduId) {
  m_iSelEduId = iEduId;
  UpdateEduInfo();
}

void KeUIEduMain::UpdateEduInfo() {
  const auto row = Tables().Education()[m_iSelEduId];
  // An id without a row leaves the panel as it was.
  if (!row) return;
  const int level = Data().EduPoint->GetEduLevel(m_iSelEduId);
  m_iMatItemCount = Data().Material->GetCount(row->ItemMat);
  m_txInfoName->SetText(Format("{0} {1}", GetString(row->Name), GetString(kTextLevelWord)));
  const auto first = Tables().Status()[At(row->EduStat, 0)];
  const auto second = Tables().Status()[At(row->EduStat, 1)];
  m_txInfoStat1_Name->SetText(StatName(first));
  m_txInfoStat2_Name->SetText(StatName(second));
  if (const auto mat = Tables().ItemMat()[row->ItemMat]) KeUIUtils::SetTableIconImage(mat->Icon, m_imgMat);
  // Off until proven affordable: the branch with enough material is the one place that switches it
  // on again, so the early returns below leave it off.
  btnUse->SetInteractable(false);

  m_txInfoCurLv->SetText(std::to_string(level));
  // Level 0 shows a bare 0 rather than the status's format applied to zero.
  m_txInfoCurStat1_Val->SetText(level == 0 ? "0" : StatValue(first, At(row->StatVal, 0), level));
  m_txInfoCurStat2_Val->SetText(level == 0 ? "0" : StatValue(second, At(row->StatVal, 1), level));
  const std::string owned = ToNumberString(m_iMatItemCount);
  if (level >= TopLevel()) {
    // The next-level texts keep what they showed: there is no next level.
    m_txMatCount->SetText(GetString(kTextMatCount, owned, 0));
    return;
  }
  m_txInfoUpLv->SetText(std::to_string(level + 1));
  m_txInfoUpStat1_Val->SetText(StatValue(first, At(row->StatVal, 0), level + 1));
  m_txInfoUpStat2_Val->SetText(StatValue(second, At(row->StatVal, 1), level + 1));
  const auto next = Tables().EducationLevel()[level + 1];
  // With no row for the next level the cost is unknown and appears as a dash.
  if (!next) return m_txMatCount->SetText(GetString(kTextMatCount, owned, "-"));
  // Holding exactly the needed amount is enough: with a cost of 20, a stock of 20 enables the
  // button, while 19 is printed in red and leaves it off.
  if (m_iMatItemCount >= next->MatCount) {
    m_txMatCount->SetText(GetString(kTextMatCount, owned, next->MatCount));
    btnUse->SetInteractable(true);
    return;
  }
  m_txMatCount->SetText(GetString(kTextMatCount, Format("<color=red>{0}</color>", owned), next->MatCount));
}

void KeUIEduMain::UpdateEduPoint() {
  const auto& points = *Data().EduPoint;
  m_txEduPoint->SetText(ToNumberString(points.Total()));
  for (int i = 0; i < kEduCount && i < m_txEduLv.Count(); ++i) {
    m_txEduLv[i]->SetText(GetString(kTextLevel, ToNumberString(points.GetEduLevel(i + 1))));
  }
  // The scale must be settled before the routines start, since they read it when they resume.
  // StopAllRoutines ends chart movements still under way, so that two routines never pull at one
  // corner; it also ends any other routine of this window.
  SetPolygonMax();
  StopAllRoutines();
  for (int id = 1; id <= kEduCount; ++id) StartRoutine(CoUpdateEduPoint(id));
}

// Picks the smallest of three scales that still holds the highest level, so low levels don't
// vanish on a chart sized for the top. If the two constants were 10 and 30, a highest level of 10
// would give 10, 11 would give 30, and 31 the top level.
void KeUIEduMain::SetPolygonMax() {
  int highest = 0;
  for (int id = 1; id <= kEduCount; ++id) highest = std::max(highest, Data().EduPoint->GetEduLevel(id));
  const auto& constants = *Tables().GameConstant();
  if (highest <= constants.LovePolygonDistancesMax_1) {
    m_iPolygonMax = constants.LovePolygonDistancesMax_1;
  } else if (highest <= constants.LovePolygonDistancesMax_2) {
    m_iPolygonMax = constants.LovePolygonDistancesMax_2;
  } else {
    m_iPolygonMax = TopLevel();
  }
}

Routine KeUIEduMain::CoUpdateEduPoint(int iEduId) {
  const int i = iEduId - 1;
  const float offset = m_fDefaultValue;
  co_await EndOfFrame();
  // The offset is added to both level and maximum, so a full level still reaches exactly 1. With
  // offset 0 and maximum 10, level 5 lands at 0.5 and level 0 is lifted to 0.01; with offset 0.2
  // the lowest corner stands at 0.21.
  const float scale = offset + static_cast<float>(m_iPolygonMax);
  const float level = offset + static_cast<float>(Data().EduPoint->GetEduLevel(iEduId));
  const float target = std::max(scale > 0 ? level / scale : 0.0f, offset + kVertexFloor);
  auto& distances = m_uiPolygon->VerticesDistances;
  float t = 0;
  while (true) {
    // Comparing floats exactly works here because t is clamped to 1, and std::lerp returns its end
    // value exactly at 1.
    if (distances[i] == target) {
      // The start point moves on arrival and not during the movement, as each frame interpolates
      // from it.
      m_OriVerticesDistance[i] = target;
      // The closing corner follows the first.
      if (i == 0) distances[kEduCount] = target;
      m_uiPolygon->SetMeshDirty();
      co_return;
    }
    // Despite its name m_fPolygonAnimTime is a speed: 2 finishes in half a second. It has to be
    // above 0 for a moving corner to arrive.
    t = std::clamp(t + static_cast<float>(Clock::DeltaTime()) * m_fPolygonAnimTime, 0.0f, 1.0f);
    distances[i] = std::lerp(m_OriVerticesDistance[i], target, t);
    if (i == 0) distances[kEduCount] = distances[0];
    m_uiPolygon->SetMeshDirty();
    co_await NextFrame();
  }
}

void KeUIEduMain::UpdateNewMark() {
  for (int id = 1; id <= kEduCount; ++id) UpdateNewMarkType(id);
  UpdateEduInfo();
}

void KeUIEduMain::UpdateNewMarkType(int iEduId) {
  // The list may hold fewer marks than there are educations; those without one are skipped.
  if (!m_goEduNewMark.HasIndex(iEduId - 1)) return;
  const int level = Data().EduPoint->GetEduLevel(iEduId);
  const auto row = Tables().Education()[iEduId];
  const auto next = Tables().EducationLevel()[level + 1];
  // The mark uses the same condition as the Learn button: a next level exists and the stock covers
  // its cost.
  const bool affordable =
      row && next && level < TopLevel() && Data().Material->GetCount(row->ItemMat) >= next->MatCount;
  m_goEduNewMark[iEduId - 1]->SetActive(affordable);
}

void KeUIEduMain::OnBtnEducation() {
  const int level = Data().EduPoint->GetEduLevel(m_iSelEduId);
  const auto next = Tables().EducationLevel()[level + 1];
  const auto row = Tables().Education()[m_iSelEduId];
  // The conditions are checked again on current data, not taken from the button's state, and
  // m_iMatItemCount is refreshed on the way.
  if (level >= TopLevel() || !next || !row) return;
  m_iMatItemCount = Data().Material->GetCount(row->ItemMat);
  if (m_iMatItemCount < next->MatCount) return;
  // While an earlier hold is alive TryHold gives nothing and the tap is dropped. The hold then
  // moves through the task and PlayFx into CoPlayFx, which releases it.
  if (auto hold = learning.TryHold()) EduPointUpgradeAsync(std::move(*hold));
}

Task<> KeUIEduMain::EduPointUpgradeAsync(KeTapGuard::Hold hold) {
  // Copied before the wait, because another education may be selected while the request is
  // running.
  const int selected = m_iSelEduId;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EduUpgradeReq{static_cast<EduType>(selected)});
  if (result != KTResult::KTR_SUCCESS) co_return;

  auto& data = Data();
  data.EduPoint->Update(res->edu_info);
  // The message compares old and new parameters, so it has to be drawn before UpdateChar replaces
  // the old ones.
  if (const auto before = data.GetCharByProto(res->char_info); before && res->char_info) {
    KeUIUtils::DrawLineMsg_CharParameter(before->Parameters, res->char_info->char_param, false);
  }
  const auto entry = data.UpdateChar(res->char_info);
  KeUserDataChangeset::New(res->change_list)->Apply();
  // The answer's data is applied even if the window has gone in the meantime; what depends on the
  // window's widgets is done only while it is still valid.
  if (context.IsValid()) {
    UpdateEduInfo();
    UpdateEduPoint();
    StartTalk(selected);
    // Has to follow UpdateEduPoint, whose StopAllRoutines would otherwise end the effect's routine
    // before it releases the hold.
    PlayFx(std::move(hold));
  }
  data.CheckNextMainStoryOpen();
}

// Shifts education ids 1 to 6 to interaction types 8 to 13; any other id gives 0.
int KeUIEduMain::GetInteractionType(int iEduId) {
  return iEduId >= 1 && iEduId <= kEduCount ? iEduId + kFirstReaction : 0;
}

void KeUIEduMain::StartTalk(int iEduId) {
  if (!m_spineAni || !Data().MainChar) return;
  const int charId = Data().MainChar->CharId;
  const int type = GetInteractionType(iEduId);
  const int age = static_cast<int>(Data().User->AgeTypeVar);
  // A reaction is chosen by character, interaction type and age together. Without a matching row
  // nothing below happens, the education's own voice included.
  const auto reaction = Tables().Interaction().Find(
      [&](const auto& row) { return row->CharID == charId && static_cast<int>(row->Type) == type && row->Age == age; });
  const auto show = MainShow();
  if (!reaction || !show) return;
  if (!reaction->PlayAni.empty()) {
    m_spineAni->SetAnimation(0, reaction->PlayAni, false);
    // The idle loop is queued behind the one-shot reaction, so she doesn't freeze on its last
    // frame.
    m_spineAni->AddAnimation(0, kIdle, true, 0);
  }
  if (!reaction->Voice.empty()) KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + reaction->Voice, true, -1);
  if (reaction->Talk != 0) {
    m_UItooltip->GetNode()->SetActive(true);
    m_UItooltip->StartTalk(reaction->Talk, reaction->TooltipDuration);
  }
  const auto education = Tables().Education()[iEduId];
  if (education && !education->EduVoice.empty()) {
    KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + education->EduVoice, false,
                                  static_cast<float>(Tables().GameConstant()->CharEduEnterVoiceDuration));
  }
}

void KeUIEduMain::PlayFx(KeTapGuard::Hold hold) { StartRoutine(CoPlayFx(std::move(hold))); }

Routine KeUIEduMain::CoPlayFx(KeTapGuard::Hold hold) {
  if (m_goEduFx.HasIndex(m_iSelEduId - 1)) {
    const auto fx = m_goEduFx[m_iSelEduId - 1];
    // Switching off first restarts an effect that is still on; the local handle makes sure the
    // same node is switched off after the delay, whatever is selected by then.
    fx->SetActive(false);
    fx->SetActive(true);
    const auto animator = fx->Get<Animator>();
    // Without an animator, or if it can't play, the length is 0 and the effect is hidden again
    // after an empty delay.
    const float length = animator && animator->Play() ? animator->CurrentLength() : 0;
    co_await Delay(length);
    fx->SetActive(false);
  }
  // Reached with or without an effect node, so a missing effect doesn't keep the Learn button
  // blocked.
  hold.Release();
}

void KeUIEduMain::OnBtnShortCut() {
  const auto row = Tables().Education()[m_iSelEduId];
  if (row) KeUIUtils::OpenShortcut(ItemMethodType::Material, row->ItemMat);
}

}  // namespace kest
