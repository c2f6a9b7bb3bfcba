/*
 * Stores which character stands at home and which image each chosen character shows, after
 * checking that the account owns them.
 */
#include "protocol/character_item/home_char.h"
#include "server/handler.h"

namespace kest::server {
namespace {

constexpr int kOrdinaryImage = 1;
constexpr int kAlternateImage = 2;

bool OwnsCompanion(const Reading& call, int charId) {
  return bool(FindBy(call.account.sub_char_info, &CharProto::char_id, charId));
}

bool Owns(const Reading& call, int charId) {
  return OwnsCompanion(call, charId) || FindBy(call.account.main_chars, &CharProto::char_id, charId);
}

}  // namespace

KEST_HANDLE(HomeCharUpdateReq) {
  Require(Owns(call, req.home_char_id), KTResult::BadMetaId);
  call.user.home_char_id = req.home_char_id;
  for (const auto& choice : req.home_char_image_list) {
    // The null test comes first because the ownership test reads the entry.
    Require(choice && Owns(call, choice->char_id), KTResult::BadMetaId);
    // Only companions have a second outfit.
    const bool isAlternate = choice->image == kAlternateImage && OwnsCompanion(call, choice->char_id);
    // Any other choice is stored as ordinary, not refused: image 2 for a main character becomes 1.
    // A character listed twice keeps the later choice.
    FindOrAdd(call.account.home_char_image_list, &HomeCharImageProto::char_id, choice->char_id)->image =
        isAlternate ? kAlternateImage : kOrdinaryImage;
  }
}

}  // namespace kest::server
