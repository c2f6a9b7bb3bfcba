/*
 * Shows a single template without the game around it. MountContent points template texts at the
 * packed string tables, CreateStage makes a camera and canvas to draw on, and Show puts a backdrop
 * and the template there; main calls them in that order.
 */
#include "app/preview.h"

#include "engine/json/value.h"
#include "engine/render/canvas.h"
#include "engine/resources/content.h"
#include "engine/resources/resources.h"
#include "engine/templates/template.h"
#include "engine/widgets/list_view.h"
#include "ui/scroll/sc_view.h"

namespace kest::Preview {
namespace {

constexpr int kSampleCount = 24;
constexpr int kStageDepth = 1000;
constexpr const char* kStringTables[] = {"Table/String_English.json", "Table/StoryString_English.json",
                                         "Builtin/Table/AppString_English.json"};

// A table that cannot be read counts as an empty list. When two tables share an Id, the later one
// in kStringTables wins.
std::unordered_map<int, std::string> ReadTexts() {
  std::unordered_map<int, std::string> texts;
  for (const char* table : kStringTables) {
    const json::Value rows = json::Parse(Resources::Read(table).value_or("[]"));
    for (const json::Value& row : rows.Items()) texts[row["Id"].AsInt()] = row["Str"].AsString();
  }
  return texts;
}

std::optional<std::string> FindText(int id) {
  // Read on the first lookup and kept until the process ends, so the tables must be readable by
  // then.
  static const std::unordered_map<int, std::string> kTexts = ReadTexts();
  const auto found = kTexts.find(id);
  return found == kTexts.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

Disposable MountContent() {
  SetTextLookup(&FindText);
  return Content::MountAll();
}

bool HasText(int id) { return FindText(id).has_value(); }

Handle<Node> CreateStage() {
  const Handle<Node> stage = Node::Create("Stage");
  stage->KeepAcrossScenes();
  const Handle<Camera> camera = stage->Add<Camera>();
  camera->SetDepth(kStageDepth);
  stage->Add<Canvas>()->SetCamera(camera);
  return stage;
}

Handle<Node> Show(std::string_view path, Handle<Node> stage) {
  Ref<Template> shown;
  ParseField(path, shown);
  // Goes in before the template, so it is the earlier child of the stage.
  Template::Parse("<Backdrop/>", "Backdrop")->Instantiate(stage);
  const Handle<Node> root = shown->Instantiate(stage, Instance::AsAuthored);
  // Inactive nodes are included, so that lists in hidden parts of the template get samples too.
  for (const Handle<ListView> list : root->GetAllInChildren<ListView>(Include::Inactive)) {
    list->ShowSamples(kSampleCount);
  }
  for (const auto list : root->GetAllInChildren<KeUIScView>(Include::Inactive)) list->ShowSamples(kSampleCount);
  return root;
}

}  // namespace kest::Preview
