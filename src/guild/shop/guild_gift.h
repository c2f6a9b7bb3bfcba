#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class InputField;
class KeControlCount;
class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableRwdElementData;
struct KeTableShopResourceData;

// A gift of the guild shop, bought with the guild's crystal for chosen members or for all: so much for each item and
// each receiver.
class KeUIGuildGift : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableShopResourceData> shopData);
  void UpdateUI();
  void CheckCount(int step);
  void UpdateCount(int iBuyCount, bool bPlus);
  void OnBtnCheckBox();
  void UpdateCheckNumber();
  void OnBtnSearch();
  void CheckSelectAll();
  void OnBtnGift();
  // A member icon was ticked or unticked.
  void OnMemberChecked(std::int64_t memberIdx, bool isChecked);
  // The total price; above the limit of the wire it cannot be bought.
  std::int64_t Cost() const;

 private:
  void OnSetupView() override;
  void SetMemberScView();
  void SetSearchMemberScView();
  void FillMember(Handle<Node> cell, const Ref<GuildMemberProto>& member);
  Task<> GuildMemberListAsync();
  Task<> GiftGuildMember(List<std::int64_t> memberList);

  Handle<Node> m_trIconRoot;
  Handle<Node> m_goCheckImg;
  Handle<Text> m_txBuyCount;
  Handle<Text> m_txRequireDiaCount;
  Handle<Text> m_txCheckMember;
  Handle<Text> m_txItemName;
  Handle<Text> m_txItemDesc;
  Handle<InputField> m_ifSearch;
  Handle<KeUIScView> m_ScvMember;
  Handle<LayoutGroupEffect> scvMemberEffect;
  Handle<KeControlCount> scCountControl;
  int m_iSelectCount = 0;
  std::map<std::int64_t, bool> m_DicSelectInfo;
  Ref<KeTableShopResourceData> m_tableShop;
  Ref<KeTableRwdElementData> m_tableRwdElement;
  int m_iBuyCount = 1;
  bool m_bAllCheck = false;
  Handle<Node> m_goItem;
  // Tells anyone but the staff, before she fills anything in, that only they send gifts.
  Handle<Node> goStaffOnlyHint;
  Handle<Node> btnGift;
  List<Ref<GuildMemberProto>> m_lGuildMemberData;
  bool hasMembers = false;
  List<Ref<GuildMemberProto>> m_lSearchGuildMemberData;
  bool b_search = false;
};

}  // namespace kest
