#pragma once

#include "engine/render/color_ramp.h"

namespace kest {

// Replaces a graphic's colours with a gradient from its lowest point to its highest.
class KeTextGradient : public ColorRamp {
  KEST_COMPONENT;

 public:
  KeTextGradient() { bottom_ = kBlack; }

  void ModifyMesh(Mesh& mesh) override;
};

// Spreads the letters of the text on its node.
class KeTextSpacing : public Component {
  KEST_COMPONENT;

 public:
  // In hundredths of the font size.
  float spacing() const { return m_spacing; }
  void SetSpacing(float value);

 protected:
  void OnEnable() override { Apply(m_spacing); }
  void OnDisable() override { Apply(0); }

 private:
  void Apply(float hundredths) const;

  float m_spacing = 0;
};

// Outlines of any graphic, made of copies. A text's own outline is smoother and cheaper.

// The base of the outlines: a shadow that hands the graphic's mesh to ModifyVertices, which draws nothing more here.
class KeModifiedShadow : public Shadow {
  KEST_COMPONENT;

 public:
  void ModifyMesh(Mesh& mesh) final;

 protected:
  virtual void ModifyVertices(Mesh& mesh) {}
  // One recoloured copy beneath the graphic for each of AddOffsets, the first lowest.
  void AddCopies(Mesh& mesh) { Shadow::ModifyMesh(mesh); }
};

class KeOutline8 : public KeModifiedShadow {
 protected:
  void ModifyVertices(Mesh& mesh) override { AddCopies(mesh); }
  void AddOffsets(std::vector<Vec2>& offsets) const override;
};

class KeOutlineBox : public KeModifiedShadow {
  KEST_COMPONENT;

 public:
  static constexpr int maxHalfSampleCount = 15;

  // The copies on each side of the centre.
  void SetHalfSampleCount(int x, int y);

 protected:
  void ModifyVertices(Mesh& mesh) override { AddCopies(mesh); }
  void AddOffsets(std::vector<Vec2>& offsets) const override;

 private:
  int m_halfSampleCountX = 1;
  int m_halfSampleCountY = 1;
};

class KeOutlineCircle : public KeModifiedShadow {
  KEST_COMPONENT;

 public:
  // The rings, the copies on the innermost, and how many more each further one has.
  void SetRings(int circleCount, int firstSample, int sampleIncrement);

 protected:
  void ModifyVertices(Mesh& mesh) override { AddCopies(mesh); }
  void AddOffsets(std::vector<Vec2>& offsets) const override;

 private:
  int m_circleCount = 2;
  int m_firstSample = 4;
  int m_sampleIncrement = 2;
};

}  // namespace kest
