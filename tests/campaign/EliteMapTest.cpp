// The elite stage map: pages of bases from the base list, drag paging, the
// low-troop check and the price dialog, the pick and its hand-over behind
// the transition to the elite battle screen.
#include "CampaignKit.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/EliteBattleLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "progression/VIPLayer.h"
#include "social/UserInfoLayer.h"
#include "session/CTransitionLayer.h"
#include "support/LogCapture.h"
#include "widgets/LayerTag.h"

namespace {

using campaignkit::CampaignTest;
using testsupport::StartRecordBuilder;

// A map that records the battle screens it is asked for; with `none` it
// makes none.
class RecordingEliteMap : public EliteSelectLayer {
 public:
  // Static, so a test can still read them after the hand-over has taken the map out of the scene.
  // SetUp resets them, or one case's counts would leak into the next.
  static inline int calls = 0;
  static inline int lastId = 0;
  static inline bool none = false;

 protected:
  friend struct engine::Creator;
  EliteBattleLayer* createBattle(const msg::battle_start_info& info, int eliteId) override {
    // Counted before `none` is looked at, so a battle screen that is refused still shows as one
    // call.
    ++calls;
    lastId = eliteId;
    return none ? nullptr : EliteSelectLayer::createBattle(info, eliteId);
  }
};

class EliteMap : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // Rows for stages 1 to 12 give places to the first page's ten bases and to two of the second.
    // The case with fewer stages replaces this table.
    stages(12);
    RecordingEliteMap::calls = RecordingEliteMap::lastId = 0;
    RecordingEliteMap::none = false;
  }
  // A base list reply. Base i has id 41 + i and i attacks, so list(3) holds 41, 42 and 43 with 0,
  // 1 and 2 attacks. The tests work out ids and label texts from this rule.
  static msg::get_elite_base_list_reply list(int bases, int cost = 10) {
    msg::get_elite_base_list_reply r;
    r.mutable_reply()->set_err_no(0);
    for (int i = 0; i < bases; ++i) {
      auto* e = r.add_elite_list();
      e->set_id(41 + i);
      e->set_nickname("Rival " + std::to_string(i));
      e->set_attack_num(i);
      e->set_attack_per(50);
    }
    r.set_cost(cost);
    return r;
  }
  // Opens a recording map on such a list. The failed expectation doesn't stop the test, so callers
  // check the pointer again before they use it.
  EliteSelectLayer* open(int bases, int cost = 10) {
    auto* map = engine::createWith<RecordingEliteMap>(
        [&](RecordingEliteMap* m) { return m->initWithData(list(bases, cost)); });
    EXPECT_NE(map, nullptr);
    return map;
  }
  // The battle information goes in whatever the error number is, so a refused pick can be told
  // from a granted one by err_no alone. The defender's 160 is what the hand-over test looks for
  // afterwards.
  static msg::elite_pick_enemy_reply pickReply(int errNo) {
    msg::elite_pick_enemy_reply r;
    r.mutable_reply()->set_err_no(errNo);
    *r.mutable_battle_info() = StartRecordBuilder()
                                   .defender(160)
                                   .building(1, StartRecordBuilder::kHeadquarters, 1, 20, 20)
                                   .build();
    return r;
  }
  // Counts the plays of one sound so far, by its path: 112 is looked up as sound/s112.mp3. The
  // tests compare with a count taken before the action, as earlier plays are included.
  size_t effectsOf(int id) {
    size_t n = 0;
    for (const auto& c : audio()->callsOf("playEffect")) n += c.path == "sound/s" + std::to_string(id) + ".mp3";
    return n;
  }
  // One finger down, one move and up at the same x, with no frame stepped in between. A smaller
  // toX drags leftwards, towards the next page. Callers step the frames themselves when they need
  // the scroll to finish.
  void drag(float fromX, float toX) {
    touch.began(0, engine::Vec2(fromX, 1));
    touch.moved(0, engine::Vec2(toX, 1));
    touch.ended(0, engine::Vec2(toX, 1));
  }
  static std::string labelOf(engine::Node* node, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(node != nullptr ? node->getChildByName(name) : nullptr);
    return label != nullptr ? label->getString() : "<none>";
  }
  // Complements dialog(), which returns just the last one in child order and can't show that a
  // second is open.
  size_t dialogs() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CTipsLayer*>(child) != nullptr;
    return n;
  }
  // Presses OK on the topmost dialog. A failed assertion in here leaves only this helper, not the
  // test that called it.
  void pressOk() {
    CTipsLayer* tips = dialog();
    ASSERT_NE(tips, nullptr);
    touch.tapNode(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
    frames.step();
  }
  // The player asks for base `id`: its tap, then OK on the price dialog.
  // The map takes a pick's answer only while a pick of its own is out.
  void pick(EliteSelectLayer* map, int id) {
    // The lists picked from this way keep the default price of 10, so 100 covers it.
    IPublicData::m_nDiamond = 100;  // the price is paid
    liftPickWait();
    while (CTipsLayer* left = dialog()) left->removeFromParent();  // a refusal's
    // Calls the handler directly, so the pick doesn't depend on where the button stands on the
    // screen or what covers it.
    map->selectItemEvent(map->baseButton(id), kEnded);
    ASSERT_EQ(dialogs(), 1u);
    frames.advance(0.3);
    // Collects what the OK alone sends: exactly one request, the pick 281. After this the map has
    // a pick out and will take one answer.
    const auto sent = sentBy([&] { pressOk(); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 281);
    frames.advance(0.3);
    while (CTipsLayer* left = dialog()) left->removeFromParent();
    // Lifted again so that a second pick can follow while the first is still unanswered, as the
    // double grant test does.
    liftPickWait();
  }
  // 281 is not among the commands liftWait() clears, so it needs its own helper. Without a waiting
  // layer there is nothing to do.
  static void liftPickWait() {
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(281);
  }
};

TEST_F(EliteMap, AnEmptyListGivesNoPageAndNoArrows) {
  EliteSelectLayer* map = EliteSelectLayer::create();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), map);
  EXPECT_EQ(map->getTag(), LAYER_TAG_ELITE_SELECT);
  EXPECT_EQ(map->getLocalZOrder(), 1020);
  EXPECT_EQ(map->getPageCount(), 0);
  EXPECT_TRUE(map->getMapView()->getChildren().empty());
  EXPECT_FALSE(map->getLeftArrow()->isVisible());
  EXPECT_FALSE(map->getRightArrow()->isVisible());
  EXPECT_NE(scriptEvents().find("open 1043"), std::string::npos);
  // A drag over no page moves nothing and still sounds.
  const size_t sounds = effectsOf(112);
  // 500 to the left, which would turn a page if there were one.
  drag(600, 100);
  EXPECT_EQ(effectsOf(112), sounds + 1);
  map->removeFromParent();
  frames.step();
  EXPECT_NE(scriptEvents().find("close 1043"), std::string::npos);
  EXPECT_GE(effectsOf(110), 1u);
}

TEST_F(EliteMap, TenBasesMakeOnePageElevenTwoTheSecondAtStageElevensPlace) {
  CPveInfo* table = CPveInfo::getPveInfo();
  // The two sides of the page limit: ten bases fill one page, the eleventh starts another.
  for (int bases : {10, 11}) {
    SCOPED_TRACE(bases);
    EliteSelectLayer* map = open(bases);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getPageCount(), bases == 10 ? 1 : 2);
    EXPECT_EQ(map->getBaseCount(), bases);
    EXPECT_FALSE(map->getLeftArrow()->isVisible());
    EXPECT_EQ(map->getRightArrow()->isVisible(), bases == 11);
    for (int i = 0; i < bases; ++i) {
      engine::Node* button = map->baseButton(41 + i);
      ASSERT_NE(button, nullptr) << i;
      // i / 10 is the page counted from 0: base 9 is on pve_0, base 10 (id 51) on pve_1.
      EXPECT_EQ(button->getParent()->getName(), "pve_" + std::to_string(i / 10));
      // The place comes from the stage of the base's running number, not of its slot on the page:
      // base 10 takes stage 11's row.
      EXPECT_EQ(button->getPosition(), table->getpos(i + 1) * uiScale()) << i;
      std::string count;
      ShareFunction::formatInts(CMsgTxt::getMsgTxt(895), {i, 50}, count);
      EXPECT_EQ(labelOf(button, "num"), count);
    }
    // Page and slot both count from 0, so this is the eleventh base's node, which must be null
    // when there are ten.
    engine::Node* second = map->getUINode(1, 0);
    EXPECT_EQ(second != nullptr, bases == 11);
    // The next round opens its own map and must not find this one.
    map->removeFromParent();
  }
}

TEST_F(EliteMap, ABaseBeyondTheStagesStandsAtItsSlotOfTheFirstPageAndAPageWithoutPictureStillHoldsIt) {
  // Replaces the table of twelve, so bases 10 and 12 have no stage of their own.
  stages(10);
  // In place before the maps open, because the missing picture is logged while a map is being
  // built.
  testsupport::LogCapture log;
  EliteSelectLayer* map = open(13);
  ASSERT_NE(map, nullptr);
  CPveInfo* table = CPveInfo::getPveInfo();
  // Without a stage 11 or 13 the place falls back to i % 10 + 1: base 10 goes to stage 1's place
  // and base 12 to stage 3's.
  for (int i : {10, 12}) EXPECT_EQ(map->baseButton(41 + i)->getPosition(), table->getpos(i % 10 + 1) * uiScale());
  // Pages 1 and 2 have pictures in the sample set; a list of 21 bases needs a third.
  map->removeFromParent();
  map = open(21);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->baseButton(61), nullptr);
  // The 21st base has id 41 + 20 = 61 and page 20 / 10 = 2. Page names count from 0 and pictures
  // from 1, so pve_2 is the page that lacks picture 03.
  EXPECT_EQ(map->baseButton(61)->getParent()->getName(), "pve_2");
  EXPECT_TRUE(log.contains("EliteSelectLayer: no page picture zdlx_pve_gk_03@1.png"));
}

TEST_F(EliteMap, ADragOfExactlyEightPercentSnapsBackOnePastTurnsAndOnePageNeverScrolls) {
  EliteSelectLayer* map = open(11);
  ASSERT_NE(map, nullptr);
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  // The turning distance. At a width of 1920 it is 153.6, and a drag from 2 * t to t covers
  // exactly that: doubling a float loses nothing, so the first case really sits on the limit and
  // not beside it.
  const float t = width * 0.08f;
  struct Case {
    float from, to;
    int page;
    const char* what;
  };
  // The order matters: the cases run on one map and each starts on the page the one before left,
  // giving pages 1, 2, 2, 1, 1. Moving a row changes what the others test.
  const Case cases[] = {{2 * t, t, 1, "exactly 8 %: back"},
                        {2 * t, t - 1, 2, "past 8 %: next"},
                        {2 * t, t - 1, 2, "no page after the last: back"},
                        {t, 2 * t + 1, 1, "previous"},
                        {t, 2 * t + 1, 1, "no page before the first: back"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t sounds = effectsOf(112);
    drag(c.from, c.to);
    EXPECT_EQ(map->getCurPage(), c.page);
    // One sound for each drag, also for those that only snap back.
    EXPECT_EQ(effectsOf(112), sounds + 1);
    // Lets the scroll come to rest before its position is read.
    frames.advance(0.3);
    // Page 1 rests at 0 and page 2 at minus one width; half a pixel is allowed for the scroll's
    // arithmetic.
    EXPECT_NEAR(map->getMapView()->getInnerContainer()->getPositionX(), -width * (c.page - 1), 0.5f);
    EXPECT_EQ(map->getLeftArrow()->isVisible(), c.page == 2);
    EXPECT_EQ(map->getRightArrow()->isVisible(), c.page == 1);
  }
  map->removeFromParent();
  map = open(4);
  ASSERT_NE(map, nullptr);
  // 500 is past 8 % for any width below 6250, so it is the single page that holds the map still,
  // not a short drag.
  drag(600, 100);
  frames.advance(0.3);
  EXPECT_EQ(map->getCurPage(), 1);
  EXPECT_FLOAT_EQ(map->getMapView()->getInnerContainer()->getPositionX(), 0);
}

TEST_F(EliteMap, ABaseTapAsksThePriceAndOkAsksForTheBaseTouchedLast) {
  // The base must exist because the go-on below is called on it.
  makeBase();
  // Enough for the price of 25.
  IPublicData::m_nDiamond = 100;
  EliteSelectLayer* map = open(3, 25);
  ASSERT_NE(map, nullptr);
  map->selectItemEvent(map->baseButton(42), kEnded);
  ASSERT_EQ(dialogs(), 1u);
  std::string price;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(230), {25}, price);
  EXPECT_EQ(dialogText("desc_lab"), price);
  EXPECT_EQ(dialog()->getCost(), 25);
  EXPECT_EQ(dialog()->getCostType(), RES_DIAMOND);
  // Only the end of a touch picks.
  map->selectItemEvent(map->baseButton(43), engine::ui::Widget::TouchEventType::BEGAN);
  EXPECT_EQ(dialogs(), 1u);
  // The go-on of the low-troop tip picks again while the first dialog stands.
  base->callFuncGoOnBattle("EliteSelectLayer", false, 43, 0, nullptr);
  // The go-on has moved the pick to 43, while the first dialog, opened for 42, is still on the
  // screen.
  EXPECT_EQ(map->getPickedBase(), 43);
  ASSERT_EQ(dialogs(), 2u);
  // The first dialog in child order is the older one; dialog() gives the last.
  CTipsLayer* first = nullptr;
  for (engine::Node* child : scene->getChildren())
    if (auto* tips = dynamic_cast<CTipsLayer*>(child)) first = first != nullptr ? first : tips;
  ASSERT_NE(first, nullptr);
  // A tap lands on the topmost dialog: the second one goes first, so that
  // the OK pressed is the first dialog's, opened for 42.
  CTipsLayer* second = dialog();
  ASSERT_NE(second, first);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(second, "close_btn"));
  frames.step();
  ASSERT_EQ(dialogs(), 1u);
  ASSERT_EQ(dialog(), first);
  // Clears waits left by the base's own requests before the OK is pressed.
  liftWait();
  const auto sent = sentBy([&] {
    touch.tapNode(engine::ui::Helper::seekWidgetByName(first, "ok_btn"));
    frames.step();
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 281);
  msg::elite_pick_enemy_send pick;
  ASSERT_TRUE(pick.ParseFromString(sent[0].body));
  // The point of the test: OK on the dialog opened for 42 asks for 43, because the request takes
  // the base picked last and not the one its dialog was opened for.
  EXPECT_EQ(pick.elite_id(), 43);
  EXPECT_EQ(pick.uid(), IPublicData::m_nUID);
}

TEST_F(EliteMap, LowTroopsShowTheWarningAndGoingOnLeadsToThePrice) {
  makeBase();
  // The fixture gives the army half its capacity so that the tip stays away; 10 of 100 brings it
  // back. Set after makeBase().
  IPublicData::m_nCurTroops = 10;
  IPublicData::m_nMaxTroops = 100;
  EliteSelectLayer* map = open(2);
  ASSERT_NE(map, nullptr);
  map->selectItemEvent(map->baseButton(41), kEnded);
  ASSERT_EQ(dialogs(), 1u);
  std::string warning;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(990), {10, 100}, warning);
  EXPECT_EQ(dialogText("desc_lab"), warning);
  // Nothing is picked while the warning stands; the base is noted only when the player goes on.
  EXPECT_EQ(map->getPickedBase(), 0);
  // Its go-on button: the price of the base the player touched.
  frames.advance(0.3);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(dialog(), "go_on_battle"));
  frames.step();
  frames.step();
  // One dialog, not two: the tip has gone and the price stands in its place.
  ASSERT_EQ(dialogs(), 1u);
  std::string price;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(230), {10}, price);
  EXPECT_EQ(dialogText("desc_lab"), price);
  EXPECT_EQ(map->getPickedBase(), 41);
}

TEST_F(EliteMap, AGrantedPickHandsOverBehindTheTransitionOnce) {
  makeBase();
  EliteSelectLayer* map = open(3);
  ASSERT_NE(map, nullptr);
  // A refusal leaves the map for another pick.
  pick(map, 42);
  frames.step();
  // This reply carries full battle information, so only its error number can keep the map open.
  deliver(map, 281, pickReply(3001));
  // Longer than the 0.35 s that a granted pick needs below, so a hand-over started by mistake
  // would show.
  frames.advance(0.5);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), map);
  EXPECT_EQ(RecordingEliteMap::calls, 0);
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  // Two grants, one transition and one battle screen.
  pick(map, 42);
  // A second pick while the first has no answer yet, so that neither of the two grants is turned
  // away as unasked.
  pick(map, 42);
  deliver(map, 281, pickReply(0));
  deliver(map, 281, pickReply(0));
  size_t transitions = 0;
  for (engine::Node* child : scene->getChildren()) transitions += dynamic_cast<CTransitionLayer*>(child) != nullptr;
  EXPECT_EQ(transitions, 1u);
  // No frame has been stepped since the grants, so the transition has only just been put up and
  // the home base must still stand behind it.
  EXPECT_EQ(RecordingEliteMap::calls, 0) << "nothing before the fade-in ends";
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  // Long enough for the fade-in to end and its callback to make the battle screen.
  frames.advance(0.35);
  EXPECT_EQ(RecordingEliteMap::calls, 1);
  EXPECT_EQ(RecordingEliteMap::lastId, 42);
  EXPECT_EQ(IPublicData::m_nBattleType, BATTLE_ELITE);
  // The defender set in pickReply(), which shows that the reply's battle was stored for the battle
  // screen.
  EXPECT_EQ(IPublicData::m_battle_info.def_user().uid(), 160);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  // Asked by tag, as the hand-over has removed the map and its pointer must not be read any more.
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_ELITE_SELECT), nullptr);
  auto* battle = dynamic_cast<EliteBattleLayer*>(scene->getChildByTag(EliteBattleLayer::kTag));
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->getEliteId(), 42);
  EXPECT_EQ(battle->getLocalZOrder(), EliteBattleLayer::kZOrder);
}

TEST_F(EliteMap, WithoutAnEliteBattleScreenTheHomeBaseComesBack) {
  makeBase();
  // The name marks the old base. Comparing pointers would not do, because a new base may be
  // allocated at the address the old one had.
  const std::string oldBase = "the home base before the pick";
  base->setName(oldBase);
  RecordingEliteMap::none = true;
  EliteSelectLayer* map = open(1);
  ASSERT_NE(map, nullptr);
  pick(map, 41);
  testsupport::LogCapture log;
  deliver(map, 281, pickReply(0));
  frames.advance(0.4);
  // The map did ask for a battle screen and got null, so what follows is its way back and not a
  // pick that went nowhere.
  EXPECT_EQ(RecordingEliteMap::calls, 1);
  EXPECT_TRUE(log.contains("EliteSelectLayer: the elite battle screen was not made; back to the home base"));
  ASSERT_NE(CBaseLayer::getBaseLayer(), nullptr);
  // A base without the mark is a newly made one.
  EXPECT_NE(CBaseLayer::getBaseLayer()->getName(), oldBase);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr);
}

TEST_F(EliteMap, AnAnswerToNoPickStartsNothing) {
  makeBase();
  // Open, but with nothing picked, so no answer is due.
  EliteSelectLayer* map = open(1);
  ASSERT_NE(map, nullptr);
  testsupport::LogCapture log;
  deliver(map, 281, pickReply(0));
  // The time in which a granted pick would have reached the battle screen.
  frames.advance(0.4);
  EXPECT_TRUE(log.contains("EliteSelectLayer: reply 281 with no request waiting, ignored"));
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  EXPECT_EQ(RecordingEliteMap::calls, 0);
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), map);
}

TEST_F(EliteMap, AMapThatHasGoneStartsNothing) {
  EliteSelectLayer* map = open(1);
  ASSERT_NE(map, nullptr);
  // Keeps the object alive once the scene lets go of it, so that a late reply can still be handed
  // to it.
  auto keep = engine::hold(map);
  map->removeFromParent();
  testsupport::LogCapture log;
  // Called directly, because deliver() refuses a screen that is no longer in the scene and fails
  // the test. The body is null, so the map has to turn the reply away before reading it.
  static_cast<IMsgProcess*>(map)->msgRecvCallbacks(281, nullptr, 0);
  EXPECT_TRUE(log.contains("EliteSelectLayer: reply 281 after the map left, ignored"));
  EXPECT_EQ(scene->getChildByTag(LAYER_TAG_TRANSITION), nullptr);
  EXPECT_EQ(RecordingEliteMap::calls, 0);
}

TEST_F(EliteMap, TheBaseOpensTheMapFromItsListOnceAndTheTopBarShowsThePlayer) {
  makeBase();
  IPublicData::m_nGold = 300;
  IPublicData::m_nGoldStore = 1000;
  IPublicData::m_nDiamond = 77;
  IPublicData::m_sNickName = "Veteran";
  recv(280, list(11));
  // A second list before the first has opened its map; the two together must still make one.
  recv(280, list(11));
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr) << "0.1 s later";
  frames.advance(0.15);
  // Counted by type, because getEliteSelectLayer() returns a single map and would hide a
  // duplicate.
  size_t maps = 0;
  for (engine::Node* child : scene->getChildren()) maps += dynamic_cast<EliteSelectLayer*>(child) != nullptr;
  EXPECT_EQ(maps, 1u);
  EliteSelectLayer* map = EliteSelectLayer::getEliteSelectLayer();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPageCount(), 2);
  engine::Node* bar = map->getTopContainer();
  // The amounts end in a space, which is part of the expected text.
  EXPECT_EQ(labelOf(find(bar, "gold_bg"), "gold_lab"), "300 ");
  EXPECT_EQ(labelOf(find(bar, "gold_bg"), "gold_store_lab"), "1000 ");
  EXPECT_EQ(labelOf(find(bar, "diamond_bg"), "diamond_lab"), "77 ");
  EXPECT_EQ(labelOf(find(bar, "btn_staminaLayer"), "name_lab"), "Veteran");
  // The groups stand off the close button leftwards: diamond, steel, gold.
  EXPECT_LT(find(bar, "gold_bg")->getPositionX(), find(bar, "steel_bg")->getPositionX());
  EXPECT_LT(find(bar, "steel_bg")->getPositionX(), find(bar, "diamond_bg")->getPositionX());
  EXPECT_LT(find(bar, "diamond_bg")->getPositionX(), find(bar, "close_btn")->getPositionX());
  // The list asked for on the return from an elite battle fills the empty
  // map the return opened: still one map.
  map->removeFromParent();
  // Made without a list, this map is empty, like the one opened on the return from a battle.
  ASSERT_NE(EliteSelectLayer::create(), nullptr);
  recv(280, list(3));
  frames.advance(0.15);
  maps = 0;
  for (engine::Node* child : scene->getChildren()) maps += dynamic_cast<EliteSelectLayer*>(child) != nullptr;
  EXPECT_EQ(maps, 1u);
  // Fetched anew, since the earlier pointer belongs to the map removed above.
  map = EliteSelectLayer::getEliteSelectLayer();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getBaseCount(), 3);
  // The top bar also belonged to the removed map and has to be taken from the new one.
  bar = map->getTopContainer();
  // The close button takes the map away.
  map->selectItemEvent(find(bar, "close_btn"), kEnded);
  frames.step();
  EXPECT_EQ(EliteSelectLayer::getEliteSelectLayer(), nullptr);
}

TEST_F(EliteMap, ItEndsAnOpenTransitionAndItsBadgeAndAddButtonLeadOn) {
  // The callback does nothing: the test only watches whether opening a map stops the transition.
  CTransitionLayer* transition = CTransitionLayer::createWithCallback([] {});
  ASSERT_NE(transition, nullptr);
  ASSERT_FALSE(transition->isStopped());
  EliteSelectLayer* map = open(2);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(transition->isStopped());
  engine::Node* badge = find(map->getTopContainer(), "btn_exp");
  ASSERT_NE(badge, nullptr);
  map->selectEvent(badge, engine::ui::Widget::TouchEventType::BEGAN);
  EXPECT_EQ(UserInfoLayer::getUserInfoLayer(), nullptr) << "only when the touch ends";
  map->selectEvent(badge, kEnded);
  EXPECT_NE(UserInfoLayer::getUserInfoLayer(), nullptr);
  // Compared before and after the press, so the check holds whatever VIP screens are already open.
  size_t vip = 0;
  for (engine::Node* child : scene->getChildren()) vip += dynamic_cast<VIPLayer*>(child) != nullptr;
  map->pressCallback(find(map->getTopContainer(), "btn_add_diamond"));
  size_t after = 0;
  for (engine::Node* child : scene->getChildren()) after += dynamic_cast<VIPLayer*>(child) != nullptr;
  EXPECT_EQ(after, vip + 1);
  // The name plate does nothing on this map.
  const size_t children = scene->getChildrenCount();
  map->selectEvent(find(map->getTopContainer(), "btn_staminaLayer"), engine::ui::Widget::TouchEventType::BEGAN);
  map->selectEvent(find(map->getTopContainer(), "btn_staminaLayer"), kEnded);
  EXPECT_EQ(scene->getChildrenCount(), children);
}

}  // namespace
