// Three edges of the legion-battle screens, each seen as the player sees it:
// a member list shorter than the smallest team raises prompt 332 (its
// picture) and opens no selection; the camp's two panels fold into their top
// edge in 0.2 s and their buttons turn over; the support's refusal 3007 shows
// the server's own text without dimming the screens below. Replies and
// pushes come from the loopback server through the real session.
#include <memory>
#include <string>

#include "base/BaseKit.h"
#include "data/CCorpsData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBCampLayer.h"
#include "legionbattle/LBSupportLayer.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/SheetSprites.h"
#include "widgets/ShareFunction.h"

namespace {

using LB = LegionBattleBaseLayer;
using Touch = engine::ui::Widget::TouchEventType;

class LegionBattleEdges : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    IPublicData::m_nLegion = 501;
    IPublicData::m_rb_info_data.Clear();
    CPromptMsg::m_lLastTime = 0;
    // The panels' arrows are frames of the shipped sheet, so a turned
    // button shows as a changed frame.
    loadSheet("ui/legionbattle1@1.plist", "LegionBattleEdges");
    seen = std::make_unique<testsupport::RecordingReceiver>();
  }
  void TearDown() override {
    seen.reset();
    IPublicData::m_nLegion = 0;
    IPublicData::m_rb_info_data.Clear();
    BaseTest::TearDown();
  }
  // `m` from the server, dispatched to every receiver by the session.
  void push(int cmd, const google::protobuf::MessageLite& m) {
    ASSERT_TRUE(seen->serve(server, cmd, m.SerializePartialAsString())) << cmd;
  }
  static msg::get_rb_info_reply phase(int status, std::initializer_list<int> teams) {
    msg::get_rb_info_reply info;
    info.mutable_reply()->set_err_no(0);
    info.set_status(status);
    info.set_battle_id(9);
    info.set_cd(600);
    for (int size : teams) info.add_rb_people(size);
    return info;
  }
  static engine::SpriteFrame* frameOf(engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite != nullptr ? sprite->getSpriteFrame() : nullptr;
  }
  static engine::SpriteFrame* frame(const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }
  static intptr_t userData(engine::Node* node) {
    return reinterpret_cast<intptr_t>(node->getUserData());
  }

  std::unique_ptr<testsupport::RecordingReceiver> seen;
};

TEST_F(LegionBattleEdges, AMemberListBelowTheSmallestTeamRaisesPrompt332) {
  LBFirstLayer* first = LBFirstLayer::createWithType(LB::TYPE_FIRST);
  ASSERT_NE(first, nullptr);
  frames.advance(0.3);
  // Team sizes arrive unsorted: the smallest, 10, is the minimum.
  push(140, phase(0, {20, 10, 15}));
  msg::get_rb_member_list_reply members;
  members.mutable_reply()->set_err_no(0);
  for (int uid = 1; uid <= 9; ++uid) members.add_rb_member_list()->set_uid(uid);
  first->selectItemEvent(first->getGoButton(), Touch::ENDED);  // the entry asks
  push(151, members);
  frames.advance(0.2);
  EXPECT_EQ(promptsOf(332), 1u);
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), nullptr);

  // Ten, the minimum itself, is enough: the selection, no second prompt.
  members.add_rb_member_list()->set_uid(10);
  CPromptMsg::m_lLastTime = 0;
  first->selectItemEvent(first->getGoButton(), Touch::ENDED);  // the entry asks
  push(151, members);
  frames.advance(0.2);
  EXPECT_EQ(promptsOf(332), 1u);
  LB* select = LB::getLegionBattleLayerByType(LB::TYPE_SELECT);
  ASSERT_NE(select, nullptr);
  select->removeFromParent();
  first->removeFromParent();
}

TEST_F(LegionBattleEdges, APanelFoldsIntoItsTopEdgeAndItsButtonTurnsAfterAFifthOfASecond) {
  LBCampLayer* camp = LBCampLayer::create();
  ASSERT_NE(camp, nullptr);
  msg::get_rb_info_reply info = phase(3, {});
  info.add_rb_info_list()->set_legion_id(501);
  info.add_rb_info_list()->set_legion_id(602);
  push(140, info);
  for (const char* name : {"res", "detail"}) {
    SCOPED_TRACE(name);
    auto* button = dynamic_cast<engine::ui::Widget*>(camp->getChildByName(std::string(name) + "_btn"));
    engine::Node* panel = camp->getChildByName(std::string(name) + "_bg");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(panel, nullptr);
    engine::Node* logo = button->getChildByName("logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(userData(button), 1) << "unfolded at first";

    camp->selectItemEvent(button, Touch::ENDED);
    frames.stepFrames(11);  // 0.183 s
    EXPECT_GT(panel->getScaleY(), 0.0f);
    EXPECT_FALSE(button->isTouchEnabled()) << "no second press while it folds";
    EXPECT_EQ(userData(button), 1);
    frames.stepFrames(2);  // 0.217 s
    EXPECT_EQ(panel->getScaleY(), 0.0f);
    EXPECT_EQ(panel->getScaleX(), 1.0f);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(userData(button), 0);
    EXPECT_EQ(frameOf(logo), frame("jtz_sjt_tb.png"));

    // And back: the panel unfolds and the arrow turns the other way.
    camp->selectItemEvent(button, Touch::ENDED);
    frames.stepFrames(13);
    EXPECT_EQ(panel->getScaleY(), 1.0f);
    EXPECT_EQ(userData(button), 1);
    EXPECT_EQ(frameOf(logo), frame("jtz_xjt_tb.png"));
  }
  camp->removeFromParent();
}

TEST_F(LegionBattleEdges, TheRefusal3007ShowsTheServersTextWithoutDimming) {
  CCorpsData* corps = CCorpsData::create();
  addTable(corps);
  auto* stock = IPublicData::m_produce_info.add_troops();
  stock->set_id(20001);
  stock->set_lv(1);
  stock->set_num(3);
  LBSupportLayer* support = LBSupportLayer::create();
  ASSERT_NE(support, nullptr);
  support->initData(2002, 0, 100);
  // The player sends one unit; the server refuses it.
  ASSERT_EQ(support->getTroopButtons().size(), 1u);
  support->selectItemEvent(support->getTroopButtons()[0], Touch::ENDED);

  msg::rb_send_support_send_reply refused;
  refused.mutable_reply()->set_err_no(3007);
  refused.mutable_reply()->set_err_msg("The base is full.");
  push(150, refused);
  auto* tips = dynamic_cast<CTipsLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  auto* desc = dynamic_cast<engine::ui::Text*>(basekit::BaseTest::find(tips, "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->getString(), "The base is full.");
  engine::Node* shade = tips->getChildByName("bgLayer");
  ASSERT_NE(shade, nullptr);
  EXPECT_FALSE(shade->isVisible()) << "the screens below are not dimmed";
  EXPECT_EQ(IPublicData::m_produce_info.troops(0).num(), 3) << "nothing changes";
  IPublicData::m_produce_info.Clear();
  tips->removeFromParent();
  support->removeFromParent();
}

}  // namespace
