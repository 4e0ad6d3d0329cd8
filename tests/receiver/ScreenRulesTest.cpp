// Every screen of the catalogue against a late or repeating server, with the
// legion scenario of the local game server answering what it asks: a screen
// that has left the scene while something still holds it acts on nothing it
// reads (one line for each message dropped); a second copy of a reply it
// got while open changes nothing; closing it gives back its receiver and the
// users it added to each sheet.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/CBaseLayer.h"
#include "battlescreens/CArenaPreLayer.h"
#include "boss/WorldBossLayer.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "legion/LegionSearchLayer.h"
#include "messages/CommandTable.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "progression/CResTransitionLayer.h"
#include "progression/VipShopUILayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/ComService.h"
#include "session/IMsgHandler.h"
#include "session/NetLoadingLayer.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "support/ScenarioResponder.h"
#include "support/ScreenCatalogue.h"
#include "support/SessionTestKit.h"
#include "support/TouchInjector.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "war/AllPVPIntroLayer.h"

namespace {

using testsupport::ScreenRow;

// The scenario's player: its conditioned answers are the ones a player gets.
constexpr int kUid = 10001;
const char kSession[] = "rules";

// The home base as the loading leaves it, without its login exchange: its
// receiver takes what it takes of every message.
class HomeBase : public CBaseLayer {
 public:
  static HomeBase* addTo(engine::Node* scene) {
    HomeBase* base = engine::Creator::allocate<HomeBase>();
    base->autorelease();
    scene->addChild(base, 0, CBaseLayer::kTag);
    return base;
  }
};

// The home base takes these whoever asked: the commands of its receiver's
// index (login, player, base, buildings, troops, legion, bosses, generals,
// tasks, activities, purchases and rewards).
const std::set<int> kHomeBaseTakes = {
    10,  13,  14,  15,  17,  18,  19,  20,  21,  22,  24,  25,  26,  27,  28,  29,  30,  31,  32,
    33,  34,  35,  36,  37,  38,  39,  40,  44,  51,  52,  57,  60,  61,  62,  64,  65,  66,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  90,  92,  94,  96,  97,  120, 130, 177, 179,
    181, 183, 184, 201, 204, 205, 220, 221, 241, 242, 244, 260, 261, 262, 263, 270, 280};
// Of those, the base does nothing with a success of these: what a screen
// does with one is the screen's alone (a support sent to a legion mate).
const std::set<int> kHomeBaseLeavesTheModel = {73};
// The global receiver takes these whoever asked: the kick, the heartbeat,
// the chat and mail pushes and offline lists, the battle ends it settles,
// the arena's replies and the purchase.
const std::set<int> kGlobalTakes = {12, 16, 41, 42, 44, 50, 52, 53, 54, 55, 56, 57, 60, 61, 64, 65,
                                    80, 81, 82, 83, 84, 85, 86, 87, 88, 149, 159, 162, 174, 202, 283, 293};

// What the player holds, as the screens and the home base read and write it:
// resources, stamina, troops present and in stock, workers, the legion's
// support, the arena's attempts, the battle about to start.
std::string playerModel() {
  std::ostringstream o;
  o << "diamond=" << IPublicData::m_nDiamond << " gold=" << IPublicData::m_nGold
    << " oil=" << IPublicData::m_nAtomic << " steel=" << IPublicData::m_nSteel
    << " exp=" << IPublicData::m_nExp << " lv=" << IPublicData::m_nLv << " rank=" << IPublicData::m_nRank
    << " medals=" << IPublicData::m_nWarScore << " stamina=" << IPublicData::m_nStamina
    << " stamina_buy=" << IPublicData::m_nStamina_buy << " skill=" << IPublicData::m_nSkill_point
    << " army=" << IPublicData::m_nArmy_point << " boss=" << IPublicData::m_nBoss_point
    << " freeze=" << IPublicData::m_nFreeze_point << " mind=" << IPublicData::m_nMind_point
    << " troops=" << IPublicData::m_nCurTroops << "/" << IPublicData::m_nMaxTroops
    << " training=" << IPublicData::m_nTrainingTroops << " workers=" << IPublicData::m_nCurWorker << "/"
    << IPublicData::m_nMaxWorker << " support_cd=" << IPublicData::m_nlegionSupportTime
    << " legion=" << IPublicData::m_nLegion << " arena=" << IPublicData::m_nNum_cur << "/"
    << IPublicData::m_nNum_max << " arena_buy=" << IPublicData::m_nBuy_num
    << " battle=" << IPublicData::m_nBattleType << " mission=" << IPublicData::m_nMission
    << " sweep=" << IPublicData::m_sweepTimes << "\nstock " << IPublicData::m_produce_info.ShortDebugString()
    << "\narmy " << IPublicData::m_corps_info.ShortDebugString() << "\nfortress "
    << IPublicData::m_fortress_info.ShortDebugString() << "\ncards";
  for (const msg::acc_card& card : IPublicData::m_accCards) o << " " << card.type() << "x" << card.num();
  return o.str();
}

// The player a screen opens for: a veteran with resources, stamina, troops
// present (30 of 100 places) and in stock, and a legion's support to give.
void fillPlayerModel() {
  IPublicData::m_nDiamond = 500;
  IPublicData::m_nGold = 10;
  IPublicData::m_nAtomic = 700;
  IPublicData::m_nSteel = 800;
  IPublicData::m_nGoldStore = IPublicData::m_nAtomicStore = IPublicData::m_nSteelStore = 100000;
  IPublicData::m_nLv = 30;
  IPublicData::m_nStamina = 20;
  IPublicData::m_nCurTroops = 30;
  IPublicData::m_nMaxTroops = 100;
  IPublicData::m_nCurWorker = 1;
  IPublicData::m_nMaxWorker = 2;
  IPublicData::m_nlegionSupportTime = 0;
  IPublicData::m_nNum_cur = 5;
  IPublicData::m_produce_info.Clear();
  IPublicData::m_produce_info.mutable_reply()->set_err_no(0);
  for (const auto& [id, num] : std::vector<std::pair<int, int>>{{20001, 5}, {20002, 4}}) {
    msg::troop_info* troop = IPublicData::m_produce_info.add_troops();
    troop->set_id(id);
    troop->set_lv(1);
    troop->set_num(num);
  }
  IPublicData::m_corps_info.Clear();
  IPublicData::m_corps_info.mutable_reply()->set_err_no(0);
  for (int id : {20001, 20002}) {
    msg::army_info* kind = IPublicData::m_corps_info.add_army_list();
    kind->set_id(id);
    kind->set_lv(1);
  }
}

// The first line where two dumps part, for the failure's message.
std::string firstDifference(const std::string& was, const std::string& now) {
  std::istringstream a(was), b(now);
  std::string x, y;
  while (true) {
    const bool more = static_cast<bool>(std::getline(a, x));
    const bool moreNow = static_cast<bool>(std::getline(b, y));
    if (!more && !moreNow) return std::string();
    if (!more || !moreNow || x != y) return "\n  was: " + (more ? x : "(end)") + "\n  now: " + (moreNow ? y : "(end)");
  }
}

// What a multiset of commands holds beyond another.
std::vector<int> beyond(std::vector<int> now, std::vector<int> was) {
  std::sort(now.begin(), now.end());
  std::sort(was.begin(), was.end());
  std::vector<int> out;
  std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::back_inserter(out));
  return out;
}

// Whether `cmd` may change the player's model through the home base (when
// it stands) or the global receiver, whoever asked.
bool othersWrite(int cmd, bool overBase) {
  if (kGlobalTakes.count(cmd) != 0) return true;
  return overBase && kHomeBaseTakes.count(cmd) != 0 && kHomeBaseLeavesTheModel.count(cmd) == 0;
}

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;
  return options;
}

class ScreenRules : public ::testing::Test {
 public:
  ScreenRules() : env(resources()), answers("legion.txt", kUid, kSession) {}

  void SetUp() override {
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Size(1920, 1080);
    scene = env.runScene();
    ui = std::make_unique<UIConfig>();
    ASSERT_TRUE(ui->init());
    testsupport::addGameTables(scene);
    // The prompts' sheet stays once the first prompt loaded it.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/pzts@1.plist");
    IPublicData::setSessionIdentity(kUid, kSession);
    IPublicData::m_nLegion = 501;
    IPublicData::m_legion_info.set_id(501);
    IPublicData::m_legion_info.set_name("Iron Legion");
    IPublicData::m_rb_info_data.set_battle_id(9);
    ASSERT_TRUE(answers.loaded()) << answers.error();
    server.setResponder(answers.responder());
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    // The main scene makes the global receiver before any screen.
    global.reset(IMsgHandler::createMsgHandler());
    seen = std::make_unique<testsupport::RecordingReceiver>();
    fillPlayerModel();
  }
  void TearDown() override {
    seen.reset();
    global.reset();
    IPublicData::m_produce_info.Clear();
    IPublicData::m_corps_info.Clear();
    IPublicData::m_nCurTroops = IPublicData::m_nMaxTroops = 0;
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_rb_info_data.Clear();
    IPublicData::m_nDiamond = 0;
    IPublicData::m_battle_info.Clear();
    IPublicData::m_arena_battle_info.Clear();
    IPublicData::m_nBattleType = 0;
    RESOLUTION = 0;
    DEFAULT_RESOLUTION = engine::Size(0, 0);
  }

  // Until every request asked so far has its answers dispatched, twice over
  // the screens' short delays (which may ask again); the wait overlay is
  // lifted then.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      frames.advance(0.5);
      flush();
      EXPECT_TRUE(testsupport::pumpUntil(
          [&] { return seen->msgs.size() >= answers.answered() + injected; },
          std::chrono::seconds(10), 0));
    }
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer())
      while (wait->waitCmd() != 0) wait->setCmdRecv(wait->waitCmd());
  }
  // Until the server has every request asked so far: a marker request (the
  // arena pick, which the scenario leaves unanswered) behind them.
  void flush() {
    auto markers = [&] {
      size_t n = 0;
      for (const auto& f : server.frames()) n += f.cmd == 81;
      return n;
    };
    const size_t before = markers();
    CCommonHandleMsg::getInstance()->sendPickArenaRandom();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return markers() > before; }, std::chrono::seconds(10), 0));
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(81);
  }
  // Hands `body` to the receivers as the session does, without game time.
  void deliver(int cmd, const std::string& body) {
    void* data = std::calloc(body.size() + 1, 1);
    std::memcpy(data, body.data(), body.size());
    ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
    ++injected;
    EXPECT_TRUE(testsupport::pumpUntil([&] { return seen->msgs.size() >= answers.answered() + injected; },
                                       std::chrono::seconds(10), 0));
  }
  // The same, dispatched in the next frame: the message is in the session's
  // inbox already, so no real time need pass (a walk of many messages).
  void deliverNow(int cmd, const std::string& body) {
    void* data = std::calloc(body.size() + 1, 1);
    std::memcpy(data, body.data(), body.size());
    ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
    ++injected;
    frames.step(0);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return seen->msgs.size() >= answers.answered() + injected; },
                                       std::chrono::seconds(10), 0));
  }
  // The last body of `cmd` the screens got, or the scenario's answer.
  std::string bodyOf(int cmd) const {
    for (auto m = seen->msgs.rbegin(); m != seen->msgs.rend(); ++m)
      if (m->cmd == cmd) return m->body;
    return answers.bodyOf(cmd);
  }
  // The scene as the row's flow leaves it for the screen: the home base
  // standing under it, or gone (an attack screen), and the player's model.
  void stage(const ScreenRow& row) {
    engine::Node* standing = scene->getChildByTag(CBaseLayer::kTag);
    if (row.overHomeBase && standing == nullptr) HomeBase::addTo(scene);
    if (!row.overHomeBase && standing != nullptr) standing->removeFromParent();
    fillPlayerModel();
  }
  engine::Node* open(const ScreenRow& row) {
    stage(row);
    engine::Node* screen = row.open();
    if (screen != nullptr && screen->getParent() == nullptr) scene->addChild(screen);
    settle();
    return screen;
  }
  // The scene's children but the wait overlay, which comes and goes with
  // the requests.
  std::vector<engine::Node*> children() const {
    std::vector<engine::Node*> out;
    for (engine::Node* child : scene->getChildren())
      if (child != NetLoadingLayer::existingNetLoadingLayer()) out.push_back(child);
    return out;
  }
  // Takes away what the screen opened besides itself, so that rows start alike.
  void clearScene(const std::vector<engine::Node*>& keep) {
    for (engine::Node* child : children()) {
      bool kept = false;
      for (engine::Node* k : keep) kept = kept || k == child;
      if (!kept) child->removeFromParent();
    }
    frames.step();
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::TouchInjector touch;
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
  testsupport::ScenarioResponder answers;
  std::unique_ptr<UIConfig> ui;
  std::unique_ptr<IMsgHandler> global;
  std::unique_ptr<testsupport::RecordingReceiver> seen;
  engine::Scene* scene = nullptr;
  size_t injected = 0;

  template <class Message>
  void deliver(int cmd, const Message& m) {
    deliver(cmd, m.SerializePartialAsString());
  }
  size_t count(const char* what) const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += child->getName() == what;
    return n;
  }
  size_t prompts() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CPromptMsg*>(child) != nullptr;
    return n;
  }
  CTipsLayer* dialog() const {
    CTipsLayer* top = nullptr;
    for (engine::Node* child : scene->getChildren())
      if (auto* tips = dynamic_cast<CTipsLayer*>(child)) top = tips;
    return top;
  }
  std::vector<int> sentBy(const std::function<void()>& act) {
    return testsupport::commandsSentBy(server, act, 0);
  }
};

msg::get_diamond_shop_reply offers(int price) {
  msg::get_diamond_shop_reply r;
  r.mutable_reply()->set_err_no(0);
  auto* item = r.add_diamond_item_info_list();
  item->set_id(1);
  item->set_name("Speed-up 1 h");
  item->set_price(price);
  item->set_desc("A sample item");
  item->set_type(1);
  item->set_type_name("Cards");
  return r;
}

msg::buy_diamond_item_reply bought() {
  msg::buy_diamond_item_reply r;
  r.mutable_reply()->set_err_no(0);
  return r;
}

msg::search_legion_reply page(int type, const std::vector<int>& ids) {
  msg::search_legion_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_type(type);
  for (int id : ids) {
    auto* legion = r.add_legions();
    legion->set_id(id);
    legion->set_title("Legion " + std::to_string(id));
    legion->set_num_cur(1);
    legion->set_num_max(30);
    legion->set_apply_cond(0);
    legion->set_apply_lv(1);
    legion->set_apply_rank(0);
    legion->set_apply_stat(0);
  }
  return r;
}

std::vector<int> rows(LegionSearchLayer* search) {
  std::vector<int> out;
  for (engine::ui::Widget* row : search->getListView()->getItems()) out.push_back(row->getTag());
  return out;
}

// Each case: a screen waiting for nothing (or for something else) gets a
// reply, which changes nothing and is told in one line.
struct StrayCase {
  const char* what;
  const char* line;  // the line the screen writes
  std::function<void(ScreenRules&)> run;
};

TEST_F(ScreenRules, AReplyNoRequestOfTheScreenAwaitsChangesNothing) {
  const std::vector<StrayCase> cases = {
      {"the base information takes only the base it was opened for",
       "LBUserInfoLayer: reply 142 for base 4004, not 3001, ignored",
       [](ScreenRules& t) {
         IPublicData::m_rb_info_data.set_status(3);
         LBUserInfoLayer* info = LBUserInfoLayer::create(3001);
         ASSERT_NE(info, nullptr);
         msg::get_rb_base_info_reply other;
         other.mutable_reply()->set_err_no(0);
         other.set_legion_id(602);
         other.set_battle_id(9);
         other.set_target_uid(4004);
         other.set_nickname("Elsewhere");
         t.deliver(142, other);
         EXPECT_FALSE(info->getPanel()->isVisible());
         EXPECT_EQ(info->getBaseInfo().target_uid(), 0);
         info->removeFromParent();
       }},
      {"a purchase success nobody asked for shows nothing, and leaving is a visit without one",
       "VipShopUILayer: reply 204 with no purchase waiting, ignored",
       [](ScreenRules& t) {
         VipShopUILayer* shop = VipShopUILayer::create();
         ASSERT_NE(shop, nullptr);
         t.deliver(203, offers(50));
         CPromptMsg::m_lLastTime = 0;
         const size_t before = t.prompts();
         t.deliver(204, bought());
         EXPECT_FALSE(shop->hasBought());
         EXPECT_EQ(t.prompts(), before) << "no prompt 89";
         CPromptMsg::m_lLastTime = 0;
         shop->selectEvent(engine::ui::Helper::seekWidgetByName(shop, "back_btn"),
                           engine::ui::Widget::TouchEventType::BEGAN);
         t.frames.step();
         EXPECT_EQ(t.prompts(), before + 1) << "prompt 241";
       }},
      {"the purchase dialog buys nothing once the offer changed",
       "VipShopUILayer: offer 1 changed while its dialog was open, nothing bought",
       [](ScreenRules& t) {
         IPublicData::m_nDiamond = 500;
         VipShopUILayer* shop = VipShopUILayer::create();
         ASSERT_NE(shop, nullptr);
         t.deliver(203, offers(50));
         shop->selectItemEvent(shop->getList(1)->getItems().front(), engine::ui::Widget::TouchEventType::ENDED);
         CTipsLayer* asked = t.dialog();
         ASSERT_NE(asked, nullptr);
         t.deliver(203, offers(80));  // the price went up while the dialog is open
         t.frames.advance(0.2);
         EXPECT_TRUE(t.sentBy([&] {
                        t.touch.tapNode(engine::ui::Helper::seekWidgetByName(asked, "ok_btn"));
                        t.frames.step();
                      }).empty());
         shop->removeFromParent();
       }},
      {"a draw's reply nobody asked for plays no reveal",
       "CResTransitionLayer: reply 221 with no draw waiting, ignored",
       [](ScreenRules& t) {
         msg::get_transform_res_consume_info_reply prices;
         prices.mutable_reply()->set_err_no(0);
         auto* card = prices.add_consume_infos();
         card->set_type(1);
         card->set_consume_type(3);
         card->set_bug_one_consume(10);
         card->set_bug_ten_consume(90);
         CResTransitionLayer* draw = CResTransitionLayer::createWithConsumeInfos(prices, 1);
         ASSERT_NE(draw, nullptr);
         t.frames.advance(1.0);
         const std::string tree = testsupport::dumpTree(draw);
         msg::transform_res_reply reply;
         reply.mutable_reply()->set_err_no(0);
         reply.set_type(1);
         auto* item = reply.add_item_info_list();
         item->set_res_type(1);
         item->set_num(100);
         item->set_crit_times(1);
         draw->receMsg(reply);
         EXPECT_EQ(testsupport::dumpTree(draw), tree);
         draw->removeFromParent();
       }},
      {"a late page of the listing left is not appended, the next page follows the shown one",
       "LegionSearchLayer: a page of listing 1 while 0 is shown, ignored",
       [](ScreenRules& t) {
         auto* search = dynamic_cast<LegionSearchLayer*>(
             LegionSearchLayer::createWithType(LegionBaseLayer::TYPE_LEGIONSEARCH));
         ASSERT_NE(search, nullptr);
         t.settle();
         // The home base keeps each page and hands it over.
         auto handOver = [&](const msg::search_legion_reply& reply) {
           IPublicData::m_search_legion_info = reply;
           search->refreshUI();
         };
         handOver(page(1, {11, 12}));
         ASSERT_EQ(rows(search), (std::vector<int>{11, 12}));
         search->selectEvent(engine::ui::Helper::seekWidgetByName(search, "alllegion_btn"),
                             engine::ui::Widget::TouchEventType::ENDED);
         ASSERT_EQ(search->getPagingType(), 0);
         handOver(page(0, {21, 22}));
         handOver(page(1, {13, 14}));  // the late page of the listing left
         EXPECT_EQ(rows(search), (std::vector<int>{21, 22}));
         EXPECT_EQ(search->getLastLegionId(), 22);
         search->removeFromParent();
       }},
      {"a repeated arena start opens one deployment",
       "IMsgHandler: an arena fight is open or opening, start reply 82 dropped",
       [](ScreenRules& t) {
         // The fixture's global receiver opens the deployment.
         msg::start_arena_attack_reply start;
         start.mutable_reply()->set_err_no(0);
         auto* troop = start.add_troops();
         troop->set_id(20001);
         troop->set_lv(1);
         troop->set_num(2);
         t.deliver(82, start);
         t.deliver(82, start);  // while the first one's transition runs
         t.frames.advance(3.0);
         EXPECT_EQ(t.count(CArenaPreLayer::kName), 1u);
         t.deliver(82, start);  // once its deployment stands
         t.frames.advance(3.0);
         EXPECT_EQ(t.count(CArenaPreLayer::kName), 1u);
         for (engine::Node* child : t.scene->getChildren())
           if (child->getName() == CArenaPreLayer::kName) child->removeFromParent();
         t.frames.step();
       }},
  };
  for (const StrayCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    c.run(*this);
    EXPECT_GE(log.count(c.line), 1u) << c.line;
  }
}

// Every required field at its default, at any depth: the least body of a
// type that parses.
void fillRequired(google::protobuf::Message& m) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Descriptor* type = m.GetDescriptor();
  const google::protobuf::Reflection* fields = m.GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    if (!f->is_required()) continue;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_MESSAGE: fillRequired(*fields->MutableMessage(&m, f)); break;
      case FieldDescriptor::CPPTYPE_INT32: fields->SetInt32(&m, f, f->default_value_int32()); break;
      case FieldDescriptor::CPPTYPE_INT64: fields->SetInt64(&m, f, f->default_value_int64()); break;
      case FieldDescriptor::CPPTYPE_UINT32: fields->SetUInt32(&m, f, f->default_value_uint32()); break;
      case FieldDescriptor::CPPTYPE_UINT64: fields->SetUInt64(&m, f, f->default_value_uint64()); break;
      case FieldDescriptor::CPPTYPE_FLOAT: fields->SetFloat(&m, f, f->default_value_float()); break;
      case FieldDescriptor::CPPTYPE_DOUBLE: fields->SetDouble(&m, f, f->default_value_double()); break;
      case FieldDescriptor::CPPTYPE_BOOL: fields->SetBool(&m, f, f->default_value_bool()); break;
      case FieldDescriptor::CPPTYPE_ENUM: fields->SetEnum(&m, f, f->default_value_enum()); break;
      case FieldDescriptor::CPPTYPE_STRING: fields->SetString(&m, f, f->default_value_string()); break;
    }
  }
}

bool holds(const std::vector<int>& list, int cmd) {
  return std::find(list.begin(), list.end(), cmd) != list.end();
}

// Each screen of the catalogue, opened as its flow opens it (over the home
// base, or after the base has gone) for a player holding resources and
// troops, and settled, gets every command of the protocol once but the
// pushes and replies it takes whoever asked (its `others`), those the home
// base and the global receiver take whoever asked, and the replies to
// requests its opening still has out: a late copy of a reply it got, a
// reply it never asked for, a reply or push meant for another screen. Each
// body is the row's stray body naming what it shows, else the one the
// screens last got under that command, else the scenario's answer, else the
// least body of the command's type (a success). None changes what the
// screen shows (pictures, grey and enabled state, bars included) or what the
// player holds, opens anything or sends a request; a reply the screen's own
// counter takes is dropped with the counter's line.
TEST_F(ScreenRules, NoCommandTheScreenDoesNotAwaitChangesIt) {
  const std::vector<engine::Node*> base = children();
  ComService* session = ComService::ShareComService();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    // What earlier rows left unanswered is not this row's to wait for.
    const std::vector<int> earlier = session->AwaitedReplies();
    engine::Node* screen = open(row);
    ASSERT_NE(screen, nullptr);
    // Held: a message at fault may close it.
    auto held = engine::hold(screen);
    // What its opening asked and has not had answered yet.
    const std::vector<int> awaited = beyond(session->AwaitedReplies(), earlier);
    const bool overBase = scene->getChildByTag(CBaseLayer::kTag) != nullptr;
    auto skipped = [&](int cmd) {
      if (cmd == 81) return true;  // the flushes' markers
      if (holds(row.others, cmd) || holds(awaited, cmd)) return true;
      if (holds(row.replies, cmd)) return false;
      return kGlobalTakes.count(cmd) != 0 || (overBase && kHomeBaseTakes.count(cmd) != 0);
    };
    std::string tree = testsupport::dumpLook(screen);
    std::string model = playerModel();
    testsupport::LogCapture log;
    const auto sent = testsupport::requestsSentBy(
        server,
        [&] {
          for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
            if (skipped(c->cmd)) continue;
            std::string body = row.stray ? row.stray(c->cmd) : std::string();
            if (body.empty()) body = bodyOf(c->cmd);
            if (body.empty()) {
              if (auto least = CommandTable::newServerBody(c->cmd)) {
                if (auto* full = dynamic_cast<google::protobuf::Message*>(least.get())) fillRequired(*full);
                body = least->SerializePartialAsString();
              }
            }
            const std::vector<engine::Node*> before = children();
            const std::vector<int> out = session->AwaitedReplies();
            const std::string counted = std::string(row.counter != nullptr ? row.counter : row.name) +
                                        ": reply " + std::to_string(c->cmd) +
                                        " with no request waiting, ignored";
            const size_t countedBefore = log.count(counted);
            deliverNow(c->cmd, body);
            // A request sent waits for its reply (the server's count, below,
            // holds those that wait for none).
            const std::vector<int> asked = beyond(session->AwaitedReplies(), out);
            EXPECT_TRUE(asked.empty()) << "message " << c->cmd << " sent a request";
            if (children() != before) ADD_FAILURE() << "message " << c->cmd << " opened or closed something";
            const std::string now = testsupport::dumpLook(screen);
            if (now != tree)
              ADD_FAILURE() << "message " << c->cmd << " changed the screen" << firstDifference(tree, now);
            tree = now;
            const std::string holding = playerModel();
            if (!othersWrite(c->cmd, overBase))
              EXPECT_EQ(holding, model) << "message " << c->cmd << " changed what the player holds";
            model = holding;
            if (holds(row.counted, c->cmd))
              EXPECT_EQ(log.count(counted), countedBefore + 1) << counted;
          }
        },
        0);
    for (const auto& f : sent) ADD_FAILURE() << "sent " << f.cmd;
    held.reset();
    clearScene(base);
  }
}

// The lines a screen that has gone writes for a message `cmd` it drops,
// "<Screen>: reply N after the screen left, ignored" or "message N after
// ... left": not the line of another guard (a counter's, a parse failure's).
size_t goneLines(const testsupport::LogCapture& log, int cmd) {
  size_t n = 0;
  const std::string reply = ": reply " + std::to_string(cmd) + " after the ";
  const std::string message = ": message " + std::to_string(cmd) + " after the ";
  const std::string tail = " left, ignored";
  for (const std::string& line : log.lines()) {
    const bool named = line.find(reply) != std::string::npos || line.find(message) != std::string::npos;
    if (named && line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      ++n;
  }
  return n;
}

TEST_F(ScreenRules, AScreenThatHasGoneActsOnNothingItReads) {
  const std::vector<engine::Node*> base = children();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    std::vector<int> reads = row.replies;
    reads.insert(reads.end(), row.others.begin(), row.others.end());
    auto isRead = [&](int cmd) { return std::find(reads.begin(), reads.end(), cmd) != reads.end(); };
    // It goes at once: the answers to what its opening asked come late.
    stage(row);
    engine::Node* screen = row.open();
    ASSERT_NE(screen, nullptr);
    if (screen->getParent() == nullptr) scene->addChild(screen);
    auto held = engine::hold(screen);
    screen->removeFromParent();
    const std::vector<engine::Node*> before = children();
    // Held, so that no node made later takes the address of one gone.
    std::vector<std::shared_ptr<engine::Ref>> kept;
    for (engine::Node* child : before) kept.push_back(engine::hold(child));
    // What the opening left running its own course (a fade that removes
    // itself) may end; the rest stays.
    std::vector<engine::Node*> steady;
    for (engine::Node* child : before)
      if (child->getNumberOfRunningActions() == 0) steady.push_back(child);
    const std::string tree = testsupport::dumpLook(screen);
    const bool overBase = scene->getChildByTag(CBaseLayer::kTag) != nullptr;
    testsupport::LogCapture log;
    const auto sent = testsupport::requestsSentBy(
        server,
        [&] {
          const size_t first = seen->msgs.size();
          settle();
          std::map<int, size_t> late;
          for (size_t i = first; i < seen->msgs.size(); ++i)
            if (isRead(seen->msgs[i].cmd)) ++late[seen->msgs[i].cmd];
          for (const auto& [cmd, n] : late)
            EXPECT_GE(goneLines(log, cmd), n) << "one line for each late answer " << cmd;
          for (int cmd : reads) {
            const size_t lines = goneLines(log, cmd);
            const std::string model = playerModel();
            deliver(cmd, bodyOf(cmd));
            EXPECT_EQ(goneLines(log, cmd), lines + 1) << "one line for message " << cmd;
            if (!othersWrite(cmd, overBase))
              EXPECT_EQ(playerModel(), model) << "message " << cmd << " changed what the player holds";
          }
        },
        0);
    for (const auto& f : sent)
      if (f.cmd != 81) ADD_FAILURE() << "sent " << f.cmd;  // 81: the flushes' markers
    const std::vector<engine::Node*> after = children();
    for (engine::Node* child : after)
      EXPECT_NE(std::find(before.begin(), before.end(), child), before.end()) << "nothing opened";
    for (engine::Node* child : steady)
      EXPECT_NE(std::find(after.begin(), after.end(), child), after.end()) << "nothing closed";
    EXPECT_EQ(testsupport::dumpLook(screen), tree) << "nothing changed";
    kept.clear();
    held.reset();
    clearScene(base);
  }
}

TEST_F(ScreenRules, ASecondCopyOfAReplyChangesNothing) {
  const std::vector<engine::Node*> base = children();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    const size_t first = seen->msgs.size();
    engine::Node* screen = open(row);
    ASSERT_NE(screen, nullptr);
    for (int cmd : row.replies) {
      // Only the replies the opening brought: a copy of one is a late repeat.
      bool got = false;
      for (size_t i = first; i < seen->msgs.size(); ++i) got = got || seen->msgs[i].cmd == cmd;
      if (!got) continue;
      SCOPED_TRACE(cmd);
      const std::vector<engine::Node*> before = children();
      const std::string tree = testsupport::dumpLook(screen);
      const std::string model = playerModel();
      const std::string body = bodyOf(cmd);
      const auto sent = testsupport::requestsSentBy(server, [&] { deliver(cmd, body); }, 0);
      for (const auto& f : sent) ADD_FAILURE() << "sent " << f.cmd;
      EXPECT_EQ(children(), before) << "nothing opened";
      const std::string now = testsupport::dumpLook(screen);
      EXPECT_TRUE(now == tree) << "nothing changed" << firstDifference(tree, now);
      if (!othersWrite(cmd, scene->getChildByTag(CBaseLayer::kTag) != nullptr))
        EXPECT_EQ(playerModel(), model) << "what the player holds is unchanged";
    }
    clearScene(base);
  }
}

TEST_F(ScreenRules, ClosingGivesBackTheReceiverAndEverySheetUse) {
  const std::vector<engine::Node*> base = children();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  ComService* session = ComService::ShareComService();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    // A first opening makes what the scene keeps for every later one (a
    // building's pictures, a map); the second shows what the screen keeps.
    ASSERT_NE(open(row), nullptr);
    clearScene(base);
    const std::map<std::string, int> sheets = cache->getSheetUseCounts();
    const size_t receivers = session->ReceiverCount();
    engine::Node* screen = open(row);
    ASSERT_NE(screen, nullptr);
    clearScene(base);
    EXPECT_EQ(session->ReceiverCount(), receivers);
    auto cached = [&](const std::string& sheet) {
      for (const std::string& kept : row.cachedSheets)
        if (sheet.size() >= kept.size() && sheet.compare(sheet.size() - kept.size(), kept.size(), kept) == 0)
          return true;
      return false;
    };
    std::map<std::string, int> after = cache->getSheetUseCounts();
    for (auto it = after.begin(); it != after.end();) it = cached(it->first) ? after.erase(it) : std::next(it);
    std::map<std::string, int> start = sheets;
    for (auto it = start.begin(); it != start.end();) it = cached(it->first) ? start.erase(it) : std::next(it);
    EXPECT_EQ(after, start);
    // Kept sheets stay for the next opening; they start the next row alike.
    for (const auto& [sheet, users] : cache->getSheetUseCounts()) {
      if (!cached(sheet)) continue;
      auto was = sheets.find(sheet);
      for (int extra = users - (was != sheets.end() ? was->second : 0); extra > 0; --extra)
        cache->removeSpriteFramesFromFile(sheet);
    }
  }
}

// Each case: a screen raises a dialog whose OK sends a request only that
// screen reads; the screen goes while the dialog stays.
struct DialogCase {
  const char* what;
  const char* line;
  // Opens the screen and its dialog; the screen.
  std::function<engine::Node*(ScreenRules&)> raise;
};

TEST_F(ScreenRules, TheDialogOfAScreenThatHasGoneSendsNothing) {
  const std::vector<DialogCase> cases = {
      {"the world boss's attempt purchase",
       "WorldBossLayer: purchase confirmed after the screen left, nothing sent",
       [](ScreenRules& t) -> engine::Node* {
         IPublicData::m_nDiamond = 1000;  // the dialog's OK checks the price
         WorldBossLayer* world = WorldBossLayer::create();
         if (world == nullptr) return nullptr;
         t.settle();
         msg::get_bb_info_reply none;  // no attempt left, three to buy
         none.mutable_reply()->set_err_no(0);
         none.set_boss_id(1000001);
         none.set_num_cur(0);
         none.set_buy_num(3);
         none.set_buy_cost(50);
         t.deliver(160, none);
         world->selectItemEvent(world->getButton("battle_btn"), engine::ui::Widget::TouchEventType::ENDED);
         return world;
       }},
      {"the war's join",
       "AllPVPIntroLayer: join confirmed after the screen left, nothing sent",
       [](ScreenRules& t) -> engine::Node* {
         AllPVPIntroLayer* entry = AllPVPIntroLayer::create();
         if (entry == nullptr) return nullptr;
         t.settle();
         msg::get_allpvp_info_reply open;  // not joined yet
         open.mutable_reply()->set_err_no(0);
         open.set_status(0);
         open.set_score(0);
         t.deliver(296, open);
         entry->selectItemEvent(engine::ui::Helper::seekWidgetByName(entry, "gobattle_btn"),
                                engine::ui::Widget::TouchEventType::ENDED);
         return entry;
       }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    engine::Node* screen = c.raise(*this);
    ASSERT_NE(screen, nullptr);
    CTipsLayer* asked = dialog();
    ASSERT_NE(asked, nullptr);
    screen->removeFromParent();
    frames.advance(0.2);
    settle();
    const auto sent = sentBy([&] {
      touch.tapNode(engine::ui::Helper::seekWidgetByName(asked, "ok_btn"));
      frames.step();
    });
    EXPECT_TRUE(sent.empty()) << sent.size() << " sent, the first " << (sent.empty() ? 0 : sent[0]);
    EXPECT_EQ(log.count(c.line), 1u);
    for (engine::Node* child : children())
      if (dynamic_cast<CTipsLayer*>(child) != nullptr) child->removeFromParent();
    frames.step();
  }
}

}  // namespace
