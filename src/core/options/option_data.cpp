/*
 * Turns the player's options into JSON text and back, and keeps the sound settings by channel.
 * FromJson starts from a default KeOptionData and passes each sound entry through SetSound, and
 * GetSound supplies defaults for channels that have no entry.
 */
#include "core/options/option_data.h"

#include "engine/json/value.h"
#include "engine/json/writer.h"

namespace kest {
namespace {

constexpr float kDefaultTalkVolume = 1;

// The field's present value is the default for a missing number. Enums are saved as numbers, so
// renumbering one would change the meaning of options already saved.
template <class E>
void ReadEnum(const json::Value& json, E& field) {
  field = static_cast<E>(json.AsInt(static_cast<int>(field)));
}

void WriteMember(json::Writer& writer, std::string_view key, const json::Value& value) {
  writer.WriteKey(key);
  value.Write(writer);
}

}  // namespace

KeOptionData KeOptionData::FromJson(std::string_view text) {
  const json::Value json = json::Parse(text);
  KeOptionData data;
  data.Version = json["Version"].AsInt();
  data.Language = json["Language"].AsString();
  data.SoundMasterMute = json["SoundMasterMute"].AsBool();
  // When a type appears twice, the later entry wins. An entry without a volume gets 0.5, and one
  // without a type counts as BGM.
  for (const json::Value& item : json["SoundOptions"].Items()) {
    KeSoundData sound;
    ReadEnum(item["Type"], sound.Type);
    data.SetSound(sound.Type, item["Mute"].AsBool(), item["Volume"].AsFloat(sound.Volume));
  }
  ReadEnum(json["CharacterCollectionFilterBy"], data.CharacterCollectionFilterBy);
  ReadEnum(json["CharacterCollectionOrderBy"], data.CharacterCollectionOrderBy);
  ReadEnum(json["CharacterCollectionOrderDirection"], data.CharacterCollectionOrderDirection);
  data.IsFastBattle = json["IsFastBattle"].AsBool();
  return data;
}

// The keys must stay the same as those in FromJson, or saved values fall back to their defaults.
// Only channels that were set are written.
std::string KeOptionData::ToJson() const {
  json::Writer writer;
  writer.BeginObject();
  WriteMember(writer, "Version", Version);
  WriteMember(writer, "Language", Language);
  WriteMember(writer, "SoundMasterMute", SoundMasterMute);
  writer.WriteKey("SoundOptions");
  writer.BeginArray();
  for (const KeSoundData& sound : SoundOptions) {
    writer.BeginObject();
    WriteMember(writer, "Type", static_cast<int>(sound.Type));
    WriteMember(writer, "Mute", sound.Mute);
    writer.WriteKey("Volume");
    writer.WriteFloat(sound.Volume);
    writer.EndObject();
  }
  writer.EndArray();
  WriteMember(writer, "CharacterCollectionFilterBy", static_cast<int>(CharacterCollectionFilterBy));
  WriteMember(writer, "CharacterCollectionOrderBy", static_cast<int>(CharacterCollectionOrderBy));
  WriteMember(writer, "CharacterCollectionOrderDirection", static_cast<int>(CharacterCollectionOrderDirection));
  WriteMember(writer, "IsFastBattle", IsFastBattle);
  writer.EndObject();
  return std::move(writer).Text();
}

KeSoundData KeOptionData::GetSound(ESoundType type) const {
  const auto found = std::ranges::find(SoundOptions, type, &KeSoundData::Type);
  if (found != SoundOptions.end()) return *found;
  // Voices start at full volume, the other channels at 0.5. Nothing is added to the list, so
  // asking doesn't change what is saved.
  return type == ESoundType::TALK ? KeSoundData{.Type = type, .Volume = kDefaultTalkVolume} : KeSoundData{.Type = type};
}

void KeOptionData::SetSound(ESoundType type, bool bMute, float fVolume) {
  // Replaces the channel's entry whole or appends a new one, which keeps a single entry for each
  // type.
  const auto found = std::ranges::find(SoundOptions, type, &KeSoundData::Type);
  (found != SoundOptions.end() ? *found : SoundOptions.emplace_back()) = {type, bMute, fVolume};
}

}  // namespace kest
