#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class Skeleton;
class Slider;
class Text;

enum class ESwipeDirection;

// A collectible character's star badge, in the panel, the collection and the status popup.
class KeUISCharStarLv : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetStarLv(int starLv, int awakenLv);

 private:
  Color m_maxColor;
  Color m_awekenableColor;
  Color m_deafultColor;
  Handle<Text> m_txtStarLv;
  Handle<Node> m_goMaxIcon;
  Handle<Node> m_goDefaultIcon;
};

// Lights the awakening marks under `marks`, "1/On" up to `awakenLv` and "n/Off" past it.
void ShowAwakenMarks(const Handle<Node>& marks, int awakenLv);

// One character drawn in full: name, stats, illustration, job, skills, equipment and attribute. The owning window lays
// it out and drives it; with a user idx of 0 it shows another player's character.
class KeUISCharacter : public Component {
  KEST_COMPONENT;

 public:
  void Init(Handle<Component> owner, std::int64_t ownerIdx, List<Ref<KeEquipItemData>> equipment,
            List<Ref<KeCharData>> subChars);
  // `bReset` changes nothing of the drawing.
  void UpdateChar(Ref<KeCharData> data, int avatar, bool otherUser, bool bReset, ESwipeDirection swipeDirection,
                  bool bUIHide);
  void UpdateJobType();
  // Draws the character again in `avatar`; she cheers if her battle point rose since the last drawing.
  void UpdateEquip(Ref<KeCharData> charInfo, int avatar);

  // What the owning window reads.
  Ref<KeCharData> m_SelectCharInfo;
  Ref<KeCharData> m_MainCharInfo;
  List<Ref<KeEquipItemData>> m_ListCharEquip;
  List<Ref<KeEquipItemData>> m_ListEquip;
  List<Ref<KeCharData>> m_SubChars;
  Ref<KeTableCharacterData> m_TableChar;
  Handle<Node> m_goCharMain;
  Handle<Node> m_goCharSub;
  Handle<Node> m_trCharSD;
  List<Handle<Node>> m_goEquipSlotLeft;
  List<Handle<Node>> m_goEquipSlotRight;

 private:
  void UpdateInfo();
  void UpdateEduPoint();
  void UpdateEdu();
  void UpdateAwakenLv();
  void UpdateStarLv();
  void UpdateLoadChar(ESwipeDirection direction);
  Routine CoLoadChar(ESwipeDirection direction);
  std::string IllustrationPath() const;
  bool HasAlternateImage() const;
  void BindIllustration(bool isAlternate);
  void LoadSD();
  void UpdateSkillInfo();
  void AddMainCharSkills(const KeTableSklSetData& set);
  void AddSubCharSkills(const KeTableSklSetData& set);
  void SortIconSubCharSkill(const List<int>& skillPassiveIDs);
  void UpdateEquip();
  void InitEquipSlot(const List<Handle<Node>>& slots);
  void AddEquipSlot(const List<Handle<Node>>& slots);
  void UpdateAttrInfo();
  void CheckAttrEnchant(const Ref<KeTableAttrData>& attrData);
  bool IsMain() const;

  int ORDER_IN_LAYER = 0;
  // Whether the layout lets the slots invite the player to better equipment.
  bool m_bShowNewMark = false;
  Handle<Component> runner;
  Handle<Text> m_txName;
  Handle<Text> m_txGrade;
  Handle<Text> m_txHp;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txAttack;
  Handle<Node> m_trChar;
  Handle<Node> m_trCharBg;
  Handle<Node> m_goLoadChar;
  Handle<Node> m_goLoadCharBg;
  Handle<Node> m_goLoadCharSD;
  Handle<Skeleton> m_spineAni;
  Handle<Skeleton> m_spineAni_SD;
  RoutineHandle m_loadChar;
  Handle<Node> m_goNewEdu;
  Handle<Node> m_goNewJob;
  Handle<Text> m_txEduPoint;
  Handle<Node> m_slEduPoint;
  Handle<Node> m_goCharSubAwakenLv;
  Handle<KeUISCharStarLv> m_goCharSubStarLv;
  Handle<Node> m_trCharMainJobType;
  Handle<Node> m_trCharSubJobType;
  Handle<Node> m_trCharMainSkillRoot;
  Handle<Node> m_trCharSubSkillRoot;
  Handle<Node> m_trAttrRoot;
  Handle<Node> m_goAttrIcon;
  Handle<Node> m_goAttrNew;
  Ref<KeTableCharShowData> m_TableCharShow;
  std::int64_t userIdx = 0;
  int avatarId = 0;
  bool isOtherUser = false;
  // The battle point and the worn pieces last drawn, of which character: the data changes in place, so the cheer
  // compares with these.
  std::int64_t drawnBattlePoint = 0;
  int drawnCharId = 0;
  List<std::string> drawnWorn;
  static constexpr int mainCharActSklMAx = 4;
};

}  // namespace kest
