#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "protocol/fwd.h"

namespace kest {

class Image;
class Slider;
class Text;

// What another player's character icon is shown for: the detail it opens depends on it.
enum class BATTLE_TYPE { NONE = 0, PVP = 1, GUILD_LANDWAR = 2, GUILD_BATTLE = 3 };

// A player's portrait (KeDefine::ICON_USER, ICON_USER_BIG). A tap on anyone else's asks for their profile.
class KeUISIconUser : public KeUIIcon {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;

  // A touchEvent wins over the default action. Nobody's and the player's own portrait take no taps.
  void SetIconUser(int portraitId, std::int64_t userIdx, bool defaultAction, std::function<void()> touchEvent = {});
  void SetBorderIcon(int level);
  // Call after SetIconUser, which forgets it: the tap then opens the guild member's popup.
  void SetGuildMember(Ref<GuildMemberProto> member) { guildMemberProto = std::move(member); }
  void SetUserName(const std::string& name);
  void SetLockIconActive(bool bLock);
  void IsUICharSelectById(int portraitId) { UICharSelectActive(portraitId == PortraitId); }
  void UICharSelectActive(bool active) { SetActiveIfAny(m_goUICharacterActive, active); }
  void SetBattlePoint(float battlePoint);
  void OnBtnPortrait();

  int PortraitId = 0;
  std::int64_t userIdx = 0;

 private:
  Task<> UserProfileInfoAsync(std::int64_t idx, Ref<GuildMemberProto> member);
  void SetPressable(bool pressable);

  Handle<Image> m_imgIcon;
  Handle<Node> m_goIsLock;
  Handle<Image> m_imgBorder;
  Handle<Node> m_goUICharacterActive;
  Handle<Text> m_txBattlePoint;
  Ref<GuildMemberProto> guildMemberProto;
};

// One character of another player's party (KeDefine::ITEM_ICON_USER_SIMPLE), in the battle user popup.
class KeUISIconUserSimple : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetIconUserSimple(const SimpleCharProto& charData, BATTLE_TYPE bType, int userLv);
  void SetCharBorder(int level);
  void UpdateAwakenLv(int level);
  void UpdateJobType(int jobType);
  void UpdateAttr(int attr);
  void SetLockIcon();
  void UpdateHPSlider(const LandWarBattleCharProto& defenseChar);
  void OnBtnDetail();

  int selectCharId = 0;
  BATTLE_TYPE battleType = BATTLE_TYPE::NONE;

 private:
  void SetMarksActive(bool active);
  void SetBattlePointActive(bool active);

  Handle<Slider> m_hpSlider;
  Handle<Image> m_imgIcon;
  Handle<Node> m_goIsLock;
  Handle<Image> m_imgBorder;
  Handle<Text> m_txBattlePoint;
};

class KeUIGuildGift;

// A member in the guild gift popup, with a check mark that makes her one of the gift's recipients.
class KeUISIconGuildMember : public KeUIIcon {
  KEST_COMPONENT;

 public:
  // The check mark shows the cell's own choice, which outlasts refills; the popup restores its list's with
  // MemberSelect.
  void SetIconUser(Ref<GuildMemberProto> memberData, Handle<KeUIGuildGift> uiGift, bool clickEvent,
                   std::function<void()> touchEvent = {});
  void SetBorderIcon(int level);
  void OnBtnCheck();
  // Without telling the popup.
  void MemberSelect(bool selected);
  Handle<KeUIGuildGift> UIGift() const { return m_uiGift; }

  int PortraitId = 0;
  std::int64_t UserIdx = 0;
  bool m_IsCheck = false;
  // The popup fills it; the icon only hands it on.
  Ref<GuildMemberProto> guildMemberProto;

 private:
  void SetPressable(bool pressable);

  Handle<Image> m_imgIcon;
  Handle<Image> m_imgBorder;
  Handle<Text> m_txMemberLevel;
  Handle<Text> m_txMemberName;
  Handle<Node> m_goCheck;
  Handle<KeUIGuildGift> m_uiGift;
};

}  // namespace kest
