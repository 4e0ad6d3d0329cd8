// The notice mail (its length rule, the empty text, the mail that goes to
// the server and the screen that goes with it), the legion log (its
// request, rows and ages), the troop support pop-up (its grid, the unit a
// touch sends, pushes and replies of its request, opened from the chat
// panel) and the legion page's buttons pressed twice.
#include <array>

#include "LegionKit.h"
#include "data/CCorpsData.h"
#include "data/UIConfig.h"
#include "engine/core/Clock.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/Layout.h"
#include "legion/CLegionSupportLayer.h"
#include "legion/LegionDailyRecordLayer.h"
#include "legion/LegionEmailLayer.h"
#include "social/CChatLayer.h"
#include "social/ChatMsgType.h"
#include "support/LogCapture.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {

using namespace legionkit;

class LegionMail : public LegionTest {
 protected:
  LegionMail() { ownLegion(501, 3); }
  // Runs 0.3 s of frames after the screen is made, so tests do not touch it in the first moments
  // of its open action. A null screen is recorded as a failure here but still returned, so callers
  // assert on it again before use.
  LegionEmailLayer* open() {
    auto* mail = LegionEmailLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSENDMSG);
    EXPECT_NE(mail, nullptr);
    frames.advance(0.3f);
    return mail;
  }
  // Whatever the IME dispatcher has attached, or null when no field holds the keyboard. Tests
  // compare it with the mail's own field to learn whether a touch opened the keyboard.
  static engine::ui::IMEDelegate* keyboard() { return engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate(); }
  // The field holding `text`, typed in one piece as a paste.
  void typeInto(LegionEmailLayer* mail, const std::string& text) {
    // The tap has to be followed by a frame: it attaches the field to the dispatcher, and text
    // typed before that would reach no field.
    touch.tapNode(mail->getInputArea());
    frames.step();
    testsupport::typeText(text);
  }
};

TEST_F(LegionMail, SixtyCharactersGoInTheSixtyFirstIsRefusedAndAPastePassingSixtyIsRefusedWhole) {
  LegionEmailLayer* mail = open();
  ASSERT_NE(mail, nullptr);
  touch.tapNode(mail->getInputArea());
  frames.step();
  ASSERT_EQ(keyboard(), mail->getTextField());
  // 59 letters and one two-byte character make 61 bytes but 60 characters, so a limit that counted
  // bytes would already fail here.
  testsupport::typeChars(std::string(59, 'a') + "\xC3\xA9");  // the sixtieth of two bytes
  EXPECT_EQ(mail->getTextField()->getCharCount(), 60);
  testsupport::typeChars("b");
  EXPECT_EQ(mail->getTextField()->getCharCount(), 60) << "the 61st is refused";

  LegionEmailLayer* second = nullptr;
  mail->removeFromParent();
  second = open();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getTextField()->getString(), "") << "a new screen starts empty";
  // 55 characters are in place and a paste of ten would make 65, past 60, so the field stays at
  // 55. The next paste is 15 bytes but five characters, which fills the field to exactly 60.
  typeInto(second, std::string(55, 'x'));
  testsupport::typeText("0123456789");
  EXPECT_EQ(second->getTextField()->getString(), std::string(55, 'x')) << "refused whole, not cut";
  // Multi-byte characters count one each: five of three and four bytes fit.
  testsupport::typeText("\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9");
  EXPECT_EQ(second->getTextField()->getCharCount(), 60);
}

TEST_F(LegionMail, OnlyATouchOnTheInputAreaOpensTheKeyboard) {
  LegionEmailLayer* mail = open();
  ASSERT_NE(mail, nullptr);
  // The tap takes world coordinates, so the point is given in the root's own space, centred and at
  // the scaled height of the hint, and then converted. It lies outside the input area.
  touch.tap(mail->getRoot()->convertToWorldSpace(Vec2(mail->getRoot()->getContentSize().width / 2, uiScaled(599))));
  frames.step();
  EXPECT_EQ(keyboard(), nullptr) << "the hint";
  touch.tapNode(mail->getTextField());
  frames.step();
  EXPECT_EQ(keyboard(), mail->getTextField()) << "the field lies inside the input area";
  // The tap above left the field attached. Without this detach the BEGAN check below would find
  // the keyboard open whatever the handler did.
  engine::ui::IMEDispatcher::getInstance()->detach(mail->getTextField());
  mail->touchTextAreaEvent(mail->getInputArea(), TouchType::BEGAN);
  EXPECT_EQ(keyboard(), nullptr) << "only the ended touch";
}

TEST_F(LegionMail, AnEmptyTextShowsPrompt774AndSendsNothing) {
  LegionEmailLayer* mail = open();
  ASSERT_NE(mail, nullptr);
  // The handler is called directly with an ended touch, while the field has never been typed into.
  // As a successful send takes the screen away by the next frame, the frame stepped below is what
  // proves that this one stays.
  mail->sendEmail(widget(mail->getRoot(), "send_btn"), TouchType::ENDED);
  EXPECT_TRUE(promptShown(774));
  EXPECT_TRUE(requests<msg::send_legion_notice_send>(75).empty());
  frames.step();
  EXPECT_NE(mail->getParent(), nullptr) << "the screen stays";
}

TEST_F(LegionMail, TheTextGoesAsTypedAndTheScreenIsGoneTheNextFrameASecondTapSendsNothing) {
  LegionEmailLayer* mail = open();
  ASSERT_NE(mail, nullptr);
  // The screen leaves the scene during this test. The extra reference keeps the object alive so
  // that its parent can still be asked for afterwards.
  auto held = engine::hold(mail);
  typeInto(mail, "  Muster at dawn  ");
  auto* send = widget(mail->getRoot(), "send_btn");
  // Both calls fall in the same frame, before the screen is gone, so removal alone cannot stop the
  // second. The screen itself has to remember that it has sent, or the legion would get the notice
  // twice.
  mail->sendEmail(send, TouchType::ENDED);
  mail->sendEmail(send, TouchType::ENDED);
  const auto sent = requests<msg::send_legion_notice_send>(75);
  ASSERT_EQ(sent.size(), 1u);
  // The spaces at both ends must survive: the text is sent untrimmed.
  EXPECT_EQ(sent[0].content(), "  Muster at dawn  ");
  EXPECT_EQ(sent[0].legion_id(), 501);
  EXPECT_EQ(sent[0].uid(), kPlayer);
  frames.step();
  EXPECT_EQ(mail->getParent(), nullptr);
  EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSENDMSG), nullptr);
}

class LegionLog : public LegionTest {
 protected:
  LegionLog() { ownLegion(501, 1); }
  // Builds a successful log reply from pairs of text and time in seconds. The order of the pairs
  // is the order of the entries, and the time is narrowed to the 32 bits of the message field.
  static msg::get_legion_log_reply Log(const std::vector<std::pair<std::string, int64_t>>& entries) {
    msg::get_legion_log_reply r;
    r.mutable_reply()->set_err_no(0);
    for (const auto& e : entries) {
      auto* entry = r.add_log_list();
      entry->set_log_list(e.first);
      entry->set_time(static_cast<int32_t>(e.second));
    }
    return r;
  }
  // The row's text lines in child order. The label named "age" is left out, so an entry without
  // any text gives an empty vector even though its age is shown.
  static std::vector<std::string> lines(engine::ui::Widget* row) {
    std::vector<std::string> out;
    for (engine::Node* child : row->getChildren())
      if (auto* t = dynamic_cast<engine::ui::Text*>(child); t != nullptr && t->getName() != "age")
        out.push_back(t->getString());
    return out;
  }
  static std::string age(engine::ui::Widget* row) { return text(row, "age"); }
};

TEST_F(LegionLog, OpeningAsksForTheLogAndShowsNoneOfAnOlderReply) {
  // The stored reply is static data that outlives a screen. A log filled from it at once would
  // show "older" until its own reply came, so the list must be empty after opening.
  IPublicData::m_legion_log_info = Log({{"older", wallSeconds}});
  auto* log = LegionDailyRecordLayer::createWithType(LegionBaseLayer::TYPE_LEGIONDAILYRECORD);
  ASSERT_NE(log, nullptr);
  const auto sent = requests<msg::get_legion_log_send>(76);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 501);
  EXPECT_TRUE(log->getLogList()->getItems().empty());
}

TEST_F(LegionLog, RowsAreFiftyALinePlusTwentyInTheRepliesOrderAndALaterReplyRebuilds) {
  auto* log = LegionDailyRecordLayer::createWithType(LegionBaseLayer::TYPE_LEGIONDAILYRECORD);
  ASSERT_NE(log, nullptr);
  // "a\n\nb" splits into two lines with the blank one dropped, so its row is 2 * 50 + 20 = 120
  // high. The empty text and the two bare line breaks leave no line, which gives 20. 7260 s are
  // two hours and one minute.
  ASSERT_TRUE(serve(76, Log({{"a\n\nb", wallSeconds - 30}, {"", wallSeconds}, {"\n\n", wallSeconds},
                             {"one", wallSeconds - 7260}})));
  const auto& rows = log->getLogList()->getItems();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(lines(rows[0]), (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(rows[0]->getContentSize().height, 120);
  EXPECT_FLOAT_EQ(rows[1]->getContentSize().height, 20);
  EXPECT_TRUE(lines(rows[1]).empty());
  EXPECT_FLOAT_EQ(rows[2]->getContentSize().height, 20);
  EXPECT_EQ(lines(rows[3]), (std::vector<std::string>{"one"}));
  EXPECT_EQ(age(rows[3]), "2" + msgTxt(702) + "1" + msgTxt(703) + msgTxt(704));

  // A second reply replaces the rows. If they were appended, the list would now hold five.
  ASSERT_TRUE(serve(76, Log({{"later", wallSeconds}})));
  ASSERT_EQ(log->getLogList()->getItems().size(), 1u);
  EXPECT_EQ(lines(log->getLogList()->getItems()[0]), (std::vector<std::string>{"later"}));
}

// 59 s is no full minute and -600 s lies in the future; both are raised to one minute. Units of
// zero are left out, as for 3600 and 86400. 90061 s is one day, one hour, one minute and one
// second, and reads as day and hour: minutes are dropped once days are shown.
TEST_F(LegionLog, AgesReadInMinutesHoursAndDaysWithAtLeastOneMinute) {
  const std::string min = msgTxt(703), hour = msgTxt(702), day = msgTxt(701), ago = msgTxt(704);
  const struct {
    int64_t elapsed;
    std::string text;
  } cases[] = {
      {59, "1" + min + ago},          {-600, "1" + min + ago},
      {3600, "1" + hour + ago},       {7260, "2" + hour + "1" + min + ago},
      {90061, "1" + day + "1" + hour + ago}, {86400, "1" + day + ago},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LegionDailyRecordLayer::getFormatTime(wallSeconds - c.elapsed), c.text) << c.elapsed;
  // A time past what a 32-bit difference holds still reads as days.
  EXPECT_EQ(LegionDailyRecordLayer::getFormatTime(INT32_MIN).find(day) != std::string::npos, true);
}

// The support pop-up on the sample troop table: population 1, 2, 3 and 4
// of kinds 20001 to 20004.
class LegionSupport : public LegionTest {
 protected:
  // A fresh troop table replaces one left in the scene. Each army entry is kind, level and units,
  // and its place in the list becomes the tag of its cell: 20001 is cell 0, 20002 with no units is
  // cell 1, 20004 is cell 2.
  LegionSupport() {
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
    army({{20001, 1, 5}, {20002, 1, 0}, {20004, 1, 5}});
  }
  // Creation and data are two steps: create builds the grid from the army, and initData then gives
  // the request's id, its present progress and its maximum, both counted in population rather than
  // units.
  CLegionSupportLayer* open(int id, int cur, int max) {
    CLegionSupportLayer* support = CLegionSupportLayer::create();
    EXPECT_NE(support, nullptr);
    if (support != nullptr) support->initData(id, cur, max);
    return support;
  }
  static engine::Node* cell(CLegionSupportLayer* s, int tag) { return s->getTroopsNode()->getChildByTag(tag); }
  // Null for a cell that does not exist as well as for one that holds no troop, so a test can use
  // it to check that a slot is empty.
  static CNodeButton* button(CLegionSupportLayer* s, int tag) {
    engine::Node* c = cell(s, tag);
    return c != nullptr ? dynamic_cast<CNodeButton*>(c->getChildByName("item_btn")) : nullptr;
  }
  // A missing parent or label gives a text that matches no expected value, so the comparison fails
  // with a readable message instead of a null access.
  static std::string label(engine::Node* parent, const char* name) {
    auto* l = parent != nullptr ? dynamic_cast<engine::Label*>(parent->getChildByName(name)) : nullptr;
    return l != nullptr ? l->getString() : "<no label>";
  }
  static std::string sentText(int n) { return ShareFunction::formatInt(msgTxt(786), n); }
  void push(int id, int cur, int max) {
    msg::push_msg_send p;
    p.mutable_msg()->set_id(id);
    p.mutable_msg()->set_type(CHAT_MSG_SUPPORT_REQUEST);
    p.mutable_msg()->set_time(0);
    p.mutable_msg()->set_num_cur(cur);
    p.mutable_msg()->set_num_max(max);
    ASSERT_TRUE(serve(52, p));
  }
  // The player touches the troop of cell `tag`: one unit goes (73).
  void touchTroop(CLegionSupportLayer* s, int tag) {
    // Counts the requests before and after, so it also works when a test touches several times.
    // Call it before reply(): the pop-up drops an answer for which it has no touch waiting.
    CNodeButton* b = button(s, tag);
    ASSERT_NE(b, nullptr);
    const size_t before = sent(73).size();
    press(s, b);
    ASSERT_EQ(requests<msg::send_support_send>(73).size(), before + 1);
  }
  void reply(int troop, int units, int err = 0) {
    msg::send_support_send_reply r;
    r.mutable_reply()->set_err_no(err);
    r.set_troop_id(troop);
    r.set_subnum(units);
    ASSERT_TRUE(serve(73, r));
  }
};

TEST_F(LegionSupport, ATroopWithoutUnitsLeavesItsCellNodeAndTheNextTakesItsPlace) {
  CLegionSupportLayer* s = open(9, 0, 20);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTag(), 1013);
  EXPECT_EQ(s->getLocalZOrder(), 1013);
  EXPECT_EQ(s->getParent(), scene);
  const engine::Size size = s->getTroopsNode()->getContentSize();
  // Three nodes for the army's entries and eight empty slots. The troop without units keeps a
  // childless node, tag 1, but uses up no position.
  ASSERT_EQ(s->getTroopsNode()->getChildrenCount(), 11u);
  EXPECT_EQ(userInt(cell(s, 0)), 20001);
  EXPECT_EQ(cell(s, 0)->getPosition(), CLegionSupportLayer::getNodePos(0, size));
  EXPECT_EQ(cell(s, 1)->getChildrenCount(), 0u) << "the empty troop's node";
  EXPECT_EQ(cell(s, 1)->getPosition(), CLegionSupportLayer::getNodePos(1, size));
  EXPECT_EQ(userInt(cell(s, 2)), 20004);
  // Cell 2 sits at position 1, the same as the childless cell 1. From here on a cell's position is
  // its tag minus one, so code that works out a position from a tag would be off by one after an
  // empty troop.
  EXPECT_EQ(cell(s, 2)->getPosition(), CLegionSupportLayer::getNodePos(1, size));
  // The kind is kept as the button's tag and as the cell's user int; the button's own user int is
  // the count of units left.
  EXPECT_EQ(button(s, 2)->getTag(), 20004);
  EXPECT_EQ(userInt(button(s, 2)), 5);
  EXPECT_EQ(label(button(s, 2), "num_lab"), "5");
  EXPECT_EQ(label(cell(s, 2), "out_num_lab"), sentText(0));
  for (int tag = 3; tag <= 10; ++tag) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(button(s, tag), nullptr);
    EXPECT_EQ(cell(s, tag)->getChildrenCount(), 1u) << "an empty slot";
    EXPECT_EQ(cell(s, tag)->getPosition(), CLegionSupportLayer::getNodePos(tag - 1, size));
  }
  // Five columns, two rows. 851 / 5 is 170.2 and is cut to 170, so position 7, the third of the
  // lower row, is at x = 2 * 170 = 340, y = 0. Position 4 ends the upper row at x = 680, y = 300 /
  // 2 = 150.
  EXPECT_EQ(CLegionSupportLayer::getNodePos(7, engine::Size(851, 300)), Vec2(340, 0));
  EXPECT_EQ(CLegionSupportLayer::getNodePos(4, engine::Size(851, 300)), Vec2(680, 150));
}

TEST_F(LegionSupport, ATouchSendsOneUnitOfTheTroopAndNoneWhileTheRequestIsFull) {
  CLegionSupportLayer* s = open(9, 10, 20);
  ASSERT_NE(s, nullptr);
  press(s, button(s, 2));
  auto sent = requests<msg::send_support_send>(73);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id(), 9);
  ASSERT_EQ(sent[0].troops_size(), 1);
  EXPECT_EQ(sent[0].troops(0).id(), 20004);
  EXPECT_EQ(sent[0].troops(0).lv(), 1);
  EXPECT_EQ(sent[0].troops(0).num(), 1);
  EXPECT_EQ(label(button(s, 2), "num_lab"), "5") << "nothing changes until the reply";
  // The same pop-up is given a full request, 20 of 20. The total of requests stays at one, so even
  // the troop of population 1 is not sent.
  s->initData(9, 20, 20);
  press(s, button(s, 0));
  EXPECT_EQ(requests<msg::send_support_send>(73).size(), 1u);
}

TEST_F(LegionSupport, APushOfTheRequestGreysWhatNoLongerFitsAnotherRequestsChangesNothing) {
  CLegionSupportLayer* s = open(9, 10, 20);
  ASSERT_NE(s, nullptr);
  push(9, 10, 20);
  EXPECT_TRUE(button(s, 2)->isEnabled()) << "population 4 of 10 left";
  // Request 8 would leave room for 1 and grey the troop of population 4 if its numbers were taken.
  // The id has to be compared before anything is changed.
  push(8, 19, 20);
  EXPECT_EQ(s->getCurrent(), 10);
  EXPECT_TRUE(button(s, 2)->isEnabled());
  push(9, 17, 20);
  EXPECT_EQ(s->getCurrent(), 17);
  EXPECT_FALSE(button(s, 2)->isEnabled()) << "4 > 3";
  EXPECT_TRUE(button(s, 0)->isEnabled()) << "1 fits";
  // Greying works one way: although 20 places are free again, the button that was disabled at 17
  // stays disabled.
  push(9, 0, 20);
  EXPECT_FALSE(button(s, 2)->isEnabled()) << "disabled for good";
}

TEST_F(LegionSupport, AReplyLowersTheArmyAndTheCellAndRaisesTheProgressByPopulation) {
  IPublicData::m_nCurTroops = 30;
  CLegionSupportLayer* s = open(9, 2, 40);
  ASSERT_NE(s, nullptr);
  touchTroop(s, 2);
  // One unit of population 4: units go from 5 to 4, the player's troop total from 30 to 26 and the
  // request from 2 to 6. The first is counted in units, the other two in population.
  reply(20004, 1);
  EXPECT_EQ(label(button(s, 2), "num_lab"), "4");
  EXPECT_EQ(userInt(button(s, 2)), 4);
  EXPECT_EQ(label(cell(s, 2), "out_num_lab"), sentText(1));
  EXPECT_EQ(IPublicData::getTroopInfo(20004).num(), 4);
  EXPECT_EQ(IPublicData::m_nCurTroops, 26);
  EXPECT_EQ(s->getCurrent(), 6) << "one unit of population 4";
  touchTroop(s, 0);
  // The reply names nine units while the army holds five. The count stops at zero, but the sent
  // text and the progress follow the reply: 9 sent, and 6 + 9 * 1 = 15.
  reply(20001, 9);
  EXPECT_EQ(label(button(s, 0), "num_lab"), "0");
  EXPECT_EQ(label(cell(s, 0), "out_num_lab"), sentText(9));
  EXPECT_FALSE(button(s, 0)->isEnabled()) << "none left";
  EXPECT_EQ(IPublicData::getTroopInfo(20001).num(), 0);
  EXPECT_EQ(s->getCurrent(), 15);
  // A failed reply changes no count.
  touchTroop(s, 2);
  // The touch before it matters: without a request waiting the reply would be dropped as a stray
  // one, and the error number would not be what kept the counts unchanged.
  reply(20004, 1, 7);
  EXPECT_EQ(label(button(s, 2), "num_lab"), "4");
  EXPECT_EQ(s->getCurrent(), 15);
}

TEST_F(LegionSupport, ThreeUnitsOfPopulationFourFromTenTroopsLeaveNone) {
  IPublicData::m_nCurTroops = 10;
  CLegionSupportLayer* s = open(9, 0, 40);
  ASSERT_NE(s, nullptr);
  touchTroop(s, 2);
  // Three units of population 4 are 12, more than the 10 troops the player has. The total stops at
  // 0 instead of going to -2, while the progress still rises by the full 12.
  reply(20004, 3);
  EXPECT_EQ(IPublicData::m_nCurTroops, 0);
  EXPECT_EQ(s->getCurrent(), 12);
  EXPECT_EQ(label(button(s, 2), "num_lab"), "2");
}

// Only the answer to a touch of the pop-up's own takes troops: a stray one
// takes none, a second copy of one answer none again.
TEST_F(LegionSupport, OnlyTheAnswerToItsOwnTouchTakesTroops) {
  struct Case {
    const char* name;
    int touches;  // on the troop 20004 of cell 2, before its answer comes twice
    int unitsAfter, troopsAfter, progressAfter;
    size_t ignored;  // answers dropped with their line
  };
  const Case cases[] = {
      {"no touch: neither copy takes any", 0, 5, 30, 2, 2},
      {"one touch: the first copy takes one unit, the second none", 1, 4, 26, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The army and the troop total are static and changed by the case before, so each case sets
    // them again and opens a pop-up of its own.
    army({{20001, 1, 5}, {20002, 1, 0}, {20004, 1, 5}});
    IPublicData::m_nCurTroops = 30;
    CLegionSupportLayer* s = open(9, 2, 40);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < c.touches; ++i) touchTroop(s, 2);
    // Capturing starts after the touches, so the count covers just the two replies: both are
    // dropped without a touch, only the copy after one touch.
    testsupport::LogCapture log;
    reply(20004, 1);
    reply(20004, 1);
    EXPECT_EQ(IPublicData::getTroopInfo(20004).num(), c.unitsAfter);
    EXPECT_EQ(IPublicData::m_nCurTroops, c.troopsAfter);
    EXPECT_EQ(s->getCurrent(), c.progressAfter);
    EXPECT_EQ(label(button(s, 2), "num_lab"), std::to_string(c.unitsAfter));
    EXPECT_EQ(label(cell(s, 2), "out_num_lab"), sentText(5 - c.unitsAfter));
    EXPECT_EQ(log.count("CLegionSupportLayer: reply 73 with no request waiting, ignored"), c.ignored);
    s->removeFromParent();
    frames.step();
  }
}

TEST_F(LegionSupport, ALongSentTextShowsWholeNotCutInsideACharacter) {
  std::string table = engine::FileUtils::getInstance()->getStringFromFile("config/msg_txt.xml");
  const std::string from = "<txt id=\"786\">Sent %d</txt>";
  const size_t at = table.find(from);
  ASSERT_NE(at, std::string::npos);
  // Eleven characters of three bytes each before the number: 33 bytes.
  std::string sent;
  for (int i = 0; i < 11; ++i) sent += "\xE5\xB7\xB2";
  // Each of these characters takes three bytes, so a text cut at a byte count that is no multiple
  // of three ends in half a character. The changed table goes to the writable folder, and the text
  // node is made anew to read it.
  table.replace(at, from.size(), "<txt id=\"786\">" + sent + "%d</txt>");
  env.writable().write("config/msg_txt.xml", table);
  if (engine::Node* old = scene->getChildByTag(3)) old->removeFromParent();
  if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
  // Makes sure the new table was really loaded; with the old text the checks below would say
  // nothing about long ones.
  ASSERT_EQ(msgTxt(786), sent + "%d");
  CLegionSupportLayer* s = open(9, 0, 40);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(label(cell(s, 0), "out_num_lab"), sent + "0");
  touchTroop(s, 0);
  reply(20001, 12);
  EXPECT_EQ(label(cell(s, 0), "out_num_lab"), sent + "12");
}

TEST_F(LegionSupport, TheCloseButtonAndATouchOutsideThePanelCloseIt) {
  CLegionSupportLayer* s = open(9, 0, 40);
  ASSERT_NE(s, nullptr);
  // The panel's upper left corner is put at (100, 600), which leaves (5, 5) outside it for the
  // second tap.
  s->setPos(Vec2(100, 600), Vec2(0, 1));
  auto held = engine::hold(s);
  touch.tapNode(s->getPanel());
  frames.step();
  EXPECT_NE(s->getParent(), nullptr) << "inside";
  touch.tap(Vec2(5, 5));
  frames.step();
  EXPECT_EQ(s->getParent(), nullptr);
  CLegionSupportLayer* again = open(9, 0, 40);
  ASSERT_NE(again, nullptr);
  auto heldAgain = engine::hold(again);
  press(again, again->getPanel()->getChildByName("clost_btn"));
  frames.step();
  EXPECT_EQ(again->getParent(), nullptr);
}

TEST_F(LegionSupport, AMissingChatItemRefusesThePopupAndAMissingCellItemStopsTheGrid) {
  const std::string full = engine::FileUtils::getInstance()->getStringFromFile("config/ui.xml");
  ASSERT_FALSE(full.empty());
  // The sample table with every item of that name renamed.
  auto without = [&](const std::string& item) {
    std::string text = full;
    // The length replaced is the item's name plus seven: six characters of name=" and the closing
    // quote. "gone" no longer matches, so the loop ends. Starting from the full table on each call
    // keeps just one item missing at a time.
    for (size_t at; (at = text.find("name=\"" + item + "\"")) != std::string::npos;)
      text.replace(at, item.size() + 7, "name=\"gone\"");
    env.writable().write("config/ui.xml", text);
    // The old table is destroyed before the new one is made, so the two never exist side by side,
    // and the new one reads the file just written.
    ui.reset();
    ui = std::make_unique<UIConfig>();
    EXPECT_TRUE(ui->init());
  };
  for (const char* item : {"chat_legion_support_bg_sp", "chat_legion_support_title_lab",
                           "chat_legion_support_close_btn", "chat_legion_support_soldier_node"}) {
    SCOPED_TRACE(item);
    without(item);
    EXPECT_EQ(CLegionSupportLayer::create(), nullptr);
    // A refused creation must not leave a half-built layer in the scene, where a later lookup by
    // tag would take it for an open pop-up.
    EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT), nullptr);
  }
  without("chat_legion_support_item_lab");
  CLegionSupportLayer* s = CLegionSupportLayer::create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTroopsNode()->getChildrenCount(), 1u) << "the first cell, unfilled";
  EXPECT_EQ(button(s, 0), nullptr);
}

TEST_F(LegionSupport, TheChatPanelsSupportButtonOpensItBelowOrAboveTheButton) {
  msg::msg_info request;
  request.set_id(41);
  request.set_type(CHAT_MSG_SUPPORT_REQUEST);
  request.set_time(0);
  request.set_num_cur(3);
  request.set_num_max(12);
  // The message list is static, so it is emptied before the test and again at its end, and no
  // other test's request can be found by id.
  IPublicData::m_legion_msg_list.clear();
  IPublicData::addMsg(request);
  CChatLayer* chat = CChatLayer::getChatLayer();
  ASSERT_NE(chat, nullptr);
  auto* button = engine::ui::Button::create();
  button->setName("supprot_btn");
  button->setTag(41);
  chat->addChild(button);
  const float h = engine::Director::getInstance()->getVisibleSize().height;

  // At three quarters of the height the pop-up hangs below the button: anchored at its upper left
  // corner, 10 lower. At one quarter, further down, it stands above: anchored at the lower left,
  // 10 higher.
  button->setPosition(Vec2(200, h * 0.75f));
  chat->selectEvent(button, TouchType::ENDED);
  auto* s = dynamic_cast<CLegionSupportLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getMessageId(), 41);
  EXPECT_EQ(s->getCurrent(), 3);
  EXPECT_EQ(s->getMaximum(), 12);
  EXPECT_EQ(s->getPanel()->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(s->getPanel()->getPosition(), Vec2(200, h * 0.75f - 10));
  chat->selectEvent(button, TouchType::ENDED);
  size_t open = 0;
  for (engine::Node* child : scene->getChildren()) open += dynamic_cast<CLegionSupportLayer*>(child) != nullptr;
  EXPECT_EQ(open, 1u) << "a second tap opens no second pop-up";
  // The open pop-up has to go first, as a tap while one is open makes no new one and the position
  // would stay that of the upper button.
  s->removeFromParent();

  button->setPosition(Vec2(200, h * 0.25f));
  chat->selectEvent(button, TouchType::ENDED);
  s = dynamic_cast<CLegionSupportLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getPanel()->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(s->getPanel()->getPosition(), Vec2(200, h * 0.25f + 10));
  s->removeFromParent();

  button->setTag(42);
  chat->selectEvent(button, TouchType::ENDED);
  EXPECT_EQ(ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT), nullptr) << "no such request";
  IPublicData::m_legion_msg_list.clear();
}

// The page's settings, log and mail buttons pressed again while the first
// screen opens (the same frame, during its open action) or stands open
// open no second screen.
class LegionPageAgain : public LegionTest {
 protected:
  // Counts the scene's direct children of that name. A lookup by name would return the first and
  // hide a second screen.
  size_t named(const char* name) const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += child->getName() == name;
    return n;
  }
};

TEST_F(LegionPageAgain, TheSettingsLogAndMailButtonsOpenOneScreenEach) {
  ownLegion(501, 3);
  MyLegionLayer* page = showPage(Legion(501, {Mate(kPlayer, 3, 30, 0), Mate(21, 0, 5, 0)}));
  ASSERT_NE(page, nullptr);
  frames.advance(0.3f);
  const struct {
    const char* button;
    const char* screen;
  } cases[] = {{"lgmanager_btn", "legionmanager"}, {"lgrecord_btn", "legiondailyrecord"},
               {"lgemail_btn", "legionsendmsg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = widget(page->getRoot(), c.button);
    ASSERT_NE(button, nullptr);
    press(page, button);
    // Three moments are tried because a guard could miss one: the same frame, 0.1 s into the open
    // action, and after it has ended.
    press(page, button);
    EXPECT_EQ(named(c.screen), 1u) << "the same frame";
    frames.advance(0.1f);
    press(page, button);
    EXPECT_EQ(named(c.screen), 1u) << "while it unfolds";
    frames.advance(0.3f);
    press(page, button);
    EXPECT_EQ(named(c.screen), 1u) << "open";
  }
  // The log asks for its entries as it opens, so one request over four presses also rules out a
  // second log that was made and removed again.
  EXPECT_EQ(requests<msg::get_legion_log_send>(76).size(), 1u);
}

}  // namespace
