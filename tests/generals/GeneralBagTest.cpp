// The general bag per type (experience books, spirits with the blessing
// block, skill books for a slot, the upgrade with its compose strip), its
// replies, its closing touches, the skill tip and the blessing block.
#include <gtest/gtest.h>

#include "GeneralKit.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ScrollView.h"
#include "generals/GSkillTipLayer.h"
#include "progression/VipShopUILayer.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Vec2;
using generalkit::Book;
using generalkit::General;
using generalkit::GeneralTest;
using generalkit::TouchType;

msg::general_book ExpBook(int type, int num) {
  msg::general_book b;
  b.set_type(type);
  b.set_num(num);
  return b;
}
msg::general_spirit Spirit(int type, int num) {
  msg::general_spirit s;
  s.set_type(type);
  s.set_num(num);
  return s;
}

// Cases either build their bag through bagOf or open the panel themselves, and `panel` stays null
// until one of the two is done. Replies are checked on both sides: on the bag's strip and on the
// lists the panel holds.
class GeneralBag : public GeneralTest {
 protected:
  // A bag over an open panel holding `g`.
  GeneralBagLayer* bagOf(int type, const msg::general_info& g) {
    // The roster with `g` is served before the bag is created, so the panel already holds the
    // general that later replies change. EXPECT_TRUE is used because a gtest ASSERT can't stand in
    // a function that returns a value.
    panel = openGenerals();
    EXPECT_TRUE(serve(184, Roster({g})));
    return GeneralBagLayer::createWithType(type, g, Vec2(100, 600));
  }
  // Looks only at the strip's direct children and skips those that are no CNodeButton. The
  // pointers are borrowed, so cases fetch the items again after a reply or setItem has rebuilt the
  // strip.
  std::vector<CNodeButton*> items(GeneralBagLayer* bag) {
    std::vector<CNodeButton*> out;
    for (engine::Node* child : bag->getStrip()->getChildren())
      if (auto* b = dynamic_cast<CNodeButton*>(child)) out.push_back(b);
    return out;
  }
  // Adds each comparison as 0 or 1. A count, unlike find, shows when a rebuild has left an earlier
  // copy of a node behind.
  size_t named(GeneralBagLayer* bag, const std::string& name) {
    size_t n = 0;
    for (engine::Node* child : bag->getPanel()->getChildren()) n += child->getName() == name;
    return n;
  }
  // The tip hangs on the scene and not on the bag, so it is looked up there; null means that no
  // tip is shown.
  engine::Node* tip() { return scene->getChildByName("GSkillTipLayer"); }
  // After a close the cases step one frame before they expect false here.
  bool bagShown() { return scene->getChildByName("GeneralBagLayer") != nullptr; }
  GeneralInfoLayer* panel = nullptr;
};

TEST_F(GeneralBag, ExperienceBooksEatOneOrAllAndAnEmptyOneLeadsToTheShop) {
  GeneralBagLayer* bag = bagOf(0, General(1, 5));
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->getLocalZOrder(), 1010);
  EXPECT_EQ(GeneralBagLayer::getGeneralBagLayer(), bag);
  // The type with a count of 0 still gets an item of its own, which is the one that leads to the
  // shop below.
  bag->setItem(std::vector<msg::general_book>{ExpBook(1, 3), ExpBook(2, 0)});
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 2u);
  EXPECT_EQ(textOf(find(bag->getPanel(), "bagname")), msgTxt(900));
  // A release on an item uses one copy, while a release on btn_autoup sends the whole list, so two
  // requests are expected.
  bag->selectItemEvent(strip[0], TouchType::ENDED);
  bag->selectItemEvent(find(bag->getPanel(), "btn_autoup"), TouchType::ENDED);
  const std::vector<msg::general_eat_book_send> eats = requests<msg::general_eat_book_send>(176);
  ASSERT_EQ(eats.size(), 2u);
  ASSERT_EQ(eats[0].books_size(), 1);
  EXPECT_EQ(eats[0].books(0).type(), 1);
  EXPECT_EQ(eats[0].books(0).num(), 1);
  // The request for all carries the list as it was set, with counts 3 and 0; the empty type isn't
  // filtered out.
  ASSERT_EQ(eats[1].books_size(), 2);
  EXPECT_EQ(eats[1].books(0).num(), 3);
  EXPECT_EQ(eats[1].books(1).num(), 0);

  // Releasing the item with count 0 takes both the bag and the panel off the scene and puts the
  // shop there instead. The step gives the removal a frame to finish before the lookups.
  bag->selectItemEvent(strip[1], TouchType::ENDED);
  frames.step();
  EXPECT_FALSE(bagShown());
  EXPECT_EQ(scene->getChildByName("GeneralInfoLayer"), nullptr);
  auto* shop = dynamic_cast<VipShopUILayer*>(scene->getChildByName("VipShopUILayer"));
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getShowType(), 2);
  // Still the two requests from before: the empty item sent nothing.
  EXPECT_EQ(requests<msg::general_eat_book_send>(176).size(), 2u);
}

TEST_F(GeneralBag, AnItemWhosePictureTheSheetsLackIsShownWithoutItWithOneLine) {
  // Only the loaded sheets' pictures: the permissive cache makes up the rest.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  GeneralBagLayer* bag = bagOf(0, General(1, 5));
  ASSERT_NE(bag, nullptr);
  // Capturing starts after the bag is created, so only lines logged by setItem and later are
  // counted.
  testsupport::LogCapture log;
  bag->setItem(std::vector<msg::general_book>{ExpBook(1, 3), ExpBook(9, 2)});
  // Type 9 has no picture in the sheets but keeps its item, so its two copies stay usable; only
  // the icon child is left out.
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 2u);
  EXPECT_NE(find(strip[0], "icon"), nullptr);
  EXPECT_EQ(find(strip[1], "icon"), nullptr);
  // The bare file name and the full line are both counted once. Together they show that the
  // picture is reported by this line and by no second one, such as one from the cache.
  EXPECT_EQ(log.count("expbook_9.png"), 1u);
  EXPECT_EQ(log.count("GeneralBagLayer: no picture \"expbook_9.png\""), 1u);
}

TEST_F(GeneralBag, AnEatBookReplyRebuildsFeedsThePanelAndShowsTheNoteAsText) {
  GeneralBagLayer* bag = bagOf(0, General(1, 5));
  bag->setItem(std::vector<msg::general_book>{ExpBook(1, 3)});
  // The bag takes a use's answer only while a use of its own is out.
  bag->selectItemEvent(items(bag)[0], TouchType::ENDED);
  ASSERT_EQ(requests<msg::general_eat_book_send>(176).size(), 1u);
  msg::general_eat_book_reply reply;
  reply.mutable_reply()->set_err_no(0);
  // Server text full of printf conversions. If it were passed on as a format string, %s and %d
  // would read arguments that don't exist and %n would write through one, so the dialog has to
  // show it unchanged.
  reply.mutable_reply()->set_err_msg("100%s%d%n");
  *reply.mutable_ginfo() = General(1, 6);
  *reply.add_books() = ExpBook(1, 2);
  ASSERT_TRUE(serve(176, reply));
  EXPECT_TRUE(bagShown());
  ASSERT_EQ(items(bag).size(), 1u);
  // The count on the item went from 3 to 2. The expected text is built from the same message, so
  // the case doesn't depend on its wording.
  EXPECT_EQ(textOf(find(items(bag)[0], "num")), ShareFunction::formatInt(msgTxt(723), 2));
  // One reply feeds both layers: the panel takes over the general, now level 6 instead of 5, and
  // the new book list.
  EXPECT_EQ(panel->getGenerals()[0].level(), 6);
  ASSERT_EQ(panel->getExpBooks().size(), 1u);
  EXPECT_EQ(panel->getExpBooks()[0].num(), 2);
  EXPECT_EQ(dialogText("desc_lab"), "100%s%d%n");
  EXPECT_EQ(dialogText("title_lab"), msgTxt(52));
}

TEST_F(GeneralBag, SpiritsOfTheNextKindWithTheBlockOrARedPlaceholder) {
  msg::general_info g = General(1, 5);
  // The bag lists the spirits of kind type + 1, so a general of type 1 is offered kind 2 only.
  g.set_type(1);
  // The fraction is shown as a percentage with two decimals: 0.3456 becomes "34.56%".
  g.set_bless_percent(0.3456f);
  // 3725 seconds are 3600 + 120 + 5, which the block shows as 01:02:05.
  g.set_bless_cd(3725);
  GeneralBagLayer* bag = bagOf(1, g);
  bag->setItem(std::vector<msg::general_spirit>{Spirit(3, 4), Spirit(5, 1)});
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 1u) << "only a placeholder: no spirit of kind 2";
  // The placeholder stands for a spirit the player doesn't have, so it takes no touch, and
  // btn_autoup below sends nothing for it either.
  EXPECT_FALSE(strip[0]->isTouchEnabled());
  auto* count = dynamic_cast<engine::Label*>(find(strip[0], "num"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(named(bag, "starup_progress"), 1u);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_percent_text")), "34.56%");
  std::string time;
  ShareFunction::formatIntsText(msgTxt(638), {}, "01:02:05", time);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_cd")), time);
  bag->selectItemEvent(find(bag->getPanel(), "btn_autoup"), TouchType::ENDED);
  EXPECT_TRUE(requests<msg::general_eat_spirit_send>(178).empty());

  // Two entries of the next kind: both shown, one block; rebuilds leave one.
  bag->setItem(std::vector<msg::general_spirit>{Spirit(2, 6), Spirit(2, 1)});
  // setItem has already drawn the strip, so this draws it a second time from the same list.
  // Without clearing first, there would be four items and two progress blocks.
  bag->initBagItem();
  EXPECT_EQ(items(bag).size(), 2u);
  EXPECT_EQ(named(bag, "starup_progress"), 1u);
  bag->selectItemEvent(items(bag)[0], TouchType::ENDED);
  bag->selectItemEvent(find(bag->getPanel(), "btn_autoup"), TouchType::ENDED);
  const std::vector<msg::general_eat_spirit_send> eats = requests<msg::general_eat_spirit_send>(178);
  ASSERT_EQ(eats.size(), 2u);
  // A release on an item sends one copy. btn_autoup sends the 6 copies of the first matching
  // entry, not the 7 of both entries together.
  EXPECT_EQ(eats[0].spirits().num(), 1);
  EXPECT_EQ(eats[1].spirits().type(), 2);
  EXPECT_EQ(eats[1].spirits().num(), 6);
}

TEST_F(GeneralBag, AnEatSpiritReplyRebuildsUpToGradeThreeAndClosesAbove) {
  msg::general_info g = General(1, 5);
  g.set_type(2);
  GeneralBagLayer* bag = bagOf(1, g);
  // The general is of type 2, so the strip first shows kind 3 with its 2 copies. The kind 4 entry
  // is kept in the bag's list and appears once the general has risen.
  bag->setItem(std::vector<msg::general_spirit>{Spirit(3, 2), Spirit(4, 5)});
  ASSERT_EQ(textOf(find(items(bag)[0], "num")), ShareFunction::formatInt(msgTxt(723), 2));
  msg::general_eat_spirit_reply reply;
  reply.mutable_reply()->set_err_no(0);
  msg::general_info up = g;
  up.set_type(3);
  *reply.mutable_ginfo() = up;
  *reply.mutable_spirits() = Spirit(3, 1);
  reply.set_max_troops(40);
  // The bag takes a use's answer only while a use of its own is out.
  bag->selectItemEvent(items(bag)[0], TouchType::ENDED);
  ASSERT_EQ(requests<msg::general_eat_spirit_send>(178).size(), 1u);
  ASSERT_TRUE(serve(178, reply));
  EXPECT_TRUE(bagShown());
  // The troop maximum comes with the reply and is written to the shared static value, outside the
  // bag and the panel.
  EXPECT_EQ(IPublicData::m_nMaxTroops, 40);
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 1u);
  // The 5 copies come from the list set at the start: the bag chose again from what it holds, with
  // kind 3 + 1.
  EXPECT_EQ(textOf(find(strip[0], "num")), ShareFunction::formatInt(msgTxt(723), 5))
      << "the next kind (4) now";
  EXPECT_EQ(panel->getGenerals()[0].type(), 3);
  up.set_type(4);
  *reply.mutable_ginfo() = up;
  // A second use is sent first, because the earlier reply has already answered the first one. With
  // the general at type 4 the bag closes instead of being redrawn.
  bag->selectItemEvent(items(bag)[0], TouchType::ENDED);
  ASSERT_EQ(requests<msg::general_eat_spirit_send>(178).size(), 2u);
  ASSERT_TRUE(serve(178, reply));
  frames.step();
  EXPECT_FALSE(bagShown());
}

TEST_F(GeneralBag, ASkillBookShowsTheTipWhilePressedAndIsSetOnRelease) {
  GeneralBagLayer* bag = bagOf(2, General(1, 5));
  // The second argument is the slot the bag was opened for; it comes back below as the slot of the
  // set request.
  bag->setItem(std::vector<msg::general_skill>{Book(2, 1, 3), Book(3, 0, 0)}, 2);
  EXPECT_EQ(countOf(texts(find(bag->getPanel(), "btn_autoup")), msgTxt(911)), 1u);
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 2u);
  // The press goes through the touch injector at the item's world position, so this also covers
  // hit testing and dispatch, not only the handler that other cases call directly.
  const Vec2 at = testsupport::TouchInjector::worldCenterOf(strip[0]);
  touch.began(0, at);
  ASSERT_NE(tip(), nullptr);
  touch.ended(0, at);
  EXPECT_EQ(tip(), nullptr);
  const std::vector<msg::general_skill_set_send> sets = requests<msg::general_skill_set_send>(181);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].type(), 1);
  EXPECT_EQ(sets[0].slot(), 2);
  EXPECT_EQ(sets[0].skill().id(), 2);
  // A drag off cancels: the tip goes, nothing is sent.
  bag->selectItemEvent(strip[0], TouchType::BEGAN);
  ASSERT_NE(tip(), nullptr);
  bag->selectItemEvent(strip[0], TouchType::CANCELED);
  EXPECT_EQ(tip(), nullptr);
  // A book with no copies sends nothing.
  bag->selectItemEvent(strip[1], TouchType::ENDED);
  // The count stays at the one request from the first book, which covers both the cancelled press
  // and the book with 0 copies.
  EXPECT_EQ(requests<msg::general_skill_set_send>(181).size(), 1u);
  msg::general_skill_set_reply done;
  done.mutable_reply()->set_err_no(0);
  *done.mutable_ginfo() = General(1, 5);
  // This answers the set request sent for the first book. Unlike the reply to an eaten book, a
  // successful set closes the bag.
  ASSERT_TRUE(serve(181, done));
  frames.step();
  EXPECT_FALSE(bagShown());
}

// A full bag of skill books, every skill to 22 at every level 1 to 5, shows
// every book, and the last one is set like the first; only a list past the
// bound, which leaves room for all of them, is cut, with one line.
TEST_F(GeneralBag, AFullSkillBookBagShowsEveryBookAndOnlyAListPastTheBoundIsCut) {
  // 22 skills at 5 levels make 110 books, so the bound has to be at least that for a full bag to
  // be drawn uncut.
  ASSERT_GE(GeneralBagLayer::maxItems(), 22 * 5);
  GeneralBagLayer* bag = bagOf(2, General(1, 5));
  std::vector<msg::general_skill> full;
  // The level runs fastest, so the last book is skill 22 at level 5, the one expected in the
  // request below.
  for (int id = 1; id <= 22; ++id)
    for (int level = 1; level <= 5; ++level) full.push_back(Book(id, level, 1));
  bag->setItem(full, 2);
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), full.size());
  bag->selectItemEvent(strip.back(), TouchType::ENDED);
  const std::vector<msg::general_skill_set_send> sets = requests<msg::general_skill_set_send>(181);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].skill().id(), 22);
  EXPECT_EQ(sets[0].skill().level(), 5);

  const size_t bound = static_cast<size_t>(GeneralBagLayer::maxItems());
  // Three entries more than the bound, all alike: equal books aren't merged, so it is the number
  // of entries that counts.
  std::vector<msg::general_skill> past(bound + 3, Book(4, 1, 1));
  testsupport::LogCapture log;
  bag->setItem(past, 2);
  EXPECT_EQ(items(bag).size(), bound);
  EXPECT_EQ(log.count("GeneralBagLayer: " + std::to_string(past.size()) + " items, the first " +
                      std::to_string(GeneralBagLayer::maxItems()) + " drawn"),
            1u);
}

TEST_F(GeneralBag, TheUpgradeBagHidesTheSlotLevelAndRefusesLocally) {
  CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData();
  ASSERT_NE(table, nullptr);
  panel = openGenerals();
  ASSERT_TRUE(serve(184, Roster({General(1, 5)})));
  // One less than the table's cost for level 3. Below, need - 1 copies are drawn in red and need
  // copies are not, so this is the exact limit.
  const int need = table->getUpgradeCost(2, 3) - 1;
  msg::general_skill target = Book(2, 2, need);
  GeneralBagLayer* bag = GeneralBagLayer::createWithUpdateSkill(3, 1, target, Vec2(100, 600));
  ASSERT_NE(bag, nullptr);
  const int cost2 = table->getUpgradeCost(2, 2);
  // One book for each outcome: level 1 is one copy short of composing, level 2 is the slot's own
  // level, and level 5 has copies in plenty but nothing above it.
  bag->setItem(std::vector<msg::general_skill>{Book(2, 1, cost2 - 1), Book(2, 2, need - 1),
                                               Book(2, 5, 99999)},
               1);
  std::vector<CNodeButton*> strip = items(bag);
  ASSERT_EQ(strip.size(), 2u) << "level 2 (the slot's) is not shown";
  EXPECT_EQ(named(bag, "item_btn"), 1u);
  auto* cur = dynamic_cast<engine::Label*>(find(bag->getPanel(), "cur_num"));
  ASSERT_NE(cur, nullptr);
  // The number comes from the list just set, need - 1, and not from `target`, which was created
  // with need.
  EXPECT_EQ(cur->getString(), std::to_string(need - 1));
  EXPECT_EQ(cur->getColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(textOf(find(bag->getPanel(), "bagname")), msgTxt(903));
  bag->initBagItem();
  EXPECT_EQ(named(bag, "item_btn"), 1u) << "one target after two rebuilds";

  bag->selectSkillEvent(strip[0], TouchType::ENDED);
  const std::string name = table->getSkillName(2);
  std::string few;
  // The message takes the copies needed, then the level composed from and the level reached:
  // cost2, 1 and 2.
  ShareFunction::formatIntsText(msgTxt(899), {cost2, 1, 2}, name, few);
  EXPECT_EQ(dialogText("desc_lab"), few);
  // The dialog is removed so that the next dialogText reads the new dialog and not this one.
  dialog()->removeFromParent();
  // Level 5 is refused for its level and not for its count, as 99999 copies don't help.
  bag->selectSkillEvent(items(bag)[1], TouchType::ENDED);
  std::string top;
  ShareFunction::formatIntsText(msgTxt(898), {}, name, top);
  EXPECT_EQ(dialogText("desc_lab"), top);
  dialog()->removeFromParent();
  EXPECT_TRUE(requests<msg::general_skill_compose_send>(182).empty());

  // The upgrade goes out although the count is one short and red; the local refusals above concern
  // composing only.
  bag->selectItemEvent(find(bag->getPanel(), "item_btn"), TouchType::ENDED);
  const std::vector<msg::general_skill_upgrade_send> ups =
      requests<msg::general_skill_upgrade_send>(180);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].id(), 1);
  EXPECT_EQ(ups[0].slot(), 1);

  // A compose reply keeps only this skill in the strip; the panel gets all.
  // The bag takes it only while a compose of its own is out: one asked for.
  bag->setItem(std::vector<msg::general_skill>{Book(2, 1, cost2)}, 1);
  bag->selectSkillEvent(items(bag)[0], TouchType::ENDED);
  ASSERT_EQ(requests<msg::general_skill_compose_send>(182).size(), 1u);
  msg::general_skill_compose_reply composed;
  composed.mutable_reply()->set_err_no(0);
  *composed.add_skills() = Book(2, 2, need);
  *composed.add_skills() = Book(3, 1, 4);
  *composed.add_skills() = Book(2, 3, 1);
  ASSERT_TRUE(serve(182, composed));
  // Of the three books, level 2 of skill 2 goes into the counter, skill 3 is dropped, and only
  // level 3 of skill 2 is left for the strip.
  EXPECT_EQ(items(bag).size(), 1u);
  // The label is looked up again and not reused, since the reply redraws the target.
  cur = dynamic_cast<engine::Label*>(find(bag->getPanel(), "cur_num"));
  EXPECT_EQ(cur->getString(), std::to_string(need));
  EXPECT_NE(cur->getColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(panel->getSkillBooks().size(), 3u);
}

TEST_F(GeneralBag, ATouchEndingInsideKeepsTheBagOneOutsideClosesIt) {
  GeneralBagLayer* bag = bagOf(0, General(1, 5));
  bag->setItem(std::vector<msg::general_book>{});
  EXPECT_TRUE(items(bag).empty());
  bag->selectItemEvent(find(bag->getPanel(), "btn_autoup"), TouchType::ENDED);
  EXPECT_TRUE(requests<msg::general_eat_book_send>(176).empty()) << "an empty list sends nothing";
  // The box is in the coordinates of the panel's parent, so both points are converted to world
  // space through the bag before they are tapped.
  const engine::Rect box = bag->getPanel()->getBoundingBox();
  // 5 units inside the left edge, where the touch still ends in the panel; the second tap ends 20
  // units beyond the right edge.
  touch.tap(bag->convertToWorldSpace(Vec2(box.getMinX() + 5, box.getMidY())));
  frames.step();
  EXPECT_TRUE(bagShown());
  touch.tap(bag->convertToWorldSpace(Vec2(box.getMaxX() + 20, box.getMidY())));
  frames.step();
  EXPECT_FALSE(bagShown());
  // The static pointer has to be cleared along with the bag, or later callers would reach a
  // destroyed layer.
  EXPECT_EQ(GeneralBagLayer::getGeneralBagLayer(), nullptr);
}

TEST_F(GeneralBag, TheBlockUpdateToZeroEmptiesTheBar) {
  msg::general_info g = General(1, 5);
  g.set_bless_percent(0.5f);
  g.set_bless_cd(2);
  GeneralBagLayer* bag = bagOf(1, g);
  bag->setItem(std::vector<msg::general_spirit>{});
  // The arguments are the gid, the seconds left and the fraction. A gid that isn't the bag's own
  // is ignored.
  bag->updateCD(g.gid() + 1, 0, 0);
  EXPECT_EQ(bag->getGeneral().bless_cd(), 2) << "another general's update changes nothing";
  // With a second still left the fraction passed is shown, 0.75 as "75.00%".
  bag->updateCD(g.gid(), 1, 0.75f);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_percent_text")), "75.00%");
  // At 0 seconds the blessing is over, so the fraction passed, again 0.75, is dropped and both the
  // text and the bar go to 0.
  bag->updateCD(g.gid(), 0, 0.75f);
  std::string time;
  ShareFunction::formatIntsText(msgTxt(638), {}, "00:00:00", time);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_cd")), time);
  EXPECT_EQ(textOf(find(bag->getPanel(), "starup_percent_text")), "0.00%");
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find(bag->getPanel(), "starup_percent"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercent(), 0);
}

class SkillTip : public GeneralTest {};

TEST_F(SkillTip, LevelZeroReadsNotLearntAndATouchOutsideRemovesIt) {
  GSkillTipLayer* tip = GSkillTipLayer::createWithData(2, 0);
  ASSERT_NE(tip, nullptr);
  // Higher than the bag's 1010. Both are children of the scene, so the tip is drawn over the bag.
  EXPECT_EQ(tip->getLocalZOrder(), 1045);
  EXPECT_EQ(scene->getChildByName("GSkillTipLayer"), tip);
  // Level 0 has no effect text of its own, so message 904 takes the place of the table's effect
  // after the same label.
  EXPECT_EQ(textOf(find(tip, "effect")), msgTxt(627) + msgTxt(904));
  const engine::Rect box = tip->getPanel()->getBoundingBox();
  touch.tap(tip->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
  frames.step();
  EXPECT_EQ(scene->getChildByName("GSkillTipLayer"), tip);
  // 10 units below and to the left of the panel's lower left corner, so outside it on both axes.
  touch.tap(tip->convertToWorldSpace(Vec2(box.getMinX() - 10, box.getMinY() - 10)));
  frames.step();
  EXPECT_EQ(scene->getChildByName("GSkillTipLayer"), nullptr);
}

TEST_F(SkillTip, TheTitleAndEffectComeFromTheTable) {
  CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData();
  ASSERT_NE(table, nullptr);
  GSkillTipLayer* tip = GSkillTipLayer::createWithData(1, 3);
  ASSERT_NE(tip, nullptr);
  std::string title;
  // Message 100 takes the level as its number and the skill's name as its text.
  ShareFunction::formatIntsText(msgTxt(100), {3}, table->getSkillName(1), title);
  EXPECT_EQ(textOf(find(tip, "title")), title);
  EXPECT_EQ(textOf(find(tip, "effect")), msgTxt(627) + table->getSkillEffect(1, 3));
}

}  // namespace
