// The home base's HUD and its buttons: the list layout, the refresh, the
// purchases through their dialogs, the screens the buttons open and the
// shop button's placement cancel. Buttons are pressed through the real
// view and dispatcher; requests are read back at the loopback server.
#include <string>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "progression/VIPLayer.h"
#include "social/BugleLayer.h"
#include "social/UserInfoLayer.h"
#include "war/AllPVPIntroLayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"

extern "C" {
#include <lua.h>
}

namespace {

using basekit::BaseTest;
using engine::ui::Helper;

// Fixture for pressing HUD buttons. It builds the base, shows the groups and offers press() for
// the tap, dialog() and dialogText() for what opened, and closeDialogs() to clear the scene
// between the rows of a table.
class BaseHud : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    makeBase();
    // Far more than the highest price in these tests, 2000, so no purchase fails for lack of
    // diamonds.
    IPublicData::m_nDiamond = 100000;
    // The buttons start hidden and press() insists on visible ones. Kind 0 does not reach
    // "btn_elite" and "btn_allpvp", so a test that presses those has to show them itself.
    base->showUI(0, true);
  }
  // Null when no child has the dialog tag or when the child is of another type, which lets tests
  // use it to check that nothing opened.
  CTipsLayer* dialog() const { return dynamic_cast<CTipsLayer*>(scene->getChildByTag(LAYER_TAG_TIPS)); }
  std::string dialogText(const char* widget) const {
    auto* text = dynamic_cast<engine::ui::Text*>(Helper::seekWidgetByName(dialog(), widget));
    return text != nullptr ? text->getString() : std::string("<none>");
  }
  // Dialogs are found by tag, one at a time, so the loop runs until none is left. The time of the
  // last prompt is static and is set back to zero, so that the next row does not start with the
  // time of this one's prompt.
  void closeDialogs() {
    while (CTipsLayer* open = dialog()) open->removeFromParent();
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<CPromptMsg*>(child) != nullptr) child->removeFromParent();
    CPromptMsg::m_lLastTime = 0;
  }
  // A failed ASSERT leaves only this helper, not the calling test. Visibility and width are
  // checked first, because a tap on a hidden or empty button would just do nothing and the failure
  // would appear later, far from its cause. The frame step lets the scene run once after the tap.
  void press(const char* name) {
    engine::Node* button = hud(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    ASSERT_GT(button->getContentSize().width, 0) << name;
    touch.tapNode(button);
    frames.step();
  }
};

// The root keeps the design height of 640 and is scaled to the screen's 720, which gives 1.125.
// Its width is the screen's 1280 divided by that factor, about 1137.78, so that the scaled root
// spans the whole screen.
TEST_F(BaseHud, RootIsTheDesignHeightScaledToTheScreen) {
  engine::ui::Layout* root = base->getUILayout();
  ASSERT_NE(root, nullptr);
  const float s = 720.0f / 640.0f;
  EXPECT_FLOAT_EQ(root->getScale(), s);
  EXPECT_FLOAT_EQ(root->getContentSize().height, 640);
  EXPECT_NEAR(root->getContentSize().width, 1280 / s, 1e-3);
  EXPECT_EQ(base->getLocalZOrder(), 0);
  EXPECT_EQ(root->getLocalZOrder(), 1000);
}

// Only visible buttons take a slot, so a hidden one leaves no gap. The slot number n gives column
// n % 4, going left by 150, and row n / 4, going down by 200. For n = 5 that is column 1 and row
// 1, so the button sits at (W - 160, 320).
TEST_F(BaseHud, VisibleListButtonsFillRowsOfFourFromTheRightEdge) {
  const float W = base->getUILayout()->getContentSize().width;
  const engine::Vec2 first(-10, 520);  // "first_btn" of the fixture
  struct Case {
    const char* name;
    std::vector<int> visible;  // list positions shown
  };
  const Case cases[] = {
      {"five visible", {0, 1, 2, 3, 4}},
      {"the second hidden", {0, 2, 3, 4, 5}},
      {"all eight", {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  ASSERT_EQ(base->m_vecButtonList.size(), 8u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (engine::Node* button : base->m_vecButtonList) button->setVisible(false);
    for (int i : c.visible) base->m_vecButtonList[i]->setVisible(true);
    base->updateButtonList();
    for (size_t n = 0; n < c.visible.size(); ++n) {
      const engine::Vec2 at = base->m_vecButtonList[c.visible[n]]->getPosition();
      const engine::Vec2 expected = engine::Vec2(W, 0) + first +
                                    engine::Vec2(static_cast<float>(n % 4) * -150.0f,
                                                 static_cast<float>(n / 4) * -200.0f);
      EXPECT_NEAR(at.x, expected.x, 1e-3) << "button " << c.visible[n];
      EXPECT_NEAR(at.y, expected.y, 1e-3) << "button " << c.visible[n];
    }
  }
  // The list order decides which button gets which slot, so it is fixed here by name as well.
  const char* order[] = {"activity_btn", "btn_add_worker", "btn_add_shield", "vip_btn",
                         "vip_buffer_btn", "lotteryt_btn", "lotterys_btn", "vipshop_btn"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(base->m_vecButtonList[i]->getName(), order[i]);
}

// Gold of 50 in a store of 200 gives 25 percent. The bars must stay between 0 and 100: 300 of 200
// is held at 100, -5 of 100 at 0, and a store of 0 gives 0 instead of a division by zero. The
// stamina text is not capped, so "100/89 " keeps the larger number in front, and its trailing
// space belongs to the expected text.
TEST_F(BaseHud, RefreshWritesLabelsAndBarsWithinTheirRange) {
  struct Case {
    const char* name;
    int lv, exp, stamina;
    int gold, goldStore, steel, steelStore;
    std::string staminaText;
    float expBar, goldBar, steelBar;
  };
  const Case cases[] = {
      {"level 30 with 100 stamina; top level: the needed experience is 0", 30, 500, 100, 50, 200,
       0, 0, "100/89 ", 0, 25, 0},
      {"experience bar of level 2 towards 3", 2, 50, 0, 300, 200, -5, 100, "0/61 ", 25, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nLv = c.lv;
    IPublicData::m_nExp = c.exp;
    IPublicData::m_nStamina = c.stamina;
    IPublicData::m_nGold = c.gold;
    IPublicData::m_nGoldStore = c.goldStore;
    IPublicData::m_nSteel = c.steel;
    IPublicData::m_nSteelStore = c.steelStore;
    base->initUserInfo();
    EXPECT_EQ(base->m_pStaminaLabel->getString(), c.staminaText);
    EXPECT_FLOAT_EQ(base->m_pExpBar->getPercentage(), c.expBar);
    EXPECT_FLOAT_EQ(base->m_pGoldBar->getPercent(), c.goldBar);
    EXPECT_FLOAT_EQ(base->m_pSteelBar->getPercent(), c.steelBar);
  }
}

// The button is made visible by hand before each refresh, so finding it hidden shows that the
// refresh did it, the second time as well as the first.
TEST_F(BaseHud, VipBuffButtonIsHiddenAgainByEveryRefreshWithoutABuff) {
  engine::Node* buff = hud("vip_buffer_btn");
  ASSERT_NE(buff, nullptr);
  EXPECT_FALSE(buff->isVisible()) << "showing all groups leaves it hidden";
  buff->setVisible(true);
  base->initUserInfo();
  EXPECT_FALSE(buff->isVisible());
  buff->setVisible(true);
  base->initUserInfo();
  EXPECT_FALSE(buff->isVisible());
  IPublicData::m_nVip_lv_buff = 2;
  // The last refresh left the button hidden, so it is shown again once a buff is set. The refresh
  // after it must then leave the button visible and fill in its label.
  base->showUI(103, true);
  base->initUserInfo();
  EXPECT_TRUE(buff->isVisible());
  EXPECT_EQ(base->m_pVipBuffLabel->getString(), "VIP 2");
}

// The worker limit follows the higher of the VIP level and the buff: level 0 allows 3, level 1
// allows 4 and level 2 allows 5. So 4 workers at VIP 1 are refused, while the same 4 with buff 2
// may buy the fifth for 2000. The two refusals differ: picture 23 at 5 workers, picture 821 where
// a higher level would allow more.
TEST_F(BaseHud, WorkerPurchaseAtTheEffectiveVipLevel) {
  struct Case {
    const char* name;
    int workers, vip, buff;
    int price;   // 0: refused
    int prompt;  // the refusal's picture
  };
  const Case cases[] = {
      {"1 worker, limit 3", 1, 0, 0, 300, 0},
      {"3 workers, limit 4", 3, 1, 0, 1000, 0},
      {"5 workers, limit 5", 5, 2, 0, 0, 23},
      {"4 workers, limit 4", 4, 1, 0, 0, 821},
      {"4 workers, buff above the VIP level: limit 5", 4, 1, 2, 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nMaxWorker = c.workers;
    IPublicData::m_nVipLv = c.vip;
    IPublicData::m_nVip_lv_buff = c.buff;
    // SetUp ran kind 0 before this row's buff was set and so left the buff button hidden. Running
    // it again brings the HUD in line with the new value.
    if (c.buff != 0) base->showUI(0, true);
    // The counts are taken before the press and compared as differences, so prompts from earlier
    // rows do not matter.
    const size_t prompts23 = promptsOf(23), prompts821 = promptsOf(821);
    EXPECT_TRUE(cmdsSentBy([&] { press("btn_add_worker"); }).empty()) << "nothing before confirm";
    if (c.price == 0) {
      EXPECT_EQ(dialog(), nullptr);
      EXPECT_EQ(promptsOf(23) - prompts23, c.prompt == 23 ? 1u : 0u);
      EXPECT_EQ(promptsOf(821) - prompts821, c.prompt == 821 ? 1u : 0u);
    } else {
      ASSERT_NE(dialog(), nullptr);
      EXPECT_EQ(dialogText("title_lab"), "New worker");
      EXPECT_EQ(dialogText("desc_lab"), "Hire a worker for " + std::to_string(c.price) + " diamonds?");
      EXPECT_EQ(dialog()->getCost(), c.price);
      // The request may go out only on the confirm tap, exactly once; the press on the HUD button
      // was already checked to send nothing.
      const auto sent = sentBy([&] {
        touch.tapNode(Helper::seekWidgetByName(dialog(), "ok_btn"));
        frames.step();
      });
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].cmd, 36);
      msg::buy_worker_send request;
      ASSERT_TRUE(request.ParseFromString(sent[0].body));
      EXPECT_EQ(request.uid(), basekit::kUid);
    }
    closeDialogs();
  }
}

// Unlike the worker purchase, this one opens its dialog even when the daily limit is reached. The
// cost is then 0 and confirming sends nothing. With 2 bought at VIP 1 the limit of 2 is used up,
// but buff 2 raises it to 3 and the third purchase is offered at 80.
TEST_F(BaseHud, StaminaPurchaseDialogAndItsRefusal) {
  struct Case {
    const char* name;
    int bought, vip, buff;
    std::string desc;
    int cost;  // m_nStaminaCost
  };
  const Case cases[] = {
      {"second purchase of two", 1, 1, 0, "Pay 40 for 120 stamina (1 of 2 bought today)", 40},
      {"limit reached", 2, 1, 0, "No purchases left today", 0},
      {"the buff raises the limit", 2, 1, 2, "Pay 80 for 150 stamina (2 of 3 bought today)", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPublicData::m_nStamina_buy = c.bought;
    IPublicData::m_nVipLv = c.vip;
    IPublicData::m_nVip_lv_buff = c.buff;
    EXPECT_TRUE(cmdsSentBy([&] { press("btn_buy_stamina"); }).empty());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialogText("title_lab"), "Stamina");
    EXPECT_EQ(dialogText("desc_lab"), c.desc);
    EXPECT_EQ(base->getStaminaCost(), c.cost);
    const auto sent = cmdsSentBy([&] {
      touch.tapNode(Helper::seekWidgetByName(dialog(), "ok_btn"));
      frames.step();
    });
    // A cost of 0 stands for the refusal, so it also decides whether command 19 is expected after
    // the confirm tap.
    EXPECT_EQ(sent, c.cost != 0 ? std::vector<int>{19} : std::vector<int>{});
    closeDialogs();
  }
}

// Both buttons act on the start of the touch, so the test sends began and ended separately instead
// of using press(), which could not tell on which of the two the layer appeared.
TEST_F(BaseHud, ShieldOpensOnBeganAndTheStaminaPopupLastsWhileTheFingerIsDown) {
  const engine::Vec2 shield = testsupport::TouchInjector::worldCenterOf(hud("btn_add_shield"));
  touch.began(0, shield);
  EXPECT_NE(scene->getChildByName("ShiledBaseLayer"), nullptr) << "before the finger lifts";
  touch.ended(0, shield);
  size_t shields = 0;
  for (engine::Node* child : scene->getChildren()) shields += child->getName() == "ShiledBaseLayer";
  EXPECT_EQ(shields, 1u) << "the end of the touch opens no second one";
  scene->getChildByName("ShiledBaseLayer")->removeFromParent();

  const engine::Vec2 panel = testsupport::TouchInjector::worldCenterOf(hud("btn_staminaLayer"));
  touch.began(0, panel);
  EXPECT_NE(scene->getChildByName("StaminaLayer"), nullptr);
  touch.ended(0, panel);
  EXPECT_EQ(scene->getChildByName("StaminaLayer"), nullptr) << "gone on end";
  // The second touch ends by cancel instead of a lift. Both ways must remove the popup, or it
  // would stay open after an interrupted touch.
  touch.began(0, panel);
  EXPECT_NE(scene->getChildByName("StaminaLayer"), nullptr);
  touch.cancelled(0, panel);
  EXPECT_EQ(scene->getChildByName("StaminaLayer"), nullptr) << "gone on cancel";
}

// A function registered with Lua is a plain C function and cannot capture variables, so the test
// hands it the list and the scene through these globals. While the list pointer is null, nothing
// is recorded.
std::vector<std::string>* g_seen = nullptr;
engine::Node* g_scene = nullptr;
// Called from the Lua stub with the cancelled kind. It also notes whether the shop layer is on the
// scene at that moment, which is how the test proves the order of the two steps. Returning 0 tells
// Lua that there are no results.
int recordCancel(lua_State* L) {
  if (g_seen != nullptr)
    g_seen->push_back(std::string("cancel ") + lua_tostring(L, 1) +
                      (g_scene->getChildByName("ShopUILayer") == nullptr ? " before" : " after") +
                      " the shop");
  return 0;
}

// A press on the shop button during a placement must first report the cancel to the script, then
// drop the planned building and the selection, and open the shop. The script side is replaced by a
// stub that passes its argument on to recordCancel().
TEST_F(BaseHud, ShopButtonCancelsAPlacementBeforeTheShopOpens) {
  std::vector<std::string> seen;
  g_seen = &seen;
  g_scene = scene;
  // The Lua engine has to be set up before it can be fetched below, and recordCancel has to be
  // registered before the stub that calls it can run.
  LuaFunc::initLua("", false);
  engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
  ASSERT_NE(lua, nullptr);
  lua->registerFunction("recordCancel", recordCancel);
  lua->executeString("function callEntityBuildCancel(kind) recordCancel(kind) end");
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  base->addChild(map);
  auto* planned = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->createBuildingUnit(
      basekit::kUid, 10003, 0, map->convertTileToMapCoord(engine::Vec2(12, 12)), 0, false));
  ASSERT_NE(planned, nullptr);
  // The placement is set up by hand: the creating flag together with the planned building's entity
  // id as the only selected unit. The press must undo both and remove the building itself.
  base->m_bBuildCreating = true;
  base->m_vecSelectUnits = {planned->getEntityID()};

  press("btn_shop");
  EXPECT_EQ(seen, std::vector<std::string>{"cancel 10003 before the shop"});
  EXPECT_NE(scene->getChildByName("ShopUILayer"), nullptr);
  EXPECT_FALSE(base->isBuildCreating());
  EXPECT_TRUE(base->m_vecSelectUnits.empty());
  EXPECT_TRUE(CUnitMgr::getUnitMgr()->getEntityByNameID(10003).empty());

  // Without a placement the shop only opens.
  scene->getChildByName("ShopUILayer")->removeFromParent();
  // The list still holds the one entry from the first press, so an unchanged size shows that the
  // script was not told of another cancel.
  press("btn_shop");
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_NE(scene->getChildByName("ShopUILayer"), nullptr);
  // The list is local to this test, so the global must not keep pointing at it once the test
  // returns.
  g_seen = nullptr;
}

}  // namespace

namespace {

// Derives from BaseTest and not from BaseHud, whose SetUp would already build the base before the
// test could set the resolution class and the scale.
class BaseHudClassTwo : public BaseTest {};

// At a scale of 1.5 the list's column step of 150 becomes 225 and its row step of 200 becomes 300.
// The gaps between neighbouring buttons are expected at their scaled size too, 30 and 15. The
// medal button's offset comes from a key and must stay at (20, 20).
TEST_F(BaseHudClassTwo, FixedOffsetsScaleFromClassTwoOffsetsOfKeysDoNot) {
  RESOLUTION = 2;
  FSCALE = 1.5f;
  makeBase();
  engine::Node* medal = hud("btn_medal");
  engine::Node* rank = hud("btn_rank");
  engine::Node* attack = hud("btn_attack");
  engine::Node* elite = hud("btn_elite");
  engine::Node* war = hud("btn_allpvp");
  ASSERT_TRUE(medal && rank && attack && elite && war);
  EXPECT_EQ(medal->getPosition(), engine::Vec2(20, 20)) << "a key's offset as it is";
  EXPECT_FLOAT_EQ(rank->getPositionX(), medal->getBoundingBox().getMaxX() + 30);
  EXPECT_FLOAT_EQ(elite->getPositionX(), attack->getBoundingBox().getMaxX() + 15);
  EXPECT_FLOAT_EQ(war->getPositionX(), elite->getBoundingBox().getMaxX() + 15);
  for (engine::Node* button : base->m_vecButtonList) button->setVisible(true);
  base->updateButtonList();
  const engine::Vec2 first = base->m_vecButtonList[0]->getPosition();
  EXPECT_FLOAT_EQ(base->m_vecButtonList[1]->getPositionX(), first.x - 225);
  // Button 4 is the first of the second row when all are visible, so its height shows the scaled
  // row step.
  EXPECT_FLOAT_EQ(base->m_vecButtonList[4]->getPositionY(), first.y - 300);
}

// The checks in the button table are lambdas that reach the fixture from outside through a
// reference, so this class makes the scene public and wraps the lookup of a button by name.
class BaseButtons : public BaseHud {
 public:
  using BaseHud::scene;
  engine::Node* named(const char* name) const { return hud(name); }
};

// Each row presses one button and compares the exact list of commands sent and the screen opened;
// a row without a screen requires that none of the known screens is open. The optional check then
// looks at what the new screen or the base was given.
TEST_F(BaseButtons, EachButtonOpensItsScreenOrSendsItsRequest) {
  struct Case {
    const char* button;
    const char* screen;  // opened, by name; null for none
    std::vector<int> cmds;
    std::function<void(BaseButtons&)> check;
  };
  IPublicData::m_nVipLv = 2;  // the bugle is allowed from VIP 2
  // An arbitrary value that must turn up again in the war screen, which shows that the countdown
  // is handed over.
  base->m_nAllPvpCD = 77;
  // The player-information reply shows these two.
  hud("btn_elite")->setVisible(true);
  hud("btn_allpvp")->setVisible(true);
  const std::vector<Case> cases = {
      {"btn_exp", "UserInfoLayer", {}, [](BaseButtons& t) {
         auto* info = dynamic_cast<UserInfoLayer*>(t.scene->getChildByName("UserInfoLayer"));
         ASSERT_NE(info, nullptr);
         EXPECT_EQ(info->getFindUid(), basekit::kUid);
       }},
      {"btn_attack", "BattleSelectLayer", {}, nullptr},
      {"btn_elite", nullptr, {280}, nullptr},
      {"btn_allpvp", "AllPVPLayer", {}, [](BaseButtons& t) {
         auto* war = dynamic_cast<AllPVPIntroLayer*>(t.scene->getChildByName("AllPVPLayer"));
         ASSERT_NE(war, nullptr);
         EXPECT_EQ(war->getTimeCD(), 77);
       }},
      {"btn_medal", "CMedalLayer", {241}, nullptr},
      {"btn_rank", nullptr, {120}, nullptr},
      {"set_btn", "SetLayer", {}, nullptr},
      {"vip_btn", "VIPLayer", {200}, [](BaseButtons& t) {
         auto* vip = dynamic_cast<VIPLayer*>(t.scene->getChildByName("VIPLayer"));
         ASSERT_NE(vip, nullptr);
         EXPECT_EQ(vip->getType(), VIPLayer::TYPE_PRIVILEGE);
       }},
      {"vipshop_btn", "VipShopUILayer", {203}, nullptr},
      {"lotteryt_btn", nullptr, {220}, [](BaseButtons& t) { EXPECT_EQ(t.base->getResTransType(), 1); }},
      {"lotterys_btn", nullptr, {220}, [](BaseButtons& t) { EXPECT_EQ(t.base->getResTransType(), 2); }},
      {"activity_btn", nullptr, {260}, [](BaseButtons& t) {
         // The user data holds the number 1 itself in place of an address, so it may be compared
         // but never dereferenced.
         EXPECT_EQ(t.named("activity_btn")->getUserData(), reinterpret_cast<void*>(1));
       }},
      {"bugle_btn", nullptr, {}, [](BaseButtons& t) {
         // The bugle is counted by its type, because it is not among the named screens that the
         // loop below looks for and closes.
         size_t bugles = 0;
         for (engine::Node* child : t.scene->getChildren())
           if (dynamic_cast<BugleLayer*>(child) != nullptr) {
             ++bugles;
             child->removeFromParent();
           }
         EXPECT_EQ(bugles, 1u);
       }},
  };
  const char* screens[] = {"UserInfoLayer", "BattleSelectLayer", "AllPVPLayer", "CMedalLayer",
                           "SetLayer", "VIPLayer", "VipShopUILayer"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::vector<int> sent = cmdsSentBy([&] { press(c.button); });
    // The activity list's reply and the wait overlay are not part of the press.
    EXPECT_EQ(sent, c.cmds);
    // All screens are checked in every row, not just the expected one, so a button that opens a
    // wrong or additional screen fails as well.
    for (const char* name : screens)
      EXPECT_EQ(scene->getChildByName(name) != nullptr, c.screen != nullptr && std::string(c.screen) == name)
          << name;
    if (c.check) c.check(*this);
    // Closed before the next row, since a screen left open would fail that row's comparison.
    for (const char* name : screens)
      if (engine::Node* open = scene->getChildByName(name)) open->removeFromParent();
    // Marks this row's commands as answered, so that the overlay is not still waiting for them
    // when the next button is pressed.
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      for (int cmd : c.cmds) wait->setCmdRecv(cmd);
  }
  // Below VIP 2 the bugle gives way to prompt 821; the diamond button opens
  // the recharge page.
  IPublicData::m_nVipLv = 1;
  press("bugle_btn");
  EXPECT_EQ(promptsOf(821), 1u);
  touch.tapNode(hud("btn_add_diamond"));
  frames.step();
  auto* vip = dynamic_cast<VIPLayer*>(scene->getChildByName("VIPLayer"));
  ASSERT_NE(vip, nullptr);
  // The same layer class serves "vip_btn" and the diamond button, so the type is what shows that
  // the recharge page was opened and not the privileges.
  EXPECT_EQ(vip->getType(), VIPLayer::TYPE_RECHARGE);
}

// The replaced texts contain placeholders that do not fit the arguments, such as %s where the VIP
// level is a number, or %n, which in printf stores a count through a pointer. Such a text must
// come out empty, while the dialogs still open and plain titles like "Stamina" still appear.
TEST_F(BaseButtons, TextsUsedAsFormatsCannotReadWhatWasNotPassed) {
  texts->removeFromParent();
  env.writable().write("config/msg_txt.xml",
                       "<MsgTxt><txt id=\"252\">VIP %s</txt><txt id=\"25\">Hire %s for %d</txt>"
                       "<txt id=\"31\">%n %d</txt><txt id=\"24\">New worker</txt>"
                       "<txt id=\"52\">Stamina</txt></MsgTxt>");
  texts = CMsgTxt::create();
  ASSERT_NE(texts, nullptr);
  scene->addChild(texts);
  IPublicData::m_nVipLv = 1;
  // A buff is needed here, because the refresh fills the VIP buff label from text 252 only matters
  // when there is one to show.
  IPublicData::m_nVip_lv_buff = 2;
  base->initUserInfo();
  EXPECT_EQ(base->m_pVipBuffLabel->getString(), "");
  press("btn_add_worker");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialogText("desc_lab"), "");
  closeDialogs();
  press("btn_buy_stamina");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialogText("title_lab"), "Stamina");
}

}  // namespace

namespace {

// Derives from BaseTest so that the HUD is seen as it was loaded; the SetUp of BaseHud would
// already have shown the groups.
class BaseHudAtStart : public BaseTest {};

TEST_F(BaseHudAtStart, EverythingButTheResourcePanelsStartsHiddenAndTheBadgeFollowsTheReport) {
  // Set before the base is made, because the badge is expected to be visible right after loading,
  // without a call to updateRedTips().
  IPublicData::m_haveNewArenaReport = true;
  makeBase();
  for (const char* name :
       {"btn_staminaLayer", "btn_medal", "btn_rank", "btn_attack", "btn_elite", "btn_allpvp",
        "btn_shop", "task_show_btn", "bugle_btn", "set_btn", "activity_btn", "btn_add_worker",
        "btn_add_shield", "vip_btn", "vip_buffer_btn", "lotteryt_btn", "lotterys_btn",
        "vipshop_btn"}) {
    engine::Node* node = hud(name);
    ASSERT_NE(node, nullptr) << name;
    EXPECT_FALSE(node->isVisible()) << name;
  }
  // Ties each tag that showUI() and isUIShow() work with to the button of that name. Tags 21 and
  // 22 are listed too, although they are not groups. Finding the same node both ways shows that no
  // other child took the tag.
  const struct {
    int tag;
    const char* name;
  } groups[] = {{1, "btn_staminaLayer"}, {2, "btn_add_worker"}, {3, "btn_add_shield"},
                {5, "btn_medal"},        {6, "btn_attack"},     {7, "btn_shop"},
                {9, "bugle_btn"},        {10, "set_btn"},       {11, "task_show_btn"},
                {21, "btn_elite"},       {22, "btn_allpvp"},    {101, "lotteryt_btn"},
                {102, "vip_btn"},        {103, "vip_buffer_btn"}, {104, "activity_btn"},
                {105, "lotterys_btn"},   {106, "btn_rank"},     {107, "vipshop_btn"}};
  for (const auto& g : groups)
    EXPECT_EQ(base->getUILayout()->getChildByTag(g.tag), hud(g.name)) << g.tag;
  // The resource panels carry only the default tag -1, so they are counted instead of being looked
  // up one by one.
  int panels = 0;
  for (engine::Node* child : base->getUILayout()->getChildren())
    if (child->getTag() == -1 && child->isVisible()) ++panels;
  EXPECT_EQ(panels, 3) << "diamond, steel and gold panels";
  engine::Node* badge = hud("arena_tips");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->isVisible());
  // The badge is taken through both changes, off and on again, with an update after each, so a
  // refresh that could only show or only hide it would fail.
  IPublicData::m_haveNewArenaReport = false;
  base->updateRedTips();
  EXPECT_FALSE(badge->isVisible());
  IPublicData::m_haveNewArenaReport = true;
  base->updateRedTips();
  EXPECT_TRUE(badge->isVisible());
  // The flag is static and would outlive this test, so it is switched off again.
  IPublicData::m_haveNewArenaReport = false;
}

}  // namespace
