#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"

namespace kest {

class Animator;

enum class ItemGrade { N, R, SR, SSR, UR };

// A closed gem in the reward window, holding an equipment or a character piece until it is opened
// ("Gacha/Gacha_Equip_Effect", "Gacha/Gacha_Gem_Effect"). Its opening clip sets its timings.
class KeUISGachaGemEffect : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Callback = std::function<void(Handle<KeUISGachaGemEffect>)>;

  void Init(Ref<RwdItemProto> rwd, Callback onClicked, Callback onOpened);
  Ref<RwdItemProto> GetRewardItem() const { return rewardItem; }
  void OnClickGemOpen();
  // Without telling of a click: open-all does it.
  void OpenGem();
  static ItemGrade GetItemGrade(RwdType rwdType, int id);

  ItemGrade Grade() const { return eItemGrade; }
  float OpenDelay() const { return openDelay; }

 protected:
  void OnUnload() override;

 private:
  Task<> CoOpenGem(int use);

  Handle<Node> goGemIdle;
  Handle<Node> goGemOpen;
  Handle<Node> goGemIdleN;
  Handle<Node> goGemIdleR;
  Handle<Node> goGemIdleSR;
  Handle<Node> goGemIdleSSR;
  Handle<Node> goGemIdleUR;
  Handle<Node> goGemOpenN;
  Handle<Node> goGemOpenUR;
  Handle<Animator> animGemOpen;
  Ref<RwdItemProto> rewardItem;
  Callback onGemClicked;
  Callback onGemOpened;
  float animLength = 0;
  float waitTime = 0;
  ItemGrade eItemGrade = ItemGrade::N;
  float openDelay = 0;
  // Counts the uses of this pooled part, so that a late opening does not reach the next one.
  int useCount = 0;
};

}  // namespace kest
