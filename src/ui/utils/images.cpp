/*
 * Picks sprites for currencies, items, portraits, awakening levels, attributes and jobs and puts
 * them on images. Sprites reach the image through SetImage, which loads by path; icon ids go
 * through SetTableIconImage first, which finds the path in the Icon table. Marks chosen by a small
 * number share SetMark, each with its own list of names. An image may be reused, so some branches
 * clear its sprite or reset its colour instead of leaving it alone.
 */
#include "ui/utils/images.h"

#include "assets/asset_manager.h"
#include "core/utils/color_utils.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/text/format.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

// Ids of rows in the Icon table, needed because GetItemIconId gives 0 for a currency.
constexpr int kDiamondIcon = 101;
constexpr int kGoldIcon = 106;
constexpr int kTopAwakenGrade = 7;
constexpr char kGradeFolder[] = "SpriteChar/CharGrade/";

// The names are those of the values 1, 2, 3...
void SetMark(Handle<Image> image, std::string_view folder, const List<std::string_view>& names, int value) {
  // Value 1 takes names[0]: attribute 2 in SetAttrTypeIcon gives names[1], C_Icon_Filter_Forest,
  // and 5 is past its four names, so the image is cleared. The range is tested before the list is
  // indexed.
  if (value < 1 || value > names.Count()) return image->SetSprite(nullptr);
  KeUIUtils::SetImage(Format("{0}{1}", folder, names[value - 1]), image);
}

}  // namespace

void KeUIUtils::SetImage(std::string_view spritePath, Handle<Image> image) {
  image->SetSprite(KeAssetManager::Instance().LoadAsset<Sprite>(spritePath));
}

void KeUIUtils::SetTableIconImage(int iconId, Handle<Image> image) {
  if (const auto icon = Tables().Icon()[iconId]) SetImage(icon->Spr, image);
}

void KeUIUtils::SetTableItemImage(RwdType type, int itemId, Handle<Image> image) {
  switch (type) {
    case RwdType::DiaFree:
    case RwdType::DiaPaid: return SetTableIconImage(kDiamondIcon, image);
    case RwdType::GoldFree: return SetTableIconImage(kGoldIcon, image);
    default: return SetTableIconImage(GetItemIconId(type, itemId), image);
  }
}

void KeUIUtils::SetTableItemImage(CostType type, int itemId, Handle<Image> image) {
  switch (type) {
    case CostType::DiaFreeFirst:
    case CostType::DiaPaidOnly: return SetTableIconImage(kDiamondIcon, image);
    case CostType::Gold: return SetTableIconImage(kGoldIcon, image);
    case CostType::Material: return SetTableItemImage(RwdType::Material, itemId, image);
    // Other types leave the picture as it is, while SetCostTypeIcon clears it.
    default: return;
  }
}

void KeUIUtils::SetRwdTypeIcon(Handle<Image> image, RwdType type, int itemId) {
  switch (type) {
    case RwdType::DiaFree:
    case RwdType::DiaPaid: return SetCostTypeIcon(image, CostType::DiaFreeFirst);
    case RwdType::GoldFree: return SetCostTypeIcon(image, CostType::Gold);
    default: return SetTableItemImage(type, itemId, image);
  }
}

void KeUIUtils::SetCostTypeIcon(Handle<Image> image, CostType type, int iconId) {
  switch (type) {
    case CostType::DiaFreeFirst:
    case CostType::DiaPaidOnly: return SetImage("Sprite/Etc/Common/Com_Icon_Dia_01", image);
    case CostType::Gold: return SetImage("Sprite/Etc/Common/Com_Icon_Gold_01", image);
    case CostType::GuildCrystal: return SetImage("Sprite/Common/Com_Icon_Dia_02", image);
    case CostType::Material: return SetTableIconImage(iconId, image);
    default: return image->SetSprite(nullptr);
  }
}

void KeUIUtils::SetCostIcon(Handle<Image> image, CostType type, int itemId) {
  // The icon id is looked up for whatever type is given, but SetCostTypeIcon reads it for a
  // material alone.
  SetCostTypeIcon(image, type, GetItemIconId(RwdType::Material, itemId));
}

void KeUIUtils::SetPortraitIcon(int charShowId, Handle<Image> image) {
  if (const auto show = Tables().CharShow()[charShowId]) SetTableIconImage(show->Icon, image);
}

void KeUIUtils::SetPortrait(int portraitId, Handle<Image> image) {
  // Goes through three rows: Portrait gives a CharShow id, that row an Icon id, and that one the
  // sprite path. A missing row at any step leaves the image untouched.
  if (const auto portrait = Tables().Portrait()[portraitId]) SetPortraitIcon(portrait->Show, image);
}

void KeUIUtils::SetCharBorderIcon(int awakenLv, Handle<Image> image) {
  const auto row = Tables().AwakenLvBorder()[awakenLv];
  // A level without a row falls back to the first list border instead of keeping the last frame.
  SetImage(row ? std::string(row->Border) : Format("{0}Cha_ListBorder_01", kGradeFolder), image);
}

void KeUIUtils::SetBorderIconEx(int awakenLv, Handle<Image> image) {
  SetImage(Format("{0}Cha_Border_0{1}", kGradeFolder, awakenLv), image);
}

void KeUIUtils::SetAttrTypeBorderIconEx(int awakenLv, Handle<Image> image) {
  SetImage(Format("{0}Border_Type_0{1}", kGradeFolder, awakenLv), image);
}

void KeUIUtils::SetIconCharSubBg(int grade, Handle<Image> image) {
  const auto row = Tables().AwakenLvBorder()[grade];
  if (!row || !image) return;
  const std::string topBackground = Format("{0}Cha_Bg_07", kGradeFolder);
  // The top grade has a picture of its own, so the tint a lower grade may have left is reset to
  // white first.
  if (grade == kTopAwakenGrade) {
    image->SetColor(kWhite);
    return SetImage(topBackground, image);
  }
  // Lower grades show the row's colour. Just the top grade's sprite is taken off below; another
  // one stays and is tinted.
  image->SetColor(KeUtils::HexToColor(row->BGColor));
  // A reused cell may last have shown the top grade.
  if (image->GetSprite() && image->GetSprite() == Sprite::Find(topBackground)) image->SetSprite(nullptr);
}

void KeUIUtils::SetAttrTypeIcon(int attrType, Handle<Image> image) {
  SetMark(image, "Sprite/Common/",
          {"C_Icon_Filter_Fire", "C_Icon_Filter_Forest", "C_Icon_Filter_Water", "C_Icon_E_None"}, attrType);
}

void KeUIUtils::SetAttrTypeIconEx(int attrType, Handle<Image> image, bool big) {
  if (big) {
    return SetMark(
        image, "Sprite/Etc/Attr/",
        {"TypeCivilization_icon", "TypeNature_icon", "TypeFantasy_icon", "TypeDaughter_icon", "TypeChaos_icon"},
        attrType);
  }
  SetMark(image, kGradeFolder,
          {"Border_TypeCivilization", "Border_TypeNature_icon", "Border_TypeFantasy", "Border_TypeDaughter",
           "Border_TypeChaos"},
          attrType);
}

void KeUIUtils::SetJobTypeIcon(JobType job, Handle<Image> image) {
  SetMark(image, "Sprite/Etc/JobType/", {"JobSword_icon", "JobBow_icon", "JobCane_icon", "JobShield_icon"},
          static_cast<int>(job));
}

void KeUIUtils::SetJobTypeIconEx(JobType job, Handle<Image> image) {
  SetMark(image, kGradeFolder, {"Border_JobSword", "Border_JobBow", "Border_JobCane", "Border_JobShield"},
          static_cast<int>(job));
}

void KeUIUtils::SetJobTypeRoundIcon(JobType job, Handle<Image> image) {
  const List<std::string_view> names = {"Jobless", "Sword", "Bow", "Staff", "Shield"};
  const int index = static_cast<int>(job);
  // Here 0 has a name too, so the value is the index itself: 2 gives Com_Icon_Job_Bow_01. A value
  // outside the list shows as Jobless instead of clearing the image.
  SetImage(Format("Sprite/Common/Common/RGBA/Com_Icon_Job_{0}_01", names[names.HasIndex(index) ? index : 0]), image);
}

}  // namespace kest
