#include "engine/templates/template.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/async/main_loop.h"
#include "engine/base/log.h"
#include "engine/render/frame_stats.h"
#include "engine/resources/named_content.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/templates/builder.h"
#include "engine/templates/expander.h"

namespace kest {

Ref<Template> Template::Find(std::string_view path) {
  const std::optional<std::string> located = LocateTemplate(path);
  return located ? Resources::Load<Template>(*located) : nullptr;
}

namespace {

// A template's expansion reads only the mounted files, so the same content gives the same template. By content, the
// latest first; a few are kept, as the game mounts its bundles one after another. Only a later run of the main loop
// takes them: a game that lets a template go parses it again, as it would in a process of its own.
constexpr std::size_t kContentsKept = 32;
struct KeptTemplate {
  Ref<Template> parsed;
  // The main loop's runs ended before it was parsed.
  int runsBefore = 0;
};
using TemplatesByPath = std::map<std::string, KeptTemplate, std::less<>>;
using KeptTemplates = std::pair<std::string, TemplatesByPath>;
[[clang::no_destroy]] std::vector<KeptTemplates> keptTemplates;

int EndedRuns() {
  static int ended = 0;
  [[maybe_unused]] static const bool kCounting = [] {
    MainLoop::OnShutdown().Subscribe([] { ++ended; });
    return true;
  }();
  return ended;
}

Ref<Template> FindKept(const std::string& content, std::string_view path) {
  const auto kept = std::ranges::find(keptTemplates, content, &KeptTemplates::first);
  if (kept == keptTemplates.end()) return nullptr;
  const auto found = kept->second.find(path);
  if (found == kept->second.end() || found->second.runsBefore == EndedRuns()) return nullptr;
  // A template of its own, that the game may let go as it would a parsed one, sharing what was parsed.
  return MakeRef<Template>(*found->second.parsed);
}

void KeepParsed(const std::string& content, std::string_view path, const Ref<Template>& parsed) {
  auto kept = std::ranges::find(keptTemplates, content, &KeptTemplates::first);
  if (kept == keptTemplates.end()) {
    if (keptTemplates.size() == kContentsKept) keptTemplates.pop_back();
    kept = keptTemplates.emplace(keptTemplates.begin(), content, TemplatesByPath());
  }
  kept->second.insert_or_assign(std::string(path), KeptTemplate{MakeRef<Template>(*parsed), EndedRuns()});
}

}  // namespace

Ref<Template> Template::Load(std::string_view path) {
  const std::optional<std::string> content =
      Resources::IsKeepingParsesOfContent() ? Resources::MountedContent() : std::nullopt;
  if (content) {
    if (Ref<Template> kept = FindKept(*content, path)) return kept;
  }
  const std::optional<std::string> xml = Resources::Read(path);
  if (!xml) return nullptr;
  Ref<Template> parsed = Parse(*xml, path);
  // Unless what was mounted changed meanwhile.
  if (content && Resources::MountedContent() == content) KeepParsed(*content, path, parsed);
  return parsed;
}

Ref<Template> Template::Parse(std::string_view xml, std::string_view file) {
  ++FrameStats().templatesParsed;
  const Ref<Template> parsed = MakeRef<Template>();
  parsed->name_ = std::filesystem::path(file).stem();
  parsed->root_ = std::make_shared<Element>(Expand(Element::Parse(xml, file)));
  return parsed;
}

bool Template::IsData() const { return root_->tag == "Data"; }

Handle<Node> Template::Instantiate(Handle<Node> parent, Instance instance) const {
  const Handle<Node> root = BuildNodes({root_.get(), 1}, parent, instance).front();
  root->SetName(name_ + "(Clone)");
  root->Awaken();
  return root;
}

Handle<Node> Template::BuildPattern(Handle<Node> parent) const {
  const Handle<Node> root = BuildNodes({root_.get(), 1}, parent, Instance::Live).front();
  root->SetName(name_);
  return root;
}

void Template::InstantiateAsScene(Instance instance) const {
  for (const Handle<Node> root : BuildNodes(root_->children, nullptr, instance)) {
    if (root) root->Awaken();
  }
}

void Template::Fill(const std::type_info& type, void* record) const {
  const TypeInfo* info = TypeInfo::Find(type);
  if (!info) throw std::invalid_argument(fmt::format("{} is no registered record", TypeName(type)));
  if (!IsData()) throw std::invalid_argument(fmt::format("the root of {} is not Data", name_));
  FillRecord(*root_, *info, record);
}

void ParseField(std::string_view text, Ref<Template>& value) {
  value = Template::Find(text);
  if (!value) throw std::invalid_argument(fmt::format("there is no template \"{}\"", text));
}

Handle<Node> Instantiate(std::string_view path, Handle<Node> parent, Instance instance) {
  if (const Ref<Template> found = Template::Find(path)) return found->Instantiate(parent, instance);
  LogError(fmt::format("there is no template \"{}\"", path));
  return nullptr;
}

void BuildScene(std::string_view name) {
  Ref<Template> scene;
  ParseField(fmt::format("Scenes/{}", name), scene);
  scene->InstantiateAsScene();
}

void ReadDataAsset(std::string_view path, const std::type_info& type, void* record) {
  Ref<Template> data;
  ParseField(path, data);
  data->Fill(type, record);
}

}  // namespace kest
