/*
 * Builds node trees from XML templates and checks what ends up in them. A template is added under
 * a name, parsed or built in place; a build creates the nodes, fills the registered fields of
 * scripts and connects handlers. SampleScript offers the kinds of field that the markup fills and
 * writes down the handler calls it hears. Mistakes in markup are counted in the error log, not
 * thrown. ThemeOverlay and the text lookup swap in other colours and words, which shows what a
 * build must work out anew.
 */
#include "engine/templates/template.h"

#include <fmt/core.h>

#include "engine/layout/layout.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"
#include "engine/scene/scenes.h"
#include "engine/scene/world.h"
#include "engine/widgets/button.h"
#include "support/expected_errors.h"
#include "support/ui_test.h"

namespace kest {

struct SampleRow {
  Handle<Text> title;
  Handle<Node> mark;
  float weight = 0;
};
KEST_REGISTER_RECORD(SampleRow) { KEST_OPTIONAL_FIELDS(title, mark, weight); }

struct SamplePreset {
  float seconds = 0;
  List<SampleRow> steps;
};
KEST_REGISTER_RECORD(SamplePreset) { KEST_OPTIONAL_FIELDS(seconds, steps); }

class SampleScript : public Component {
 public:
  // Stands for a call without an argument, so that one list keeps the order of both handlers.
  void OnPlain() { heard.push_back(-1); }
  void OnNumber(int number) { heard.push_back(number); }

  Handle<Text> label;
  Handle<Node> content;
  List<Handle<Image>> icons;
  List<SampleRow> rows;
  List<int> ids;
  float holdTime = 0;
  Ref<Template> cell;
  DataAsset<SamplePreset> preset;
  std::vector<int> heard;
  bool labelWasBoundOnCreate = false;

 protected:
  // Looked at inside the hook, as a later look could not tell whether label was bound before or
  // after OnCreate.
  void OnCreate() override { labelWasBoundOnCreate = static_cast<bool>(label); }
};
KEST_REGISTER(SampleScript, Component) {
  KEST_OPTIONAL_FIELDS(label, content, icons, rows, ids, holdTime, cell, preset);
  KEST_HANDLERS(OnPlain, OnNumber);
}

class DemandingScript : public Component {
 public:
  Handle<Text> needed;
};
// A field listed with KEST_FIELDS has to be bound, and a build that leaves it empty reports an
// error. Those under KEST_OPTIONAL_FIELDS may stay empty.
KEST_REGISTER(DemandingScript, Component) { KEST_FIELDS(needed); }

class SampleButton : public Button {};
KEST_REGISTER(SampleButton, Button) {}

namespace {

using testing::ElementsAre;
using TemplateTest = test::UiTest;

TEST_F(TemplateTest, FillsEveryKindOfField) {
  // Both templates must be there before the build that names them. The reference Test/Cell leaves
  // out the leading UI/ of the path.
  AddTemplate("UI/Test/Cell", "<Label text='cell'/>");
  AddTemplate("Test/Preset", "<Data seconds='2'><Item of='steps' weight='7'/></Data>");
  // Attributes are written with hyphens, so hold-time fills holdTime. A Text field bound on a
  // Button takes the text inside the button. A list grows with each node bound to it, here by
  // three icons, and $number counts them from 1. The second rows.title opens a second row, as the
  // first row has its title, while rows.1.mark picks a row by an index from zero.
  const auto script = Build<SampleScript>(R"(
    <Column script="SampleScript" hold-time="1.5" ids="3, 4" cell="Test/Cell" preset="Test/Preset">
      <Button text="Go" field="label"/>
      <Repeat count="3"><Icon name="Star$number" sprite="UI/star" field="icons"/></Repeat>
      <Label text="a" field="rows.title"/><Node name="A" field="rows.mark"/>
      <Label text="b" field="rows.title"/><Node name="B" field="rows.1.mark"/>
      <Scroll><Node name="Mine" field="content"/></Scroll>
    </Column>)");

  EXPECT_TRUE(script->labelWasBoundOnCreate);
  EXPECT_EQ(script->label->GetText(), "Go");
  EXPECT_EQ(script->holdTime, 1.5f);
  EXPECT_THAT(script->ids, ElementsAre(3, 4));
  EXPECT_EQ(script->icons[2]->Name(), "Star3");
  ASSERT_EQ(script->rows.Count(), 2);
  EXPECT_EQ(script->rows[0].title->GetText() + script->rows[0].mark->Name(), "aA");
  EXPECT_EQ(script->rows[1].title->GetText() + script->rows[1].mark->Name(), "bB");
  EXPECT_EQ(script->content->Name(), "Mine") << "the scroll rectangle in between has a field of that name too";
  EXPECT_EQ(script->cell->Instantiate(nullptr)->Name(), "Cell(Clone)");
  EXPECT_EQ(script->preset->steps[0].weight, 7);
}

TEST_F(TemplateTest, ItemsReferToNodesThatComeLater) {
  // The items name Deep and Mark before either appears in the markup, so their paths can be
  // resolved only once those nodes exist. A dot means the node itself. $index counts from 0, so
  // the ninth row weighs 8.
  const auto script = Build<SampleScript>(R"(
    <Node>
      <With component="SampleScript" content=".">
        <Repeat count="9"><Item of="rows" mark="Deep/Mark" weight="$index"/></Repeat>
      </With>
      <Node><Node name="Deep"><Node name="Mark"/></Node></Node>
    </Node>)");
  EXPECT_EQ(script->content, script->GetNode());
  EXPECT_EQ(script->rows[0].mark->Name(), "Mark");
  EXPECT_EQ(script->rows[8].weight, 8);
}

TEST_F(TemplateTest, HandlersGoToTheNearestScriptAndFollowAClone) {
  // Two calls in one attribute run from left to right. A call goes to the closest script above the
  // node: Inner finds the one on Cell, the label the one on the column.
  const auto outer = Build<SampleScript>(R"xml(
    <Column script="SampleScript">
      <Row name="Cell" script="SampleScript"><Button name="Inner" on-click="OnNumber(3); OnPlain"/></Row>
      <Label text="bare" on-click="OnNumber(5)"/>
    </Column>)xml");
  const Handle<Node> cell = outer->GetNode()->Find("Cell");
  const Handle<Node> copy = cell->Clone(outer->GetNode());
  Tap("Inner");
  Tap("bare");
  // The tap lands on the copy's button. Had its calls still pointed at the original, cell would
  // have heard 3 and -1.
  EXPECT_THAT(copy->Get<SampleScript>()->heard, ElementsAre(3, -1));
  EXPECT_THAT(cell->Get<SampleScript>()->heard, ElementsAre());
  EXPECT_THAT(outer->heard, ElementsAre(5));
}

// What a tree shows and holds, node by node: names, activity, place, components and texts.
std::string Describe(const Node& node, int depth = 0) {
  // The first placeholder prints nothing, padded to twice the depth, which indents each level by
  // two spaces. Only the x of the scale is written, so a difference in y alone does not show.
  std::string text = fmt::format("{:{}}{} active={} layer={} size={},{} at={},{} scale={} turn={}", "", depth * 2,
                                 node.Name(), node.IsActive(), node.Layer(), node.OwnSize().x, node.OwnSize().y,
                                 node.GetPlacement().anchoredPosition.x, node.GetPlacement().anchoredPosition.y,
                                 node.Scale().x, node.Rotation());
  for (const auto& owned : node.RawComponents(EngineWalk())) {
    const Component& component = *owned;
    text += fmt::format(" {}", TypeName(typeid(component)));
    if (const auto* label = dynamic_cast<const Text*>(&component)) text += fmt::format("\"{}\"", label->GetText());
  }
  text += '\n';
  for (const auto& child : node.RawChildren()) text += Describe(*child, depth + 1);
  return text;
}

TEST_F(TemplateTest, ACopyOfAPatternIsWhatABuildMakes) {
  AddTemplate("UI/Test/Card", R"xml(
    <Column script="SampleScript" width="120">
      <Label name="Title" text="title" field="label" at="top" inset="2 3" on-click="OnNumber(7)"/>
      <Row name="Hidden" active="false" scale="2" rotation="30" layer="3"><Label text="inside" hug="both"/></Row>
      <Node name="Spot" x="5" y="-6" width="10" height="12"/>
    </Column>)xml");
  const Ref<Template> card = Template::Find("Test/Card");
  const Handle<Node> stage = Build("<Node/>");
  const Handle<Node> keeper = Node::Create("Keeper", stage);
  // Under an inactive node the pattern is built and its fields are bound, but OnCreate does not
  // run. It runs in the copy on the active stage, by which time label is bound.
  keeper->SetActive(false);
  const Handle<Node> pattern = card->BuildPattern(keeper);
  EXPECT_EQ(pattern->Name(), "Card");
  EXPECT_FALSE(pattern->Get<SampleScript>()->labelWasBoundOnCreate) << "a pattern is not awake";

  const Handle<Node> built = card->Instantiate(stage);
  const Handle<Node> copy = pattern->Clone(stage);
  // Clone and Instantiate both add (Clone) to the name, which the pattern itself lacks, so the
  // copy is compared with a built tree and not with the pattern.
  EXPECT_EQ(Describe(*copy), Describe(*built));
  EXPECT_TRUE(copy->Get<SampleScript>()->labelWasBoundOnCreate);
  EXPECT_EQ(copy->Get<SampleScript>()->label, copy->Find("Title")->Get<Text>());
  Step(0.1f);
  EXPECT_EQ(copy->Find("Spot")->WorldRect().min - copy->WorldRect().min,
            built->Find("Spot")->WorldRect().min - built->WorldRect().min);

  // A copy put inside what it copies holds the original's nodes once.
  const Handle<Node> inner = pattern->Clone(pattern->Find("Hidden"));
  EXPECT_EQ(Describe(*inner), Describe(*built));
}

TEST_F(TemplateTest, BuildsOnAnotherTemplate) {
  AddTemplate("UI/Test/Base", R"(
    <Column><Params title="none" note=""/>
      <Define name="Line" says=""><Label text="[$says]"/></Define>
      <Line name="Title" says="$title"/><Label if="$note" text="$note"/><Slot/>
      <Label name="Last" text="last"/><Slot name="extra"><Label text="default"/></Slot>
    </Column>)");
  // The title replaces the default none, the child label lands in the unnamed slot, and the slot
  // extra keeps its default because nothing is sent to it. No note is given, so the label that
  // depends on it is left out. Set reaches into the base, changes Last and binds it to the script
  // that this use adds.
  const Handle<Node> root = Build(R"(
    <Use template="Test/Base" title="Hello" script="SampleScript">
      <Label text="child"/><Set target="Last" text="changed" field="label"/>
    </Use>)");
  EXPECT_THAT(Texts(), ElementsAre("[Hello]", "child", "changed", "default"));
  EXPECT_EQ(root->Get<SampleScript>()->label->Name(), "Last");
}

TEST_F(TemplateTest, ASubclassTakesThePlaceOfItsBase) {
  // SampleButton is itself a Button and replaces the one the tag would add; otherwise the node
  // would hold two.
  const Handle<Node> root = Build("<Button script='SampleButton SampleScript' on-click='OnPlain'/>");
  Tap("OnPlain");
  EXPECT_EQ(root->GetAll<Button>().Count(), 1);
  EXPECT_TRUE(root->Get<SampleButton>());
  EXPECT_THAT(root->Get<SampleScript>()->heard, ElementsAre(-1));
}

TEST_F(TemplateTest, ResolvesTextIdsAndColoursByBackground) {
  // Here only the longer number is taken for a text id; 1000 is shown as written, without a
  // look-up.
  SetTextLookup([](int id) { return "text " + std::to_string(id); });
  const auto texts =
      Build("<Column><Label text='9016001'/><Card><Label text='1000'/></Card></Column>")->GetAllInChildren<Text>();
  EXPECT_THAT(Texts(), ElementsAre("text 9016001", "1000"));
  // Neither label names a colour, so the background decides: light on the column, dark on the
  // card.
  EXPECT_GT(texts[0]->GetColor().g, 0.8f);
  EXPECT_LT(texts[1]->GetColor().g, 0.4f);
}

// A theme file laid over the shipped ones, as when new assets are mounted.
class ThemeOverlay : public ResourceSource {
 public:
  explicit ThemeOverlay(std::string xml) : xml_(std::move(xml)) {}
  bool Contains(std::string_view path) const override { return path == kPath; }
  // The source holds one file, and a request for another path gives nullopt.
  std::optional<std::string> Read(std::string_view path) const override {
    return Contains(path) ? std::optional(xml_) : std::nullopt;
  }
  std::vector<std::string> Paths() const override { return {std::string(kPath)}; }

 private:
  static constexpr std::string_view kPath = "theme/zz_overlay.xml";
  std::string xml_;
};

TEST_F(TemplateTest, ANewThemeBringsItsOwnColours) {
  constexpr std::string_view kLabels =
      "<Column><Label color='accent'/><Card><Label color='accent/50'/></Card></Column>";
  // Builds a new tree at each call, so the colours come from the theme mounted at that moment.
  const auto colours = [&] {
    std::vector<Color> each;
    for (const Handle<Text> text : Build(kLabels)->GetAllInChildren<Text>()) each.push_back(text->GetColor());
    return each;
  };
  const std::vector<Color> before = colours();
  const Disposable overlay = Resources::Mount(std::make_shared<ThemeOverlay>(
      "<Theme><Colors accent='#102030'/><Colors palette='light' accent='#405060'/></Theme>"));
  Resources::ReleaseUnused();
  // The label in the card takes the light palette. Half of 255 is 127.5 and 127 is expected, so
  // the alpha is cut, not rounded up.
  EXPECT_THAT(colours(), ElementsAre(Color::FromBytes(0x10, 0x20, 0x30), Color::FromBytes(0x40, 0x50, 0x60, 127)));
  overlay.Dispose();
  EXPECT_EQ(colours(), before);
}

struct Parsed {
  // Counts for the whole process and is not reset, so another test that loads Parsed would change
  // the total expected below.
  static inline int count = 0;
  static Ref<Parsed> Load(std::string_view) {
    ++count;
    return MakeRef<Parsed>();
  }
};

TEST_F(TemplateTest, WhatIsKeptLoadedOutlivesUnmountsUntilTheKeepingEnds) {
  // Mounts a source and removes it at once. Unless something is kept loaded, that is enough for
  // the next load to make a new object.
  const auto unmountOne = [] { Resources::Mount(std::make_shared<ThemeOverlay>("<Theme/>")).Dispose(); };
  // Held to the end of the test, so that a second object cannot get the same address and pass for
  // the first.
  const Ref<Parsed> first = Resources::Load<Parsed>("kept");
  const Disposable keeping = Resources::KeepLoaded();
  unmountOne();
  Resources::ReleaseUnused();
  EXPECT_EQ(Resources::Load<Parsed>("kept"), first);

  keeping.Dispose();
  unmountOne();
  EXPECT_NE(Resources::Load<Parsed>("kept"), first);
  EXPECT_EQ(Parsed::count, 2);
}

TEST_F(TemplateTest, PlacesNodesOutsideTheFlow) {
  const Handle<Node> root = Build(R"(
    <Column width="200" height="100">
      <Node name="Corner" at="top-right" inset="10" width="20" height="30"/>
      <Node name="Band" at="bottom" inset="5 0 15 0" height="8" y="2"/>
      <Row name="Hugging" at="center"><Node width="40" height="10"/></Row>
    </Column>)");
  // The column spans -100 to 100 and -50 to 50. Ten in from its top right corner is 90, 40, and
  // the size of 20 by 30 puts the other corner at 70, 10.
  EXPECT_EQ(root->Find("Corner")->WorldRect(), (Rect{{70, 10}, {90, 40}}));
  // Insets of 5 on the left and 15 on the right leave -95 to 85, and y lifts the band by 2 from
  // the bottom edge at -50.
  EXPECT_EQ(root->Find("Band")->WorldRect(), (Rect{{-95, -48}, {85, -40}}));
  // Without a size of its own the row takes that of its child, 40 by 10, around the centre.
  EXPECT_EQ(root->Find("Hugging")->WorldRect(), (Rect{{-20, -5}, {20, 5}}));
}

TEST_F(TemplateTest, AMistakeNamesItsLineAndSparesTheRest) {
  const std::pair<const char*, const char*> kCases[] = {
      {"<Node script='Nobody'/>", "there is no component \"Nobody\""},
      {"<Label wobble='1'/>", "nothing on \"Label\" has a field \"wobble\""},
      {"<Label field='nowhere'/>", "no script around \"nowhere\" has a field"},
      {"<Node field='label'/>", "\"label\" has no Text"},
      {"<Node field='content content'/>", "SampleScript::content is bound twice"},
      {"<Tab highlight='typo'/>", "no script around \"Check\" has a field \"typo\""},
      {"<Button on-click='OnNothing'/>", "no script around \"Button\" has a handler"},
      {"<Button on-click='OnNumber(x)'/>", "\"x\" is not a whole number"},
      {"<Button on-click='OnNumber'/>", "OnNumber needs an argument"},
      {"<Button text='9999998'/>", "there is no text 9999998"},
      {"<Label color='puce'/>", "\"puce\" is not a colour"},
      {"<Node at='north'/>", "\"north\" is not a place"},
      {"<Icon sprite='UI/none'/>", ""},
      {"<Node script='DemandingScript'/>", "DemandingScript::needed is not bound"},
  };
  test::AllowError("Inline.xml:2: ");
  for (const auto& [xml, message] : kCases) {
    const std::string expected = std::string("Inline.xml:2: ") + message;
    // Errors add up during the test, so the count is compared with the one before the build. A
    // mistake reported twice fails as well.
    const int before = test::ErrorCount(expected);
    const auto root = Build(std::string("<Column script='SampleScript'>\n") + xml + "\n<Node name='After'/></Column>");
    EXPECT_EQ(test::ErrorCount(expected), before + 1) << xml;
    EXPECT_TRUE(root->Find("After"));
  }
}

// A template built again takes what the first build worked out, but text ids follow the language and colours the
// theme.
TEST_F(TemplateTest, ABuildAgainGivesTheSameNodes) {
  const Ref<Template> twice = Template::Parse(R"(
    <Column script="SampleScript" hold-time="1.5" ids="3, 4" padding="4 8" align="Center">
      <Label text="9016001" size="22" color="accent" shadow-offset="1 -3" field="label"/>
      <Card><Label text="plain" align="Right" color="accent/50"/></Card>
      <Item of="SampleScript.rows" weight="7"/>
    </Column>)",
                                              "Twice.xml");
  // Holds plain values copied out of a build, because the nodes are destroyed before the next one
  // is made.
  struct Seen {
    float holdTime;
    std::vector<int> ids;
    float weight;
    Insets padding;
    std::optional<Align> align;
    std::vector<std::string> texts;
    std::vector<Color> colours;
    std::vector<float> sizes;
    std::vector<TextAlign> textAligns;
    std::vector<Vec2> shadows;
  };
  const auto build = [&] {
    const Handle<Node> root = twice->Instantiate(Stage());
    Frame();
    // A plain reference that ends with DestroyNow below, so what is needed from the script is
    // copied into seen before that.
    const auto& script = *root->Get<SampleScript>();
    Seen seen{script.holdTime,
              {script.ids.begin(), script.ids.end()},
              script.rows.at(0).weight,
              root->Get<Layout>()->Settings().padding,
              root->Get<Layout>()->Settings().align};
    for (const Handle<Text> text : root->GetAllInChildren<Text>()) {
      seen.texts.push_back(text->GetText());
      seen.colours.push_back(text->GetColor());
      seen.sizes.push_back(text->Format().size);
      seen.textAligns.push_back(text->Format().align);
      seen.shadows.push_back(text->Format().shadowOffset);
    }
    root->DestroyNow();
    return seen;
  };
  SetTextLookup([](int id) { return "first " + std::to_string(id); });
  const Seen first = build();
  // Changed between two builds of one template, so the second build has to ask for the text again.
  SetTextLookup([](int id) { return "second " + std::to_string(id); });
  const Seen second = build();

  EXPECT_EQ(first.holdTime, 1.5f);
  EXPECT_THAT(first.ids, ElementsAre(3, 4));
  EXPECT_EQ(first.weight, 7);
  // Two numbers are repeated to fill the four sides: 4 8 becomes 4, 8, 4, 8.
  EXPECT_EQ(first.padding, (Insets{4, 8, 4, 8}));
  EXPECT_THAT(first.texts, ElementsAre("first 9016001", "plain"));
  EXPECT_EQ(first.sizes.at(0), 22);
  EXPECT_EQ(first.shadows.at(0), (Vec2{1, -3}));
  EXPECT_THAT(second.texts, ElementsAre("second 9016001", "plain"));
  for (const Seen* seen : {&first, &second}) {
    EXPECT_EQ(seen->align, Align::Center);
    EXPECT_EQ(seen->textAligns.at(1), TextAlign::Right);
  }
  EXPECT_EQ(second.holdTime, first.holdTime);
  EXPECT_EQ(second.ids, first.ids);
  EXPECT_EQ(second.weight, first.weight);
  EXPECT_EQ(second.padding, first.padding);
  EXPECT_EQ(second.colours, first.colours);
  EXPECT_EQ(second.sizes, first.sizes);
  EXPECT_EQ(second.textAligns, first.textAligns);
  EXPECT_EQ(second.shadows, first.shadows);

  const Disposable overlay = Resources::Mount(std::make_shared<ThemeOverlay>(
      "<Theme><Colors accent='#102030'/><Colors palette='light' accent='#405060'/></Theme>"));
  Resources::ReleaseUnused();
  // The template is the one already built twice, so a colour it had kept from the old theme would
  // show up here.
  EXPECT_THAT(build().colours,
              ElementsAre(Color::FromBytes(0x10, 0x20, 0x30), Color::FromBytes(0x40, 0x50, 0x60, 127)));
  overlay.Dispose();
  Resources::ReleaseUnused();
  EXPECT_EQ(build().colours, first.colours);
}

// Each build reports the mistake again, and the rest of the node is built as the first time.
TEST_F(TemplateTest, ABuildAgainReportsTheSameMistakes) {
  const Ref<Template> twice = Template::Parse(R"(
    <Column script="SampleScript">
      <Label wobble="1" size="20"/>
      <Label color="puce" size="21"/>
      <Label shadow-offset="2 x" size="22"/>
    </Column>)",
                                              "Twice.xml");
  test::AllowError("Twice.xml:");
  const char* kMistakes[] = {"Twice.xml:3: nothing on \"Label\" has a field \"wobble\"",
                             "Twice.xml:4: \"puce\" is not a colour", "Twice.xml:5: \"x\" is not a number"};
  std::vector<Vec2> shadows;
  for (int build = 1; build <= 2; ++build) {
    std::vector<int> before;
    for (const char* mistake : kMistakes) before.push_back(test::ErrorCount(mistake));
    const Handle<Node> root = twice->Instantiate(Stage());
    // One more report for each build: a second build that took over the first one's results in
    // silence would leave the count as it was.
    for (std::size_t index = 0; index < before.size(); ++index) {
      EXPECT_EQ(test::ErrorCount(kMistakes[index]), before[index] + 1) << kMistakes[index] << " in build " << build;
    }
    std::vector<float> sizes;
    for (const Handle<Text> text : root->GetAllInChildren<Text>()) sizes.push_back(text->Format().size);
    // Each size follows the bad attribute in the same label, so it shows that the rest of the
    // label is still read.
    EXPECT_THAT(sizes, ElementsAre(20, 21, 22));
    shadows.push_back(root->GetAllInChildren<Text>().back()->Format().shadowOffset);
    root->DestroyNow();
  }
  // The 2 is stored before x fails to parse, which leaves the field half read, in the same way in
  // both builds.
  EXPECT_EQ(shadows[0].x, 2) << "a value that fails half-way leaves the field as it always did";
  EXPECT_EQ(shadows[1], shadows[0]);
}

TEST_F(TemplateTest, ABrokenFileIsRefusedWithItsLine) {
  // Each case has its mistake on the second line: a tag left open, an unknown tag, a template that
  // does not exist, one that uses itself, an unknown style, an unknown slot and a target that is
  // not there.
  const char* kBroken[] = {"<Node>\n<Label></Node>",
                           "<Node>\n<Blob/></Node>",
                           "<Node>\n<Use template='Test/None'/></Node>",
                           "<Node>\n<Use template='Test/Broken'/></Node>",
                           "<Node>\n<Label style='loud'/></Node>",
                           "<Screen>\n<Label slot='attic'/></Screen>",
                           "<Screen>\n<Set target='Nobody'/></Screen>"};
  test::AllowError("Test/Broken.prefab:2: ");
  for (const char* xml : kBroken) {
    const int before = test::ErrorCount("");
    AddTemplate("Test/Broken", xml);
    // The file is refused as a whole and Find gives null, unlike a mistake in a field, which is
    // reported while the rest is still built.
    EXPECT_FALSE(Template::Find("Test/Broken")) << xml;
    EXPECT_EQ(test::ErrorCount(""), before + 1) << xml;
  }
}

TEST_F(TemplateTest, AScenesRootsReferToEachOther) {
  // A points to a node under B, a root that comes after it, so the reference can be resolved only
  // once both roots exist.
  AddTemplate("Scenes/Test", R"(
    <Scene><Node name="A" script="SampleScript" content="B/Inner"/><Node name="B"><Node name="Inner"/></Node></Scene>)");
  Scenes::SetBuilder(&BuildScene);
  Scenes::Load("Test");
  // The load is not awaited; one frame is enough to carry it out.
  Frame();
  EXPECT_EQ(World::Find("A")->Get<SampleScript>()->content->Path(), "B/Inner");
}

TEST_F(TemplateTest, ShowLeavesScriptsOutAndFillsLists) {
  AddTemplate("UI/Test/Cell", "<Label script='SampleScript' field='label' text='sample' height='400'/>");
  AddTemplate("UI/Test/Window", "<Column script='SampleScript'><ListView item='Test/Cell' grow='1'/></Column>");
  // With scripts left out, the cell's label has no script to be bound to, and it must be shown all
  // the same. The list is given no data and fills itself with sample cells, four of them at a
  // height of 400.
  EXPECT_FALSE(Show("Test/Window")->GetInChildren<SampleScript>());
  EXPECT_THAT(Texts(), ElementsAre("sample", "sample", "sample", "sample"));
}

}  // namespace
}  // namespace kest
