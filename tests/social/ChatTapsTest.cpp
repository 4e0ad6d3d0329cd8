// Taps in the chat panel's lists and on the buttons inside their items: a
// line opens the player pop-up menu (not for the player's own lines or uid
// 0), mails and legion notices fold and unfold per list and count as read,
// and each item button sends with the id and user data its item keeps.
#include <cstdlib>

#include "ChatKit.h"
#include "data/UIConfig.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "legion/CLegionSupportLayer.h"
#include "session/CTransitionLayer.h"
#include "social/CChatPopMenuLayer.h"
#include "social/CReadEmailConfig.h"
#include "widgets/ShareFunction.h"

namespace {

using namespace chatkit;

// Fixture that hands made-up buttons straight to the panel's selectEvent, so a case needs no list
// item and no touch. ChatListTaps below builds on it for the cases that go through real touches.
class ChatTaps : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    chat = panel();
  }
  // A button of that name, tag and user data, pressed as the item's would be.
  std::vector<testsupport::GameTestServer::Frame> pressed(const std::string& name, int tag, int data) {
    // The tag carries the item's id and the user int its extra data; together with the name they
    // are what tells one press from another here. The button hangs on the panel's background
    // during the press and is taken off again, so repeated presses leave no buttons behind.
    engine::ui::Button* b = engine::ui::Button::create();
    b->setName(name);
    b->setTag(tag);
    setUserInt(b, data);
    chat->getBackground()->addChild(b);
    // The frames are collected around the call alone, so what was sent before the press is not
    // counted.
    auto got = sentBy([&] { chat->selectEvent(b, TouchType::ENDED); });
    b->removeFromParent();
    return got;
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatTaps, EachItemButtonSendsWithItsIdAndData) {
  // The player's own legion, 501, differs from the 602 the buttons carry, so the answers below
  // show which of the two was sent.
  IPublicData::m_nLegion = 501;
  {
    const auto got = pressed("get_reward_btn", 31, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, 57);
    msg::recv_mail_item_send take;
    ASSERT_TRUE(take.ParseFromString(got[0].body));
    EXPECT_EQ(take.id(), 31);
  }
  struct Case {
    const char* name;
    int type, result, legion;
  };
  // All four buttons carry message id 44 and data 602. The type 8 answers ignore the data and send
  // the player's own legion 501, while the type 11 answers send the 602 of the button. The result
  // is 1 for the argee buttons and 0 for the refuse ones.
  const std::vector<Case> cases = {
      {"argee_btn", 8, 1, 501},
      {"refuse_btn", 8, 0, 501},
      {"invite_argee_btn", 11, 1, 602},
      {"invite_refuse_btn", 11, 0, 602},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = pressed(c.name, 44, 602);
    // Fatal on purpose: with nothing sent, got[0] would read past the end of an empty vector.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, 51);
    msg::send_msg_send answer;
    ASSERT_TRUE(answer.ParseFromString(got[0].body));
    EXPECT_EQ(answer.msg().id(), 44);
    EXPECT_EQ(answer.msg().type(), c.type);
    EXPECT_EQ(answer.msg().result(), c.result);
    EXPECT_EQ(answer.msg().legion_id(), c.legion);
  }
  // Here the user data is the value that travels, not the tag: tag 45 with data 2005 asks for
  // target 2005.
  const auto got = pressed("show_legion_info_btn", 45, 2005);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 79);
  msg::get_legion_info_send ask;
  ASSERT_TRUE(ask.ParseFromString(got[0].body));
  EXPECT_EQ(ask.target_uid(), 2005);
}

TEST_F(ChatTaps, PlayingBackARecordWithoutAPlayerLeavesThePanelShown) {
  // This case puts no record with id 99 in a report list, so there is nothing to play. Hiding the
  // panel before the record is found would leave the player with neither a battle nor a chat.
  pressed("play_back_btn", 99, 1);
  EXPECT_TRUE(chat->isVisible());
}

TEST_F(ChatTaps, RevengeUnderTheShieldAsksFirstThenPicksTheAttacker) {
  basekit::BasePeer* home = makeBase();
  ASSERT_NE(home, nullptr);
  armyOfHalfTheCapacity();
  msg::battle_report_info record;
  record.set_id(12);
  record.set_type(0);
  // The attacker's uid is the one that must come out in the pick: the button knows just the
  // record's id 12, and 3001 has to be looked up through it.
  record.mutable_info()->mutable_atk_user()->set_uid(3001);
  IPublicData::m_defend_report_list.push_back(record);
  // Any shield time left on the player's own base makes the button ask first; at 0, further down,
  // the same press sends straight away.
  home->m_nSheildCD = 600;
  // Counted beforehand so the check is for exactly one more dialog, whatever the scene already
  // holds.
  const size_t before = dialogs();
  EXPECT_TRUE(pressed("revenge_btn", 12, 0).empty()) << "nothing sent before the answer";
  ASSERT_EQ(dialogs(), before + 1);
  // While the question is open the panel keeps the record's id, not the attacker's uid. The ok
  // button carries neither.
  EXPECT_EQ(chat->getRevengeId(), 12);
  CTipsLayer* tip = nullptr;
  // The loop has no break, so of several tips layers the last among the scene's children is used.
  for (engine::Node* child : scene->getChildren())
    if (auto* t = dynamic_cast<CTipsLayer*>(child)) tip = t;
  ASSERT_NE(tip, nullptr);
  engine::Node* ok = find(tip, "ok_btn");
  ASSERT_NE(ok, nullptr);
  // The frames advance inside the collected block, so a send that follows the tap a little later
  // still counts.
  const auto got = sentBy([&] {
    touch.tapNode(ok);
    frames.advance(0.1);
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 44);
  msg::pick_enemy_uid_send pick;
  ASSERT_TRUE(pick.ParseFromString(got[0].body));
  EXPECT_EQ(pick.enemy_id(), 3001);
  EXPECT_EQ(pick.type(), 0);
  EXPECT_EQ(IPublicData::m_nBattleType, 3);
  // Without the shield it goes at once.
  home->m_nSheildCD = 0;
  const auto direct = pressed("revenge_btn", 12, 0);
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].cmd, 44);
}

TEST_F(ChatTaps, PlayingBackAKnownRecordHidesThePanelAsItsTransitionStarts) {
  msg::battle_report_info record;
  record.set_id(12);
  record.set_type(1);
  record.mutable_info()->mutable_atk_user()->set_uid(IPublicData::m_nUID);
  record.mutable_info()->mutable_def_user()->set_uid(3001);
  // The player is the attacker, so the record goes in the attack list with type 1, and the
  // button's data is 1 to match. The revenge case uses the defence list with type and data 0.
  IPublicData::m_attacek_report_list.push_back(record);
  // Without this check a transition left in the scene from before would satisfy the expectation
  // after the press.
  ASSERT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
  pressed("play_back_btn", 12, 1);
  EXPECT_NE(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION), nullptr);
  EXPECT_FALSE(chat->isVisible());
}

TEST_F(ChatTaps, ASupportPopUpHangsBelowAButtonInTheUpperHalfAndStandsAboveOneInTheLower) {
  // The pop-up's placements are the sample set's.
  UIConfig sample;
  ASSERT_TRUE(sample.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
  // Puts the global config pointer back on every way out, including the early return of a failed
  // ASSERT. It is declared after sample and so destroyed before it, which keeps the global from
  // pointing at a dead config.
  struct Back {
    UIConfig* before;
    ~Back() { m_pUIConfig = before; }
  } back{m_pUIConfig};
  m_pUIConfig = &sample;
  IPublicData::m_nLegion = 501;
  msg::msg_info request = Line(70, 5, "help");
  // The counts 2 and 5 come back as the pop-up's current and maximum, which shows that it was
  // filled from the kept message with the button's tag.
  request.set_num_cur(2);
  request.set_num_max(5);
  IPublicData::addMsg(request);
  const float half = engine::Director::getInstance()->getVisibleSize().height / 2;
  struct Case {
    float y;
    float expectedY;
    engine::Vec2 anchor;
  };
  // The middle itself counts as the upper half. With half at 320, a button at 320 gives a panel
  // hung by its top edge at 310, one at 420 gives 410, and one at 319 gives a panel standing on
  // its bottom edge at 329. The gap is 10 either way.
  const std::vector<Case> cases = {
      {half, half - 10, engine::Vec2(0, 1)},
      {half + 100, half + 90, engine::Vec2(0, 1)},
      {half - 1, half + 9, engine::Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    engine::ui::Button* b = engine::ui::Button::create();
    b->setName("supprot_btn");
    b->setTag(70);
    b->setPosition(engine::Vec2(200, c.y));
    scene->addChild(b);
    chat->selectEvent(b, TouchType::ENDED);
    auto* support = dynamic_cast<CLegionSupportLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT));
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->getMessageId(), 70);
    EXPECT_EQ(support->getCurrent(), 2);
    EXPECT_EQ(support->getMaximum(), 5);
    EXPECT_EQ(support->getPanel()->getAnchorPoint(), c.anchor);
    EXPECT_FLOAT_EQ(support->getPanel()->getPositionY(), c.expectedY);
    EXPECT_FLOAT_EQ(support->getPanel()->getPositionX(), 200);
    // The pop-up has to go before the next round, because the lookup by tag could otherwise return
    // this one and hide a placement that was never made.
    support->removeFromParent();
    b->removeFromParent();
  }
  // A request no longer kept opens nothing.
  IPublicData::m_legion_msg_list.clear();
  engine::ui::Button* b = engine::ui::Button::create();
  b->setName("supprot_btn");
  b->setTag(70);
  scene->addChild(b);
  chat->selectEvent(b, TouchType::ENDED);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT), nullptr);
}

// Taps in the lists themselves, through the touch dispatcher on the open
// panel.
class ChatListTaps : public ChatTaps {
 protected:
  void SetUp() override {
    ChatTaps::SetUp();
    // The base SetUp must come first, as it makes the panel. The ASSERT after the opening keeps a
    // case from running on a closed panel, since a fatal failure in SetUp skips the test body.
    open(chat);
    ASSERT_TRUE(chat->isOpen());
  }
  void TearDown() override {
    // The read flags live in a singleton that outlasts the case, so each id marked here is dropped
    // before the next one. The loop walks a copy because delMailData changes the set.
    CReadEmailConfig* flags = CReadEmailConfig::getInstance();
    const std::set<int> all = flags->ids();
    for (int id : all) flags->delMailData(id);
    ChatTaps::TearDown();
  }
  // Null when no menu is open, which is how the cases check that a tap opened nothing.
  CChatPopMenuLayer* menu() const { return dynamic_cast<CChatPopMenuLayer*>(scene->getChildByName("CChatPopMenuLayer")); }
  engine::ui::Widget* item(CHAT_TYPE_TAG tag, int id) {
    // Items are matched by tag, which holds the message or mail id, and the first match wins. A
    // missing list and an unknown id both give null.
    if (engine::ui::ListView* list = chat->getViewListByTag(tag))
      for (engine::ui::Widget* w : list->getItems())
        if (w->getTag() == id) return w;
    return nullptr;
  }
  // Taps the item of that id in its list and lets a frame pass.
  void tapItem(CHAT_TYPE_TAG tag, int id) {
    engine::ui::Widget* w = item(tag, id);
    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    ASSERT_NE(w, nullptr) << id;
    touch.tapNode(w);
    frames.step();
  }
  static msg::mail_info mail(int id, int type, bool gift = false) {
    msg::mail_info m;
    m.set_id(id);
    m.set_type(type);
    m.set_title("Mail " + std::to_string(id));
    m.set_content("Text of mail " + std::to_string(id));
    m.set_time(1);
    // A mail with a gift gets gold and a receive mark of 0, meaning not yet taken. Without one,
    // neither field is set at all.
    if (gift) {
      m.mutable_item()->set_gold(100);
      m.set_item_recv(0);
    }
    return m;
  }
  static float height(const char* key) {
    UIConfig::Placement p;
    // A function that returns a value can't use ASSERT, so a missing placement is recorded as a
    // failure and the height is still returned.
    EXPECT_TRUE(UIConfig::placement("chat", key, p)) << key;
    return p.size.height;
  }
  bool unfolded(engine::ui::Widget* w) const {
    // Both the mark and the height must agree. An item whose mark changed without its size, or the
    // reverse, is neither unfolded nor folded and fails both checks.
    return userInt(w) == 1 && w->getContentSize().height == height("chat_mail_item_unfold_layout");
  }
  bool folded(engine::ui::Widget* w) const {
    return userInt(w) == 0 && w->getContentSize().height == height("chat_mail_item_layout");
  }
  static std::string look(engine::ui::Widget* w) {
    auto* layout = dynamic_cast<engine::ui::Layout*>(w);
    return layout != nullptr ? layout->getBackGroundImageName() : "<none>";
  }
};

TEST_F(ChatListTaps, AnotherPlayersPublicLineOpensTheFullMenuAtTheLineTheOwnAndUidZeroNone) {
  chat->insertMsg(Line(1, 1, "mine", "Me", IPublicData::m_nUID));
  chat->insertMsg(Line(2, 1, "nobody's", "System", 0));
  msg::msg_info other = Line(3, 1, "theirs", "Scout", 7);
  other.set_legion_id(602);
  chat->insertMsg(other);
  tapItem(CHAT_PUBLIC_CHAT, 1);
  EXPECT_EQ(menu(), nullptr) << "the own line";
  tapItem(CHAT_PUBLIC_CHAT, 2);
  EXPECT_EQ(menu(), nullptr) << "uid 0";

  // The point: right of the line's middle by a draw of 0 to 9 from the
  // game's generator, half the line's height below its corner.
  engine::ui::Widget* line = item(CHAT_PUBLIC_CHAT, 3);
  ASSERT_NE(line, nullptr);
  // The line's position is relative to its parent, so the parent does the conversion. It is taken
  // before the tap, while nothing has moved the list.
  const engine::Vec2 corner = line->getParent()->convertToWorldSpace(line->getPosition());
  const engine::Size size = line->getContentSize();
  for (unsigned seed : {5u, 6u}) {
    SCOPED_TRACE(seed);
    // Seeding twice with the same value makes the game draw the number predicted here. That holds
    // as long as the panel's draw is the first call to rand after the second seeding; another call
    // in between would shift it.
    std::srand(seed);
    const int draw = std::rand() % 10;
    std::srand(seed);
    tapItem(CHAT_PUBLIC_CHAT, 3);
    CChatPopMenuLayer* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMode(), 1);
    EXPECT_EQ(m->getUid(), 7);
    EXPECT_EQ(m->getLegionId(), 602);
    const engine::Vec2 asked = m->getRequestedPosition();
    // With a corner at (100, 500), a line of 400 by 80 and a draw of 7, the menu is asked for at
    // (307, 460).
    EXPECT_FLOAT_EQ(asked.x, corner.x + size.width / 2 + static_cast<float>(draw));
    EXPECT_FLOAT_EQ(asked.y, corner.y - size.height / 2);
    // An open menu blocks a second one, so it must go before the next seed is tried.
    m->removeFromParent();
  }
}

TEST_F(ChatListTaps, ALegionLineOpensTheShortMenuUnlessTheTouchEndsOnItsButton) {
  IPublicData::m_nLegion = 501;
  press(chat, "legion_chat_btn");
  ASSERT_EQ(chat->getShowList(), CHAT_LEGION_CHAT);
  msg::msg_info mine = Line(11, 2, "mine", "Me", IPublicData::m_nUID);
  msg::msg_info theirs = Line(12, 2, "theirs", "Bulwark", 2002);
  theirs.set_legion_id(501);
  for (const msg::msg_info& m : {mine, theirs}) {
    // The legion lines go into the kept messages as well as the panel.
    IPublicData::addMsg(m);
    chat->insertMsg(m);
  }
  tapItem(CHAT_LEGION_CHAT, 11);
  EXPECT_EQ(menu(), nullptr) << "the own line";
  tapItem(CHAT_LEGION_CHAT, 12);
  CChatPopMenuLayer* m = menu();
  ASSERT_NE(m, nullptr);
  // Mode 2 is the short menu; the public line above opened mode 1.
  EXPECT_EQ(m->getMode(), 2);
  EXPECT_EQ(m->getUid(), 2002);
  EXPECT_EQ(m->getLegionId(), 501);
  // The line's selection ending again while the menu is open (a touch that
  // also ends on the line below the menu) stacks no second one.
  chat->selectItemEvent(chat->getViewListByTag(CHAT_LEGION_CHAT), engine::ui::ListView::EventType::ON_SELECTED_ITEM_END);
  size_t menus = 0;
  // Each comparison adds 0 or 1, so this counts the menus by name.
  for (engine::Node* child : scene->getChildren()) menus += child->getName() == "CChatPopMenuLayer";
  EXPECT_EQ(menus, 1u);
  frames.advance(0.1);
  // The menu is removed if it is still there, so the null check at the end speaks for the button's
  // touch alone.
  if (CChatPopMenuLayer* left = menu()) left->removeFromParent();
  // A touch that ends on the row's own button leaves the menu to it.
  engine::ui::Widget* row = item(CHAT_LEGION_CHAT, 12);
  auto* answer = engine::ui::Button::create("tyan_hs_btn.png", "", "", engine::ui::Widget::TextureResType::PLIST);
  answer->setName("argee_btn");
  // The button must stop following its picture's size before the fixed 80 by 40 is set, or that
  // size would not hold.
  answer->ignoreContentAdaptWithSize(false);
  answer->setContentSize(engine::Size(80, 40));
  answer->setPosition(engine::Vec2(row->getContentSize().width - 60, row->getContentSize().height / 2));
  row->addChild(answer);
  touch.tapNode(answer);
  frames.step();
  EXPECT_EQ(menu(), nullptr);
}

TEST_F(ChatListTaps, MailsFoldAndUnfoldOnePerListAndTheJumpFollowsTheTappedRow) {
  IPublicData::m_nLegion = 501;
  // Each insert goes to the front, so the ids end up ascending from the top: 21 is row 0, 22 is
  // row 1 and 30 is row 9. A mail's row is its id minus 21.
  for (int id = 30; id >= 21; --id) chat->insertEmail(mail(id, 1), 0);
  chat->insertLegionNotices(mail(41, 2), 0);
  chat->insertLegionNotices(mail(42, 2), 1);
  press(chat, "mail_btn");
  ASSERT_EQ(chat->getShowList(), CHAT_MAIL_LIST);
  engine::ui::Widget* a = item(CHAT_MAIL_LIST, 21);
  engine::ui::Widget* b = item(CHAT_MAIL_LIST, 22);
  ASSERT_TRUE(folded(a));
  EXPECT_EQ(look(a), "lt_yj_wd_bg.png") << "unread";
  tapItem(CHAT_MAIL_LIST, 21);
  EXPECT_TRUE(unfolded(a));
  EXPECT_EQ(chat->getMailOpenIndex(), 0);
  tapItem(CHAT_MAIL_LIST, 22);
  EXPECT_TRUE(folded(a)) << "B folds A";
  EXPECT_TRUE(unfolded(b));
  EXPECT_EQ(look(a), "lt_yj_yd_bg.png");
  tapItem(CHAT_MAIL_LIST, 22);
  EXPECT_TRUE(folded(b)) << "B again folds B";
  // The index stays at 1 after the folding, so it names the last tapped row and does not prove
  // that a row is unfolded. The item's own user int tells that.
  EXPECT_EQ(chat->getMailOpenIndex(), 1) << "kept once folded";

  // The legion notices keep their own unfolded item.
  tapItem(CHAT_MAIL_LIST, 22);
  ASSERT_TRUE(unfolded(b));
  press(chat, "legion_chat_btn");
  press(chat, "top_btn_r");
  ASSERT_EQ(chat->getShowList(), CHAT_LEGION_NOTICE);
  tapItem(CHAT_LEGION_NOTICE, 42);
  EXPECT_TRUE(unfolded(item(CHAT_LEGION_NOTICE, 42)));
  EXPECT_EQ(chat->getNoticeOpenIndex(), 1);
  // Both indexes happen to be 1, so the numbers alone would not tell two states from a shared one.
  // The mail that is still unfolded does.
  EXPECT_EQ(chat->getMailOpenIndex(), 1);
  EXPECT_TRUE(unfolded(b)) << "the mail list's item stays open";
  EXPECT_TRUE(CReadEmailConfig::getInstance()->findMailData(42)) << "a notice counts as read too";

  // The jump: row 5 of 10 goes to 50 % of the list's height, not to the top.
  press(chat, "mail_btn");
  engine::ui::ListView* list = chat->getViewListByTag(CHAT_MAIL_LIST);
  tapItem(CHAT_MAIL_LIST, 22);  // folded again, the list as it was
  // Both positions are measured with each mail folded. They must differ, or the comparison after
  // the tap would hold even without a jump.
  list->jumpToTop();
  const engine::Vec2 top = list->getInnerContainer()->getPosition();
  list->jumpToPercentVertical(50.f);
  const engine::Vec2 half = list->getInnerContainer()->getPosition();
  ASSERT_NE(top, half) << "the fixture's list must scroll";
  list->jumpToTop();
  tapItem(CHAT_MAIL_LIST, 26);
  ASSERT_TRUE(unfolded(item(CHAT_MAIL_LIST, 26)));
  // The unfolded mail makes the content taller, so 50 % now lies elsewhere than in the earlier
  // measurement. The list is therefore sent to 50 % once more and the tap's result is compared
  // with that.
  const engine::Vec2 after = list->getInnerContainer()->getPosition();
  list->jumpToPercentVertical(50.f);
  EXPECT_EQ(after, list->getInnerContainer()->getPosition());
  EXPECT_NE(after.y, top.y);
}

TEST_F(ChatListTaps, ATapOnTheAttachmentTakesItAndLeavesTheMailFolded) {
  chat->insertEmail(mail(21, 1, true), 0);
  press(chat, "mail_btn");
  engine::ui::Widget* a = item(CHAT_MAIL_LIST, 21);
  engine::Node* reward = a->getChildByName("get_reward_btn");
  ASSERT_NE(reward, nullptr);
  const auto got = sentBy([&] {
    touch.tapNode(reward);
    frames.step();
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 57);
  // The button's touch must not reach the mail as well: the mail neither unfolds nor counts as
  // read.
  EXPECT_TRUE(folded(a));
  EXPECT_FALSE(CReadEmailConfig::getInstance()->findMailData(21));
  // Elsewhere on the same mail it unfolds.
  touch.tap(a->convertToWorldSpace(engine::Vec2(20, a->getContentSize().height / 2)));
  frames.step();
  EXPECT_TRUE(unfolded(a));
}

TEST_F(ChatListTaps, TheFirstTapMarksAMailReadAndTheClosingSlideSavesIt) {
  chat->insertEmail(mail(21, 1), 0);
  chat->insertEmail(mail(23, 1), 1);
  press(chat, "mail_btn");
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
  tapItem(CHAT_MAIL_LIST, 23);
  // The flag is in the set as soon as the mail is tapped; the file follows when the panel closes.
  EXPECT_TRUE(CReadEmailConfig::getInstance()->findMailData(23));
  EXPECT_TRUE(chat->hasUnsavedReadFlags());
  EXPECT_EQ(look(item(CHAT_MAIL_LIST, 23)), "lt_yj_yd_bg.png");
  EXPECT_EQ(look(item(CHAT_MAIL_LIST, 21)), "lt_yj_wd_bg.png");
  EXPECT_FALSE(env.writable().exists("mail_read_flag.config")) << "nothing written before the close";
  // A failed save at the close keeps the mark for the next one.
  env.writable().write("not_a_folder", "x");
  engine::FileUtils::getInstance()->setWritablePath(env.writable().file("not_a_folder/"));
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  ASSERT_FALSE(chat->isOpen());
  EXPECT_TRUE(chat->hasUnsavedReadFlags());
  engine::FileUtils::getInstance()->setWritablePath(env.writable().path());
  // Saving is tied to closing, so the panel has to be opened again before a second attempt can
  // happen.
  open(chat);
  touch.tapNode(chat->getToggle());
  frames.advance(0.3);
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
  const std::string bytes = env.writable().read("mail_read_flag.config");
  // The count 1 and then the id 23 (0x17), each as four bytes with the lowest first. The length 8
  // is given because the literal holds zero bytes that would otherwise end it.
  EXPECT_EQ(bytes, std::string("\x01\0\0\0\x17\0\0\0", 8));
  // A mail already read asks for no save.
  open(chat);
  tapItem(CHAT_MAIL_LIST, 23);
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
}

}  // namespace
