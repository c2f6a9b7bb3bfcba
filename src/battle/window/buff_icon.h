#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class KeBattleActor;

// The icon of a buff. On a HUD it also keeps the buff's effect on the fighter.
class KeUISBuffIcon : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Null for a buff without a row.
  static Handle<KeUISBuffIcon> Create(int iBuffId, Handle<Node> parent);

  // Says where the effect may go.
  void Init(Handle<Node> trFxRoot, Handle<KeBattleActor> battleActor);
  void ShowFx(bool bShow);
  void Remove() { PutAsset(); }

  int BuffId() const;
  const Ref<KeTableBuffData>& TableBuffData() const { return m_tableBuff; }

 protected:
  void OnUnload() override;

 private:
  void InitIcon(Ref<KeTableBuffData> buff);

  Handle<Image> m_imageIcon;
  Ref<KeTableBuffData> m_tableBuff;
  Handle<Node> m_trFxRoot;
  Handle<Node> m_goFx;
};

}  // namespace kest
