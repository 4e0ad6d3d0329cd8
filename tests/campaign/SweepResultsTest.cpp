// The sweep results: one row every 0.2 s with the experience and the points
// won, the stamina left, and the two ways out; the summary form.
#include "CampaignKit.h"
#include "campaign/WipeSettlementLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

namespace {

using campaignkit::CampaignTest;

// Drives the sweep result layer through its two factories, one fed a hand-built reply with a list
// of rows and the other a single resource record. Widgets are found by name under the layer's
// root, and what they show is compared with the input. Rows depend on time, so a test moves the
// frame clock by hand before it counts them. Every test ends by closing the layer, running one
// frame and checking that the static getter answers null.
class SweepResults : public CampaignTest {
 protected:
  // Each inner vector needs six values in the order set here, since they are indexed without a
  // size check. Stamina is fixed at 42, the number the tip must show.
  static msg::pve_mission_sweep_reply reply(const std::vector<std::vector<int>>& rows) {
    msg::pve_mission_sweep_reply r;
    r.mutable_reply()->set_err_no(0);
    r.mutable_resource()->set_stamina(42);
    r.set_sweep_times(0);
    for (const auto& v : rows) {
      auto* x = r.add_result_list();
      x->set_exp(v[0]);
      x->set_army_point(v[1]);
      x->set_skill_point(v[2]);
      x->set_boss_point(v[3]);
      x->set_boss_point_1(v[4]);
      x->set_boss_point_2(v[5]);
    }
    return r;
  }
  std::string tip(WipeSettlementLayer* s) {
    auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(s->getRoot(), "tip_label"));
    return t != nullptr ? t->getString() : "<none>";
  }
};

TEST_F(SweepResults, RowsComeOneEveryFifthOfASecondWithTheirPointGroups) {
  WipeSettlementLayer* s =
      WipeSettlementLayer::createWithList(reply({{70, 0, 0, 0, 0, 0}, {80, 1, 2, 3, 4, 5}, {90, -1, 0, 6, 0, 0}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getLocalZOrder(), 1044);
  EXPECT_EQ(tip(s), "Stamina left: 42");
  EXPECT_EQ(s->getList()->getItems().size(), 0u);
  // 0.21 s passes one 0.2 s mark. The 0.4 s after it brings the total to 0.61 s, past the marks at
  // 0.4 and 0.6, which gives the other two rows.
  frames.advance(0.21);
  EXPECT_EQ(s->getList()->getItems().size(), 1u);
  frames.advance(0.4);
  ASSERT_EQ(s->getList()->getItems().size(), 3u);
  frames.advance(0.4);
  EXPECT_EQ(s->getList()->getItems().size(), 3u) << "the tick goes on, the rows do not";
  auto* row0 = s->getList()->getItems()[0];
  EXPECT_FLOAT_EQ(row0->getContentSize().width, 1595);
  EXPECT_TRUE(dynamic_cast<engine::ui::Layout*>(row0)->isClippingEnabled());
  EXPECT_NE(row0->getChildByName("exp"), nullptr);
  // The first row has experience 70 and five zeros, so it holds no point group at all.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(row0->getChildByName("point_" + std::to_string(n)), nullptr) << n;
  // All five points: groups at 478, 798, 1118, 1438 and 1758.
  auto* row1 = s->getList()->getItems()[1];
  for (int n = 1; n <= 5; ++n) {
    engine::Node* group = row1->getChildByName("point_" + std::to_string(n));
    ASSERT_NE(group, nullptr) << n;
    EXPECT_FLOAT_EQ(group->getPositionX(), 478 + 320 * (n - 1)) << n;
  }
  // A value of 0 or below shows nothing and leaves the pen.
  auto* row2 = s->getList()->getItems()[2];
  EXPECT_EQ(row2->getChildByName("point_1"), nullptr);
  // The values before this 6 are -1 and 0, so the third group stands at 478, the first place, and
  // not at 1118.
  ASSERT_NE(row2->getChildByName("point_3"), nullptr);
  EXPECT_FLOAT_EQ(row2->getChildByName("point_3")->getPositionX(), 478);
  // The OK button closes it.
  auto* ok = engine::ui::Helper::seekWidgetByName(s->getRoot(), "ok_btn");
  s->selectEvent(ok, kEnded);
  frames.step();
  EXPECT_EQ(WipeSettlementLayer::getWipeSettlementLayer(), nullptr);
}

TEST_F(SweepResults, AnEmptyListShowsTheStaminaAndATouchOutsideCloses) {
  DEFAULT_RESOLUTION = engine::Size(1920, 1080);  // the panel leaves a margin on the 1280 x 720 view
  WipeSettlementLayer* s = WipeSettlementLayer::createWithList(reply({}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(tip(s), "Stamina left: 42");
  // One second is five row periods, and with no rows to give the list stays empty.
  frames.advance(1.0);
  EXPECT_EQ(s->getList()->getItems().size(), 0u);
  touch.tap(engine::Vec2(2, 2));
  frames.step();
  EXPECT_EQ(WipeSettlementLayer::getWipeSettlementLayer(), nullptr);
}

TEST_F(SweepResults, TheSummaryFormShowsOneRecordAndItsButtonsClose) {
  for (const char* button : {"ok_btn", "button_commit", "close_btn"}) {
    SCOPED_TRACE(button);
    msg::resource_info info;
    // The five values differ, so a label filled from the wrong field would show.
    info.set_exp(11);
    info.set_gold(22);
    info.set_steel(33);
    info.set_stamina(44);
    info.set_army_point(55);
    // A closed layer cannot be used again, so each button gets a new one.
    WipeSettlementLayer* s = WipeSettlementLayer::createWithInfo(info);
    ASSERT_NE(s, nullptr);
    auto text = [&](const char* name) {
      return dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(s->getRoot(), name))
          ->getString();
    };
    EXPECT_EQ(text("exp_label"), "11");
    EXPECT_EQ(text("gold_label"), "22");
    EXPECT_EQ(text("steel_label"), "33");
    EXPECT_EQ(text("dzyj_label"), "55");
    EXPECT_EQ(tip(s), "Stamina left: 44");
    s->selectEvent(engine::ui::Helper::seekWidgetByName(s->getRoot(), button), kEnded);
    frames.step();
    EXPECT_EQ(WipeSettlementLayer::getWipeSettlementLayer(), nullptr);
  }
}

}  // namespace
