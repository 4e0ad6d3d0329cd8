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

  // The fields below have defaults; a row sets those that differ.

  // How its flow opens it: over the home base (a menu, the HUD or a panel
  // of the base opens it), or after the base has gone (an attack screen,
  // which the base removes itself for).
  bool overHomeBase = true;
  // The replies it takes only while a request of its own is out (its
  // `baserequests::Awaited` member): a stray one is dropped with the line
  // "<name>: reply N with no request waiting, ignored".
  std::vector<int> counted = {};
  // The body of a stray reply `cmd` as a server would write it about what
  // the screen shows (its boss, page, uid, box), with the optional fields
  // its parser reads; an empty string (or no function) leaves the walk's
  // own body: the last one the screens got, else the scenario's answer,
  // else the least body of the command's type.
  std::function<std::string(int cmd)> stray = {};
  // The owner the counter's line names, when not `name` (a base class
  // that keeps the counter for several screens); null: `name`.
  const char* counter = nullptr;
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
