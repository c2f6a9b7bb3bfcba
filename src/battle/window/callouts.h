// What the timeline puts over the field for a moment. Each is started by one call, and goes back to its pool.
#pragma once

#include <cstdint>
#include <string_view>

#include "assets/asset.h"
#include "engine/animation/curve.h"

namespace kest {

class Animator;
class Text;

class KeUISCallout : public KeAssetUI {
 protected:
  // Also while the window is hidden.
  void PutAssetAfter(float seconds);
};

// A number that rises from a fighter, larger and golden with an attribute advantage.
class KeUISDamageText : public KeUISCallout {
  KEST_COMPONENT;

 public:
  void SetDamage(Vec2 vStartPos, std::int64_t iDamage, float fAttrVal);

 private:
  Routine Rise(Vec2 from);

  Handle<Text> m_textDamage;
  // In field units.
  float m_fMoveY = 2;
  Curve m_Curve;
};

// A number above a fighter, with a burst behind it and a word beside it. Each part is optional.
class KeUISDamageTextEx : public KeUISCallout {
  KEST_COMPONENT;

 public:
  void SetDamage(Vec2 vStartPos, std::int64_t iDamage);

 protected:
  void OnUnload() override;

 private:
  Handle<Node> EffectBG;
  Handle<Node> EffectText;
  Handle<Text> txDamage;
  float fStartPosY = -200;
  float fTargetPosY = -100;
};

// The arrow that says whether the attacker's attribute is strong or weak against a target.
class KeUISDamageAttr : public KeUISCallout {
  KEST_COMPONENT;

 public:
  void SetDamage(Vec2 vStartPos, float fAttrVal);

 private:
  Handle<Node> Up;
  Handle<Node> Down;
};

class KeUISSkillName : public KeUISCallout {
  KEST_COMPONENT;

 public:
  void SetSkillName(std::string_view stName, float fTime);

 private:
  Handle<Text> m_txName;
};

// The picture of a character before her special skill. The timeline takes it away when she attacks.
class KeUICutIn : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void StartEffect(std::string_view cutInImgName, std::string_view charName, std::string_view skillName, float tTime);

 protected:
  void OnUnload() override { PutIllustration(); }

 private:
  void PutIllustration();

  Handle<Text> m_txName;
  Handle<Text> m_txSkill;
  Handle<Node> trChar;
  Handle<Animator> anim;
  Handle<Node> illustration;
};

}  // namespace kest
