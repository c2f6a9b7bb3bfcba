#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUIScView;

// The saved line-ups, group by group (KeDefine::UI_BATTLE_MYDECK). Without Init it opens for editing.
class KeUIMyDeck : public KeUIWindow {
  KEST_COMPONENT;

 public:
  enum class UIMode { Edit, Copy, Load };
  // The values are the text ids of their labels.
  enum class SortingMode { Ascending = 2002131, Descending };
  struct DeckCopyInfo {
    int deckGroupIndex = 0;
    int deckIndex = 0;
    List<int> charIDList;
  };

  // The callback is for Load. One that captures `this` needs Guarded.
  Handle<KeUIMyDeck> Init(UIMode mode, std::function<void(Ref<DeckProto>)> onLoad = {});

  UIMode Mode() const { return uiMode; }
  void SetMode(UIMode mode);
  void SetCopiedDeck(int deckGroupIndex, int deckIndex);
  void LoadDeck(Ref<DeckProto> deck);
  void UpdateDeckList(int deckGroupIndex);
  // Redraws that deck of the selected group.
  void UpdateDeck(int deckIndex);

  int SelectedDeckGroupIndex = 1;
  DeckCopyInfo CopiedDeckInfo;

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnUnload() override;

 private:
  void InitBtnSort();
  void InitDeckGroupList();
  // The decks of the selected group, in the sorting order.
  void FillDeckList();
  // The window's buttons for the mode; the cells' own wait for a refresh.
  void ShowModeButtons();
  // The buttons, the cells' too.
  void UpdateButtonState();
  Task<> RenameGroupAsync(int deckGroupIndex, std::string name);

  void OnClickConfirm() { Close(); }
  void OnClickCancel();
  void OnClickSort();
  void OnClickBtnEditName();

  Handle<KeUIScView> scvDeckGroupList;
  Handle<KeUIScView> scvDeckList;
  Handle<Button> btnEditName;
  Handle<Button> btnConfirm;
  Handle<Button> btnCancel;
  Handle<Button> btnSort;
  UIMode uiMode = UIMode::Edit;
  SortingMode sortingMode = SortingMode::Ascending;
  std::function<void(Ref<DeckProto>)> onDeckLoad;
};

}  // namespace kest
