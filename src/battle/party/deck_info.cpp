/*
 * Draws a card in one of two states, locked or showing a character, by switching two root nodes so
 * that one is on and the other off. SetDeckInfo fills the card and keeps the action that
 * OnBtnDetail runs later.
 */
#include "battle/party/deck_info.h"

#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_party.h"
#include "tables/catalogue/character_rows.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"

namespace kest {

KEST_REGISTER(KeUISDeckInfo, KeAssetUI) {
  KEST_FIELDS(m_imgIcon, m_goUnLock, m_goLock, m_imgBorder, m_trAttr, m_trAttrBorder, m_trJobType, m_trAwakenLv,
              m_txBattlePoint);
  KEST_HANDLERS(OnBtnDetail);
}

void KeUISDeckInfo::SetLock() {
  m_goUnLock->SetActive(false);
  m_goLock->SetActive(true);
}

void KeUISDeckInfo::SetDeckInfo(Ref<KeCharData> charInfo, int userLv, std::function<void()> onClickIcon) {
  onDetail = std::move(onClickIcon);
  m_goLock->SetActive(false);
  m_goUnLock->SetActive(true);
  ShowPortrait(*charInfo, userLv);

  // The main character never awakens, and wears the first level's frames.
  const int look = std::max(charInfo->AwakenLv, 1);
  // An AwakenLv of 0 gives the frames of level 1 with the star row hidden, while 3 gives the
  // frames of level 3 and shows the row.
  KeUIUtils::SetCharBorderIcon(look, m_imgBorder);
  KeUIUtils::SetAttrTypeBorderIconEx(look, m_trAttrBorder);
  m_trAwakenLv->SetActive(charInfo->AwakenLv > 0);
  ShowAwakenStars(m_trAwakenLv, charInfo->AwakenLv);
  KeUIUtils::SetJobTypeIconEx(charInfo->JobType, m_trJobType);
  KeUIUtils::SetAttrTypeIconEx(charInfo->TableChar->Attr, m_trAttr);
  m_txBattlePoint->SetText(ToNumberString(charInfo->Parameters->battle_point));
}

// The main character's picture depends on the age class worked out from userLv, another's on the
// stat row for id and job. When no row is found, the image stays as it was.
void KeUISDeckInfo::ShowPortrait(const KeCharData& character, int userLv) {
  if (KeUtils::IsMainChar(character.CharId)) {
    const auto show =
        KeDataManager::GetCharShowByAge(character.CharId, character.Job, KeDataRules::CalcAgeType(userLv));
    if (show) KeUIUtils::SetPortraitIcon(show->Id, m_imgIcon);
  } else if (const auto stat = KeDataManager::GetCharStat(character.CharId, character.Job)) {
    KeUIUtils::SetPortraitIcon(stat->Show, m_imgIcon);
  }
}

// The action may refill this very card.
void KeUISDeckInfo::OnBtnDetail() {
  // The local copy keeps the callable alive should SetDeckInfo replace onDetail while it runs.
  if (const auto action = onDetail) action();
}

}  // namespace kest
