// Which portrait she wears after her looks change, read alike by the client and the server, so that the picture she
// is shown by agrees with the one others see.
#pragma once

namespace kest {

class KeTableSet;

// A portrait of the look she puts off gives way to the portrait of the look she puts on, where it has one; a portrait
// of anything else, chosen by her, stays.
int PortraitAfterLooks(const KeTableSet& tables, int portraitId, int oldAvatarId, int newAvatarId);

}  // namespace kest
