#pragma once
// Every screen class a test can open in one line, with the commands it
// reads, for the tests that walk all screens by one rule (a screen that has
// gone acts on nothing; a copy of a reply changes nothing; closing gives
// back the sheets and the receiver it took). A screen added later gets its
// row here and is held to every such rule at once.
//
// The caller provides what the screens read: a running scene over the
// packaged resources with the main scene's tables (addGameTables), the
// player's identity and legion, and a session whose server answers the
// screens' requests (ScenarioResponder). Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace testsupport {

struct ScreenRow {
  const char* name;  // the screen class
  // Opens the screen in the running scene; the screen (null when it could
  // not open).
  std::function<engine::Node*()> open;
  // The replies to its own requests: a copy of one changes nothing.
  std::vector<int> replies;
  // Pushes it hears, and replies it takes whoever asked.
  std::vector<int> others;
  // Sheets it keeps cached on purpose once closed (the game's choice).
  std::vector<std::string> cachedSheets;
};

const std::vector<ScreenRow>& screenCatalogue();
// The rows of the screens fed by the home base and the global receiver
// (ScreenCatalogueMore.cpp), which screenCatalogue() holds after its own.
std::vector<ScreenRow> moreScreenRows();

// What the rows share in opening their screens.
namespace catalogue {
// Added as the screen's creator adds it: at its own z-order, under `tag`
// (its own by default).
engine::Node* placed(engine::Node* screen, int tag = -1);
// A building panel opened on a building of `kind` of the player's, on the
// base map and unit manager made for it when none stands (a screen with a
// map of its own replaces the current one).
engine::Node* onBuilding(int kind, const std::function<engine::Node*(int entityId)>& open);
// The pictures of the building a panel opens on: the building made for it
// takes them, not the panel.
extern const std::vector<std::string> kBuildingSheets;
}  // namespace catalogue

// The tables, texts, placements and first sheets the main scene loads, on
// `scene`, from the packaged resources.
void addGameTables(engine::Scene* scene);

}  // namespace testsupport
