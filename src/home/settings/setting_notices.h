#pragma once

#include <functional>

#include "data/user_setting.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Text;
class Toggle;

// One notification with its on and off toggles. Guild notifications are off outside a guild.
class KeUISettingPushItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init();
  void TextSetting();
  bool IsSwitchedOff() const;
  // For the row of the device-wide switch, which has no notification of its own.
  void SetSwitch(bool on);
  int Id() const { return m_iId; }

 private:
  void OnBtnToggle();
  bool IsGuildRowOutsideGuild() const;

  // The on toggle, then the off toggle.
  List<Handle<Toggle>> m_tgOnOff;
  Handle<Text> m_txName;
  int m_iId = 0;
  Ref<KeTablePushData> m_pushData;
};

// Switches single notifications off, under a device-wide switch that only dims them.
class KeUISettingPush : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnAllSetOn();
  void OnBtnAllSetOff();
  void OnBtnOnSave() { Close(); }
  void SetAllPush(bool on);
  void GetPushSetting();
  Task<> UserSettingUpdateAsync();

  Handle<Node> m_trScvRoot;
  Handle<KeUISettingPushItem> m_uiRootPushOff;
  List<Handle<KeUISettingPushItem>> m_uiListPushOff;
  Handle<Node> goDim;
  int m_iDirtyCnt = 0;
};

// Switches the in-game notices of guild and party contents off, under a switch for all of them.
class KeUISettingGameAlarm : public KeUIWindow {
  KEST_COMPONENT;

 public:
  struct NotiSetting {
    NotiType notiType = NotiType::All;
    Handle<Toggle> toOn;
    Handle<Toggle> toOff;
  };

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnToggle();
  void ShowSelection(const Handle<Toggle>& toggle);
  // Closing sends what was switched.
  void OnBtnOnSave() { Close(); }
  Task<> UserSettingUpdateAsync();

  List<NotiSetting> notiSettings;
  Handle<Node> goDim;
};

// Chooses the equipment grades that are sold as soon as they drop.
class KeUISettingEqu : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  static bool SortDescendingGrade(const Ref<KeTableItemEquGradeData>& a, const Ref<KeTableItemEquGradeData>& b);
  void OnBtnSave();
  Task<> UserSettingUpdateAsync(List<EquipGradeType> grades);

  List<Handle<Node>> m_goEquSellList;
  List<Handle<Text>> m_txGrade;
  List<Handle<Toggle>> m_tgAutoSell;
  List<Ref<KeTableItemEquGradeData>> m_TableItemEquGrade;
};

// Asks for consent to notifications. Nothing opens it yet, so its start button only closes it.
class KeUIPush : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using DelRegisterPush = std::function<void(bool pushEnabled, bool adAgreement, bool adAgreementNight)>;

  void Init();

 private:
  void OnBtnStart();
  void OnBtnDetail(int) {}

  DelRegisterPush m_delRegisterPush;
  Handle<Toggle> m_tgPushEnabled;
  Handle<Toggle> m_tgAdAgreement;
  Handle<Toggle> m_tgAdAgreementNight;
};

}  // namespace kest
