// The legion-battle result window: its one request, the layout of each
// phase and outcome, the totals, the extra reward's slots and the stamp.
#include "LBScreenKit.h"
#include "data/CMsgTxt.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBBattleResultLayer.h"
#include "support/LogCapture.h"

namespace {

using lbkit::deliver;
using LB = LegionBattleBaseLayer;

// The numbers are chosen to be told apart. With a num of 5 the tests expect maxima of 15 stars and
// 10 attacks; the gold of the three tiers adds up to 600, doubled by times to 1200. Steel is set
// in the first tier only, and resource4, the extra reward, stays unset.
msg::get_rb_info_reply Info(int status, int result) {
  msg::get_rb_info_reply r;
  *r.mutable_reply() = lbkit::ok();
  r.set_status(status);
  r.set_result(result);
  r.set_num(5);
  auto* own = r.add_rb_info_list();
  own->set_legion_id(501);
  own->set_legion_name("Iron Legion");
  own->set_star(4);
  own->set_attack_num(3);
  auto* enemy = r.add_rb_info_list();
  enemy->set_legion_id(602);
  enemy->set_legion_name("Storm Riders");
  enemy->set_star(2);
  enemy->set_attack_num(7);
  r.mutable_resource1()->set_gold(100);
  r.mutable_resource2()->set_gold(200);
  r.mutable_resource3()->set_gold(300);
  r.mutable_resource1()->set_steel(10);
  r.set_times(2);
  return r;
}

class LBBattleResult : public lbkit::LBScreenTest {
 protected:
  // The request goes out on creation, so no frames are advanced here. The panel stays hidden until
  // the caller delivers a reply for 140, and the layout then needs further frames.
  LBBattleResultLayer* open() {
    LBBattleResultLayer* window = nullptr;
    const auto sent = sentOf<msg::get_rb_info_send>(140, [&] {
      window = LBBattleResultLayer::createWithType(LB::TYPE_BATTLE_RESOULT);
    });
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(sent.size(), 1u);
    // The EXPECT on the count does not stop the function, so the index needs its own guard.
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].legion_id(), 501);
    }
    return window;
  }
  static std::string text(LBBattleResultLayer* w, const char* name) {
    auto* t = dynamic_cast<engine::ui::Text*>(w->getPanel()->getChildByName(name));
    return t != nullptr ? t->getString() : "<none>";
  }
  static std::string num(engine::Node* icon) {
    auto* t = icon != nullptr ? dynamic_cast<engine::ui::Text*>(icon->getChildByName("num")) : nullptr;
    return t != nullptr ? t->getString() : "<none>";
  }
  static size_t count(LBBattleResultLayer* w, const char* name) {
    size_t n = 0;
    for (engine::Node* child : w->getPanel()->getChildren()) n += child->getName() == name;
    return n;
  }
};

// Status picks the layout, and result matters within status 0. A height of -1 marks a status with
// no layout: the panel is shown but keeps its size and its close button. Result 9 stands for an
// unknown outcome, which still has a header sprite, only without a frame.
TEST_F(LBBattleResult, EachPhaseAndOutcomeHasItsSizeAndContent) {
  struct Case {
    int status, result;
    float height;
    bool vs, rewards, stamp;
    const char* header;  // the header's frame, "" none, null no header
  };
  const Case cases[] = {
      {0, 0, 992, false, false, false, nullptr},
      {0, 1, 992, true, true, true, "zdjs_sl_wz.png"},
      {0, 2, 992, true, true, true, "zdjs_sb_wz.png"},
      {0, 3, 992, true, true, true, "jtz_zg_pj_logo.png"},
      {0, 4, 992, false, true, false, nullptr},
      {0, 9, 992, true, true, false, ""},
      {1, 0, 396, true, false, false, nullptr},
      {2, 0, 396, true, false, false, nullptr},
      {3, 0, 741, true, true, false, nullptr},
      {7, 0, -1, false, false, false, nullptr},
  };
  const float s = uiScale();
  for (const Case& c : cases) {
    // Status and result in one number: status 3 with result 0 is traced as 30, and status 0 with
    // result 9 as 9.
    SCOPED_TRACE(c.status * 10 + c.result);
    LBBattleResultLayer* window = open();
    ASSERT_NE(window, nullptr);
    // Size and button position are taken before the reply, as the reference for the status that
    // must change neither.
    const engine::Size frame = window->getPanel()->getContentSize();
    const engine::Vec2 closeAt = window->getCloseButton()->getPosition();
    EXPECT_FALSE(window->getPanel()->isVisible());
    deliver(window, 140, Info(c.status, c.result));
    EXPECT_TRUE(window->getPanel()->isVisible());
    // The panel is visible as soon as the reply is handled, but its content is built some frames
    // later, so the checks on the layout have to wait.
    frames.advance(0.3);
    const engine::Size size = window->getPanel()->getContentSize();
    if (c.height < 0) {
      EXPECT_EQ(size.width, frame.width);
      EXPECT_EQ(size.height, frame.height);
      EXPECT_EQ(window->getCloseButton()->getPosition(), closeAt);
      EXPECT_EQ(window->getPanel()->getChildrenCount(), 1u) << "only the close button";
    } else {
      EXPECT_FLOAT_EQ(size.width, 1406 * s);
      EXPECT_FLOAT_EQ(size.height, c.height * s);
      // The button keeps its distance from the upper right corner: 66 from the right edge and 65
      // from the top. As y runs upwards, its y follows the height, 331 for a panel of 396 and 927
      // for one of 992, before scaling.
      EXPECT_FLOAT_EQ(window->getCloseButton()->getPositionX(), (1406 - 66) * s);
      EXPECT_FLOAT_EQ(window->getCloseButton()->getPositionY(), (c.height - 65) * s);
    }
    EXPECT_EQ(count(window, "vs_lab"), c.vs ? 1u : 0u);
    EXPECT_EQ(count(window, "reward_head"), c.rewards ? 1u : 0u);
    // Status 3 shows the reward heading without a total; the total belongs to status 0.
    EXPECT_EQ(count(window, "total_lab"), c.rewards && c.status == 0 ? 1u : 0u);
    EXPECT_EQ(count(window, "stamp"), c.stamp ? 1u : 0u);
    if (c.status == 0 && c.result == 0) {
      EXPECT_EQ(text(window, "none_lab"), CMsgTxt::getMsgTxt(711));
      // The two children are the close button and none_lab.
      EXPECT_EQ(window->getPanel()->getChildrenCount(), 2u) << "711 alone";
    }
    if (c.result == 4 && c.status == 0) {
      EXPECT_EQ(text(window, "title_lab"), CMsgTxt::getMsgTxt(712));
    }
    auto* header = dynamic_cast<engine::Sprite*>(window->getPanel()->getChildByName("header"));
    if (c.header == nullptr) {
      EXPECT_EQ(header, nullptr);
    } else {
      ASSERT_NE(header, nullptr);
      // The empty name is not looked up; it stands for a null frame, so the check below also
      // covers a header that has no image.
      engine::SpriteFrame* want =
          *c.header != '\0' ? engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(c.header)
                            : nullptr;
      EXPECT_EQ(header->getSpriteFrame(), want);
    }
    // These are the layouts that show the scores from the reply. Statuses 1 and 2 have the vs part
    // too but are left out, since status 1 shows zeros whatever the reply says.
    if (c.status == 3 || (c.status == 0 && c.result != 0 && c.result != 4)) {
      EXPECT_EQ(text(window, "own_name"), "Iron Legion");
      EXPECT_EQ(text(window, "enemy_name"), "Storm Riders");
      EXPECT_EQ(text(window, "own_star"), "4/15");
      EXPECT_EQ(text(window, "enemy_attack"), "7/10");
    }
    window->removeFromParent();
  }
}

// The reply does carry 4 and 2 stars and 3 and 7 attacks, so the zeros prove that status 1 ignores
// them and takes only the maxima.
TEST_F(LBBattleResult, PreparationShowsEmptyScoresOfTheMaxima) {
  IPublicData::m_legion_info.set_name("Iron Legion");
  LBBattleResultLayer* window = open();
  deliver(window, 140, Info(1, 0));
  frames.advance(0.3);
  EXPECT_EQ(text(window, "title_lab"), "5" + CMsgTxt::getMsgTxt(694));
  for (const char* star : {"own_star", "enemy_star"}) EXPECT_EQ(text(window, star), "0/15");
  for (const char* attack : {"own_attack", "enemy_attack"}) EXPECT_EQ(text(window, attack), "0/10");
  EXPECT_EQ(text(window, "own_name"), "Iron Legion");
  EXPECT_EQ(text(window, "enemy_name"), "Storm Riders");
  window->removeFromParent();
}

TEST_F(LBBattleResult, WithoutAnEnemyRowTheNameIs695OrEmpty) {
  for (int status : {1, 3, 0}) {
    SCOPED_TRACE(status);
    LBBattleResultLayer* window = open();
    msg::get_rb_info_reply info = Info(status, 1);
    // The enemy is the second entry, so removing the last one leaves the player's own legion.
    // Result 1 is used because status 0 needs an outcome that has the vs part.
    info.mutable_rb_info_list()->RemoveLast();
    deliver(window, 140, info);
    frames.advance(0.3);
    // Only status 1 puts text 695 in place of the missing name. The other two expect "", so the
    // label must still exist, and the scores fall back to zero of the maxima.
    EXPECT_EQ(text(window, "enemy_name"), status == 1 ? CMsgTxt::getMsgTxt(695) : "");
    EXPECT_EQ(text(window, "enemy_star"), "0/15");
    EXPECT_EQ(text(window, "enemy_attack"), "0/10");
    window->removeFromParent();
  }
}

// Gold is (100 + 200 + 300) * 2 = 1200. Steel is 10 * 2 = 20, with the two tiers that leave it
// unset counting as zero.
TEST_F(LBBattleResult, TheTotalIsTheTiersTimesTheMultiplier) {
  LBBattleResultLayer* window = open();
  deliver(window, 140, Info(0, 1));
  frames.advance(0.3);
  EXPECT_EQ(num(window->getPanel()->getChildByName("total_gold")), "x1200");
  EXPECT_EQ(num(window->getPanel()->getChildByName("total_steel")), "x20");
  EXPECT_EQ(text(window, "extra_lab"), CMsgTxt::getMsgTxt(705));
  EXPECT_EQ(count(window, "extra_res"), 0u) << "all extras 0: caption only";
  window->removeFromParent();
}

TEST_F(LBBattleResult, ExtrasFillTheSlotsColumnByColumnAndMoreThanFourShowTheFirstFour) {
  // Has to exist before the reply is delivered, or the line about the dropped fifth reward would
  // not be captured.
  testsupport::LogCapture log;
  LBBattleResultLayer* window = open();
  msg::get_rb_info_reply info = Info(0, 2);
  auto* extra = info.mutable_resource4();
  extra->set_diamond(1);
  extra->set_boss_point(2);
  extra->set_skill_point(4);
  extra->set_gold(6);
  // Steel is the fifth kind and finds no slot, so x7 must not appear. Gold is expected as x6
  // although times is 2: the multiplier applies to the total, not to the extras.
  extra->set_steel(7);
  deliver(window, 140, info);
  frames.advance(0.3);
  std::vector<engine::Node*> icons;
  // Collected in child order, which the checks below take as slot order: 0 and 1 are the upper and
  // lower slot of the left column, 2 and 3 those of the right.
  for (engine::Node* child : window->getPanel()->getChildren())
    if (child->getName() == "extra_res") icons.push_back(child);
  ASSERT_EQ(icons.size(), 4u);
  EXPECT_EQ(num(icons[0]), "x1");
  EXPECT_EQ(num(icons[1]), "x2");
  EXPECT_EQ(num(icons[2]), "x4");
  EXPECT_EQ(num(icons[3]), "x6");
  EXPECT_EQ(icons[0]->getPositionX(), icons[1]->getPositionX()) << "the first column";
  EXPECT_GT(icons[0]->getPositionY(), icons[1]->getPositionY()) << "upper, then lower";
  EXPECT_EQ(icons[2]->getPositionX(), icons[3]->getPositionX());
  EXPECT_GT(icons[2]->getPositionX(), icons[0]->getPositionX());
  EXPECT_EQ(icons[0]->getPositionY(), icons[2]->getPositionY());
  EXPECT_EQ(log.count("LBBattleResultLayer: 5 extra rewards, the first 4 shown"), 1u);
  window->removeFromParent();
}

// An error leaves the window waiting, so a later reply can still fill it. The first success ends
// the waiting for good: the second one has another status and would change the state and the
// children if it were used.
TEST_F(LBBattleResult, OnlyTheFirstSuccessfulReplyBuildsTheWindow) {
  LBBattleResultLayer* window = open();
  msg::get_rb_info_reply failed = Info(3, 0);
  failed.mutable_reply()->set_err_no(4);
  deliver(window, 140, failed);
  EXPECT_TRUE(window->isWaiting());
  EXPECT_FALSE(window->getPanel()->isVisible());
  deliver(window, 140, Info(3, 0));
  frames.advance(0.3);
  EXPECT_EQ(window->getBuilds(), 1);
  const size_t children = window->getPanel()->getChildrenCount();
  deliver(window, 140, Info(0, 1));
  frames.advance(0.3);
  EXPECT_EQ(window->getState(), 3);
  EXPECT_EQ(window->getBuilds(), 1);
  EXPECT_EQ(window->getPanel()->getChildrenCount(), children);
  window->removeFromParent();
}

TEST_F(LBBattleResult, TheStampLandsInTheMiddleAtTwoAndAHalfAfterThreeTenths) {
  LBBattleResultLayer* window = open();
  deliver(window, 140, Info(0, 3));
  // Steps single frames to stop right at the build, because a longer advance would run into the
  // stamp's animation and miss its starting values. The limit of 100 keeps a layout that is not
  // built from hanging the test.
  for (int i = 0; i < 100 && window->getBuilds() == 0; ++i) frames.step();
  engine::Node* stamp = window->getPanel()->getChildByName("stamp");
  ASSERT_NE(stamp, nullptr);
  const engine::Size size = window->getPanel()->getContentSize();
  // The stamp shrinks from 7.5, three times its final scale, to 2.5 while it turns from 21 to -21
  // degrees.
  EXPECT_FLOAT_EQ(stamp->getScale(), 7.5f) << "the stamp starts when the layout is built";
  EXPECT_FLOAT_EQ(stamp->getRotation(), 21);
  frames.advance(0.3);
  EXPECT_FLOAT_EQ(stamp->getScale(), 2.5f);
  EXPECT_FLOAT_EQ(stamp->getRotation(), -21);
  // The centre is that of the resized panel, so size is read after the build and not before the
  // reply.
  EXPECT_FLOAT_EQ(stamp->getPositionX(), size.width / 2);
  EXPECT_FLOAT_EQ(stamp->getPositionY(), size.height / 2);
  EXPECT_EQ(stamp->getOpacity(), 255);
  window->removeFromParent();
}

}  // namespace
