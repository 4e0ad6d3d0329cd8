// The mail and legion notice rows of the chat panel: their read looks, the
// new-mail marks against the offline time, the attachment button and the
// text of what a mail holds, the limits of both lists, taking an attachment,
// and the read flags saved when the app goes to the background.
#include <cstdio>
#include <functional>
#include <set>

#include "ChatKit.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "social/CReadEmailConfig.h"
#include "social/MailType.h"

namespace {

using namespace chatkit;

// Builds the text expected for one attachment: text 883 is the pattern, filled with the amount and
// with the name text looked up by its id. The expectation inside reports a failed format here, so
// that a bad text id does not surface later as a puzzling mismatch.
std::string entry(int nameId, int amount) {
  std::string out;
  EXPECT_TRUE(ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(883), {amount}, CMsgTxt::getMsgTxt(nameId), out));
  return out;
}

class ChatMailRows : public ChatTest {
 protected:
  // The flags and the offline time are set before the panel is built, so each test starts with no
  // mail read and with 1700000000 as the limit between old and new mail.
  void SetUp() override {
    ChatTest::SetUp();
    emptyFlags();
    IPublicData::m_nOfflineTime = 1700000000;
    chat = panel();
  }
  void TearDown() override {
    emptyFlags();
    ChatTest::TearDown();
  }
  static void emptyFlags() {
    CReadEmailConfig* flags = CReadEmailConfig::getInstance();
    // The ids are copied first because the loop deletes flags while it walks over them.
    const std::set<int> all = flags->ids();
    for (int id : all) flags->delMailData(id);
  }
  // Index 0 is the top row, the one inserted last at 0. Null means that the list has not been
  // built.
  engine::ui::Widget* mailRow(int index) const {
    engine::ui::ListView* l = chat->getViewListByTag(CHAT_MAIL_LIST);
    return l != nullptr ? l->getItem(index) : nullptr;
  }
  // The "?" keeps a row without the label apart from a row whose label is empty, which some cases
  // expect.
  static std::string held(engine::Node* row) {
    auto* l = dynamic_cast<engine::Label*>(row->getChildByName("reslab"));
    return l != nullptr ? l->getString() : "?";
  }
  static std::string background(engine::Node* row) {
    auto* l = dynamic_cast<engine::ui::Layout*>(row);
    return l != nullptr ? l->getBackGroundImageName() : "?";
  }
  CChatLayer* chat = nullptr;
};

// The mark needs a time strictly after the offline time: 1700000000 equals it and raises nothing,
// 1700000001 does. Both rows go in at index 0, so mail 6 pushes the read mail 5 down to index 1.
TEST_F(ChatMailRows, AReadMailIsDrawnReadAndOnlyAMailAfterTheOfflineTimeRaisesTheMark) {
  CReadEmailConfig::getInstance()->addMailData(5);
  chat->insertEmail(Mail(5, 1, 1700000000), 0);
  EXPECT_FALSE(chat->getRedRemid(3)) << "stamped at the offline time";
  chat->insertEmail(Mail(6, 1, 1700000001), 0);
  EXPECT_TRUE(chat->getRedRemid(3)) << "one second later";
  EXPECT_EQ(ids(chat, CHAT_MAIL_LIST), (std::vector<int>{6, 5})) << "the second on top";
  EXPECT_EQ(background(mailRow(1)), "lt_yj_yd_bg.png");
  EXPECT_EQ(background(mailRow(0)), "lt_yj_wd_bg.png");
  EXPECT_EQ(userInt(mailRow(0)), 0);
  EXPECT_NE(mailRow(0)->getChildByName("title"), nullptr);
  EXPECT_NE(mailRow(0)->getChildByName("contents"), nullptr);
}

TEST_F(ChatMailRows, WhatAMailHoldsIsListedInItsOrderAndTheButtonOnlyUntilTaken) {
  struct Case {
    const char* name;
    std::function<void(msg::mail_info&)> fill;
    std::string text;
    bool button;
  };
  // The expected texts follow the type or id given: spirits of types 2 and 3 use 935 and 936, card
  // type 1 and book type 4 use 941 and 944, skill id 3 uses 1003. Gold is set before the diamonds
  // in the first case, so the order in the text cannot come from the order of filling.
  const std::vector<Case> cases = {
      {"gold and diamonds: diamonds first",
       [](msg::mail_info& m) {
         m.mutable_item()->set_gold(500);
         m.mutable_item()->set_diamond(20);
       },
       entry(920, 20) + entry(921, 500), true},
      {"taken: the list stays, the button goes",
       [](msg::mail_info& m) {
         m.mutable_item()->set_gold(500);
         m.set_item_recv(1);
       },
       entry(921, 500), false},
      {"spirits of types 2 and 3",
       [](msg::mail_info& m) {
         auto* a = m.add_spirits();
         a->set_type(2);
         a->set_num(4);
         auto* b = m.add_spirits();
         b->set_type(3);
         b->set_num(6);
       },
       entry(935, 4) + entry(936, 6), true},
      {"oil only: a button, no text", [](msg::mail_info& m) { m.mutable_item()->set_oil(3); }, "", true},
      {"cards and books share the texts from 940",
       [](msg::mail_info& m) {
         auto* c = m.mutable_item()->add_cards();
         c->set_type(1);
         c->set_num(2);
         auto* s = m.add_skills();
         s->set_id(3);
         s->set_num(1);
         auto* b = m.add_books();
         b->set_type(4);
         b->set_num(7);
       },
       entry(941, 2) + entry(1003, 1) + entry(944, 7), true},
      {"nothing attached", [](msg::mail_info&) {}, "", false},
  };
  // One panel serves all the cases. A fresh id for each mail, inserted at index 0, makes row 0 the
  // row of the current case.
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msg::mail_info m = Mail(++id);
    c.fill(m);
    chat->insertEmail(m, 0);
    engine::ui::Widget* row = mailRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTag(), id);
    EXPECT_EQ(held(row), c.text);
    auto* take = dynamic_cast<engine::ui::Button*>(row->getChildByName("get_reward_btn"));
    EXPECT_EQ(take != nullptr, c.button);
    // The button carries the mail id as its tag, as the row does.
    if (take != nullptr) EXPECT_EQ(take->getTag(), id);
  }
}

TEST_F(ChatMailRows, TheNoticeListKeepsThirtyTheMailListAsManyAsTheModel) {
  IPublicData::m_nLegion = 501;
  // With 31 notices for 30 places, id 1 at the bottom is dropped and 31 down to 2 remain.
  for (int id = 1; id <= 31; ++id) chat->insertLegionNotices(Mail(id, MAIL_TYPE_LEGION_NOTICE), 0);
  const std::vector<int> notices = ids(chat, CHAT_LEGION_NOTICE);
  ASSERT_EQ(notices.size(), 30u);
  EXPECT_EQ(notices.front(), 31);
  EXPECT_EQ(notices.back(), 2);
  for (int id = 1; id <= 100; ++id) chat->insertEmail(Mail(id), 0);
  EXPECT_EQ(ids(chat, CHAT_MAIL_LIST).size(), 100u) << "the 100th is simply added";
  // One mail more than the cap is inserted, ids 1 to 501, so the list ends full with id 1 gone.
  for (int id = 101; id <= static_cast<int>(IPublicData::kUnboundedListCap) + 1; ++id) chat->insertEmail(Mail(id), 0);
  const std::vector<int> mails = ids(chat, CHAT_MAIL_LIST);
  ASSERT_EQ(mails.size(), IPublicData::kUnboundedListCap);
  EXPECT_EQ(mails.front(), 501);
  EXPECT_EQ(mails.back(), 2) << "the bottom row gave way";
}

TEST_F(ChatMailRows, TakingAnAttachmentSendsTheMailIdAndTheRowGoesOnlyWithTheReply) {
  msg::mail_info m = Mail(31);
  m.mutable_item()->set_gold(10);
  // The mail goes into both the model and the panel, because the reply has to remove it from both.
  IPublicData::addMail(m);
  chat->insertMail(m);
  // Pressing the button must send exactly one message, command 57, whose body names the mail.
  const auto got = sentBy([&] { press(chat, "get_reward_btn"); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 57);
  msg::recv_mail_item_send take;
  ASSERT_TRUE(take.ParseFromString(got[0].body));
  EXPECT_EQ(take.id(), 31);
  EXPECT_EQ(ids(chat, CHAT_MAIL_LIST), std::vector<int>{31}) << "kept until the reply";
  chat->getMailItemReply(31);
  EXPECT_TRUE(ids(chat, CHAT_MAIL_LIST).empty());
  EXPECT_TRUE(IPublicData::m_mail_list.empty());
}

TEST_F(ChatMailRows, ReadFlagsChangedWhileThePanelIsOpenAreSavedWhenTheAppGoesToTheBackground) {
  const std::string file = CReadEmailConfig::filePath();
  // A file left from earlier would make the later existence check pass without any save.
  std::remove(file.c_str());
  chat->markMailRead(77);
  ASSERT_TRUE(chat->hasUnsavedReadFlags());
  // The save is reached through the event and not by a direct call, so this also covers the
  // panel's subscription to it.
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("app_background");
  EXPECT_FALSE(chat->hasUnsavedReadFlags());
  EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
  // Nothing new: nothing written.
  std::remove(file.c_str());
  // The file was just deleted, so it would exist again if this second event wrote without a
  // change.
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("app_background");
  EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(file));
}

}  // namespace
