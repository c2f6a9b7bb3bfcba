#include "home/rewards/level_up.h"

#include "assets/asset_manager.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/level_rises.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/random.h"
#include "home/rewards/get_reward.h"
#include "home/rewards/level_openings_popup.h"
#include "items/tooltips/tooltip_interaction.h"
#include "missions/story/grow_up.h"
#include "protocol/core/change.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/messages/message_line.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNewLevel = 2000470;
constexpr int kTextCheer = 2003250;
constexpr double kSecondsToStats = 0.1;
constexpr double kSecondsToRewards = 2;
constexpr double kSecondsToTalk = 0.5;
constexpr float kTalkSeconds = 5;
constexpr float kTallestAgeScale = 0.9f;

// The level she had before this notice's rises: the hunt's chest and the battles' results apply the level before the
// notice opens, but those rises are untold until the notice has closed.
int LevelBefore() {
  const int level = KeDataManager::Instance().User->Lv.Value();
  const int untold = KeLevelRises::Untold();
  return untold != 0 ? std::min(untold, level) : level;
}

// The age she grew into on the way from `before` to `reached`, or 0: many levels at once may pass the one that brings
// it. When nothing tells where she was before, only the level reached can.
int AgeReached(int before, int reached) {
  if (before >= reached) {
    const auto level = KeTableManager::Instance().UserLv()[reached];
    return level ? level->OpenAge : 0;
  }
  const AgeType age = KeDataRules::CalcAgeType(reached);
  return age != KeDataRules::CalcAgeType(before) ? static_cast<int>(age) : 0;
}

// The stat lines would stand over the grow-up screen: they wait until it has closed.
Task<> TellStatsAfter(Handle<KeUIStoryModeGrowUp> growUp, Ref<CharParamProto> before, Ref<CharParamProto> after) {
  co_await growUp->WaitForClose();
  KeUIUtils::DrawLineMsg_CharParameter(before, after);
}

}  // namespace

KEST_REGISTER(KeUILevelUp, KeUIWindow) { KEST_FIELDS(trCharRoot, m_txUpLv, m_goConfirmBtn, m_trItemRoot, m_UItooltip); }

void KeUILevelUp::Init(int newLv, const List<Ref<LevelChangeBaseProto>>& levelChangeList,
                       Ref<KeUserDataChangeset> levelChangeset, Ref<KeUserDataChangeset> ageChangeset) {
  ApplyLevel();
  levelBefore = LevelBefore();
  newLevel = newLv;
  m_LevelChangeProto = levelChangeList;
  m_LevelReward = levelChangeset ? levelChangeset->GenerateRwdItems(true) : nullptr;
  m_AgeRwdChangeset = ageChangeset;
}

void KeUILevelUp::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

// The next level may come while the bubble still speaks, and opens the notice over itself, which closes it and sets it
// up again on the next frame: the line it is saying goes on to its end, and is not said again. A notice opened later
// starts afresh.
void KeUILevelUp::OnSetupView() {
  if (Clock::FrameCount() - closedInFrame > 1) m_UItooltip->EndTalk();
  if (!m_UItooltip->IsTalking()) m_UItooltip->SetActive(false);
  m_goConfirmBtn->SetActive(false);
  KeAssetManager::Instance().PutAssetChild(m_trItemRoot);
  KeDataManager::Instance().SetTimeScale(1);
  m_txUpLv->SetText(GetString(kTextNewLevel, newLevel));
  if (KeUIFeatures::IsTutorialPlaying()) KeUIFeatures::SetTutorialVisibility(false);
  revealing.Renew();
  Reveal(revealing.Token());
  LoadCharacter();
}

void KeUILevelUp::LoadCharacter() {
  KeAssetManager& assets = KeAssetManager::Instance();
  if (goChar) assets.PutBack(EAssetType::Character, std::exchange(goChar, nullptr));
  const KeDataManager& data = KeDataManager::Instance();
  const auto show = KeDataManager::GetCharShow(data.MainChar->CharId, data.MainChar->Job, data.User->AvatarId.Value());
  if (!show) return;
  goChar = assets.GetAsset(EAssetType::Character, data.IsIOSReview ? show->Illust_IOS : show->Illust, trCharRoot);
  const float scale = data.User->AgeTypeVar == AgeType::AGE_18 ? kTallestAgeScale : 1;
  trCharRoot->SetScale({scale, scale});

  const auto& voices = KeTableManager::Instance().GameConstant()->CharLevelUpSound;
  if (voices.empty()) return;
  KeSoundManager::PlayTalkAsync(Format("{0}{1}", show->VoicePathPrefix, voices[Random::Range(0, voices.Count())]));
}

// A task, as a routine would end when another notice hides this one, and leave it without its button.
Task<> KeUILevelUp::Reveal(CancellationToken token) {
  token = CancellationToken::Linked(token, TokenUntilDestroyed(this));
  co_await Delay(kSecondsToStats, token);
  if (const Ref<CharParamProto> parameters = NewParameters()) {
    statsBefore = KeDataManager::Instance().MainChar->Parameters;
    statsAfter = parameters;
    statLines = KeUIUtils::DrawLineMsg_CharParameter(statsBefore, statsAfter);
  } else {
    m_goConfirmBtn->SetActive(true);
  }
  ApplyLevel();

  co_await Delay(kSecondsToRewards, token);
  CreateRewardIcons(m_LevelReward, m_trItemRoot);
  m_goConfirmBtn->SetActive(true);

  co_await Delay(kSecondsToTalk, token);
  if (!m_UItooltip->IsTalking()) m_UItooltip->StartTalk(kTextCheer, kTalkSeconds);
}

Ref<CharParamProto> KeUILevelUp::NewParameters() const {
  Ref<CharProto> last;
  for (const auto& change : m_LevelChangeProto) {
    if (change && change->lv_change) last = change->lv_change->main_char_info;
  }
  return last ? last->char_param : nullptr;
}

void KeUILevelUp::ApplyLevel() {
  KeDataManager& data = KeDataManager::Instance();
  const auto changes = std::exchange(m_LevelChangeProto, {});
  if (data.User && data.IsLevelUp(changes) != 0) data.UpdateLv(changes);
}

// Also reached when the notice is refused before it opens.
void KeUILevelUp::OnUnload() { ApplyLevel(); }

void KeUILevelUp::OnClosed() {
  revealing.Cancel();
  closedInFrame = Clock::FrameCount();
  ApplyLevel();
  KeDataManager& data = KeDataManager::Instance();
  // However the levels came, what those not told yet opened is told now, under the grow-up story, which comes first.
  KeUILevelOpenings::TellUntold();
  if (const int age = AgeReached(levelBefore, data.User->Lv.Value()); age != 0) {
    const auto growUp = KeUIManager::Instance().OpenPopup<KeUIStoryModeGrowUp>(KeUIStoryModeGrowUp::kPath);
    growUp->Init(age, m_AgeRwdChangeset);
    if (const Handle<KeUIMessageLine> lines = std::exchange(statLines, nullptr); lines && growUp) {
      lines->GetNode()->DestroyNow();
      TellStatsAfter(growUp, statsBefore, statsAfter);
    }
  }
  if (KeUIFeatures::IsTutorialPlaying()) KeUIFeatures::SetTutorialVisibility(true);
  data.CheckNextMainStoryOpen();
}

}  // namespace kest
