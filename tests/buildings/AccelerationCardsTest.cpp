// The acceleration-card pop-up: its list mirrors the player's cards, a use
// sends 205 with the building, a success shows prompt 240 and the new
// counts, and closing unused shows prompt 242.
#include <string>
#include <vector>

#include "base/BaseKit.h"
#include "buildings/UseAccCardLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "messages/msg.pb.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"

namespace {

// The fixture keeps the pop-up's input in one static list: SetUp fills IPublicData::m_accCards, a
// test creates the pop-up from it, and touches or replies then drive the pop-up. Results are read
// back from the list's items, the sent messages and the prompts shown. A tap on a closing button
// takes effect only at a later frame step, so those tests step a frame before they look at the
// scene. The card list outlives each test, so TearDown empties it.
class AccelerationCards : public basekit::BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    // The panel has the design's size and its list the sample set's 786.
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
    // Text 340 is the format of the count, while 341 and 342 name kinds 1 and 2. The expected
    // strings in the tests are built from these texts, so a failed load ends the setup here.
    ASSERT_TRUE(texts->loadText("<MsgTxt><txt id=\"340\">Held: %d</txt><txt id=\"341\">1 hour</txt>"
                                "<txt id=\"342\">4 hours</txt><txt id=\"350\">Use</txt></MsgTxt>",
                                "cards.xml"));
    cards({{1, 3}, {2, 0}});
    CPromptMsg::m_lLastTime = 0;
  }
  void TearDown() override {
    IPublicData::m_accCards.Clear();
    BaseTest::TearDown();
  }
  // Replaces the whole list, in the given order, and tells no open pop-up about it. A pop-up
  // already on screen shows the new cards only after showChoosableBox.
  static void cards(const std::vector<std::pair<int, int>>& held) {
    IPublicData::m_accCards.Clear();
    for (const auto& [type, num] : held) {
      msg::acc_card* c = IPublicData::m_accCards.Add();
      c->set_type(type);
      c->set_num(num);
    }
  }
  // Turns each item into "name|count", so three cards of kind 1 read "1 hour|Held: 3". A missing
  // label gives "?" and the comparison then fails with readable text where a null pointer would
  // have crashed.
  static std::vector<std::string> counts(UseAccCardLayer* l) {
    std::vector<std::string> out;
    for (engine::ui::Widget* item : l->getList()->getItems()) {
      auto* name = dynamic_cast<engine::Label*>(item->getChildByName("name"));
      auto* count = dynamic_cast<engine::Label*>(item->getChildByName("count"));
      out.push_back((name ? name->getString() : "?") + "|" + (count ? count->getString() : "?"));
    }
    return out;
  }
  static engine::Node* useButton(UseAccCardLayer* l, size_t i) {
    return l->getList()->getItems().at(i)->getChildByName("btn_use");
  }
  // An accepted reply, with err_no 0. The left argument is the number still held after the use,
  // not the number used up, and id 77 is the building the sending test sets.
  msg::use_acc_card_reply success(int type, int left) {
    msg::use_acc_card_reply r;
    r.mutable_reply()->set_err_no(0);
    r.mutable_card_left()->set_type(type);
    r.mutable_card_left()->set_num(left);
    r.set_id(77);
    r.set_free_worker_num(1);
    return r;
  }
  // The reply as the session hands it round: the base first, then the pop-up.
  void deliver(UseAccCardLayer* l, const msg::use_acc_card_reply& r) {
    recv(205, r);
    const std::string body = r.SerializeAsString();
    // The callback takes a non-const pointer, hence the cast. The body is a named local because
    // its bytes must outlive the call.
    l->msgRecvCallbacks(205, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }
};

// At high resolution the items are 790 scaled: the list is as tall, so each
// card's use button lies inside the list's window, where a player can touch
// it.
TEST_F(AccelerationCards, AtHighResolutionTheUseButtonsShowInsideTheList) {
  // The member initialisers save both globals before the constructor body overwrites them. The
  // destructor puts them back even when an ASSERT leaves the test early, so later tests keep their
  // scale. It must stand before the pop-up is created.
  struct HighResolution {
    int resolution = RESOLUTION;
    float fscale = FSCALE;
    HighResolution() { RESOLUTION = 3, FSCALE = 1.5f; }
    ~HighResolution() { RESOLUTION = resolution, FSCALE = fscale; }
  } high;
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  frames.step();
  engine::ui::ListView* list = l->getList();
  ASSERT_EQ(list->getItems().size(), 2u);
  EXPECT_FLOAT_EQ(list->getContentSize().height, 786 * 1.5f);
  for (size_t i = 0; i < 2; ++i) {
    engine::Node* use = useButton(l, i);
    ASSERT_NE(use, nullptr);
    const engine::Size size = use->getContentSize();
    // Going through world space takes in the item's own place within the list. The centre's height
    // must then fall between 0 and 1179, which is 786 times 1.5.
    const engine::Vec2 centre = use->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    const engine::Vec2 inList = list->convertToNodeSpace(centre);
    EXPECT_GE(inList.y, 0) << i;
    EXPECT_LE(inList.y, list->getContentSize().height) << i;
  }
}

TEST_F(AccelerationCards, TheListMirrorsTheCardsCountZeroIncluded) {
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getLocalZOrder(), 1025);
  EXPECT_EQ(scene->getChildByName("UseAccCardLayer"), l);
  EXPECT_EQ(counts(l), (std::vector<std::string>{"1 hour|Held: 3", "4 hours|Held: 0"}));
  cards({});
  l->showChoosableBox();
  EXPECT_TRUE(l->getList()->getItems().empty());
  EXPECT_NE(testsupport::findByName(l, "btn_buy"), nullptr) << "the shop button remains";
}

TEST_F(AccelerationCards, AKindWithoutItsPictureIsLeftOutWithOneLine) {
  // Only the loaded sheets' pictures: the permissive cache makes up the rest.
  engine::SpriteFrameCache::getInstance()->setPermissive(false);
  // Kind 9 is held but has no picture. Its row still appears, so the list has two items and only
  // the second lacks its "card" child.
  cards({{1, 3}, {9, 1}});
  testsupport::LogCapture log;
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->getList()->getItems().size(), 2u);
  EXPECT_NE(testsupport::findByName(l->getList()->getItems().at(0), "card"), nullptr);
  EXPECT_EQ(testsupport::findByName(l->getList()->getItems().at(1), "card"), nullptr);
  // The two counts belong together: the file name occurs once in the whole log, and that one
  // occurrence is the pop-up's own line.
  EXPECT_EQ(log.count("card_9.png"), 1u);
  EXPECT_EQ(log.count("UseAccCardLayer: no picture \"card_9.png\""), 1u);
}

TEST_F(AccelerationCards, UseSendsTheKindAndBuildingAndASuccessRebuildsTheList) {
  makeBase();
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  l->setBuildingID(77);
  // Item 1 is the kind 2 card, of which none is held; the tap still sends its request.
  const auto sent = sentBy([&] { touch.tapNode(useButton(l, 1)); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 205);
  msg::use_acc_card_send request;
  ASSERT_TRUE(request.ParseFromString(sent[0].body));
  EXPECT_EQ(request.type(), 2);
  EXPECT_EQ(request.id(), 77);
  // The reply names kind 1 although kind 2 was requested, which shows that the counts follow the
  // reply: kind 1 drops from 3 to 2 and kind 2 stays at 0.
  deliver(l, success(1, 2));
  EXPECT_EQ(promptsOf(240), 1u);
  EXPECT_TRUE(l->isUsed());
  EXPECT_EQ(counts(l), (std::vector<std::string>{"1 hour|Held: 2", "4 hours|Held: 0"}));
  frames.advance(2);
  l->removeFromParent();
  EXPECT_EQ(promptsOf(242), 0u) << "a card was used";
}

TEST_F(AccelerationCards, ClosingUnusedShowsTheClosingPromptOnce) {
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  touch.tapNode(testsupport::findByName(l, "clost_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("UseAccCardLayer"), nullptr);
  EXPECT_EQ(promptsOf(242), 1u);
}

TEST_F(AccelerationCards, ARefusalOrAnotherCommandLeavesTheListAndFlag) {
  makeBase();
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  // Had either reply below been applied, kind 1 would read "Held: 0" instead of 3. The first fails
  // by its error number, the second only by its command, 204.
  msg::use_acc_card_reply refused = success(1, 0);
  refused.mutable_reply()->set_err_no(3);
  deliver(l, refused);
  const std::string body = success(1, 0).SerializeAsString();
  l->msgRecvCallbacks(204, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  EXPECT_FALSE(l->isUsed());
  EXPECT_EQ(counts(l), (std::vector<std::string>{"1 hour|Held: 3", "4 hours|Held: 0"}));
}

TEST_F(AccelerationCards, AUseReplyWhileTheCloseWaitsForItsStepActsOnNothing) {
  makeBase();
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  // The extra reference keeps the pop-up alive after its removal, so its flag and parent can still
  // be read.
  auto held = engine::hold(l);
  touch.tapNode(testsupport::findByName(l, "clost_btn"));
  deliver(l, success(1, 2));
  EXPECT_FALSE(l->isUsed());
  EXPECT_EQ(promptsOf(240), 0u);
  frames.step();
  EXPECT_EQ(l->getParent(), nullptr);
  EXPECT_EQ(promptsOf(242), 1u) << "closed unused";
}

TEST_F(AccelerationCards, TheShopButtonOpensTheDiamondShopWithoutTheClosingPrompt) {
  UseAccCardLayer* l = UseAccCardLayer::create();
  ASSERT_NE(l, nullptr);
  touch.tapNode(testsupport::findByName(l, "btn_buy"));
  // No card was used here either, yet prompt 242 stays away: leaving for the shop is a different
  // path from the close button.
  frames.step();
  EXPECT_EQ(scene->getChildByName("UseAccCardLayer"), nullptr);
  EXPECT_NE(scene->getChildByName("VipShopUILayer"), nullptr);
  EXPECT_EQ(promptsOf(242), 0u);
}

}  // namespace
