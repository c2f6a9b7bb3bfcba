// The credits: a menu, the rolling list of the people who made the game, and who drew and voiced each character.
#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/input/pointer.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class CanvasGroup;
class Image;
class KeUIScView;
class Text;

class KeUICreditMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Credit/Credit_Main";

 private:
  void OnClickStaffRoll();
  void OnClickArtist();
  void OnClickIntroMovie();
};

// Rolls up by itself, faster while pressed, and closes after its thanks.
class KeUICreditStaffRoll : public KeUIWindow, public PressHandler {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Credit/Credit_StaffRoll";

  // The people under one heading.
  struct StaffRollData {
    std::string title;
    std::string part;
    std::string role;
    List<std::string> name1;
    List<std::string> name2;
  };
  // Headings open a group, and the run of persons after them closes it.
  static List<StaffRollData> BuildGroups(const List<Ref<KeTableStaffRollData>>& rows);

  void OnPointerDown(const PointerEvent& event) override { moveSpeed *= 2; }
  void OnPointerUp(const PointerEvent& event) override { moveSpeed = originalMoveSpeed; }

 private:
  void OnSetupView() override;
  Routine Roll();

  Handle<Node> rtViewport;
  Handle<Node> rtContent;
  Handle<CanvasGroup> canvasThanks;
  // In units a frame, not a second.
  float moveSpeed = kOriginalMoveSpeed;
  float originalMoveSpeed = kOriginalMoveSpeed;
  List<StaffRollData> dataList;

  static constexpr float kOriginalMoveSpeed = 1.2f;
};

class KeUISCreditStaffRollCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Credit/Credit_StaffRoll_Cell";

  void Init(KeUICreditStaffRoll::StaffRollData data);

 private:
  Handle<Text> txtTitle;
  Handle<Text> txtPart;
  Handle<Text> txtRole;
  Handle<Node> goNameGroup;
  List<Handle<Node>> goNameGroupList;
};

class KeUICreditArtist : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Credit/PopUp_Credit_Artist";

 private:
  void OnSetupView() override;

  Handle<KeUIScView> scvArtistList;
};

class KeUISCreditArtistCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableArtistData> data, bool usePurple);

 private:
  Handle<Image> imgChar;
  Handle<Image> imgCharShadow;
  Handle<Image> imgBG;
  Handle<Image> imgPattern;
  Handle<Text> txtCharName;
  Handle<Text> txtIlustrator;
  Handle<Text> txtVoiceActor;
};

}  // namespace kest
