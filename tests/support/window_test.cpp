#include "support/window_test.h"

#include "engine/resources/resources.h"
#include "engine/templates/template.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "support/sample_tables.h"

namespace kest::test {

WindowTest::WindowTest() {
  LoadSampleTables();
  // The scene as it is, less the line that starts the game.
  List<std::string> lines = Split(*Resources::Read(Format("Scenes/Main{0}", Template::kExtension)), '\n');
  std::erase_if(lines, [](const std::string& line) { return Contains(line, "KeGameStateManager"); });
  Template::Parse(Join(lines, "\n"), "Main.xml")->InstantiateAsScene();
  Frame();
}

}  // namespace kest::test
