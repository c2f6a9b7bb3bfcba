// What the attack list and the defence list share: the defenders of one land, each in a cell, as pushes patch them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeLandWarSpotData;
class KeUISIconUser;
class Text;

// A defender: portrait, name, power, the lives left in the deck and a lock once beaten. Its party opens on request.
class KeUILandWarMemberCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  std::int64_t GetMemberIndex() const;
  void UpdateHP();
  void OnBtnInfo() { LandWarPartyInfoAsync(); }

 protected:
  void SetMember(Ref<LandWarDefenseProto> defenseInfo, int landId, std::int64_t guildId);
  Task<> LandWarPartyInfoAsync();

  Handle<Node> m_trIconChar;
  Handle<Text> m_txName;
  Handle<Text> m_txBp;
  Handle<Node> m_goLock;
  Handle<Node> m_trHpList;
  Handle<KeUIWindow> m_PrevWindow;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<LandWarDefenseProto> m_DefenseInfo;
  int m_landIdx = 0;
  std::int64_t m_guildIdx = 0;
};

class KeUILandWarMemberList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetLandWarSpotData(Ref<KeLandWarSpotData> spot) { m_keLandWarSpot = std::move(spot); }
  // What redraws the map that the land popup was opened from: at each close, and when a battle start is refused.
  void SetRedrawMap(std::function<void()> redraw);
  void UpdateDefenseList(const List<Ref<LandWarDefenseProto>>& defenseList);

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void RedrawMap() const;
  // Asks for the land's defenders; the attack list also for the player's lives.
  Task<> LandWarBattleInfoAsync();
  virtual void OnBattleInfo(const LandWarBattleInfoRes& res) {}
  virtual std::string_view CellPath() const = 0;
  virtual void FillCell(Handle<Node> cell, Ref<LandWarDefenseProto> defender) = 0;

  Handle<Text> m_txTime;
  Handle<Text> m_txDefenseCount;
  Handle<Node> m_trDeck;
  Ref<KeLandWarSpotData> m_keLandWarSpot;
  List<Ref<LandWarDefenseProto>> m_defenseList;

 private:
  std::function<void()> redrawMap;
  // That many cells, shown in order, and the rest hidden. They stay below the list, and each new one is a copy of the
  // template's pattern, for about half a build.
  List<Handle<Node>> ShowCells(int count);
  // The defenders again, as the pushes patched their records.
  void RedrawDefenders();
  Handle<Node> CellPattern();

  Handle<Node> cellPattern;
  List<Handle<Node>> cells;
};

}  // namespace kest
