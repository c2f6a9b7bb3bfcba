#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"

namespace kest {

class Image;
class KeUIVipName;
class Text;
struct KeTableUserBuffTypeData;

// One benefit of a VIP level: its picture and what it gives.
class KeUISVipText : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetVipInfo(Ref<KeTableUserBuffTypeData> tableUserBuffType, float vipValue);

 private:
  Handle<Image> m_trSymbolRoot;
  Handle<Text> m_txVip;
};

// The benefits of one VIP level, browsed a level at a time. Part of the VIP window, which binds its fields.
class KeUISVipInfo {
 public:
  void InitVipInfo(int iMaxVipLv) { m_iMaxVipLv = iMaxVipLv; }
  // Starts at the player's level.
  void SetVipInfo();
  void SetNextLv();
  void SetPrevLv();
  void UpdateVipLvInfo(int iVipLv);

  Handle<Node> m_goVipInfo;
  Handle<KeUIVipName> m_goCurrVip;
  Handle<Node> m_BtnNextLv;
  Handle<Node> m_BtnPrevLv;
  Handle<Node> m_trTextPos;

 private:
  void SetData(int userBuffId, float value);

  int m_iMaxVipLv = 0;
  int m_iVipLv = 0;
};

}  // namespace kest
