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
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

constexpr int kUid = 7;
const char kSession[] = "rules";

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
    seen = std::make_unique<testsupport::RecordingReceiver>();
  }
  void TearDown() override {
    seen.reset();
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
  engine::Node* open(const ScreenRow& row) {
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
         std::unique_ptr<IMsgHandler> handler(IMsgHandler::createMsgHandler());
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

// Each screen of the catalogue, open and settled, gets every command of the
// protocol once but the pushes and replies it takes whoever asked (its
// `others`) and the replies to requests it still has out: a late copy of a
// reply it got, a reply it never asked for, a reply or push meant for
// another screen. Each body is the one the screens last got under that
// command, else the scenario's answer, else the least body of the
// command's type (a success). None changes what the screen shows, opens
// anything or sends a request.
TEST_F(ScreenRules, NoCommandTheScreenDoesNotAwaitChangesIt) {
  const std::vector<engine::Node*> base = children();
  ComService* session = ComService::ShareComService();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    engine::Node* screen = open(row);
    ASSERT_NE(screen, nullptr);
    // Held: a message at fault may close it.
    auto held = engine::hold(screen);
    // What its opening asked and has not had answered yet.
    const std::vector<int> awaited = session->AwaitedReplies();
    // Replies these screens still take whoever sent the request (each
    // opens or changes what it shows on one nobody awaits): none.
    static const std::map<std::string, std::vector<int>> kStillTaken = {};
    const auto still = kStillTaken.find(row.name);
    auto skipped = [&](int cmd) {
      if (still != kStillTaken.end() &&
          std::find(still->second.begin(), still->second.end(), cmd) != still->second.end())
        return true;
      return cmd == 81 ||  // the flushes' markers
             std::find(row.others.begin(), row.others.end(), cmd) != row.others.end() ||
             std::find(awaited.begin(), awaited.end(), cmd) != awaited.end();
    };
    std::string tree = testsupport::dumpTree(screen);
    const auto sent = testsupport::requestsSentBy(
        server,
        [&] {
          for (const CommandInfo* c = CommandTable::begin(); c != CommandTable::end(); ++c) {
            if (skipped(c->cmd)) continue;
            std::string body = bodyOf(c->cmd);
            if (body.empty()) {
              if (auto least = CommandTable::newServerBody(c->cmd)) {
                if (auto* full = dynamic_cast<google::protobuf::Message*>(least.get())) fillRequired(*full);
                body = least->SerializePartialAsString();
              }
            }
            const std::vector<engine::Node*> before = children();
            const std::vector<int> out = session->AwaitedReplies();
            deliverNow(c->cmd, body);
            // A request sent waits for its reply (the server's count, below,
            // holds those that wait for none).
            bool fault = session->AwaitedReplies() != out;
            EXPECT_FALSE(fault) << "message " << c->cmd << " sent a request";
            if (children() != before) {
              ADD_FAILURE() << "message " << c->cmd << " opened or closed something";
              fault = true;
            }
            const std::string now = testsupport::dumpTree(screen);
            if (now != tree) {
              ADD_FAILURE() << "message " << c->cmd << " changed the screen";
              fault = true;
            }
            tree = now;
          }
        },
        0);
    for (const auto& f : sent) ADD_FAILURE() << "sent " << f.cmd;
    held.reset();
    clearScene(base);
  }
}

TEST_F(ScreenRules, AScreenThatHasGoneActsOnNothingItReads) {
  const std::vector<engine::Node*> base = children();
  for (const ScreenRow& row : testsupport::screenCatalogue()) {
    SCOPED_TRACE(row.name);
    std::vector<int> reads = row.replies;
    reads.insert(reads.end(), row.others.begin(), row.others.end());
    auto isRead = [&](int cmd) { return std::find(reads.begin(), reads.end(), cmd) != reads.end(); };
    // It goes at once: the answers to what its opening asked come late.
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
    const std::string tree = testsupport::dumpTree(screen);
    testsupport::LogCapture log;
    const auto sent = testsupport::requestsSentBy(
        server,
        [&] {
          const size_t first = seen->msgs.size();
          settle();
          size_t late = 0;
          for (size_t i = first; i < seen->msgs.size(); ++i) late += isRead(seen->msgs[i].cmd);
          EXPECT_GE(log.count("ignored"), late) << "one line for each late answer";
          for (int cmd : reads) {
            const size_t lines = log.count("ignored");
            deliver(cmd, bodyOf(cmd));
            EXPECT_EQ(log.count("ignored"), lines + 1) << "one line for message " << cmd;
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
    EXPECT_EQ(testsupport::dumpTree(screen), tree) << "nothing changed";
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
      const std::string tree = testsupport::dumpTree(screen);
      const std::string body = bodyOf(cmd);
      const auto sent = testsupport::requestsSentBy(server, [&] { deliver(cmd, body); }, 0);
      for (const auto& f : sent) ADD_FAILURE() << "sent " << f.cmd;
      EXPECT_EQ(children(), before) << "nothing opened";
      EXPECT_EQ(testsupport::dumpTree(screen), tree) << "nothing changed";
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
