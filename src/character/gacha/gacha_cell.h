#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"

namespace kest {

class Button;
class Image;
class KeUISGachaBtnPick;
class KeUISGachaItem;
class Slider;
class Text;

// The part of the summoning window in front of a gacha's banner: the balances that matter for its kind, its texts
// and timers, and its pick buttons. One object of each kind serves every gacha of that kind.
class KeUISGachaCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void OnBtnDiaShop();
  void OnBtnTicketShop();
  // The rates and pools of the gacha shown.
  virtual void OnBtnReward() {}
  int GachaId() const { return gachaID; }
  // The diamonds and tickets that the cell shows have changed.
  void RedrawBalances() { SetAsset(); }

 protected:
  // The gacha window that the cell is part of draws its offers again.
  void RefreshGacha() const;
  // The same, for what the cell opens to hand back once it closes.
  std::function<void()> GachaRedraw() const;
  virtual void SetAsset() {}
  virtual void SetContent() {}
  virtual void SetButton() {}
  void OpenRewardPreview(int rewardGroup);
  void SetDiamonds(Handle<Text> paid, Handle<Text> free);
  // The ticket's icon and count, from gachaTicketID.
  void SetTicket(Handle<Image> icon, Handle<Text> count);
  // A countdown to a gacha's end that refreshes the window when reached; at once done when already past.
  Routine RemainTime(DateTime endAt, Handle<Text> text);

  Handle<Node> goAsset;
  Handle<Node> goContent;
  Handle<Node> goButton;
  GachaType gachaType{};
  int gachaID = 0;
  int gachaTicketID = 0;
};

class KeUISGachaCellRegular : public KeUISGachaCell {
  KEST_COMPONENT;

 public:
  void Init(int id);
  void OnBtnReward() override;

 private:
  void SetAsset() override;
  void SetContent() override;
  void SetButton() override;

  Handle<Node> goAssetTicket;
  Handle<Node> goAssetDia;
  Handle<Node> goAssetDiaFree;
  Handle<Text> txtDia;
  Handle<Text> txtDiaFree;
  Handle<Text> txtTicket;
  Handle<Text> txtVIPGacha;
  Handle<Node> goVIPCondi;
  Handle<Image> imgTicket;
  Handle<KeUISGachaBtnPick> btnPickLeft;
  Handle<KeUISGachaBtnPick> btnPickCenter;
  Handle<KeUISGachaBtnPick> btnPickRight;
  Ref<GachaRegularProto> userData;
  Ref<KeTableGachaRegularData> gachaData;
  int ownTicketCount = 0;
};

class KeUISGachaMileagePoint : public KeAssetUI {
  KEST_COMPONENT;

 public:
  Handle<KeUISGachaMileagePoint> Init(int condition, int currMileage);
  void SetPositionX(float posX, bool isLast);
  void SetReward(int rewardFixId) { rwdFixID = rewardFixId; }
  void SetCurrentMileage(int currMileage);
  void OnClickRewardBox();

 private:
  Handle<Node> goBoxClosed;
  Handle<Node> goBoxOpened;
  Handle<Node> goLine;
  Handle<Text> txtMileage;
  int rwdFixID = 0;
  int mileageCondi = 0;
};

class KeUISGachaCellEvent : public KeUISGachaCell {
  KEST_COMPONENT;

 public:
  void Init(int id);
  void OnBtnReward() override;
  void OnBtnDetail();

 private:
  void SetAsset() override;
  void SetContent() override;
  void SetButton() override;
  void SetMileage();

  Handle<Text> txtDia;
  Handle<Text> txtDiaFree;
  Handle<Text> txtTicket;
  Handle<Text> txtMileageDesc;
  Handle<Text> txtRemainTime;
  Handle<Text> txtMyMileage;
  Handle<Image> imgTicket;
  Handle<KeUISGachaBtnPick> btnPickLeft;
  Handle<KeUISGachaBtnPick> btnPickCenter;
  Handle<KeUISGachaBtnPick> btnPickRight;
  Handle<Node> goMileage;
  Handle<Node> goMileagePointPrefab;
  Handle<Node> goMileageNotice;
  Handle<Node> trMileagePointRoot;
  Handle<Slider> sliderMileage;
  Handle<Node> btnDetail;
  Ref<GachaEventProto> userData;
  Ref<GachaEventDataProto> gachaData;
  int ownTicketCount = 0;
  int myMileage = 0;
  std::map<int, Handle<KeUISGachaMileagePoint>> dictMileagePoint;
};

class KeUISGachaCellOnce : public KeUISGachaCell {
  KEST_COMPONENT;

 public:
  void Init(int id);
  void OnBtnReward() override;

 private:
  void SetAsset() override;
  void SetContent() override;
  void SetButton() override;

  Handle<Node> goAssetDia;
  Handle<Node> goAssetDiaFree;
  Handle<Text> txtDia;
  Handle<Text> txtDiaFree;
  Handle<Text> txtRemainTime;
  Handle<KeUISGachaBtnPick> btnPick;
  Ref<GachaOnceProto> userData;
  Ref<KeTableGachaOnceData> gachaData;
};

class KeUISGachaCellAd : public KeUISGachaCell {
  KEST_COMPONENT;

 public:
  void Init(int id);
  void OnBtnReward() override;
  void OnClickPick();

 private:
  void SetAsset() override;
  void SetButton() override;
  Routine CoolTime();
  void SetReady(bool ready);
  Task<> GachaStartAsync(int id);

  Handle<Text> txtDia;
  Handle<Text> txtRefreshTime;
  Handle<Button> btnWatchAD;
  Handle<Button> btnPickFree;
  Ref<GachaAdProto> userData;
  Ref<KeTableGachaAdData> gachaData;
  Handle<Button> btnTarget;
};

class KeUISGachaBtnEquip : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableGachaEquipData> row, std::function<void(int)> select);
  void OnValueChanged(bool isOn);
  void SwitchOn();

 private:
  Handle<Node> to;
  Handle<Text> txtDesc;
  Handle<Image> imgBackground;
  Handle<Node> goOn;
  Handle<Node> goOff;
  Ref<KeTableGachaEquipData> data;
  std::function<void(int)> onSelect;
};

class KeUISGachaCellEquip : public KeUISGachaCell {
  KEST_COMPONENT;

 public:
  void Init(int groupId, Handle<KeUISGachaItem> banner);
  void OnBtnReward() override;
  void OnBtnEquipBook();
  void OnClickBtnGacha(int gachaId);

 private:
  void SetAsset() override;
  void SetContent() override;
  void SetButton() override;
  void UpdateGachaId(int id);

  Handle<Text> txtDia;
  Handle<Text> txtDiaFree;
  Handle<Text> txtTicket;
  Handle<Image> imgTicket;
  Handle<KeUISGachaBtnPick> btnPickOnce;
  Handle<KeUISGachaBtnPick> btnPickMulti;
  Handle<Node> trGachaBtnRoot;
  List<Ref<KeTableGachaEquipData>> gachaDataList;
  Ref<KeTableGachaEquipData> gachaData;
  int ownTicketCount = 0;
  int gachaGroupId = 0;
  Handle<KeUISGachaItem> uiGachaItem;
};

}  // namespace kest
