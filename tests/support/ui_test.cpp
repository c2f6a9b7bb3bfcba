/*
 * Runs a test as its own driver and lets it add templates from memory. The constructor mounts an
 * in-memory resource source, AddTemplate writes into that source's map, and the destructor takes
 * the mount away. Build parses its XML directly, without going through the source.
 */
#include "support/ui_test.h"

#include "engine/resources/named_content.h"
#include "engine/resources/resources.h"
#include "engine/templates/template.h"

namespace kest::test {

class UiTest::Files : public NamedResourceSource {
 public:
  bool Contains(std::string_view path) const override { return texts.contains(path); }
  std::optional<std::string> Read(std::string_view path) const override {
    return Contains(path) ? std::optional(texts.find(path)->second) : std::nullopt;
  }
  std::vector<std::string> Paths() const override {
    std::vector<std::string> paths;
    for (const auto& [path, text] : texts) paths.push_back(path);
    return paths;
  }
  std::string ContentName() const override {
    std::string name;
    // A zero byte closes each path and text, so that "a" with "bc" and "ab" with "c" give
    // different names.
    for (const auto& [path, text] : texts) name.append(path).append(1, '\0').append(text).append(1, '\0');
    return name;
  }

  // The transparent std::less<> lets a string_view be looked up without building a string.
  std::map<std::string, std::string, std::less<>> texts;
};

namespace {

// A test opens a few windows, and parsing every one ahead costs more than the test; its own settings come after this.
DriverOptions WithoutPreparingAhead(DriverOptions options) {
  options.settings.insert(options.settings.begin(), "PrepareAhead=false");
  return options;
}

}  // namespace

UiTest::UiTest(DriverOptions options)
    : Driver(WithoutPreparingAhead(std::move(options))),
      files_(std::make_shared<Files>()),
      mount_(Resources::Mount(files_)) {}

// Unmounts while files_ and the Driver base still exist.
UiTest::~UiTest() { mount_.Dispose(); }

Handle<Node> UiTest::Build(std::string_view xml) {
  const Handle<Node> root = Template::Parse(xml, "Inline.xml")->Instantiate(Stage());
  Frame();
  return root;
}

void UiTest::AddTemplate(std::string_view path, std::string xml) {
  // The extension is added here, so callers leave it out; a path given twice keeps the later XML.
  files_->texts[std::string(path).append(Template::kExtension)] = std::move(xml);
}

}  // namespace kest::test
