// The legion screen frame over its seven kinds (node name, z-order, panel,
// size at classes 1 and 2, the lookup by kind), its closing touches, and
// the rank authority table it frames.
#include <memory>

#include "LegionKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

namespace {

using namespace legionkit;

// Creates legion screens through their factories and checks what the frame gives them: name,
// z-order, panel size, unfolding, lookup and closing. The globals RESOLUTION and FSCALE decide a
// panel's size, so they are set before a screen is created. A new screen adds itself to the scene
// with its panel at horizontal scale 0, and 0.3 s of frames bring it to full width. Closing only
// queues an action, so the screen leaves its parent on the next frame step. The authority table is
// checked against a small table of rows put in place of the fixture's.
class LegionFrame : public LegionTest {};

TEST_F(LegionFrame, EachKindHasItsNameZOrderAndPanelAndIsFoundByKind) {
  struct Case {
    int type;
    const char* name;
    int z;
    // Where true, the panel must have a child named title; where false, nothing is asked about
    // one.
    bool built;
    float width, height;  // class 1, design units
  };
  const Case cases[] = {{0, "mylegion", 1023, false, 1800, 1000},
                        {1, "legionbuild", 1024, false, 1200, 1080},
                        {2, "legionsearch", 1024, false, 1800, 880},
                        {3, "legionmanager", 1024, false, 1200, 1000},
                        {4, "legiondailyrecord", 1024, true, 1197, 983},
                        {5, "legionsendmsg", 1024, true, 624, 750},
                        {6, "legionauthority", 1024, false, 1400, 800}};
  for (int cls : {1, 2}) {
    RESOLUTION = cls;
    FSCALE = cls == 2 ? 1.5f : 1.f;
    // Written out again instead of read from FSCALE, so the expected size does not depend on the
    // global under test. At class 2 the 1800 by 1000 panel must measure 2700 by 1500.
    const float f = cls == 2 ? 1.5f : 1.f;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " class " + std::to_string(cls));
      LegionBaseLayer* frame =
          LegionBaseLayer::createWithType(static_cast<LegionBaseLayer::LEGION_TYPE>(c.type));
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->getName(), c.name);
      EXPECT_EQ(frame->getLocalZOrder(), c.z);
      EXPECT_EQ(frame->getParent(), scene);
      // The factory has already put the screen into the scene, so the lookup by kind finds this
      // very node without any further call.
      EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(c.type), frame);
      ASSERT_NE(frame->getRoot(), nullptr);
      EXPECT_FLOAT_EQ(frame->getRoot()->getContentSize().width, c.width * f);
      EXPECT_FLOAT_EQ(frame->getRoot()->getContentSize().height, c.height * f);
      // A built panel carries its title and close button; a file's, its widgets.
      EXPECT_EQ(frame->getRoot()->getChildByName("title") != nullptr && c.built, c.built);
      EXPECT_NE(engine::ui::Helper::seekWidgetByName(frame->getRoot(), "close_btn"), nullptr);
      EXPECT_FLOAT_EQ(frame->getRoot()->getScaleX(), 0) << "it unfolds sideways";
      frames.advance(0.3f);
      EXPECT_FLOAT_EQ(frame->getRoot()->getScaleX(), frame->getPanelScale());
      // Taking the screen out must also end the lookup by kind, and it lets the next class start
      // with none of that kind open.
      frame->removeFromParent();
      EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(c.type), nullptr);
    }
  }
  RESOLUTION = 1;
  // The numbers just outside the valid kinds 0 to 6: both the factory and the lookup answer null
  // for them.
  for (int bad : {7, -1}) {
    EXPECT_EQ(LegionBaseLayer::createWithType(static_cast<LegionBaseLayer::LEGION_TYPE>(bad)), nullptr);
    EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(bad), nullptr);
  }
}

TEST_F(LegionFrame, BuiltPanelsScaleTheInsetsTheirBackgroundKept) {
  engine::Rect insets[2];
  for (int cls : {1, 2}) {
    RESOLUTION = cls;
    FSCALE = cls == 2 ? 1.5f : 1.f;
    LegionBaseLayer* frame = LegionBaseLayer::createWithType(LegionBaseLayer::TYPE_LEGIONDAILYRECORD);
    ASSERT_NE(frame, nullptr);
    // Read back from the panel's background after creation, so the comparison is on what the
    // background holds and not on what was passed to it.
    insets[cls - 1] = frame->getRoot()->getBackGroundImageCapInsets();
    frame->removeFromParent();
  }
  RESOLUTION = 1;
  // Zero insets would pass the width comparison below, as 0 * 1.5 is 0, so the width must first be
  // shown to be positive.
  EXPECT_GT(insets[0].size.width, 0);
  EXPECT_FLOAT_EQ(insets[1].origin.x, insets[0].origin.x * 1.5f);
  EXPECT_FLOAT_EQ(insets[1].origin.y, insets[0].origin.y * 1.5f);
  EXPECT_FLOAT_EQ(insets[1].size.width, insets[0].size.width * 1.5f);
  EXPECT_FLOAT_EQ(insets[1].size.height, insets[0].size.height * 1.5f);
}

TEST_F(LegionFrame, ATouchEndingOutsideClosesOnTheNextStepInsideDoesNotAndTheBaseHearsNone) {
  LegionBaseLayer* frame = LegionBaseLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSENDMSG);
  ASSERT_NE(frame, nullptr);
  // The frame is still asked for its parent after it has left the scene, so it has to be kept
  // alive until the end of the test.
  auto held = engine::hold(frame);
  frames.advance(0.3f);
  // Taken after the unfolding, because at horizontal scale 0 the box would have no width and the
  // inside and outside points could not be told apart.
  const engine::Rect box = frame->getRoot()->getBoundingBox();
  // Inside the panel, on its background.
  touch.tap(Vec2(box.getMidX() - box.size.width / 4, box.getMidY() - box.size.height / 4));
  // Gives a queued removal its chance to run, so finding the frame still in the scene proves that
  // the inside tap queued none.
  frames.step();
  EXPECT_EQ(frame->getParent(), scene);
  touch.tap(Vec2(box.getMinX() - 20, box.getMidY()));
  EXPECT_EQ(frame->getParent(), scene) << "removal is an action";
  EXPECT_EQ(CBuildingMenu::getMenu(), nullptr) << "the base below got no touch";
  frames.step();
  EXPECT_EQ(frame->getParent(), nullptr);
}

TEST_F(LegionFrame, ASecondCloseWhileTheFirstIsPendingQueuesNoSecondRemoval) {
  LegionBaseLayer* frame = LegionBaseLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSENDMSG);
  ASSERT_NE(frame, nullptr);
  auto held = engine::hold(frame);
  frames.advance(0.3f);
  // The check is on the difference, so actions the frame may already be running do not matter. Two
  // calls to closeSelf must add one action, not two.
  const size_t before = frame->getNumberOfRunningActions();
  frame->closeSelf();
  frame->closeSelf();
  EXPECT_EQ(frame->getNumberOfRunningActions(), before + 1);
  frames.step();
  EXPECT_EQ(frame->getParent(), nullptr);
}

TEST_F(LegionFrame, TheMailAndTheAuthorityTableOnlyLogTheirRedraw) {
  for (auto type : {LegionBaseLayer::TYPE_LEGIONSENDMSG, LegionBaseLayer::TYPE_LEGIONAUTHORITY}) {
    // The authority table has a class and factory of its own, so the kind picks the factory; both
    // screens are then redrawn through the base pointer.
    LegionBaseLayer* frame = type == LegionBaseLayer::TYPE_LEGIONAUTHORITY
                                 ? LegionAnthorityLayer::createWithType(type)
                                 : LegionBaseLayer::createWithType(type);
    ASSERT_NE(frame, nullptr);
    // Capturing starts after creation, so lines logged while the screen opens are not counted.
    testsupport::LogCapture log;
    frame->refreshUI();
    EXPECT_EQ(log.count("nothing!!!!!!!!!!!!!"), 1u);
    frame->removeFromParent();
  }
}

// The cells of one column for the ranks 3, 2, 1 and 0.
std::vector<std::string> cells(engine::Node* row) {
  std::vector<std::string> out;
  // Highest rank first, so out[0] is rank 3 and out[3] is rank 0, the order in which the expected
  // lists below are written.
  for (int rank : {3, 2, 1, 0}) {
    auto* l = dynamic_cast<engine::Label*>(row->getChildByName("rank" + std::to_string(rank)));
    // The marker tells a missing label from one with empty text, which is a valid cell.
    out.push_back(l != nullptr ? l->getString() : "<none>");
  }
  return out;
}

TEST_F(LegionFrame, TheAuthorityTableShowsElevenColumnsByRankWithItsTexts) {
  // A table with rank 1 missing, flags "1", "0", "2" and "", amounts "0" and "5".
  LegionAuthorityData::getLegionAuthorityData()->removeFromParent();
  auto* table = new LegionAuthorityData();
  // The qualified call runs the plain node's init and no override, so the table's rows come from
  // the loadText call below.
  ASSERT_TRUE(table->engine::Node::init());
  ASSERT_TRUE(table->loadText(testsupport::StartRecordBuilder::dump(
                                  {{{"Frank", "3"}, {"Fname", "Lead"}, {"Famounts", "0"}, {"Finvite_flag", "1"}},
                                   {{"Frank", "2"}, {"Famounts", "5"}, {"Finvite_flag", "2"}},
                                   {{"Frank", "0"}, {"Famounts", "50"}, {"Finvite_flag", ""}}}),
                              "t_dict_legion_authority.xml"));
  table->setTag(ConfigTable::TAG_LEGION_AUTHORITY_DATA);
  // Gives up the reference that new returned; once added, the table is kept by the scene. It has
  // to be there before the screen is created, as the cells are read without a refresh.
  table->autorelease();
  scene->addChild(table);

  auto* screen = LegionAnthorityLayer::createWithType(LegionBaseLayer::TYPE_LEGIONAUTHORITY);
  ASSERT_NE(screen, nullptr);
  const auto& rows = screen->getListView()->getItems();
  ASSERT_EQ(rows.size(), 11u);
  // For ranks 3, 2, 1, 0: the amount "0" is shown as text 539 and not as a number, 5 and 50 stand
  // as they are, and the absent rank 1 leaves its cell empty.
  EXPECT_EQ(cells(rows[0]), (std::vector<std::string>{msgTxt(539), "5", "", "50"}));
  // Only the flag "1" gives text 538. The flag "2", the absent rank and the empty flag all give an
  // empty cell.
  EXPECT_EQ(cells(rows[1]), (std::vector<std::string>{msgTxt(538), "", "", ""}));
  auto* yes = dynamic_cast<engine::Label*>(rows[1]->getChildByName("rank3"));
  EXPECT_EQ(yes->getColor(), engine::Color3B(255, 127, 80));
  // A column the table lacks: every cell empty.
  EXPECT_EQ(cells(rows[10]), (std::vector<std::string>{"", "", "", ""}));
  std::vector<std::string> captions;
  for (engine::ui::Widget* row : rows) {
    // The caption is taken as the row's first child, so this relies on it being added to the row
    // before the rank cells.
    auto* caption = dynamic_cast<engine::Label*>(row->getChildren().at(0));
    captions.push_back(caption != nullptr ? caption->getString() : "");
  }
  // Captions run from text 527 in the first row to 537 in the eleventh; 538 and 539, which follow,
  // are the cell texts seen above.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(captions[i], msgTxt(527 + i));
}

}  // namespace
