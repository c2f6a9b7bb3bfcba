#pragma once

#include <map>

#include "core/singleton_manager.h"
#include "engine/base/ref.h"
#include "tables/catalogue/unlock_rows.h"

namespace kest {

// Features open with the player's level and hunt progress. Until then their buttons hide, or explain themselves.
class KeContentsOpenManager : public KeSingletonManager<KeContentsOpenManager> {
 public:
  // A content without a row is locked.
  static bool CheckContentsOpen(const Ref<KeTableContentsOpenData>& row);
  static bool CheckContentsOpen(EContentsOpen content);
  // Says in a line message what the content needs.
  static void OnBtn_ContentsOpen(const KeTableContentsOpenData& row);

  // Switches the buttons of every row that names this window's template.
  void CheckContentsOpen(Handle<Node> window);

 private:
  void SetContentsOpen(const Ref<KeTableContentsOpenData>& row, Handle<Node> window);
  void ExplainOnClick(const Ref<KeTableContentsOpenData>& row, Handle<Node> disabledButton);

  // By row id, so that a button explains itself once however often its window comes back.
  std::map<int, Disposable> explanations;
};

}  // namespace kest
