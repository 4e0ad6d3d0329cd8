// The world-boss screen and its pop-ups against the test game server on
// loopback: the request after the opening, the boss list from 160 and 166
// and its paging, skill grouping, the attempt purchase, the fight start and
// the closing push; the damage-reward table's lookups and rule rows; the
// damage ranking's rows, its error and its closing touch.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "arena/JJCRuleLayer.h"
#include "boss/BossDamageReward.h"
#include "boss/WBDRankLayer.h"
#include "boss/WorldBossLayer.h"
#include "data/CBossData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillDataXml.h"
#include "data/CSysParam.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "session/ComService.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"
#include "support/TouchInjector.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Vec2;
// The tests run the world-boss screen, its ranking, its rules and the reward table in a real
// scene, with the session connected to a server in the same process. The fixture hangs the data
// tables on the scene and connects before any screen is made. A test then opens a screen, steps
// frames past its opening so that it sends its request, answers with serve, and reads the screen's
// state or the frames the server got. Frames advance only when stepped, while the network runs in
// real time, so requests are awaited and a missing one is checked after a short wait.
constexpr int kWorld = 1000001;
constexpr int kExtra = 1000002;

// Permissive frames make up every picture the sample sheets lack; the cases
// of a missing picture run without them.
testsupport::EngineEnvironment::Options resources(bool permissiveFrames = true) {
  testsupport::EngineEnvironment::Options options;
  // The path comes from the build as a macro, so the tests don't depend on the working directory
  // alone.
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = permissiveFrames;
  return options;
}

std::string text(int id, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), args, out);
  return out;
}

class WorldBossScreen : public ::testing::Test {
 protected:
  // The set-up is in the constructor, not in SetUp, so a derived fixture can choose the engine's
  // options before the engine starts and can replace tables in its own constructor.
  explicit WorldBossScreen(bool permissiveFrames = true) : env(resources(permissiveFrames)) {
    // The uid 7 is the one the ranking request is later expected to carry.
    IPublicData::setSessionIdentity(7, "s");
    // These two are globals and outlive the fixture; the destructor sets them back to 0 for the
    // tests that follow.
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
    scene = env.runScene();
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
    // The tables live as children of the scene. A test swaps one by removing the child with its
    // tag, 16 for skills and 25 for damage rewards, and adding its own under the same tag.
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
    if (CBossData* bosses = CBossData::create()) scene->addChild(bosses);
    if (BossDamageReward* rewards = BossDamageReward::create()) scene->addChild(rewards);
    if (CSysParam* params = CSysParam::create()) scene->addChild(params);
    if (CVipInfoData* vip = CVipInfoData::create()) scene->addChild(vip);
    // The connection must stand before a screen is created, since a screen sends its first request
    // by itself.
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    seen = std::make_unique<testsupport::RecordingReceiver>();
  }
  ~WorldBossScreen() override {
    // The receiver goes first, while the session and the server, which are members, still exist.
    seen.reset();
    RESOLUTION = 0;
    DEFAULT_RESOLUTION = engine::Size(0, 0);
  }

  size_t sent(int cmd) const {
    size_t n = 0;
    for (const auto& f : testsupport::requestsOf(server)) n += f.cmd == cmd;
    return n;
  }
  // The number n is a total since the test began, not an increase. A test that asks repeatedly
  // reads the count before and waits for one more.
  bool awaitSent(int cmd, size_t n) {
    return testsupport::pumpUntil([&] { return sent(cmd) >= n; });
  }
  // Parsing clears the message first, so the newest frame of the command wins. A command never
  // sent yields a default message, so callers wait with awaitSent before reading fields.
  template <class Message>
  Message lastSent(int cmd) const {
    Message m;
    for (const auto& f : testsupport::requestsOf(server))
      if (f.cmd == cmd) m.ParseFromString(f.body);
    return m;
  }
  // Tests read the screen directly after this call, so it has to return with the message
  // delivered. A failed ASSERT leaves only this function; the test itself goes on.
  void serve(int cmd, const google::protobuf::MessageLite& message) {
    ASSERT_TRUE(seen->serve(server, cmd, message.SerializeAsString())) << cmd;
  }
  // The 0.3 seconds take the screen past its opening, at whose end it asks for the world boss.
  WorldBossLayer* open() {
    WorldBossLayer* world = WorldBossLayer::create();
    EXPECT_NE(world, nullptr);
    frames.advance(0.3);
    return world;
  }
  // num_cur is the attempts left, buy_num the purchases left and buy_cost their price in diamonds.
  // No status is set, as the screen supplies that itself.
  static msg::get_bb_info_reply worldInfo(int attempts, int best) {
    msg::get_bb_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_boss_id(kWorld);
    r.set_num_cur(attempts);
    r.set_buy_num(3);
    r.set_buy_cost(50);
    r.set_max_damage(best);
    return r;
  }
  // Each pair is (boss id, hit points). The other fields are the same for every boss: open, 2
  // attempts, 1 purchase at 20.
  static msg::get_bb_info_ex_reply extras(const std::vector<std::pair<int, int>>& bosses) {
    msg::get_bb_info_ex_reply r;
    r.mutable_reply()->set_err_no(0);
    for (const auto& [id, hp] : bosses) {
      auto* e = r.add_bb_info_list();
      e->set_status(1);
      e->set_boss_id(id);
      e->set_num_cur(2);
      e->set_buy_num(1);
      e->set_buy_cost(20);
      e->set_hp(hp);
    }
    return r;
  }
  // Calls the handler directly, so the press also reaches a button that is hidden, disabled or
  // under a dialog. Checks of who gets a touch use the injector instead.
  void press(WorldBossLayer* world, const std::string& name) {
    engine::ui::Button* b = world->getButton(name);
    ASSERT_NE(b, nullptr) << name;
    world->selectItemEvent(b, engine::ui::Widget::TouchEventType::ENDED);
  }
  // Counts the children named skill_btn over all slots. The skill id sits in the button's user
  // data as a number cast to a pointer; nothing is pointed at. The ids are appended in slot order
  // when a vector is given.
  int skillButtons(WorldBossLayer* world, std::vector<int>* ids = nullptr) const {
    int n = 0;
    for (engine::Sprite* slot : world->getSkillSlots()) {
      for (engine::Node* child : slot->getChildren()) {
        if (child->getName() != "skill_btn") continue;
        ++n;
        if (ids != nullptr) ids->push_back(static_cast<int>(reinterpret_cast<intptr_t>(child->getUserData())));
      }
    }
    return n;
  }
  // Null when no dialog is up, and also when the layer under the tag is of another type.
  CTipsLayer* tips() const {
    return dynamic_cast<CTipsLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TIPS));
  }
  // A dialog without the label gives "?", so the comparison fails with a readable text instead of
  // a null access.
  static std::string descOf(CTipsLayer* t) {
    auto* desc = dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(t, "desc_lab"));
    return desc != nullptr ? desc->getString() : std::string("?");
  }

  // Members are destroyed in reverse order, so the engine environment, declared first, outlives
  // the server, the session kit and the rest.
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
  testsupport::LogCapture log;
  testsupport::TouchInjector touch;
  std::unique_ptr<testsupport::RecordingReceiver> seen;
  std::unique_ptr<UIConfig> ui;
  // Belongs to env; the fixture only keeps the pointer.
  engine::Scene* scene = nullptr;
};

// The opening lasts 0.25 seconds. At 60 frames a second, 14 frames end before it and 16 after it,
// so the two counts enclose the moment of the request.
TEST_F(WorldBossScreen, AsksForTheWorldBossWhenTheOpeningEnds) {
  ASSERT_NE(WorldBossLayer::create(), nullptr);
  frames.stepFrames(14);  // 0.233 s
  // Real time for a request to cross the loopback, without a frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sent(160), 0u);
  frames.stepFrames(2);  // 0.267 s
  ASSERT_TRUE(awaitSent(160, 1));
  // Gives a second request time to arrive; without the wait, a count of 1 would say nothing about
  // duplicates.
  testsupport::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(sent(160), 1u);
}

TEST_F(WorldBossScreen, TheWorldBossThenTheExtraBossesPageByPage) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 1200));
  ASSERT_EQ(world->getBossList().size(), 1u);
  // The reply held no status, so the 1 was entered by the screen.
  EXPECT_EQ(world->getBossList()[0].status(), 1);
  EXPECT_FALSE(world->getButton("select_btn_left")->isVisible());
  // The right arrow shows with a single boss in the list because the extra bosses haven't been
  // asked for yet; paging is what asks for them.
  EXPECT_TRUE(world->getButton("select_btn_right")->isVisible());
  EXPECT_TRUE(world->getButton("rank_btn")->isVisible());
  EXPECT_EQ(world->getNameLabel()->getString(), CMsgTxt::getMsgTxt(1152));
  EXPECT_EQ(world->getHpLabel()->getString(), text(1174, {1200}));
  EXPECT_EQ(world->getTimesLabel()->getString(), text(1156, {3}));

  press(world, "select_btn_right");
  ASSERT_TRUE(awaitSent(166, 1));
  // The index moves on before the answer is there, so the screen stands on a page without a boss
  // until 166 arrives.
  EXPECT_EQ(world->getCurIndex(), 1);
  serve(166, extras({{kExtra, 800}, {1000003, 400}}));
  ASSERT_EQ(world->getBossList().size(), 3u);
  // The list keeps the hit points in another form. Read them through handedHp, as done further
  // down; the label shows the plain number.
  EXPECT_NE(world->getBossList()[1].hp(), 800) << "kept masked";
  EXPECT_EQ(world->getNameLabel()->getString(), CMsgTxt::getMsgTxt(1182));
  EXPECT_EQ(world->getHpLabel()->getString(), text(1179, {800}));
  EXPECT_FALSE(world->getButton("rank_btn")->isVisible());
  EXPECT_TRUE(world->getButton("select_btn_left")->isVisible());
  EXPECT_TRUE(world->getButton("select_btn_right")->isVisible());

  // A second 166 keeps the held status and appends a new id.
  msg::get_bb_info_ex_reply again = extras({{kExtra, 700}, {1000004, 100}});
  // The held boss comes again with status 0 and fewer hit points. Only the hit points may change:
  // the status stays 1 and handedHp gives 700.
  again.mutable_bb_info_list(0)->set_status(0);
  serve(166, again);
  // Three held bosses and one new id make four. Boss 1000003 isn't in the second reply and stays,
  // so a reply adds and updates but never removes.
  ASSERT_EQ(world->getBossList().size(), 4u);
  EXPECT_EQ(world->getBossList()[1].status(), 1);
  EXPECT_EQ(world->getBossList()[3].boss_id(), 1000004);
  EXPECT_EQ(world->handedHp(world->getBossList()[1]), 700);

  press(world, "select_btn_right");
  press(world, "select_btn_right");
  EXPECT_EQ(world->getCurIndex(), 3);
  EXPECT_FALSE(world->getButton("select_btn_right")->isVisible()) << "the last boss";
  // Past the end the index stays at the list's size and every press asks.
  world->selectBoss(1);
  world->selectBoss(1);
  // Four bosses have the indexes 0 to 3; the index rests at 4, one past the last.
  EXPECT_EQ(world->getCurIndex(), 4);
  // One request came from the first page turn and two from the calls past the end. The second call
  // asks again although the index no longer moves.
  ASSERT_TRUE(awaitSent(166, 3));
  serve(166, extras({}));
  EXPECT_EQ(world->getCurIndex(), 4);
  // One step back from 4 lands on the last boss, 1000004, whose 100 hit points the label then
  // shows.
  world->selectBoss(-1);
  EXPECT_EQ(world->getCurIndex(), 3);
  EXPECT_EQ(world->getHpLabel()->getString(), text(1179, {100}));
}

// Skills are grouped by type and the first of a type gives the button. 10005 has type 1 like
// 10001, which came earlier, so four ids leave three buttons.
TEST_F(WorldBossScreen, OneSkillButtonPerTypeInTheOrderMetAtMostEight) {
  WorldBossLayer* world = open();
  msg::get_bb_info_reply info = worldInfo(3, 0);
  // Types of the sample table: 10001 is 1, 10002 is 2, 10005 is 1, 10003 is 3.
  for (int id : {10001, 10002, 10005, 10003}) info.add_skill_id_list(id);
  serve(160, info);
  std::vector<int> ids;
  EXPECT_EQ(skillButtons(world, &ids), 3);
  EXPECT_EQ(ids, (std::vector<int>{10001, 10002, 10003}));
  // The slots are always eight, filled or not.
  EXPECT_EQ(world->getSkillSlots().size(), 8u);

  // Ten types fill the eight slots.
  std::string xml = "<mysqldump><database><table_data>";
  for (int i = 0; i < 10; ++i)
    xml += "<row><field name=\"Fid\">" + std::to_string(20000 + i) +
           "</field><field name=\"Ftype\">" + std::to_string(i + 1) + "</field></row>";
  xml += "</table_data></database></mysqldump>";
  // The shipped table must go first: two children with tag 16 would leave it open which one is
  // found.
  if (engine::Node* old = scene->getChildByTag(16)) old->removeFromParent();
  auto* ten = new CSkillDataXml();
  ten->autorelease();
  // Node's own init is called, and the rows come from the text above, so none of the shipped
  // skills get mixed in.
  ASSERT_TRUE(ten->engine::Node::init());
  ASSERT_TRUE(ten->loadText(xml, "t_dict_skill.xml"));
  ten->setTag(16);
  scene->addChild(ten);
  msg::get_bb_info_reply many = worldInfo(3, 0);
  for (int i = 0; i < 10; ++i) many.add_skill_id_list(20000 + i);
  serve(160, many);
  // Types nine and ten get no button, and nothing is written past the last slot.
  EXPECT_EQ(skillButtons(world), 8);
  EXPECT_EQ(world->getSkillSlots().size(), 8u) << "the old slots went";
}

// With 0 attempts the battle button leads to the purchase offer and not to a start. The offer
// remembers the boss it was opened for, whatever page is shown when OK is pressed.
TEST_F(WorldBossScreen, WithoutAttemptsThePurchaseDialogBuysForItsOwnBoss) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(0, 0));
  press(world, "battle_btn");
  CTipsLayer* dialog = tips();
  ASSERT_NE(dialog, nullptr);
  // The limit follows the higher of the player's own VIP level and the one lent by a buff.
  const int limit = CVipInfoData::getVipInfoData()->getBossBattleBuyTime(
      std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff));
  // The four numbers are the price, the attempts one purchase adds, the purchases left and the VIP
  // limit.
  EXPECT_EQ(descOf(dialog), text(1159, {50, CSysParam::worldBossBuyAddTimes(), 3, limit}));
  EXPECT_EQ(dialog->getCost(), 50);
  EXPECT_EQ(dialog->getCostType(), static_cast<int>(RES_DIAMOND));
  // A page turn while the dialog is up: it still buys for the world boss.
  press(world, "select_btn_right");
  serve(166, extras({{kExtra, 800}}));
  EXPECT_EQ(world->getCurIndex(), 1);
  // More than the price of 50, so OK can go through to the request.
  IPublicData::m_nDiamond = 100;
  touch.tapNode(engine::ui::Helper::seekWidgetByName(dialog, "ok_btn"));
  frames.step();
  ASSERT_TRUE(awaitSent(163, 1));
  EXPECT_EQ(lastSent<msg::buy_bb_num_send>(163).boss_id(), kWorld);
  // Buying alone must not start the fight.
  EXPECT_EQ(sent(161), 0u);

  // The reply refreshes the boss it names.
  msg::buy_bb_num_reply bought;
  bought.mutable_reply()->set_err_no(0);
  bought.set_boss_id(kWorld);
  bought.set_num_cur(5);
  bought.set_buy_num(2);
  bought.set_buy_cost(60);
  serve(163, bought);
  // The screen shows index 1, yet entry 0 changes: the reply is matched by its boss id, not by the
  // page.
  EXPECT_EQ(world->getBossList()[0].num_cur(), 5);
  EXPECT_EQ(world->getBossList()[0].buy_cost(), 60);
}

TEST_F(WorldBossScreen, WithoutPurchasesLeftOnlyTheNoticeShows) {
  WorldBossLayer* world = open();
  msg::get_bb_info_reply info = worldInfo(0, 0);
  // With neither attempts nor purchases left there is nothing to offer, so the dialog carries the
  // plain text 540.
  info.set_buy_num(0);
  serve(160, info);
  press(world, "battle_btn");
  CTipsLayer* dialog = tips();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(descOf(dialog), CMsgTxt::getMsgTxt(540));
  touch.tapNode(engine::ui::Helper::seekWidgetByName(dialog, "ok_btn"));
  frames.step();
  // Real time for a wrongly sent request to arrive before the two counts of 0 are read.
  testsupport::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(sent(163), 0u);
  EXPECT_EQ(sent(161), 0u);
}

TEST_F(WorldBossScreen, TheStartLowersTheAttemptsAnErrorOpensNoTransition) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  press(world, "battle_btn");  // no home base: no troops check
  ASSERT_TRUE(awaitSent(161, 1));
  EXPECT_EQ(lastSent<msg::start_bb_attack_send>(161).boss_id(), kWorld);

  msg::start_bb_attack_reply failed;
  // Any number other than 0 means refusal. The attempts stay at 3 and no fight opens, and the
  // button can be pressed again, as the second start shows.
  failed.mutable_reply()->set_err_no(5);
  failed.set_boss_id(kWorld);
  serve(161, failed);
  EXPECT_EQ(world->getBossList()[0].num_cur(), 3);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);

  press(world, "battle_btn");
  ASSERT_TRUE(awaitSent(161, 2));
  msg::start_bb_attack_reply started;
  started.mutable_reply()->set_err_no(0);
  started.set_boss_id(kWorld);
  serve(161, started);
  // The reply has no count of its own; the screen takes one attempt off its entry, 3 to 2, and
  // redraws the label.
  EXPECT_EQ(world->getBossList()[0].num_cur(), 2);
  EXPECT_EQ(world->getTimesLabel()->getString(), text(1156, {2}));
  EXPECT_NE(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
}

// A start or purchase answer changes the attempts, the diamonds or opens a
// fight only while a request of the screen's own is out; a repeated copy of
// one answer acts once.
TEST_F(WorldBossScreen, OnlyTheAnswerToItsOwnStartOrPurchaseActs) {
  auto bought = [](int boss) {
    msg::buy_bb_num_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_boss_id(boss);
    r.set_num_cur(3);
    r.set_buy_num(2);
    r.set_buy_cost(60);
    // The total after the purchase, 500 - 50, not a difference: it replaces the player's number.
    r.mutable_resource()->set_diamond(450);
    return r;
  };
  msg::start_bb_attack_reply started;
  started.mutable_reply()->set_err_no(0);
  started.set_boss_id(kWorld);
  // Without attempts the battle button offers the purchase; OK buys.
  auto buy = [&](WorldBossLayer* world) {
    // All cases share one server, so earlier purchases are already in the count.
    const size_t before = sent(163);
    press(world, "battle_btn");
    ASSERT_NE(tips(), nullptr);
    frames.advance(0.3);  // the dialog unfolds
    touch.tapNode(engine::ui::Helper::seekWidgetByName(tips(), "ok_btn"));
    frames.step();
    ASSERT_TRUE(awaitSent(163, before + 1));
  };
  struct Case {
    const char* name;
    int attempts;                              // of the world boss, from 160
    std::function<void(WorldBossLayer*)> ask;  // what the player did first
    int cmd;
    // The answer runs twice in a row per case, so one request meets two copies of its reply.
    std::function<void()> answer;  // served twice
    int attemptsAfter, diamondsAfter;
    bool fight;
    size_t ignored;  // answers dropped with their line
  };
  // With no request out, both copies are dropped, which makes 2. After a request the first copy
  // uses it up and only the second is dropped, which makes 1. For boss 4242, which isn't in the
  // list, the diamonds still become 450 while the world boss keeps 0 attempts.
  const std::vector<Case> cases = {
      {"a purchase nobody made", 0, [](WorldBossLayer*) {}, 163,
       [&] { serve(163, bought(kWorld)); }, 0, 500, false, 2},
      {"a purchase made, answered twice", 0,
       [&](WorldBossLayer* world) { buy(world); },
       163, [&] { serve(163, bought(kWorld)); }, 3, 450, false, 1},
      {"a purchase made, answered for a boss not in the list", 0,
       [&](WorldBossLayer* world) { buy(world); },
       163, [&] { serve(163, bought(4242)); }, 0, 450, false, 1},
      {"a start nobody asked for", 3, [](WorldBossLayer*) {}, 161, [&] { serve(161, started); },
       3, 500, false, 2},
      {"a start asked, answered twice", 3,
       [&](WorldBossLayer* world) {
         // The count from before the press is needed because an earlier case may have sent a start
         // as well.
         const size_t before = sent(161);
         press(world, "battle_btn");
         ASSERT_TRUE(awaitSent(161, before + 1));
       },
       161, [&] { serve(161, started); }, 2, 500, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nDiamond = 500;
    WorldBossLayer* world = open();
    serve(160, worldInfo(c.attempts, 0));
    c.ask(world);
    while (CTipsLayer* left = tips()) left->removeFromParent();
    // A capture of its own, begun after the request was made, hides the fixture's log here, so the
    // count covers just the two answers of this case.
    testsupport::LogCapture log;
    c.answer();
    c.answer();
    EXPECT_EQ(world->getBossList()[0].num_cur(), c.attemptsAfter);
    EXPECT_EQ(IPublicData::m_nDiamond, c.diamondsAfter);
    // The transition layer stands for the fight being opened; only the accepted start may bring it
    // up.
    EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) != nullptr, c.fight);
    const std::string line =
        "WorldBossLayer: reply " + std::to_string(c.cmd) + " with no request waiting, ignored";
    EXPECT_EQ(log.count(line), c.ignored);
    if (engine::Node* transition = ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))
      transition->removeFromParent();
    // The screen is removed and a frame runs before the next case, so one reply never reaches two
    // screens.
    world->removeFromParent();
    frames.step();
  }
  // A static field that would otherwise carry its value into later tests.
  IPublicData::m_nDiamond = 0;
}

// The push names no boss and acts on the world boss's entry. Status 0 closes it and greys the
// button; 1 opens it again.
TEST_F(WorldBossScreen, ThePushGreysAndEnablesTheBattleButton) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  engine::ui::Button* battle = world->getButton("battle_btn");
  msg::push_bb_info_send closed;
  closed.set_status(0);
  serve(165, closed);
  EXPECT_EQ(world->getBossList()[0].status(), 0);
  EXPECT_FALSE(battle->isTouchEnabled());
  // The status isn't set at all, which differs from a status of 0 or 1. It is sent while the boss
  // is closed, so a message wrongly read as an opening would show.
  msg::push_bb_info_send none;
  serve(165, none);
  EXPECT_EQ(world->getBossList()[0].status(), 0) << "no status changes nothing";
  EXPECT_FALSE(battle->isTouchEnabled());
  msg::push_bb_info_send reopened;
  reopened.set_status(1);
  serve(165, reopened);
  EXPECT_TRUE(battle->isTouchEnabled());
}

TEST_F(WorldBossScreen, ClosingReleasesItsSheetAndAnOutsideTouchCloses) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  // The path depends on the resolution the fixture set, so it's looked up instead of written out.
  const std::string plist = ui->getPlist("WorldBossLayer", RESOLUTION);
  ASSERT_FALSE(plist.empty());
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(plist));
  // The point lies in the corner of the screen, away from the panel.
  touch.tap(Vec2(2, 2));  // outside the panel
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("WorldBossLayer"), nullptr);
  EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(plist));
  (void)world;
}

TEST_F(WorldBossScreen, ClosingLeavesTheReceiversAndTheFrameCacheAsTheyWere) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  const std::vector<std::string> sheets = {ui->getPlist("WorldBossLayer", RESOLUTION),
                                           ShareFunction::formatInt("ui/ty_pic@%d.plist", RESOLUTION)};
  ComService* session = ComService::ShareComService();
  // Both counts are taken before the opening and compared for equality after the close, so a
  // receiver or a single frame left behind shows up.
  const size_t receivers = session->ReceiverCount();
  const size_t framesBefore = cache->getSpriteFrameCount();
  // Neither sheet may be loaded yet, or their absence at the end would prove nothing about this
  // screen's clean-up.
  for (const std::string& sheet : sheets) ASSERT_FALSE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;

  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));  // the content, its skill icons and their frames
  EXPECT_EQ(session->ReceiverCount(), receivers + 1);
  for (const std::string& sheet : sheets) EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
  EXPECT_GT(cache->getSpriteFrameCount(), framesBefore);

  touch.tapNode(world->getButton("close_btn"));
  frames.step();
  frames.step();
  ASSERT_EQ(scene->getChildByName("WorldBossLayer"), nullptr);
  EXPECT_EQ(session->ReceiverCount(), receivers);
  for (const std::string& sheet : sheets) EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
  // The exact count also covers frames that were added one by one for the skill icons, outside the
  // two sheets.
  EXPECT_EQ(cache->getSpriteFrameCount(), framesBefore);

  // The shared sheet held by another screen as well stays for it.
  cache->addSpriteFramesWithFile(sheets[1]);
  world = open();
  serve(160, worldInfo(3, 0));
  touch.tapNode(world->getButton("close_btn"));
  frames.step();
  frames.step();
  ASSERT_EQ(scene->getChildByName("WorldBossLayer"), nullptr);
  // The screen gives back only its own hold on the shared sheet. The one taken by this test
  // remains, while the screen's own sheet goes.
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(sheets[1]));
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(sheets[0]));
  // Returns the hold taken above, so the cache isn't left with it.
  cache->removeSpriteFramesFromFile(sheets[1]);
}

// Only the pictures the sample sheets hold.
class WorldBossSheetsOnly : public WorldBossScreen {
 protected:
  // Turns the made-up pictures off, so a name missing in the sheets really is missing.
  WorldBossSheetsOnly() : WorldBossScreen(false) {}
};

TEST_F(WorldBossSheetsOnly, ABossWithoutItsPictureIsLeftOutWithALine) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  engine::Sprite* picture = world->getBossPicture();
  ASSERT_NE(picture, nullptr);
  // These checks secure the sample data first: the sheet must hold 1000002 and lack 1000009,
  // otherwise the cases below would test nothing.
  ASSERT_NE(cache->getSpriteFrameByName("bossz_1000002.png"), nullptr);
  ASSERT_EQ(cache->getSpriteFrameByName("bossz_1000009.png"), nullptr) << "a boss the sheet lacks";
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->getSpriteFrame(), cache->getSpriteFrameByName("bossz_1000001.png"));

  press(world, "select_btn_right");
  ASSERT_TRUE(awaitSent(166, 1));
  serve(166, extras({{kExtra, 800}, {1000009, 400}}));
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->getSpriteFrame(), cache->getSpriteFrameByName("bossz_1000002.png"));
  // Drops earlier lines, so the counts belong to the next page turn alone.
  log.clear();
  press(world, "select_btn_right");
  EXPECT_EQ(world->getCurIndex(), 2);
  EXPECT_FALSE(picture->isVisible()) << "not the last boss's picture";
  // The bare name is counted as well as the full line. Both are 1, so the screen's own line is the
  // only one that mentions the picture and nobody looked for it a second time.
  EXPECT_EQ(log.count("bossz_1000009.png"), 1u);
  EXPECT_EQ(log.count("WorldBossLayer: no picture \"bossz_1000009.png\""), 1u);
  press(world, "select_btn_left");
  // The sprite was only hidden, so a boss with a picture brings it back.
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->getSpriteFrame(), cache->getSpriteFrameByName("bossz_1000002.png"));
}

TEST_F(WorldBossScreen, TheRulesOfTheWorldBossWithItsDamageRewardRows) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  press(world, "rule_btn");
  JJCRuleLayer* rules = JJCRuleLayer::getJJCRuleLayer();
  ASSERT_NE(rules, nullptr);
  const auto& items = rules->getRuleList()->getItems();
  // 13 texts, then the world boss's three damage rows of the sample table.
  ASSERT_EQ(items.size(), 16u);
  // A text row carries its text id as its tag: 1130 to 1142 are the 13 texts, in order, with the
  // damage rows behind them.
  EXPECT_EQ(items[0]->getTag(), 1130);
  EXPECT_EQ(items[12]->getTag(), 1142);
  // Its close button takes the touch, not the screen below.
  touch.tapNode(engine::ui::Helper::seekWidgetByName(rules->getPanel(), "close_btn"));
  frames.step();
  frames.step();
  EXPECT_EQ(JJCRuleLayer::getJJCRuleLayer(), nullptr);
  // The screen below is still in the scene, so the touch wasn't passed on to it.
  EXPECT_EQ(world->getParent(), scene);
}

// ---- the damage-reward table ------------------------------------------------

constexpr const char* kRewardRows = R"(<?xml version="1.0"?>
<mysqldump><database name="game"><table_data name="t_dict_boss_hurt_reward">
<row><field name="Freward_type">1</field><field name="Fboss_id">1000001</field><field name="Fstage">100000</field><field name="Freward_diamond">20</field><field name="Freward_gold">3000</field></row>
<row><field name="Freward_type">1</field><field name="Fboss_id">1000002</field><field name="Fstage">1000</field><field name="Freward_steel">9</field></row>
<row><field name="Freward_type">1</field><field name="Fboss_id">1000001</field><field name="Fstage">500000</field><field name="Freward_hnyj">7</field></row>
<row><field name="Freward_type">2</field><field name="Fboss_id">1000001</field><field name="Fstage">4</field><field name="Freward_diamond">11</field></row>
<row><field name="Freward_type">2</field><field name="Fboss_id">1000001</field><field name="Fstage">4</field><field name="Freward_diamond">99</field></row>
<row><field name="Freward_type">2</field><field name="Fboss_id">1000001</field><field name="Fstage">1</field><field name="Freward_diamond">1</field><field name="Freward_hnyj">2</field><field name="Freward_ynyj">3</field><field name="Freward_anyj">4</field><field name="Freward_gold">5</field></row>
</table_data></database></mysqldump>)";

// Replaces the shipped table with the rows above. They mix two bosses and two reward types, repeat
// one place with other diamonds (11, then 99), and give place 1 five rewards, so each lookup rule
// has a row that would expose it.
class RewardTable : public WorldBossScreen {
 protected:
  RewardTable() {
    if (engine::Node* old = scene->getChildByTag(25)) old->removeFromParent();
    // Built by hand and filled from the text, so that exactly the six rows above are in it.
    table = new BossDamageReward();
    table->autorelease();
    EXPECT_TRUE(table->engine::Node::init());
    EXPECT_TRUE(table->loadText(kRewardRows, "t_dict_boss_hurt_reward.xml"));
    table->setTag(25);
    scene->addChild(table);
  }
  BossDamageReward* table = nullptr;
};

TEST_F(RewardTable, TheFirstMatchingRowGivesTheRewardNoneGivesNothing) {
  // Two rows match place 4 of this boss; the earlier one with 11 wins over the one with 99.
  const msg::resource_info first = table->getReward(BossDamageReward::REWARD_RANK, 4, kWorld);
  EXPECT_EQ(first.diamond(), 11);
  // The row names no gold, yet the field is set, so a found reward can be told from none by
  // whether its fields are present.
  EXPECT_TRUE(first.has_gold()) << "all eight fields set";
  const msg::resource_info none = table->getReward(BossDamageReward::REWARD_RANK, 5, kWorld);
  EXPECT_FALSE(none.has_diamond());
  EXPECT_FALSE(none.has_gold());
  // This counts the rows of a type over all bosses: type 1 has two for the world boss and one for
  // 1000002, type 2 has three with the repeated place included.
  EXPECT_EQ(table->getMaxNum(BossDamageReward::REWARD_DAMAGE), 3);
  EXPECT_EQ(table->getMaxNum(BossDamageReward::REWARD_RANK), 3);
}

TEST_F(RewardTable, RuleRowsOfOneBossInFileOrderWithTheirIcons) {
  JJCRuleLayer* rules = JJCRuleLayer::create();
  ASSERT_NE(rules, nullptr);
  table->createRuleView(rules, BossDamageReward::REWARD_DAMAGE, kWorld);
  const auto& items = rules->getRuleList()->getItems();
  // The row of 1000002 stands between the two of the world boss and must be skipped without
  // disturbing their order.
  ASSERT_EQ(items.size(), 2u);
  auto labels = [](engine::Node* row) {
    std::vector<std::string> out;
    for (engine::Node* c : row->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(c)) out.push_back(l->getString());
    return out;
  };
  EXPECT_EQ(labels(items[0]), (std::vector<std::string>{CMsgTxt::getMsgTxt(1158), "100000"}));
  EXPECT_EQ(labels(items[1])[1], "500000");
  std::vector<engine::Sprite*> icons;
  for (engine::Node* c : items[0]->getChildren())
    if (auto* s = dynamic_cast<engine::Sprite*>(c)) icons.push_back(s);
  // The first row gives 20 diamonds and 3000 gold, so two icons; rewards the row doesn't name get
  // none.
  ASSERT_EQ(icons.size(), 2u);
  // The columns are 261 apart, and the diamonds come before the gold.
  EXPECT_FLOAT_EQ(icons[0]->getPositionX(), 406);
  EXPECT_FLOAT_EQ(icons[1]->getPositionX(), 667);
  auto* amount = dynamic_cast<engine::Label*>(icons[1]->getChildByName("num"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->getString(), "3000");
  EXPECT_EQ(icons[0]->getChildren().size(), 2u) << "the multiplication sign and the amount";
}

TEST_F(RewardTable, ARankingRowWithFiveRewardsShowsFourAndSaysSo) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  press(world, "rank_btn");
  auto* rank = dynamic_cast<WBDRankLayer*>(scene->getChildByName("WBDRankLayer"));
  ASSERT_NE(rank, nullptr);
  // The ranking takes its boss from the page the screen is on.
  EXPECT_EQ(rank->getBossID(), kWorld);
  // The row is made directly, without a reply. Place 1 is the row with five rewards, one more than
  // the four columns.
  msg::bb_rank first;
  first.set_pos(1);
  first.set_name("A");
  first.set_damage(5);
  engine::ui::Widget* row = rank->initMode(first);
  int icons = 0;
  for (engine::Node* c : row->getChildren()) icons += dynamic_cast<engine::Sprite*>(c) != nullptr;
  EXPECT_EQ(icons, 4);
  EXPECT_TRUE(log.contains("WBDRankLayer: place 1 has 5 rewards, the first 4 shown"));
}

// ---- the damage ranking -------------------------------------------------------

class Ranking : public WorldBossScreen {
 protected:
  // The boss is set right after creation, before the opening ends, because the rows built from the
  // reply look up their rewards by it.
  WBDRankLayer* openRank(int bossId) {
    WBDRankLayer* rank = WBDRankLayer::create();
    EXPECT_NE(rank, nullptr);
    rank->setBossID(bossId);
    return rank;
  }
  // Entry i gets place i and damage 1000 - i, so P1 has 999 and the list is already in falling
  // order.
  static msg::get_bb_rank_reply ranks(int n) {
    msg::get_bb_rank_reply r;
    r.mutable_reply()->set_err_no(0);
    for (int i = 1; i <= n; ++i) {
      msg::bb_rank* e = r.add_rank_list();
      e->set_lv(1);
      e->set_name("P" + std::to_string(i));
      e->set_uid(i);
      e->set_pos(i);
      e->set_rank(i);
      e->set_damage(1000 - i);
    }
    return r;
  }
  static std::vector<std::string> labels(engine::Node* row) {
    std::vector<std::string> out;
    for (engine::Node* c : row->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(c)) out.push_back(l->getString());
    return out;
  }
  // Every sprite directly under the row counts, which works because a row without rewards has
  // none.
  static int icons(engine::Node* row) {
    int n = 0;
    for (engine::Node* c : row->getChildren()) n += dynamic_cast<engine::Sprite*>(c) != nullptr;
    return n;
  }
};

TEST_F(Ranking, AsksAfterTheOpeningWithoutTheBossAndFillsTenRows) {
  WBDRankLayer* rank = openRank(kWorld);
  frames.stepFrames(14);  // 0.233 s of the 0.25 s opening
  // Real time for a request to cross the loopback, without a frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // 14 frames are 0.233 seconds, just short of the opening's end, so a request sent at creation
  // would be caught here.
  EXPECT_EQ(sent(164), 0u);
  frames.advance(0.3);
  ASSERT_TRUE(awaitSent(164, 1));
  const msg::get_bb_rank_send asked = lastSent<msg::get_bb_rank_send>(164);
  // The player's id from the fixture's session identity.
  EXPECT_EQ(asked.uid(), 7);
  serve(164, ranks(3));
  const auto& rows = rank->getRankList()->getItems();
  // Three entries are filled up to ten rows.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(labels(rows[0])[1], "P1");
  // A place nobody holds shows its number, an empty name and a damage of 0. The labels come in the
  // order place, name, caption, damage.
  EXPECT_EQ(labels(rows[3]), (std::vector<std::string>{"NO.4", "", CMsgTxt::getMsgTxt(1157), "0"}));
  // The sample table gives every place of the world boss a reward.
  EXPECT_GT(icons(rows[9]), 0);
}

TEST_F(Ranking, TwelveEntriesShowTwelveRowsInTheOrderReceived) {
  WBDRankLayer* rank = openRank(kWorld);
  frames.advance(0.3);
  msg::get_bb_rank_reply r = ranks(12);
  // Only the place is changed; the rank stays 1 and the entry stays first. The label NO.12 on the
  // first row therefore shows two things: it is read from pos, and the rows aren't sorted.
  r.mutable_rank_list(0)->set_pos(12);
  serve(164, r);
  const auto& rows = rank->getRankList()->getItems();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(labels(rows[0])[0], "NO.12");
}

// The boss has no rows in the reward table, so each lookup comes back empty and the row is built
// without icons.
TEST_F(Ranking, ABossWithoutRankRowsShowsNoIcons) {
  WBDRankLayer* rank = openRank(424242);
  frames.advance(0.3);
  serve(164, ranks(3));
  for (engine::ui::Widget* row : rank->getRankList()->getItems()) EXPECT_EQ(icons(row), 0);
}

TEST_F(Ranking, AnErrorLeavesItOpenAndEmpty) {
  WBDRankLayer* rank = openRank(kWorld);
  frames.advance(0.3);
  // The failed reply still carries three entries, so an empty list shows that the error is checked
  // before they are read, and that no empty places are filled in either.
  msg::get_bb_rank_reply failed = ranks(3);
  failed.mutable_reply()->set_err_no(3);
  serve(164, failed);
  EXPECT_EQ(rank->getParent(), scene);
  EXPECT_TRUE(rank->getRankList()->getItems().empty());
}

TEST_F(Ranking, AnOutsideTouchClosesItAndTheScreenBelowGetsNone) {
  WorldBossLayer* world = open();
  serve(160, worldInfo(3, 0));
  press(world, "rank_btn");
  frames.advance(0.3);
  ASSERT_NE(scene->getChildByName("WBDRankLayer"), nullptr);
  serve(164, ranks(3));
  // The same point closes the world-boss screen when that one is on top, so the screen would be
  // gone too if the ranking let the touch through.
  touch.tap(Vec2(2, 2));
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("WBDRankLayer"), nullptr);
  EXPECT_EQ(world->getParent(), scene) << "the touch went to the ranking only";
}

}  // namespace
