#pragma once

#include "engine/scene/component.h"

namespace kest {

class Text;

// The currencies of a shop ("Common/Com_MoneyInfo"). Its window switches on the rows that it wants; all stay current.
class KeUIMoneyInfo : public Component {
  KEST_COMPONENT;

 public:
  void HideAllView();

  Handle<Node> goSilverInfo;
  Handle<Node> goGoldInfo;
  Handle<Node> goJewelInfo;
  Handle<Node> goPvpPointInfo;
  Handle<Node> goDiaTotalInfo;
  Handle<Node> goDiaFreeInfo;
  Handle<Node> goDiaNonFreeInfo;
  Handle<Node> goCharPieceTicketInfo;

 protected:
  void Start() override;

 private:
  void UpdateMaterials();

  Handle<Text> m_txSilverCount;
  Handle<Text> m_txGoldCount;
  Handle<Text> m_txJewCount;
  Handle<Text> m_txPvpPoint;
  Handle<Text> m_txDiaTotalCount;
  Handle<Text> m_txDiaFreeCount;
  Handle<Text> m_txDiaNonFreeCount;
  Handle<Text> m_txCharPieceTicketCount;
};

}  // namespace kest
