// The all-player war's entry screen, camp and ranking on the home base's
// fixture with the shipped texts and sheets: replies go straight into the
// screens' receivers, the requests they make are read back at the loopback
// server; the formatter's texts of the war.
#include <functional>
#include <string>
#include <vector>

#include "arena/JJCRuleLayer.h"
#include "base/BaseKit.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBCampLayer.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "war/AllPVPBattleLayer.h"
#include "war/AllPVPBattleReportLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "war/AllPVPRankLayer.h"
#include "war/AllPvpCampLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/PageViewLayer.h"
#include "widgets/ShareFunction.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;
using Touch = engine::ui::Widget::TouchEventType;

// The partial serialisation accepts messages with required fields unset, so a test fills in just
// what it needs. The bytes belong to a local string, so the screen has to be done with them when
// the call returns.
template <class Screen, class Message>
void deliver(Screen* screen, int cmd, const Message& m) {
  const std::string body = m.SerializePartialAsString();
  screen->msgRecvCallbacks(cmd, const_cast<char*>(body.data()), static_cast<int>(body.size()));
}

// Expected texts come from the same table the screens use, so the tests check which id is shown
// and survive a change of wording.
std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

// Collects the nodes of that name depth first, the root included, a parent before its children and
// siblings in child order. Tests index into the result and rely on this order; a null root gives
// an empty list.
std::vector<engine::Node*> named(engine::Node* root, const std::string& name) {
  std::vector<engine::Node*> out;
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (n->getName() == name) out.push_back(n);
    for (engine::Node* c : n->getChildren()) walk(c);
  };
  if (root != nullptr) walk(root);
  return out;
}

// The home base with the war's texts and sheets added. Each test makes its screen, passes replies
// to it by hand and counts the requests it causes.
class WarScreens : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    // The shipped texts, and the fixture's placements with the war's sheets.
    ASSERT_TRUE(texts->initWithXml(GAME_RESOURCE_DIR "/config/msg_txt.xml"));
    std::string placements = engine::FileUtils::getInstance()->getStringFromFile(
        GAME_FIXTURE_DIR "/base/config/ui.xml");
    // The layers go in just before the last closing tag. Without that tag rfind would give npos
    // and insert would throw.
    placements.insert(placements.rfind("</UIConfig>"),
                      "  <Layer resolution=\"1\" name=\"LegionBattleBaseLayer\" "
                      "plist=\"ui/legionbattle@1.plist\"/>\n"
                      "  <Layer resolution=\"1\" name=\"LegionBattleBaseLayer1\" "
                      "plist=\"ui/legionbattle1@1.plist\"/>\n"
                      "  <Layer resolution=\"1\" name=\"LegionBattleBaseLayer3\" "
                      "plist=\"ui/legionbattle3@1.plist\"/>\n"
                      "  <Layer resolution=\"1\" name=\"WorldBossLayer\" "
                      "plist=\"ui/worldboss@1.plist\"/>\n"
                      "  <Layer resolution=\"1\" name=\"Sprite9\">\n"
                      "    <Item name=\"bossz_pmjl_bgk\" rect=\"20,20,20,20\"/>\n"
                      "  </Layer>\n");
    env.writable().write("config/ui.xml", placements);
    // The configuration is built anew after the file is written, since the earlier object would
    // still hold the placements without the war's sheets.
    ui = std::make_unique<UIConfig>();
    ASSERT_TRUE(ui->init());
    makeBase();
    // A paused base runs none of its scheduled work beside the screen under test.
    base->pause();
    // This value is static, so one left by an earlier test would otherwise still count here.
    CPromptMsg::m_lLastTime = 0;
  }
  // A pick that succeeds fills these statics, so they are cleared before the base fixture takes
  // down the rest.
  void TearDown() override {
    IPublicData::m_battle_info.Clear();
    IPublicData::m_nBattleType = 0;
    BaseTest::TearDown();
  }
  // An accepted information reply. The default score of 42 is the one the status table expects in
  // the score label.
  static msg::get_allpvp_info_reply Info(int status, int score = 42) {
    msg::get_allpvp_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_status(status);
    r.set_score(score);
    return r;
  }
  // Runs the action and counts one command among those it sent; other commands in between do not
  // matter.
  size_t sent(int cmd, const std::function<void()>& act) {
    size_t n = 0;
    for (int c : cmdsSentBy(act)) n += c == cmd;
    return n;
  }
  // Sets the countdown before the unfold runs, then passes in a reply with the given status. With
  // the default of -1 no reply comes, and the test delivers its own.
  AllPVPIntroLayer* openEntry(int seconds, int status = -1) {
    AllPVPIntroLayer* entry = AllPVPIntroLayer::create();
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return nullptr;
    entry->setTimeCD(seconds);
    // 0.3 s outlasts the unfold, at whose end the screen sends its request and has its join
    // button.
    frames.advance(0.3);
    if (status >= 0) {
      deliver(entry, 296, Info(status));
      replied(296);
    }
    return entry;
  }
  // The reply the wait overlay holds the touches for has come.
  static void replied(int cmd) {
    // Uses the overlay if there is one and makes none, so calling this without a pending request
    // does no harm.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
  }
  // Presses the dialog's OK as a player would.
  void pressOk(CTipsLayer* dialog) {
    engine::Node* ok = testsupport::findByName(dialog, "ok_btn");
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_NE(ok, nullptr);
    touch.tapNode(ok);
    frames.step();
  }
  // The last dialog in child order wins, and null means that none is open.
  CTipsLayer* topDialog() const {
    CTipsLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) found = tips;
    return found;
  }
};

// ---- the entry screen ---------------------------------------------------------

TEST_F(WarScreens, TheEntryAsksAfterItsUnfoldAndAnEarlyReplyDrawsNothing) {
  AllPVPIntroLayer* entry = nullptr;
  // Creating the screen sends nothing yet; the request waits for the end of the unfold.
  EXPECT_EQ(sent(296, [&] { entry = AllPVPIntroLayer::create(); }), 0u);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->getName(), "AllPVPLayer");
  EXPECT_EQ(entry->getLocalZOrder(), 1023);
  EXPECT_EQ(AllPVPIntroLayer::getAllPvpIntroLayer(), entry);
  entry->setTimeCD(3600);
  // A reply of an earlier screen during the unfold: kept, nothing drawn.
  deliver(entry, 296, Info(3));
  // The status and the report are taken over although there is no button yet to show them on.
  EXPECT_EQ(entry->getStatus(), 3);
  EXPECT_EQ(entry->getBattleReport()->score(), 42);
  EXPECT_EQ(entry->getJoinButton(), nullptr);
  const auto out = sentBy([&] { frames.advance(0.3); });
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cmd, 296);
  msg::get_allpvp_info_send request;
  ASSERT_TRUE(request.ParseFromString(out[0].body));
  EXPECT_EQ(request.uid(), kUid);
  EXPECT_EQ(request.session(), basekit::kSession);
  ASSERT_NE(entry->getJoinButton(), nullptr);
  // The early reply already brought status 3, but the button stays shut, with text 670, until the
  // request just sent is answered.
  EXPECT_FALSE(entry->getJoinButton()->isEnabled()) << "until the screen's own reply";
  EXPECT_EQ(entry->getJoinButton()->getTitleText(), txt(670));
  entry->removeFromParent();
  EXPECT_EQ(AllPVPIntroLayer::getAllPvpIntroLayer(), nullptr);
}

TEST_F(WarScreens, TheStatusTable) {
  // The title is a text id; `enabled` says whether the button can be pressed.
  struct Case {
    int status;
    int title;
    bool enabled;
  };
  // Status 0 offers the join, 1 shows it as done and 10 is shut too. The rest get title 64 and an
  // open button, and 99 shows that an unlisted status is treated like them.
  for (const Case& c : {Case{0, 1511, true}, Case{1, 1512, false}, Case{2, 64, true},
                        Case{5, 64, true}, Case{9, 64, true}, Case{10, 1510, false},
                        Case{99, 64, true}}) {
    SCOPED_TRACE(c.status);
    AllPVPIntroLayer* entry = openEntry(0, c.status);
    ASSERT_NE(entry->getJoinButton(), nullptr);
    EXPECT_EQ(entry->getJoinButton()->getTitleText(), txt(c.title));
    EXPECT_EQ(entry->getJoinButton()->isEnabled(), c.enabled);
    // The line of words is found by adding the status to 1500, so status 2 shows text 1502.
    EXPECT_EQ(entry->getWordsLabel()->getString(), txt(1500 + c.status));
    EXPECT_EQ(entry->getScoreLabel()->isVisible(), c.status > 0);
    if (c.status > 0) EXPECT_EQ(entry->getScoreLabel()->getString(), "My score: 42");
    entry->removeFromParent();
  }
  // One text is compared literally, because the checks above read both sides from one table and
  // would also agree on a wrong one.
  EXPECT_EQ(txt(1502), "The war is on: round 1") << "the shipped texts";
}

TEST_F(WarScreens, TheCountdownStopsAtZeroAndAsksOnce) {
  // With no time left, or less than none, the tick is not started and the label stays hidden.
  for (int seconds : {0, -5}) {
    SCOPED_TRACE(seconds);
    AllPVPIntroLayer* entry = openEntry(seconds, 3);
    EXPECT_FALSE(entry->isScheduled(AllPVPIntroLayer::kTick));
    EXPECT_FALSE(entry->getTimeLabel()->isVisible());
    frames.advance(2);
    EXPECT_FALSE(entry->isScheduled(AllPVPIntroLayer::kTick));
    entry->removeFromParent();
  }
  AllPVPIntroLayer* entry = openEntry(1, 3);
  EXPECT_TRUE(entry->isScheduled(AllPVPIntroLayer::kTick));
  EXPECT_EQ(entry->getTimeLabel()->getString(), txt(685) + "00:00:01");
  // The tick comes at 1 s, so 1.05 s is just past it: the count reaches 0, one request asks for
  // the new phase and the tick ends.
  EXPECT_EQ(sent(296, [&] { frames.advance(1.05); }), 1u);
  EXPECT_EQ(entry->getTimeLabel()->getString(), txt(685) + "00:00:00");
  EXPECT_FALSE(entry->isScheduled(AllPVPIntroLayer::kTick));
  // Three more seconds bring no further request, which would happen if the tick kept finding the
  // count at 0.
  EXPECT_EQ(sent(296, [&] { frames.advance(3); }), 0u);
  // The new phase's reply finds the count at 0: the countdown stays hidden.
  deliver(entry, 296, Info(4));
  EXPECT_FALSE(entry->getTimeLabel()->isVisible());
  // 90061 s is 25 * 3600 + 60 + 1, so the hours run on past 24 and are not turned into days.
  EXPECT_EQ(AllPVPIntroLayer::formatTime(90061), "25:01:01");
  // A negative time is shown as zero.
  EXPECT_EQ(AllPVPIntroLayer::formatTime(-1), "00:00:00");
  entry->removeFromParent();
}

TEST_F(WarScreens, TheJoinGoesThroughItsDialog) {
  AllPVPIntroLayer* entry = openEntry(0, 0);
  entry->selectItemEvent(entry->getJoinButton(), Touch::ENDED);
  CTipsLayer* dialog = topDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getLocalZOrder(), 1045);
  // The press on the button has only opened the dialog; the join request leaves with its OK.
  EXPECT_EQ(sent(290, [&] { pressOk(dialog); }), 1u);

  msg::join_allpvp_reply refused;
  refused.mutable_reply()->set_err_no(1234);
  refused.mutable_reply()->set_err_msg("closed");
  // A refusal changes neither the status nor the button, so the player can try again.
  deliver(entry, 290, refused);
  EXPECT_EQ(entry->getStatus(), 0);
  EXPECT_EQ(entry->getJoinButton()->getTitleText(), txt(1511));
  EXPECT_TRUE(entry->getJoinButton()->isEnabled());
  if (CTipsLayer* error = topDialog()) error->removeFromParent();

  msg::join_allpvp_reply joined;
  joined.mutable_reply()->set_err_no(0);
  deliver(entry, 290, joined);
  // An accepted join sets status 1 at once, without a new information reply.
  EXPECT_EQ(entry->getStatus(), 1);
  EXPECT_EQ(entry->getJoinButton()->getTitleText(), txt(1512));
  EXPECT_FALSE(entry->getJoinButton()->isEnabled());
  EXPECT_TRUE(entry->getScoreLabel()->isVisible());
  // Joined: the button opens nothing.
  EXPECT_TRUE(cmdsSentBy([&] {
                // Calling the handler directly gets past the disabled button, so the handler
                // itself has to turn the press down.
                entry->selectItemEvent(entry->getJoinButton(), Touch::ENDED);
                frames.advance(0.5);
              }).empty());
  EXPECT_EQ(AllPvpCampLayer::getAllPvpCampLayer(), nullptr);
  entry->removeFromParent();
}

TEST_F(WarScreens, TheRulesTheRankingAndTheCamp) {
  AllPVPIntroLayer* entry = openEntry(0, 7);
  entry->selectItemEvent(testsupport::findByName(entry, "rule_btn"), Touch::ENDED);
  JJCRuleLayer* rules = JJCRuleLayer::getJJCRuleLayer();
  ASSERT_NE(rules, nullptr);
  // The rules have an unfold of their own, and their list is looked at after it.
  frames.advance(0.3);
  ASSERT_NE(rules->getRuleList(), nullptr);
  EXPECT_EQ(rules->getRuleList()->getItems().size(), 8u);
  rules->removeFromParent();

  entry->selectItemEvent(testsupport::findByName(entry, "bresoult_btn"), Touch::ENDED);
  EXPECT_NE(scene->getChildByName("AllPVPRankLayer"), nullptr);
  scene->getChildByName("AllPVPRankLayer")->removeFromParent();

  entry->selectItemEvent(entry->getJoinButton(), Touch::ENDED);
  // The camp comes behind a transition, so it is there only after some frames.
  frames.advance(0.4);
  AllPvpCampLayer* camp = AllPvpCampLayer::getAllPvpCampLayer();
  ASSERT_NE(camp, nullptr) << "status 7 opens the camp behind a transition";
  camp->removeFromParent();
  entry->removeFromParent();
}

TEST_F(WarScreens, TheTickDrivesTheCampsTimeRow) {
  AllPVPIntroLayer* entry = openEntry(3, 3);
  // The camp is made beside the entry and the test does not connect them; the entry's tick has to
  // reach it by itself.
  AllPvpCampLayer* camp = AllPvpCampLayer::create();
  ASSERT_NE(camp, nullptr);
  // The count starts at 3, so the first second shows 2 and the next one shows 1.
  for (int second = 2; second >= 1; --second) {
    frames.advance(1.0);
    EXPECT_EQ(entry->getTimeLabel()->getString(), txt(685) + "00:00:0" + std::to_string(second));
    EXPECT_EQ(camp->getStateLabel()->getString(), txt(677));
    // One sprite stands for each character, colons included: "00:00:02" gives eight.
    ASSERT_EQ(camp->getTimeLayout()->getChildrenCount(), 8u);
    // The last child is the final digit, so with 2 s left its frame is tytb_vip_lv_2.png.
    auto* last = dynamic_cast<engine::Sprite*>(camp->getTimeLayout()->getChildren().back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                  "tytb_vip_lv_" + std::to_string(second) + ".png"));
  }
  frames.advance(1.0);
  EXPECT_EQ(camp->getTimeLayout()->getChildrenCount(), 0u) << "00:00:00 empties the row";
  camp->removeFromParent();
  entry->removeFromParent();
}

TEST_F(WarScreens, TheEntryClosesOnThePressAndLeavesItsSheets) {
  AllPVPIntroLayer* entry = openEntry(0, 3);
  // Held so that its parent can still be read after it has closed.
  entry->retain();
  // Only the press is sent. If the screen waited for the release, it would still have its parent
  // after the next frame.
  touch.began(0, testsupport::TouchInjector::worldCenterOf(entry->getCloseButton()));
  frames.step();
  EXPECT_EQ(entry->getParent(), nullptr) << "closed on the press";
  // The finger is lifted elsewhere, so no touch is left open for the engine.
  touch.ended(0, engine::Vec2(5, 5));
  entry->release();
  EXPECT_EQ(AllPVPIntroLayer::getAllPvpIntroLayer(), nullptr);
  // The entry's three sheets stay loaded after it is gone, unlike the ranking's sheet, which goes
  // with its screen.
  for (const char* sheet : {"ui/legionbattle@1.plist", "ui/legionbattle1@1.plist",
                            "ui/legionbattle3@1.plist"})
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet))
        << sheet;
}

// ---- the camp -------------------------------------------------------------------

class WarCamp : public WarScreens {
 protected:
  static msg::get_allpvp_list_reply List(int n) {
    msg::get_allpvp_list_reply list;
    list.mutable_reply()->set_err_no(0);
    for (int i = 0; i < n; ++i) {
      auto* t = list.add_target_list();
      // The fourth target carries the special id, so lists of three or fewer have none. The others
      // are numbered from 3000 by their place.
      t->set_uid(i == 3 ? AllPvpCampLayer::kSpecialTarget : 3000 + i);
      t->set_sid(3);
      t->set_nickname("target" + std::to_string(i));
      t->set_legion_name("Iron");
      t->set_lv(7);
      t->set_rank(1);
    }
    return list;
  }
  // The camp sends its list request while it is being created, with no frame in between, so the
  // request is counted around create() alone and the list is delivered afterwards.
  AllPvpCampLayer* openCamp(int n) {
    AllPvpCampLayer* camp = nullptr;
    EXPECT_EQ(sent(291, [&] { camp = AllPvpCampLayer::create(); }), 1u);
    EXPECT_NE(camp, nullptr);
    if (camp != nullptr) deliver(camp, 291, List(n));
    return camp;
  }
};

TEST_F(WarCamp, PagesOfFiveTheSpecialTargetAndTheLabels) {
  AllPvpCampLayer* camp = openCamp(0);
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(camp->getName(), "AllPvpCampLayer");
  EXPECT_EQ(camp->getLocalZOrder(), 1023);
  EXPECT_EQ(camp->getPageView()->getContentSize(), engine::Director::getInstance()->getVisibleSize());
  // An empty list still gives one page, filled with five placeholders.
  EXPECT_EQ(camp->getPageView()->getPageCount(), 1);
  EXPECT_EQ(named(camp->getPageView(), "placeholder").size(), 5u);
  deliver(camp, 291, List(6));
  // Six targets at five a page need two pages. The second has four free places, which get no
  // placeholder.
  EXPECT_EQ(camp->getPageView()->getPageCount(), 2);
  const auto targets = named(camp->getPageView(), "item_btn_building");
  ASSERT_EQ(targets.size(), 6u);
  EXPECT_TRUE(named(camp->getPageView(), "placeholder").empty());
  for (size_t i = 0; i < targets.size(); ++i) {
    auto* button = static_cast<engine::ui::Button*>(targets[i]);
    const bool special = i == 3;
    SCOPED_TRACE(i);
    EXPECT_EQ(button->getNormalTextureName(), special ? "jtz_wfzy_tb.png" : "jtz_dfzy_tb.png");
    EXPECT_EQ(button->getAnchorPoint(), special ? engine::Vec2(0, 0.5f) : engine::Vec2(0, 0));
    EXPECT_EQ(button->getScale(), special ? 1.5f : 1.0f);
    // The place on the page is the index modulo 5, so target 5 stands at place 0 of the second
    // page.
    EXPECT_EQ(button->getPosition(), AllPvpCampLayer::slotPosition(static_cast<int>(i % 5)));
  }
  auto* who = dynamic_cast<engine::ui::Text*>(targets[0]->getChildByName("name_lab"));
  auto* from = dynamic_cast<engine::ui::Text*>(targets[0]->getChildByName("legion_lab"));
  ASSERT_NE(who, nullptr);
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(who->getString(), "target0 Lv.7 " + CMilitaryRankXml::getMilitaryRankName(1));
  EXPECT_EQ(from->getString(), "(S3) Iron");
  camp->removeFromParent();
}

TEST_F(WarCamp, ATapPicksADragDoesNotAndRefreshAsksAgain) {
  AllPvpCampLayer* camp = openCamp(6);
  engine::Node* item = named(camp->getPageView(), "item_btn_building").front();
  const engine::Vec2 at = item->getPosition();
  // Moving the item 16 points between press and release makes this a drag, and the release picks
  // nothing.
  EXPECT_EQ(sent(297, [&] {
              camp->selectItemEvent(item, Touch::BEGAN);
              item->setPosition(at + engine::Vec2(16, 0));
              camp->selectItemEvent(item, Touch::MOVED);
              camp->selectItemEvent(item, Touch::ENDED);
            }),
            0u);
  // Back in its old place, so the next press and release are a plain tap.
  item->setPosition(at);
  const auto out = sentBy([&] {
    camp->selectItemEvent(item, Touch::BEGAN);
    camp->selectItemEvent(item, Touch::ENDED);
  });
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cmd, 297);
  msg::allpvp_pick_target_send pick;
  ASSERT_TRUE(pick.ParseFromString(out[0].body));
  // The first target has id 3000 + 0.
  EXPECT_EQ(pick.target_id(), 3000);
  EXPECT_EQ(sent(291, [&] {
              camp->selectItemEvent(testsupport::findByName(camp, "refresh_btn"), Touch::ENDED);
            }),
            1u);
  camp->removeFromParent();
}

TEST_F(WarCamp, NoSecondPickWhileOneIsUnansweredAndOneAfterItsAnswer) {
  AllPvpCampLayer* camp = openCamp(6);
  const auto targets = named(camp->getPageView(), "item_btn_building");
  ASSERT_GE(targets.size(), 2u);
  auto tap = [&](engine::Node* item) {
    camp->selectItemEvent(item, Touch::BEGAN);
    camp->selectItemEvent(item, Touch::ENDED);
  };
  // Three taps send one request: while a pick is unanswered, neither another target nor the same
  // one can be picked.
  EXPECT_EQ(sent(297, [&] {
              tap(targets[0]);
              tap(targets[1]);
              tap(targets[0]);
            }),
            1u);
  msg::allpvp_pick_target_reply refused;
  refused.mutable_reply()->set_err_no(1234);
  // A refusal is an answer too and frees the camp for the next pick.
  deliver(camp, 297, refused);
  if (CTipsLayer* error = topDialog()) error->removeFromParent();
  EXPECT_EQ(sent(297, [&] { tap(targets[1]); }), 1u) << "the answer ends the pick in flight";
  camp->removeFromParent();
}

// The camp picks a target, so the answer that follows is to its own pick.
void pickFirst(AllPvpCampLayer* camp) {
  const auto targets = named(camp->getPageView(), "item_btn_building");
  ASSERT_FALSE(targets.empty());
  camp->selectItemEvent(targets[0], Touch::BEGAN);
  camp->selectItemEvent(targets[0], Touch::ENDED);
}

TEST_F(WarCamp, ARefusedPickShowsAboveTheCampAndStartsNoFight) {
  AllPvpCampLayer* camp = openCamp(2);
  pickFirst(camp);
  msg::allpvp_pick_target_reply refused;
  refused.mutable_reply()->set_err_no(1234);
  refused.mutable_reply()->set_err_msg("cooling down");
  deliver(camp, 297, refused);
  CTipsLayer* error = topDialog();
  ASSERT_NE(error, nullptr);
  // One above the camp, which is at 1023.
  EXPECT_EQ(error->getLocalZOrder(), 1024);
  // Half a second is the time in which an accepted pick has its battle running, so a fight started
  // by mistake would be seen here.
  frames.advance(0.5);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  // 1037 is the tag under which the war battle stands in the scene.
  EXPECT_EQ(scene->getChildByTag(1037), nullptr);
  camp->removeFromParent();
}

TEST_F(WarCamp, APickStartsTheWarBattleOnceAndTheCampStays) {
  AllPvpCampLayer* camp = openCamp(2);
  pickFirst(camp);
  msg::allpvp_pick_target_reply pick;
  pick.mutable_reply()->set_err_no(0);
  // The battle that follows is built from this record: a map, a defender and two units of support.
  pick.mutable_battle_info()->set_map_index(1);
  pick.mutable_battle_info()->mutable_def_user()->set_uid(3000);
  auto* support = pick.mutable_battle_info()->add_def_support();
  support->set_id(20001);
  support->set_lv(1);
  support->set_num(2);
  deliver(camp, 297, pick);
  // The same answer again, before the first has led to its battle; the count of fights below shows
  // that it adds none.
  deliver(camp, 297, pick);
  EXPECT_EQ(IPublicData::m_nBattleType, 9);
  EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 3000);
  frames.advance(0.5);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  size_t fights = 0;
  for (engine::Node* child : scene->getChildren())
    fights += dynamic_cast<AllPVPBattleLayer*>(child) != nullptr;
  EXPECT_EQ(fights, 1u);
  EXPECT_EQ(camp->getParent(), scene);
  // The start of the fight has taken the base away, so the fixture's pointer to it must not be
  // used again.
  base = nullptr;
  camp->removeFromParent();
}

TEST_F(WarCamp, TheCloseButtonClosesTheCampAloneAndThePhaseTextIsAlways677) {
  AllPVPIntroLayer* entry = openEntry(0, 3);
  AllPvpCampLayer* camp = openCamp(1);
  // The row is filled by a direct call, without the entry's tick. The state label shows text 677
  // whatever the remaining time is.
  camp->updateRemainTime("01:02:03");
  EXPECT_EQ(camp->getStateLabel()->getString(), txt(677));
  EXPECT_EQ(camp->getTimeLayout()->getChildrenCount(), 8u);
  camp->retain();
  camp->selectItemEvent(testsupport::findByName(camp, "close_btn"), Touch::ENDED);
  frames.step();
  EXPECT_EQ(camp->getParent(), nullptr);
  // The static pointer follows the object's life, not its place in the scene: it is cleared at the
  // last release, not at the removal.
  EXPECT_EQ(AllPvpCampLayer::getAllPvpCampLayer(), camp) << "alive while held";
  camp->release();
  EXPECT_EQ(AllPvpCampLayer::getAllPvpCampLayer(), nullptr);
  EXPECT_EQ(entry->getParent(), scene) << "the entry stays";
  entry->removeFromParent();
}

// ---- the ranking ----------------------------------------------------------------

class WarRank : public WarScreens {
 protected:
  // The request goes out after the unfold, so the 0.3 s are stepped inside the counted action.
  AllPVPRankLayer* openRank() {
    AllPVPRankLayer* rank = nullptr;
    EXPECT_EQ(sent(295, [&] {
                rank = AllPVPRankLayer::create();
                frames.advance(0.3);
              }),
              1u);
    return rank;
  }
  static msg::get_allpvp_rank_reply Ranking() {
    msg::get_allpvp_rank_reply r;
    r.mutable_reply()->set_err_no(0);
    auto* first = r.add_rank_list();
    // Place 2 comes before place 1, so a screen that sorted its rows would be noticed. One row has
    // two kinds of reward and the other has one.
    first->set_pos(2);
    first->set_sid(3);
    first->set_name("Night Owl");
    first->set_score(900);
    first->mutable_reward()->set_diamond(120);
    first->mutable_reward()->set_gold(3000);
    auto* second = r.add_rank_list();
    second->set_pos(1);
    second->set_sid(5);
    second->set_name("Red Fox");
    second->set_score(1200);
    second->mutable_reward()->set_freeze_point(5);
    return r;
  }
  static std::vector<engine::Node*> icons(engine::Node* row) { return named(row, "reward_icon"); }
  static std::string labelText(engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    return label != nullptr ? label->getString() : std::string("?");
  }
  // The amount is the icon's first label child. "?" stands for a missing one, so the comparison
  // fails with a readable value.
  static std::string amountOf(engine::Node* icon) {
    for (engine::Node* child : icon->getChildren())
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    return "?";
  }
};

TEST_F(WarRank, RowsInTheServersOrderWithTheirIcons) {
  AllPVPRankLayer* rank = openRank();
  ASSERT_NE(rank, nullptr);
  EXPECT_EQ(rank->getName(), "AllPVPRankLayer");
  EXPECT_EQ(rank->getLocalZOrder(), 1024);
  deliver(rank, 295, Ranking());
  const auto& rows = rank->getRankList()->getItems();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(labelText(rows[0]->getChildByName("pos_lab")), "NO.2");
  EXPECT_EQ(labelText(rows[0]->getChildByName("name_lab")), "(S3) Night Owl");
  EXPECT_EQ(labelText(rows[0]->getChildByName("score_title")), txt(1602));
  EXPECT_EQ(labelText(rows[0]->getChildByName("score_lab")), "900");
  EXPECT_EQ(labelText(rows[1]->getChildByName("pos_lab")), "NO.1") << "the server's order";
  const auto first = icons(rows[0]);
  // Kinds without an amount get no icon, so diamonds and gold stand side by side in the first two
  // places.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->getPosition(), engine::Vec2(uiScaled(94), uiScaled(70)));
  EXPECT_EQ(amountOf(first[0]), "120");
  EXPECT_EQ(static_cast<engine::Sprite*>(first[0])->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                ShareFunction::getResourcePicName(RES_DIAMOND)));
  EXPECT_EQ(first[1]->getPosition(), engine::Vec2(uiScaled(328), uiScaled(70)));
  EXPECT_EQ(amountOf(first[1]), "3000");
  const auto second = icons(rows[1]);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(amountOf(second[0]), "5") << "the freeze points, the row's one kind";
  rank->removeFromParent();
}

TEST_F(WarRank, TenKindsShowTheFirstEightWithOneLine) {
  AllPVPRankLayer* rank = openRank();
  msg::get_allpvp_rank_reply r;
  r.mutable_reply()->set_err_no(0);
  auto* row = r.add_rank_list();
  row->set_pos(1);
  msg::resource_info* reward = row->mutable_reward();
  // The amounts run from 1 to 10 in the order the row shows its kinds, so an amount tells which
  // kind an icon stands for.
  reward->set_diamond(1);
  reward->set_boss_point(2);
  reward->set_boss_point_2(3);
  reward->set_boss_point_3(4);
  reward->set_boss_point_4(5);
  reward->set_boss_point_5(6);
  reward->set_gold(7);
  reward->set_steel(8);
  reward->set_freeze_point(9);
  reward->set_mind_point(10);
  testsupport::LogCapture log;
  deliver(rank, 295, r);
  ASSERT_EQ(rank->getRankList()->getItems().size(), 1u);
  const auto shown = icons(rank->getRankList()->getItems()[0]);
  // Eight places take the diamonds, the five boss points, gold and steel; the freeze and mind
  // points are left out and one log line says so.
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(amountOf(shown[7]), "8") << "steel, the eighth kind";
  EXPECT_EQ(shown[7]->getPosition(), engine::Vec2(uiScaled(817), uiScaled(10)));
  EXPECT_EQ(log.count("AllPVPRankLayer: place 1 has 10 reward kinds, the first 8 shown"), 1u);
  rank->removeFromParent();
}

TEST_F(WarRank, ASecondReplyReplacesTheTitleAndRows) {
  AllPVPRankLayer* rank = openRank();
  deliver(rank, 295, Ranking());
  // Were the second reply added to the first, there would be four rows and two titles.
  deliver(rank, 295, Ranking());
  EXPECT_EQ(rank->getRankList()->getItems().size(), 2u);
  EXPECT_EQ(named(rank->getRootPanel(), "rank_title").size(), 1u);
  msg::get_allpvp_rank_reply empty;
  empty.mutable_reply()->set_err_no(0);
  // An accepted reply without places clears the rows of the one before it.
  deliver(rank, 295, empty);
  EXPECT_TRUE(rank->getRankList()->getItems().empty());
  EXPECT_EQ(named(rank->getRootPanel(), "rank_title").size(), 1u) << "the title alone";
  rank->removeFromParent();
}

TEST_F(WarRank, ItClosesOnThePressAndOutsideAndGivesItsSheetBack) {
  auto* cache = engine::SpriteFrameCache::getInstance();
  // The sheet must be absent at first, or its loading and unloading could not be put down to this
  // screen.
  ASSERT_FALSE(cache->isSpriteFramesWithFileLoaded("ui/worldboss@1.plist"));
  AllPVPRankLayer* rank = openRank();
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("ui/worldboss@1.plist"));
  rank->retain();
  touch.began(0, testsupport::TouchInjector::worldCenterOf(
                     testsupport::findByName(rank, "close_btn")));
  frames.step();
  EXPECT_EQ(rank->getParent(), nullptr) << "closed on the press";
  // Lifts the finger whose press closed the screen, so that the second half can begin a new touch
  // with the same id.
  touch.ended(0, engine::Vec2(5, 5));
  rank->release();
  // The sheet is looked up a frame after the last reference is gone.
  frames.step();
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("ui/worldboss@1.plist"));

  AllPVPRankLayer* second = openRank();
  // Until the reply is noted the wait overlay holds the touches, and the panel would not get the
  // one below.
  replied(295);
  frames.step();
  second->retain();
  // The panel covers this view whole: a touch that ends beyond its edge.
  // It begins on the panel's frame, beside the list, whose scrolling would
  // take the touch.
  touch.began(0, second->getRootPanel()->convertToWorldSpace(
                     engine::Vec2(uiScaled(40), uiScaled(1000))));
  // What counts is where the finger is lifted: this touch began on the panel and still closes it.
  touch.ended(0, engine::Vec2(-2000, -2000));
  frames.step();
  EXPECT_EQ(second->getParent(), nullptr) << "a touch ending outside the panel";
  second->release();
}

// ---- the formatter's texts --------------------------------------------------------

TEST_F(WarScreens, TheWarsTextsThroughTheOneFormatter) {
  std::string out;
  // Numbers fill the %d places and texts the %s places, each list in its own order: 7 goes between
  // the two texts.
  EXPECT_TRUE(ShareFunction::formatIntsText(txt(1601), {7},
                                            std::vector<std::string>{"Night Owl", "Captain"}, out));
  EXPECT_EQ(out, "Night Owl Lv.7 Captain");
  // A single text can be passed without a list.
  EXPECT_TRUE(ShareFunction::formatIntsText(txt(1600), {3}, "Iron", out));
  EXPECT_EQ(out, "(S3) Iron");
  testsupport::LogCapture log;
  // Text 1601 has two places for texts, so one text is too few. The call returns false and logs
  // the rejected format once.
  EXPECT_FALSE(ShareFunction::formatIntsText(txt(1601), {7}, "Night Owl", out))
      << "a %s with no text left";
  EXPECT_EQ(log.count("format rejected: " + txt(1601)), 1u);
  // A table text whose conversions do not match the arguments given.
  EXPECT_FALSE(ShareFunction::formatIntsText("%d %d", {3}, "Iron", out));
  // Two %d places meet one number and one text; the text is not used in place of the missing
  // number.
  EXPECT_EQ(log.count("format rejected: %d %d"), 1u);
}

// ---- the reports ------------------------------------------------------------------

class WarReports : public WarScreens {
 protected:
  // Adds one battle to the reply. Type 1 is an attack by the player, here called Veteran, and type
  // 0 an attack on the player; the defender's fields are the same for both.
  static void record(msg::get_allpvp_info_reply& info, int type, const std::string& attacker,
                     int star, int time) {
    auto* r = info.add_allpvp_info_list();
    // The entry is already added when the size is read, so the ids start at 1.
    r->set_battle_id(info.allpvp_info_list_size());
    r->set_type(type);
    r->set_attack_sid(3);
    r->set_attack_legionname("Iron");
    r->set_attack_nickname(attacker);
    r->set_defense_sid(8);
    r->set_defense_legionname("Oak");
    r->set_defense_nickname("Veteran");
    r->set_star(star);
    r->set_attack_per(64);
    r->set_time(time);
  }
  // The reports have no request of their own and take the battles from the reply the entry screen
  // holds, so a test that wants rows opens the entry first.
  AllPVPBattleReportLayer* openReports() {
    AllPVPBattleReportLayer* reports = nullptr;
    EXPECT_TRUE(cmdsSentBy([&] {
                  reports = AllPVPBattleReportLayer::create();
                  frames.advance(0.3);
                }).empty())
        << "the reports ask nothing";
    return reports;
  }
  static std::string text(engine::Node* row, const char* name) {
    auto* label = dynamic_cast<engine::ui::Text*>(row->getChildByName(name));
    return label != nullptr ? label->getString() : std::string("?");
  }
  // Gives the attacker of each row. The player stands on the left, so with Veteran there the
  // attacker is read from the right; in the player's own attacks both sides are called Veteran and
  // the result is the same.
  static std::vector<std::string> attackers(AllPVPBattleReportLayer* reports) {
    std::vector<std::string> out;
    for (engine::ui::Widget* row : reports->getList()->getItems()) {
      const std::string left = text(row, "left_name");
      out.push_back(left == "Veteran" ? text(row, "right_name") : left);
    }
    return out;
  }
};

TEST_F(WarReports, RowsInTheEntrysOrderAndAChangeShowsAtTheNextTab) {
  AllPVPIntroLayer* entry = openEntry(0, -1);
  msg::get_allpvp_info_reply info = Info(3);
  // The times 300, 900 and 100 are in no order, so sorting by them would change the rows. The star
  // counts 2, 0 and 3 tell the rows apart.
  record(info, 1, "Veteran", 2, 300);
  record(info, 0, "Night Owl", 0, 900);
  record(info, 1, "Veteran", 3, 100);
  deliver(entry, 296, info);
  AllPVPBattleReportLayer* reports = openReports();
  ASSERT_NE(reports, nullptr);
  EXPECT_EQ(reports->getName(), "TYPE_BATTLE_RESOULT");
  EXPECT_EQ(reports->getLocalZOrder(), 1024);
  EXPECT_EQ(reports->getState(), AllPVPBattleReportLayer::STATE_ALL);
  ASSERT_NE(reports->getList(), nullptr);
  ASSERT_EQ(reports->getList()->getItems().size(), 3u);
  EXPECT_TRUE(testsupport::findByName(reports, "play_btn") == nullptr) << "no replay";
  // The received order, whatever the times.
  std::vector<int> stars;
  for (engine::ui::Widget* row : reports->getList()->getItems())
    stars.push_back(static_cast<int>(named(row, "star").size()));
  EXPECT_EQ(stars, (std::vector<int>{2, 0, 3}));

  // A new information reply between two tab presses.
  record(info, 0, "Red Fox", 1, 50);
  // The entry takes the new reply while the reports are open; they read it at the next tab press.
  deliver(entry, 296, info);
  reports->selectItemEvent(testsupport::findByName(reports, "enemy_btn"), Touch::ENDED);
  // This tab keeps the battles of type 0, among them the one just added, in the order received.
  EXPECT_EQ(attackers(reports), (std::vector<std::string>{"Night Owl", "Red Fox"}));
  reports->selectItemEvent(testsupport::findByName(reports, "my_btn"), Touch::ENDED);
  // The two attacks by the player, type 1.
  EXPECT_EQ(reports->getList()->getItems().size(), 2u);
  reports->selectItemEvent(testsupport::findByName(reports, "all_btn"), Touch::ENDED);
  EXPECT_EQ(reports->getList()->getItems().size(), 4u);
  reports->removeFromParent();
  entry->removeFromParent();
}

TEST_F(WarReports, SidesBadgesAndTheLegionLine) {
  AllPVPIntroLayer* entry = openEntry(0, -1);
  msg::get_allpvp_info_reply info = Info(3);
  record(info, 1, "Veteran", 2, 300);
  record(info, 0, "Night Owl", 0, 900);
  deliver(entry, 296, info);
  AllPVPBattleReportLayer* reports = openReports();
  ASSERT_EQ(reports->getList()->getItems().size(), 2u);
  engine::Node* mine = reports->getList()->getItems()[0];
  // The player attacked here, so the left side shows the attacker's server and legion.
  EXPECT_EQ(text(mine, "left_legion"), "(S3) Iron") << "text 1600 with 3 and Iron";
  EXPECT_EQ(text(mine, "left_name"), "Veteran");
  EXPECT_EQ(text(mine, "right_legion"), "(S8) Oak");
  EXPECT_EQ(text(mine, "percent_lab"), "64%");
  auto frame = [](const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  };
  // The cache hands out one object per frame name, so comparing the pointers shows which badge is
  // drawn.
  EXPECT_EQ(static_cast<engine::Sprite*>(mine->getChildByName("left_logo"))->getSpriteFrame(),
            frame("jjc_jgsl_tb.png"));
  engine::Node* theirs = reports->getList()->getItems()[1];
  EXPECT_EQ(text(theirs, "left_legion"), "(S8) Oak") << "the defender, the player, on the left";
  EXPECT_EQ(text(theirs, "right_name"), "Night Owl");
  // In the defended battle the two sides carry different badges, one for the player on the left
  // and one for the attacker who won no star.
  EXPECT_EQ(static_cast<engine::Sprite*>(theirs->getChildByName("left_logo"))->getSpriteFrame(),
            frame("jjc_fssk_tb.png"));
  EXPECT_EQ(static_cast<engine::Sprite*>(theirs->getChildByName("right_logo"))->getSpriteFrame(),
            frame("jjc_jgsb_tb.png"));
  reports->removeFromParent();
  entry->removeFromParent();
}

// With no entry screen there is no reply to read, so the list stays empty and text 728 appears in
// the report area instead of rows.
TEST_F(WarReports, WithoutAnEntryScreenEveryTabShows728) {
  AllPVPBattleReportLayer* reports = openReports();
  ASSERT_NE(reports, nullptr);
  for (const char* tab : {"all_btn", "my_btn", "enemy_btn"}) {
    SCOPED_TRACE(tab);
    reports->selectItemEvent(testsupport::findByName(reports, tab), Touch::ENDED);
    EXPECT_TRUE(reports->getList()->getItems().empty());
    auto* empty = dynamic_cast<engine::ui::Text*>(
        testsupport::findByName(reports->getReportArea(), "empty_lab"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getString(), txt(728));
  }
  reports->removeFromParent();
}

}  // namespace
