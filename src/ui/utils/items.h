#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/node.h"
#include "protocol/core/enums.h"

namespace kest {

class KeUISIconSkill;
enum class RwdTypeOverride;

enum class EItemIconOptions { StyleSubInfoGray = 1, StyleSubInfoRed = 2, HideSubInfo = 512 };
enum class EIconActiveOptions {
  None = 0,
  HideAll = 1,
  ShowName = 2,
  ShowCount = 4,
  ShowHaveCount = 8,
  ShowAll = INT32_MAX
};

template <class Flags>
concept IconFlags = std::same_as<Flags, EItemIconOptions> || std::same_as<Flags, EIconActiveOptions>;
template <IconFlags Flags>
constexpr Flags operator|(Flags a, Flags b) {
  return static_cast<Flags>(static_cast<int>(a) | static_cast<int>(b));
}
template <IconFlags Flags>
constexpr bool HasFlag(Flags flags, Flags flag) {
  return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

// What the root component of an "IconItem/..." template offers to those who know only a reward's kind. The sub info is
// the name and count below the picture.
class KeItemIconView {
 public:
  virtual ~KeItemIconView() = default;
  // A currency ignores the id, and equipment the count. An id without a row shows the empty state.
  virtual void ShowItem(int itemId, std::int64_t count) = 0;
  virtual void SetSubInfoStyle(int styleIndex) = 0;
  virtual void SetSubInfoActive(bool active) = 0;
  virtual void SetSubInfoActive(EIconActiveOptions options) {}
};

namespace KeUIUtils {

// Pooled icons. Null for a kind that has none.
Handle<Node> CreateItemIcon(RwdType type, int itemId, std::int64_t count, Handle<Node> root,
                            EItemIconOptions options = EItemIconOptions::StyleSubInfoGray);
Handle<Node> CreateItemIconByToken(int tokenId, std::int64_t count, Handle<Node> root,
                                   EItemIconOptions options = EItemIconOptions::StyleSubInfoGray);
Handle<Node> CreateOverrideItemIcon(RwdTypeOverride type, std::int64_t count, Handle<Node> root,
                                    EItemIconOptions options = EItemIconOptions::StyleSubInfoGray);
// Only gold, materials and pieces have parts to choose from.
void SetIconActiveOptions(Handle<Node> icon, RwdType type, EIconActiveOptions options);

Handle<Node> CreateItemCell(Handle<Node> root, std::string_view path);
template <class T>
Handle<T> CreateItemCell(Handle<Node> root, std::string_view path) {
  const Handle<Node> cell = CreateItemCell(root, path);
  return cell ? cell->Get<T>() : nullptr;
}
// A template, so that only its callers need the class.
template <class T = KeUISIconSkill>
Handle<T> CreateSkillIcon(Handle<Node> root) {
  return CreateItemCell<T>(root, "Common/Com_Icon_Skill");
}

// Empty for an id without a row.
std::string GetItemName(RwdType type, int itemId = 0);
std::string GetItemDesc(RwdType type, int itemId = 0);
std::string GetItemNameByToken(int tokenId);
std::string GetItemDescByToken(int tokenId);
// 0 for a currency too.
int GetItemIconId(RwdType type, int itemId);
// How many the player has. `invenOnly` leaves out equipment that is worn.
std::string GetItemCount(RwdType type, int itemId, bool invenOnly = true);

}  // namespace KeUIUtils
}  // namespace kest
