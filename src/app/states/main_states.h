// The states of the main scene.
#pragma once

#include <string_view>

#include "core/states/game_state.h"
#include "engine/async/cancellation.h"
#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;

// Builds the resident windows and hands over to Home.
class KeGameStateLoad : public KeBaseGameState {
 public:
  void DoStart(const KeGameStateData& data) override;
};

// A state that owns one window, which it opens on its first entry and shows again on later ones.
class KeGameStateTab : public KeBaseGameState {
 public:
  explicit KeGameStateTab(std::string_view path) : m_path(path) {}

  bool CanEnter() const override;
  void DoStart(const KeGameStateData& data) override;
  void DoRefresh() override;
  void DoEnd() override;
  void SetVisibility(bool bVisible) override;

 protected:
  Handle<KeUIWindow> m_uiBaseWindow;

 private:
  std::string_view m_path;
};

class KeGameStateHome : public KeGameStateTab {
 public:
  KeGameStateHome();
  void DoStart(const KeGameStateData& data) override;
};

class KeGameStateBattle : public KeGameStateTab {
 public:
  KeGameStateBattle();
  // Not before the hunt's window has been built, or a second one would be.
  bool CanEnter() const override;
};

class KeGameStateCharacter : public KeGameStateTab {
 public:
  KeGameStateCharacter();
  void DoRefresh() override;
  void DoEnd() override;
};

// Data: nothing, or the EInvenTab to start on.
class KeGameStateInven : public KeGameStateTab {
 public:
  KeGameStateInven();
  void DoStart(const KeGameStateData& data) override;
};

// Data: nothing, or a GachaType and a gacha's id.
class KeGameStateGacha : public KeGameStateTab {
 public:
  KeGameStateGacha();
  bool DoWarmUp(const KeGameStateData& data) override;
  void DoStart(const KeGameStateData& data) override;
};

// Data: nothing, or the EBuildingType to jump to.
class KeGameStateGuild : public KeGameStateTab {
 public:
  KeGameStateGuild();
  // Fetches the guild first.
  bool DoWarmUp(const KeGameStateData& data) override;
  void DoStart(const KeGameStateData& data) override;
  void DoEnd() override;

 private:
  CancellationSource cts;
};

class KeGameStateQuest : public KeGameStateTab {
 public:
  KeGameStateQuest();
};

}  // namespace kest
