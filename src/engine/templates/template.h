#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/base/ref.h"
#include "engine/scene/object.h"

namespace kest {

class Node;
struct Element;

// Its message begins with the file and the line.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// AsAuthored checks the `script` components and then leaves them out, so that it needs no game behind it.
enum class Instance { Live, AsAuthored };

// A tree of nodes described in XML; see docs/screens.md.
class Template {
 public:
  static constexpr std::string_view kExtension = ".prefab";

  // By asset path without the extension, as it stands or in one of the theme's search folders. Parsed once and cached.
  // Null when there is none; a broken one also logs an error.
  static Ref<Template> Find(std::string_view path);
  // For Resources::Load, by the whole asset path. Null when there is none.
  static Ref<Template> Load(std::string_view path);
  // Throws TemplateError. The last part of `file`, less its extension, names the root.
  static Ref<Template> Parse(std::string_view xml, std::string_view file);

  const std::string& Name() const { return name_; }
  bool IsData() const;
  // The root is named "<name>(Clone)". What is wrong in it is logged with its file and line, and left out.
  Handle<Node> Instantiate(Handle<Node> parent, Instance instance = Instance::Live) const;
  // Like Instantiate, but named as the template and not awake: a pattern that Node::Clone copies for less than a
  // build. Kept where it is not shown, it is copied as it was built.
  Handle<Node> BuildPattern(Handle<Node> parent) const;
  // Makes each child of the root a root of the scene.
  void InstantiateAsScene(Instance instance = Instance::Live) const;
  // Of a data asset: sets the fields of a registered record.
  void Fill(const std::type_info& type, void* record) const;

 private:
  std::string name_;
  std::shared_ptr<const Element> root_;
};

// A field of this type takes a template's path.
void ParseField(std::string_view text, Ref<Template>& value);

// Like Find and Instantiate, but a missing template is an error too. Null then.
Handle<Node> Instantiate(std::string_view path, Handle<Node> parent, Instance instance = Instance::Live);

// Builds "Scenes/<name>". This is what Scenes::SetBuilder takes.
void BuildScene(std::string_view name);

// Gives the text behind an id such as text="9016001", or nothing when there is none. Without one, ids show as they are.
using TextLookup = std::function<std::optional<std::string>(int id)>;
void SetTextLookup(TextLookup lookup);

// Fills a registered record from the template at `path`, whose root is <Data>. Throws when there is none.
void ReadDataAsset(std::string_view path, const std::type_info& type, void* record);

// A record that many templates share. It is a field's value by its path: `m_AlphaData="Presets/FadeIn"`.
template <class T>
class DataAsset : public Ref<T> {
 public:
  using Ref<T>::Ref;

  friend void ParseField(std::string_view path, DataAsset& value) {
    auto record = std::make_shared<T>();
    ReadDataAsset(path, typeid(T), record.get());
    value = DataAsset(std::move(record));
  }
};

}  // namespace kest
