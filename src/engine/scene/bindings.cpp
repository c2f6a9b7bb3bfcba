#include "engine/scene/bindings.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace kest {
namespace {

struct Registry {
  std::unordered_map<std::type_index, TypeInfo> byType;
  std::unordered_map<std::string_view, TypeInfo*> byName;
};

Registry& TheRegistry() {
  [[clang::no_destroy]] static Registry registry;
  return registry;
}

// The first letters tell most names apart before a whole comparison.
template <class Info>
const Info* FindNamed(const std::vector<Info>& infos, std::string_view name) {
  const auto found = std::ranges::find_if(infos, [&](const Info& info) {
    return info.name.size() == name.size() && (name.empty() || info.name.front() == name.front()) && info.name == name;
  });
  return found == infos.end() ? nullptr : &*found;
}

// A subclass may list an inherited name again, as when it makes a field optional.
template <class Info>
void AddOrReplace(std::vector<Info>& infos, const Info& info) {
  std::erase_if(infos, [&](const Info& other) { return other.name == info.name; });
  infos.push_back(info);
}

}  // namespace

TypeInfo& TypeInfo::Add(const std::type_info& type, const std::type_info& base, void (*describe)(TypeInfo&)) {
  Registry& registry = TheRegistry();
  TypeInfo& info = registry.byType[type];
  info.type_ = &type;
  info.base_ = &base;
  info.name_ = TypeName(type);
  info.describe_ = describe;
  // Names are listed again on the next lookup, this one among them.
  registry.byName.clear();
  return info;
}

std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> all;
  for (const auto& [type, info] : TheRegistry().byType) all.push_back(&info);
  return all;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& [byType, byName] = TheRegistry();
  if (byName.empty()) {
    for (auto& [type, info] : byType) byName[info.Name()] = &info;
  }
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second->Completed();
}

const TypeInfo* TypeInfo::Find(const std::type_info& type) {
  // A type's hash is worked out from its whole mangled name, and equal hashes compare names: once found, a type is
  // looked up by the address of its type_info, which is one per type in all but a shared library. A slot that another
  // type took is found again the long way. Plain slots, so that nothing is torn down while the program ends.
  constexpr std::size_t kSlots = 256;
  thread_local std::array<std::pair<const std::type_info*, TypeInfo*>, kSlots> found{};
  auto& [seen, info] = found[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % kSlots];
  if (seen == &type) return info->Completed();
  auto& byType = TheRegistry().byType;
  const auto registered = byType.find(type);
  if (registered == byType.end()) return nullptr;
  seen = &type;
  info = &registered->second;
  return info->Completed();
}

// Described on first use, when every base class has registered.
const TypeInfo* TypeInfo::Completed() {
  const auto describe = std::exchange(describe_, nullptr);
  if (!describe) return this;
  baseType_ = Find(*base_);
  if (const TypeInfo* base = baseType_) {
    fields_ = base->fields_;
    handlers_ = base->handlers_;
  }
  describe(*this);
  return this;
}

void TypeInfo::AddField(const FieldInfo& field) { AddOrReplace(fields_, field); }
void TypeInfo::AddHandler(const HandlerInfo& handler) { AddOrReplace(handlers_, handler); }
const FieldInfo* TypeInfo::FindField(std::string_view name) const { return FindNamed(fields_, name); }
const HandlerInfo* TypeInfo::FindHandler(std::string_view name) const { return FindNamed(handlers_, name); }

void CopyFields(const std::type_info& type, const void* from, void* to, const Remap& remap) {
  const TypeInfo* info = TypeInfo::Find(type);
  if (!info) return;
  for (const FieldInfo& field : info->Fields()) {
    field.type->copy(field.locate(const_cast<void*>(from)), field.locate(to), remap);
  }
}

bool InvokeHandler(Component& target, std::string_view name, std::string_view argument) {
  const TypeInfo* type = TypeInfo::Of(target);
  const HandlerInfo* handler = type ? type->FindHandler(name) : nullptr;
  if (!handler) return false;
  RunGuarded(fmt::format("{}::{}", type->Name(), name), [&] { handler->invoke(target, argument); });
  return true;
}

}  // namespace kest
