/*
 * Finds a character's profile row, writes it into a fixed order of text lines and swaps the small
 * figure. The functions keep no state of their own: the caller passes in its widgets and must
 * store the figure it gets back for the next call. Absent rows are accepted throughout and leave
 * blank lines or no figure.
 */
#include "character/profile/char_profile.h"

#include "assets/asset_manager.h"
#include "engine/render/text.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/display.h"

namespace kest::KeCharProfile {
namespace {

constexpr int kTextHeight = 2000475;
constexpr int kTextWeight = 2000476;
constexpr int kTextSecret = 2000487;
constexpr int kTextMainBloodType = 2000488;
// That line would be the body's measures, which no one is shown.
constexpr int kHiddenLine = 3;

}  // namespace

Ref<KeTableCharProfileData> Find(int charId, std::optional<int> daughterAge) {
  for (const auto& row : KeTableManager::Instance().CharProfile()) {
    // Without an age the first row with the id wins; with age 2, a row of the same id for age 1 is
    // passed over.
    if (row->CharID == charId && (!daughterAge || row->DaughterAge == *daughterAge)) return row;
  }
  return nullptr;
}

void Show(const List<Handle<Text>>& lines, Handle<Text> description, const Ref<KeTableCharProfileData>& profile,
          bool isMain, bool mainBloodType) {
  for (const auto& line : lines) line->SetText("");
  // Done before the null check, so the line stays hidden without a profile too. Index 3 is also
  // left out of the texts set below.
  if (lines.HasIndex(kHiddenLine)) lines[kHiddenLine]->SetActive(false);
  description->SetText("");
  if (!profile) return;
  // A layout may have fewer lines: with six, indices 0 to 5 are written and those for 6 and 7 are
  // dropped.
  const auto set = [&](int index, const std::string& text) {
    if (lines.HasIndex(index)) lines[index]->SetText(text);
  };
  set(0, GetString(kTextHeight, profile->Height));
  set(1, isMain ? GetString(kTextSecret) : GetStringOrEmpty(profile->Zodiac));
  set(2, GetString(kTextWeight, profile->Weight));
  set(4, isMain && mainBloodType ? GetString(kTextMainBloodType) : GetStringOrEmpty(profile->BloodType));
  set(5, GetStringOrEmpty(profile->Favorite));
  set(6, isMain ? GetString(kTextSecret) : GetStringOrEmpty(profile->Birthday));
  set(7, GetStringOrEmpty(profile->Hobby));
  description->SetText(GetStringOrEmpty(profile->Text));
}

Handle<Node> LoadSD(Handle<Node> shown, const Ref<KeTableCharShowData>& show, Handle<Node> root) {
  // The old figure goes before the row is checked, so a character without a figure does not keep
  // the last one's. The handle passed in must not be used afterwards.
  if (shown) shown->Destroy();
  if (!show || show->Sd.empty()) return nullptr;
  const Handle<Node> figure = KeAssetManager::Instance().GetInstantAsset(EAssetType::SDCharacter, show->Sd, root);
  if (figure) KeUIUtils::CharSortingOrder(root);
  return figure;
}

}  // namespace kest::KeCharProfile
