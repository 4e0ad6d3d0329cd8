// The player profile: the 240 request after the opening, the own and
// another player's card, the experience bar at and below the top level,
// the arena row, the troop and boss lists with their grey missing kinds and
// empty slots, the VIP digits, and a reply for another player ignored.
#include "ChatKit.h"
#include "data/CBossData.h"
#include "data/CCorpsData.h"
#include "data/CLevelupExpXml.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ListView.h"
#include "engine/scene/GLProgram.h"
#include "engine/ui/LoadingBar.h"
#include "session/UserNameSetLayer.h"
#include "social/UserInfoLayer.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;

// Fixture that opens a card, catches its request and then plays the server by handing a reply
// straight to the card. Cases build a reply with details, change what they need and pass it to
// answer.
class UserInfo : public ChatTest {
 protected:
  // The card for `uid`, opened until its request has gone.
  UserInfoLayer* card(int uid) {
    UserInfoLayer* layer = nullptr;
    // The 0.7 seconds run inside the collected block because the request goes out after the
    // opening and not on creation. Exactly one frame may be sent in that time.
    const auto got = sentBy([&] {
      layer = UserInfoLayer::createWithFindUid(uid);
      frames.advance(0.7);
    });
    EXPECT_NE(layer, nullptr);
    EXPECT_EQ(got.size(), 1u);
    // The helper returns a value and so can't stop with ASSERT; this guard keeps got[0] from being
    // read when nothing was sent.
    if (!got.empty()) {
      EXPECT_EQ(got[0].cmd, 240);
      msg::get_detail_user_info_send ask;
      EXPECT_TRUE(ask.ParseFromString(got[0].body));
      EXPECT_EQ(ask.find_uid(), uid);
    }
    return layer;
  }
  // The card takes one answer to its one request: another state of the
  // details is shown on a card opened again.
  UserInfoLayer* reopened(UserInfoLayer* layer, int uid) {
    // The card is closed before the new one is made. Callers must go on with the returned pointer,
    // as the old one no longer stands for an open card.
    layer->removeFromParent();
    frames.advance(0.1);
    return card(uid);
  }
  static void answer(UserInfoLayer* layer, const msg::get_detail_user_info_reply& reply) {
    // The partial form serialises without checking required fields, so a case may leave some
    // unset. The string must stay alive until the callback returns, because the callback gets a
    // bare pointer into it.
    const std::string body = reply.SerializePartialAsString();
    layer->msgRecvCallbacks(240, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }
  static msg::get_detail_user_info_reply details(int uid) {
    // A successful reply without a legion, troops or bosses. Cases rely on its numbers: level 5
    // with 30 experience for the bar, VIP 12 for two digits and arena rank 7 for the full row.
    msg::get_detail_user_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_uid(uid);
    r.set_nickname("Other");
    r.set_lv(5);
    r.set_exp(30);
    r.set_vip(12);
    r.set_jjc_rank(7);
    r.set_rank_lv(1);
    return r;
  }
  static std::string text(engine::Node* root, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(find(root, name));
    return label != nullptr ? label->getString() : "<none>";
  }
};

TEST_F(UserInfo, AnotherPlayersCardShowsVisitAndLegionButtonsOnlyWithALegion) {
  // An offset from the own uid, so the card is another player's whatever uid the fixture has.
  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* layer = card(other);
  EXPECT_TRUE(layer->getLowerPanel()->isVisible()) << "dropped in after the ornaments";
  msg::get_detail_user_info_reply r = details(other);
  answer(layer, r);
  EXPECT_NE(find(layer, "visit_btn"), nullptr);
  EXPECT_EQ(find(layer, "legion_btn"), nullptr);
  EXPECT_EQ(find(layer, "changename_btn"), nullptr);
  EXPECT_EQ(find(layer, "exp_bg"), nullptr);
  // Without a legion both the legion's name and the post show the same stock text, and the legion
  // button is left out.
  EXPECT_EQ(text(layer, "legion_lab"), CMsgTxt::getMsgTxt(147));
  EXPECT_EQ(text(layer, "post_lab"), CMsgTxt::getMsgTxt(147));
  EXPECT_EQ(text(layer, "name_lab"), "Other");
  msg::legion_info* legion = r.mutable_legion();
  legion->set_id(9);
  legion->set_logo(1);
  legion->set_name("Iron");
  legion->set_rank(1);
  layer = reopened(layer, other);
  answer(layer, r);
  EXPECT_NE(find(layer, "legion_btn"), nullptr);
  EXPECT_EQ(text(layer, "legion_lab"), "Iron");
  // The legion button asks for that legion and closes the card.
  const auto got = sentBy([&] {
    // The frames advance in the same block, so both the request and the closing of the card are
    // done before the checks.
    layer->selectEvent(find(layer, "legion_btn"), TouchType::ENDED);
    frames.advance(0.1);
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 79);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), nullptr);
}

TEST_F(UserInfo, TheOwnCardHasTheRenameButtonAndTheExperienceBarFullAtTheTopLevel) {
  const int me = IPublicData::m_nUID;
  UserInfoLayer* layer = card(me);
  msg::get_detail_user_info_reply r = details(me);
  answer(layer, r);
  EXPECT_NE(find(layer, "changename_btn"), nullptr);
  EXPECT_EQ(find(layer, "visit_btn"), nullptr);
  ASSERT_NE(find(layer, "exp_bg"), nullptr);
  // The bar measures against the next level: the reply says level 5, so the table is asked for 6.
  const int need = CLevelupExpXml::getLeveupNendExp(6);
  EXPECT_EQ(text(layer, "exp_lab"), std::to_string(30) + "/" + std::to_string(need));
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(layer, "exp_bar"));
  ASSERT_NE(bar, nullptr);
  // If the next level needed 120, 30 experience would fill the bar to 25 percent. The guard keeps
  // a table value of 0 from being divided by.
  if (need > 0) EXPECT_FLOAT_EQ(bar->getPercent(), 30.f / need * 100.f);
  // At the top level there is no next amount to show, so the text is empty and the bar is full,
  // whatever the 30 experience says.
  r.set_lv(CLevelupExpXml::getMaxLv());
  layer = reopened(layer, me);
  answer(layer, r);
  EXPECT_EQ(text(layer, "exp_lab"), "");
  bar = dynamic_cast<engine::ui::LoadingBar*>(find(layer, "exp_bar"));
  EXPECT_FLOAT_EQ(bar->getPercent(), 100.f);
}

TEST_F(UserInfo, TheArenaRowTheVipDigitsAndAReplyForAnotherPlayer) {
  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* layer = card(other);
  msg::get_detail_user_info_reply r = details(other);
  answer(layer, r);
  engine::Node* arena = find(layer, "jjc_node");
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(arena->getChildrenCount(), 3u);
  engine::Node* vip = find(layer, "vip_num");
  ASSERT_NE(vip, nullptr);
  // The number is split into all but its last digit and the last digit: 12 gives 1 and 2, and 123
  // in a later case gives 12 and 3. A 0 gives one digit and no leading part.
  ASSERT_EQ(vip->getChildrenCount(), 2u);
  EXPECT_EQ(vip->getChildren().at(0)->getName(), "digit_1");
  EXPECT_EQ(vip->getChildren().at(1)->getName(), "digit_2");
  r.set_jjc_rank(0);
  r.set_vip(0);
  layer = reopened(layer, other);
  answer(layer, r);
  arena = find(layer, "jjc_node");
  // Rank 0 stands for a player without an arena place: a single label replaces the three parts.
  ASSERT_EQ(arena->getChildrenCount(), 1u);
  EXPECT_EQ(dynamic_cast<engine::Label*>(arena->getChildren().at(0))->getString(), CMsgTxt::getMsgTxt(835));
  vip = find(layer, "vip_num");
  ASSERT_EQ(vip->getChildrenCount(), 1u);
  EXPECT_EQ(vip->getChildren().at(0)->getName(), "digit_0");
  // A late answer about someone else leaves the card as it is.
  testsupport::LogCapture log;
  msg::get_detail_user_info_reply stranger = details(other + 1);
  stranger.set_nickname("Stranger");
  answer(layer, stranger);
  EXPECT_EQ(text(layer, "name_lab"), "Other");
  EXPECT_EQ(layer->getDetails().uid(), other);
  EXPECT_EQ(log.count("UserInfoLayer: details of uid"), 1u);
}

// Only the pictures of the loaded sheets: the permissive cache of the other
// cases makes up every missing one.
class UserInfoSheetsOnly : public UserInfo {
 protected:
  // Set in the constructor, which runs before SetUp, so the strict cache is in force before a card
  // is made.
  UserInfoSheetsOnly() { engine::SpriteFrameCache::getInstance()->setPermissive(false); }
};

TEST_F(UserInfoSheetsOnly, AVipDigitOrARankBadgeTheSheetLacksIsLeftOutWithOneLine) {
  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* layer = card(other);
  msg::get_detail_user_info_reply r = details(other);
  r.set_vip(123);  // "12" and "3"
  r.set_rank_lv(99);
  // The digit 3 is on a sheet; "12" is on none.
  engine::SpriteFrameCache::getInstance()->addSpriteFrame(
      engine::SpriteFrame::create("ui/digits.png", engine::Rect(0, 0, 20, 30)), "tytb_vip_lv_3.png");
  testsupport::LogCapture log;
  answer(layer, r);
  engine::Node* vip = find(layer, "vip_num");
  ASSERT_NE(vip, nullptr);
  // The missing piece leaves no empty node behind; the digit 3 is the only child.
  ASSERT_EQ(vip->getChildrenCount(), 1u);
  EXPECT_EQ(vip->getChildren().at(0)->getName(), "digit_3");
  EXPECT_EQ(log.count("tytb_vip_lv_12.png"), 1u);
  // The two counts belong together: one line in all mentions the picture, and it is the card's
  // own. A second message about it from elsewhere would raise the first count to 2.
  EXPECT_EQ(log.count("UserInfoLayer: no picture \"tytb_vip_lv_12.png\""), 1u);
  // The badge stands in empty: the rank's name below it stays.
  ASSERT_NE(find(layer, "rank_sp"), nullptr);
  EXPECT_EQ(find(layer, "rank_sp")->getChildrenCount(), 1u);
  EXPECT_EQ(log.count("jx_dj_tb_99.png"), 1u);
  EXPECT_EQ(log.count("UserInfoLayer: no picture \"jx_dj_tb_99.png\""), 1u);
}

TEST_F(UserInfo, TroopKindsUpTo20010AndBossesWithEmptySlotsGreyWhenMissing) {
  // The tables are swapped for freshly loaded ones before the card opens, as the lists are built
  // from what is in the scene when the reply arrives.
  if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
  if (CCorpsData* loaded = CCorpsData::create()) scene->addChild(loaded);
  if (CBossData* old = CBossData::getBossData()) old->removeFromParent();
  if (CBossData* loaded = CBossData::create()) scene->addChild(loaded);
  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* layer = card(other);
  msg::get_detail_user_info_reply r = details(other);
  CCorpsData* corps = CCorpsData::getCorpsData();
  ASSERT_NE(corps, nullptr);
  const auto kinds = corps->getArray();
  // Needed before the first kind is taken, since reading begin() of an empty table is undefined.
  ASSERT_FALSE(kinds.empty());
  const int owned = kinds.begin()->first;
  msg::army_info* army = r.add_army_list();
  army->set_id(owned);
  army->set_lv(3);
  answer(layer, r);
  const auto& items = layer->getArmyList()->getItems();
  // Each kind in the table must be listed, owned or not. Together with the limit checked in the
  // loop, this fails as soon as the table gains a kind above 20010: either it is listed and breaks
  // the limit, or it is not and breaks the count.
  ASSERT_EQ(items.size(), kinds.size());
  int last = 0;
  for (engine::ui::Widget* item : items) {
    // Strictly greater, so a kind listed twice fails as well.
    EXPECT_GT(item->getTag(), last) << "ascending";
    EXPECT_LE(item->getTag(), 20010);
    last = item->getTag();
    const std::string lv = text(item, "lv");
    if (item->getTag() == owned)
      EXPECT_EQ(lv, ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), 3));
    else
      EXPECT_EQ(lv, "") << "missing kinds carry no level";
  }
  // Bosses: the table's ids up to 999999, padded to eight.
  CBossData* bosses = CBossData::getBossData();
  std::vector<int> ids;
  if (bosses != nullptr) bosses->getAllBossID(ids);
  size_t listed = 0;
  // Each comparison adds 0 or 1, which counts the bosses that may be shown.
  for (int id : ids) listed += id <= 999999;
  const auto& bossItems = layer->getBossList()->getItems();
  // Three listed bosses would give 8 items, and ten would give 10. The count of empty slots
  // follows from the same rule: 5 in the first case and none in the second.
  EXPECT_EQ(bossItems.size(), std::max<size_t>(listed, 8));
  size_t empty = 0;
  for (engine::ui::Widget* item : bossItems) {
    empty += item->getName() == "empty_slot";
    EXPECT_LE(item->getTag(), 999999);
  }
  // The condition comes before the subtraction because the sizes are unsigned: 8 minus 10 would
  // wrap round to a huge number.
  EXPECT_EQ(empty, listed < 8 ? 8 - listed : 0);
}

TEST_F(UserInfo, TheRenameButtonOpensThePaidDialogOverTheCardTheVisitGoesAndCloses) {
  const int me = IPublicData::m_nUID;
  UserInfoLayer* own = card(me);
  answer(own, details(me));
  engine::Node* rename = find(own, "changename_btn");
  ASSERT_NE(rename, nullptr);
  // A real touch, so the button must also be reachable on the card and not merely present.
  touch.tapNode(rename);
  frames.step();
  UserNameSetLayer* dialog = UserNameSetLayer::getUserNameSetLayer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getCost(), 100);
  EXPECT_TRUE(dialog->isClosable());
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), own) << "the card stays open";
  // Both layers are taken away so that the second half starts with no card open, and the final
  // null check is about the other player's card.
  dialog->removeFromParent();
  own->removeFromParent();

  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* theirs = card(other);
  answer(theirs, details(other));
  engine::Node* visit = find(theirs, "visit_btn");
  ASSERT_NE(visit, nullptr);
  const auto got = sentBy([&] {
    touch.tapNode(visit);
    frames.advance(0.1);
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 44);
  msg::pick_enemy_uid_send pick;
  ASSERT_TRUE(pick.ParseFromString(got[0].body));
  EXPECT_EQ(pick.enemy_id(), other);
  // The visit uses the same command as the chat panel's revenge button, with type 1 where revenge
  // sends 0.
  EXPECT_EQ(pick.type(), 1);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), nullptr);
}

TEST_F(UserInfo, ThreeBossesOfACraftedTableGetFiveEmptySlotsAndAnIdAbove999999IsLeftOut) {
  std::string rows;
  // The id above the limit stands second, so a list that stopped at the first such id, instead of
  // skipping it, would lose 100102 and 100103.
  for (int id : {100101, 1000001, 100102, 100103}) {
    rows += "<row><field name=\"Fid\">" + std::to_string(id) + "</field><field name=\"Fname\">B" +
            std::to_string(id) + "</field></row>";
  }
  const std::string xml = "<?xml version=\"1.0\"?><mysqldump><database name=\"game\"><table_data name=\"t_dict_hero_new\">" +
                          rows + "</table_data></database></mysqldump>";
  if (CBossData* old = CBossData::getBossData()) old->removeFromParent();
  auto* table = new CBossData();
  ASSERT_TRUE(table->loadText(xml, "t_dict_hero_new.xml"));
  table->setTag(15);
  table->autorelease();
  scene->addChild(table);
  // If another table were still the one found, the card would be built from its bosses and the
  // expected ids would mean nothing.
  ASSERT_EQ(CBossData::getBossData(), table);
  const int other = IPublicData::m_nUID + 100;
  UserInfoLayer* layer = card(other);
  msg::get_detail_user_info_reply r = details(other);
  msg::boss_info* owned = r.add_bosses();
  owned->set_id(100102);
  owned->set_lv(4);
  owned->set_status(0);
  msg::boss_info* out = r.add_bosses();
  // The player even owns the boss above the limit, which must not bring it back into the list.
  out->set_id(1000001);
  out->set_lv(9);
  out->set_status(0);
  answer(layer, r);
  std::vector<int> tags;
  size_t empty = 0;
  for (engine::ui::Widget* item : layer->getBossList()->getItems()) {
    if (item->getName() == "empty_slot") {
      // Empty slots are counted and skipped, because they have no boss id to compare and no level
      // or frame to check.
      ++empty;
      continue;
    }
    tags.push_back(item->getTag());
    auto* frame = dynamic_cast<engine::Sprite*>(find(item, "frame_sp"));
    ASSERT_NE(frame, nullptr);
    // Grey shows as a shader program set on the frame picture; an owned boss's frame has none.
    const bool grey = frame->getGLProgram() != nullptr;
    if (item->getTag() == 100102) {
      EXPECT_EQ(text(item, "lv"), ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), 4));
      EXPECT_FALSE(grey);
    } else {
      EXPECT_EQ(text(item, "lv"), "");
      EXPECT_TRUE(grey) << item->getTag();
    }
  }
  EXPECT_EQ(tags, (std::vector<int>{100101, 100102, 100103})) << "the table's order, 1000001 out";
  // The table leaves three bosses to show, and eight minus three makes five.
  EXPECT_EQ(empty, 5u);
}

TEST_F(UserInfo, TheCardFromItsLowerPanelToItsCloseButtonStaysOnTheVisibleScreen) {
  UserInfoLayer* layer = card(IPublicData::m_nUID + 100);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::Node* close = find(layer, "close_btn");
  ASSERT_NE(close, nullptr);
  // The middle of the button is checked and not its edges, so part of it may hang over the side of
  // the screen.
  const engine::Vec2 centre = close->convertToWorldSpace(
      engine::Vec2(close->getContentSize().width / 2, close->getContentSize().height / 2));
  EXPECT_GE(centre.x, 0);
  EXPECT_LE(centre.x, visible.width);
  // The card's top edge is its height in its own coordinates, converted to the screen's. The 0.01
  // here and at the lower panel's bottom edge allows for rounding in the conversion.
  EXPECT_LE(layer->getRoot()->convertToWorldSpace(engine::Vec2(0, layer->getRoot()->getContentSize().height)).y,
            visible.height + 0.01f);
  EXPECT_GE(layer->getLowerPanel()->convertToWorldSpace(engine::Vec2(0, 0)).y, -0.01f);
  EXPECT_LE(layer->getRoot()->getScale(), screenScale());
}

}  // namespace
