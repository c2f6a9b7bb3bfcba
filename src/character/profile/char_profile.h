#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "tables/fwd.h"

namespace kest {

class Text;

// What the character info and status popups share: the profile lines and the small figure.
namespace KeCharProfile {

// The first row of the character; for the main character, that of her age.
Ref<KeTableCharProfileData> Find(int charId, std::optional<int> daughterAge);
// `mainBloodType` is the status popup's: it keeps the main character's blood type to herself.
void Show(const List<Handle<Text>>& lines, Handle<Text> description, const Ref<KeTableCharProfileData>& profile,
          bool isMain, bool mainBloodType);
// Destroys the figure shown before, and gives the new one or null.
Handle<Node> LoadSD(Handle<Node> shown, const Ref<KeTableCharShowData>& show, Handle<Node> root);

}  // namespace KeCharProfile
}  // namespace kest
