#pragma once

#include <string_view>

#include "engine/scene/object.h"
#include "protocol/core/enums.h"

namespace kest {

class Image;

// An id without a row leaves the image as it is; a path that loads nothing leaves it without a sprite.
namespace KeUIUtils {

void SetImage(std::string_view spritePath, Handle<Image> image);
void SetTableIconImage(int iconId, Handle<Image> image);

// The picture of an item as its cell shows it.
void SetTableItemImage(RwdType type, int itemId, Handle<Image> image);
void SetTableItemImage(CostType type, int itemId, Handle<Image> image);

// The small mark beside an amount. For a material, SetCostTypeIcon takes the id of its icon and SetCostIcon its own.
void SetRwdTypeIcon(Handle<Image> image, RwdType type, int itemId = 0);
void SetCostTypeIcon(Handle<Image> image, CostType type, int iconId = 0);
void SetCostIcon(Handle<Image> image, CostType type, int itemId);

void SetPortraitIcon(int charShowId, Handle<Image> image);
void SetPortrait(int portraitId, Handle<Image> image);

// By awakening level: hollow frames for a list cell and a face, a ring for an attribute mark, and a face's background.
void SetCharBorderIcon(int awakenLv, Handle<Image> image);
void SetBorderIconEx(int awakenLv, Handle<Image> image);
void SetAttrTypeBorderIconEx(int awakenLv, Handle<Image> image);
void SetIconCharSubBg(int grade, Handle<Image> image);

void SetAttrTypeIcon(int attrType, Handle<Image> image);
void SetAttrTypeIconEx(int attrType, Handle<Image> image, bool big = false);
void SetJobTypeIcon(JobType job, Handle<Image> image);
void SetJobTypeIconEx(JobType job, Handle<Image> image);
void SetJobTypeRoundIcon(JobType job, Handle<Image> image);

}  // namespace KeUIUtils
}  // namespace kest
