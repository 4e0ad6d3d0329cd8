// The task list reply on the home base: the first main task's script runs
// with the task's progress, and without a task or a script the whole HUD
// shows and the battle menu opens up to the arena.
#include <string>

#include "BaseKit.h"
#include "campaign/BattleSelectLayer.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "support/LogCapture.h"
#include "widgets/LuaFunc.h"

#include <tolua++.h>

namespace {

using basekit::BaseTest;

// A task script that keeps what the base handed it.
const char kScript[] =
    "seen = -1\n"
    "loaded = (loaded or 0) + 1\n"
    "function callLuaInitTask(progress) seen = progress end\n";

class BaseTaskScript : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    BattleSelectLayer::m_nOpenTag = 7;
    BattleSelectLayer::m_bShowUnLock = true;
    makeBase();
  }
  void TearDown() override {
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    BattleSelectLayer::m_nOpenTag = 7;
    BattleSelectLayer::m_bShowUnLock = false;
    IPublicData::m_nTaskUI_Type = 0;
    BaseTest::TearDown();
  }

  // Hands the reply to the global receiver's keeper and then to the base,
  // as the session's dispatch does.
  void deliver(const msg::get_task_info_reply& reply) {
    if (reply.reply().err_no() == 0)
      CCommonHandleMsg::getInstance()->recvGetTaskInfo(reply.type(), reply);
    std::string body;
    ASSERT_TRUE(reply.SerializeToString(&body));
    base->msgRecvCallbacks(60, body.data(), static_cast<int>(body.size()));
  }
  static msg::get_task_info_reply list(int type, int taskuiType) {
    msg::get_task_info_reply reply;
    reply.mutable_reply()->set_err_no(0);
    reply.set_type(type);
    reply.set_taskui_type(taskuiType);
    return reply;
  }
  static void addMain(msg::get_task_info_reply& reply, int id, int progress) {
    auto* task = reply.add_task_list();
    task->set_id(id);
    task->set_type(1);
    task->set_title("task " + std::to_string(id));
    task->set_cond_id_main(1);
    task->set_cond_id_sub(10009);
    task->set_cond_item_cur(progress);
    task->set_cond_item_max(2);
  }
  static double global(const char* name) {
    engine::LuaEngine* lua = engine::ScriptEngineManager::getInstance()->getScriptEngine();
    if (lua == nullptr) return -100;
    lua_State* L = lua->getLuaState();
    lua_getglobal(L, name);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -200;
    lua_pop(L, 1);
    return v;
  }
  bool hudShown() { return base->isUIShow(7) && base->isUIShow(1); }
};

TEST_F(BaseTaskScript, TheFirstMainTasksScriptRunsWithItsProgress) {
  const std::string path = env.writable().write("script/task_1001.lua", kScript);
  base->showUI(0, true);
  msg::get_task_info_reply reply = list(1, 1);
  addMain(reply, 1001, 1);
  addMain(reply, 1002, 0);
  testsupport::LogCapture log;
  deliver(reply);
  EXPECT_EQ(global("seen"), 1);
  EXPECT_EQ(global("loaded"), 1);
  // The HUD hides while the script runs; the battle menu is left alone.
  EXPECT_FALSE(hudShown());
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 7);
  EXPECT_EQ(IPublicData::m_nTaskUI_Type, 1);
  EXPECT_TRUE(log.contains("start task : " + path)) << log.count("start task");

  // The next list runs the script again on a new engine: nothing of the
  // old one's globals is left.
  reply.mutable_task_list(0)->set_cond_item_cur(2);
  deliver(reply);
  EXPECT_EQ(global("seen"), 2);
  EXPECT_EQ(global("loaded"), 1);
}

TEST_F(BaseTaskScript, WithoutATaskOrItsScriptTheHudShowsAndTheBattleMenuOpens) {
  env.writable().write("script/task_1001.lua", kScript);
  struct Case {
    const char* what;
    int type;
    int firstTask;  // 0: no main task
  };
  const Case cases[] = {
      {"all tasks, none main", 0, 0},
      {"main tasks, an empty list", 1, 0},
      {"a first main task without a script", 1, 1002},
      {"all tasks, the first without a script", 0, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
    BattleSelectLayer::m_nOpenTag = 7;
    BattleSelectLayer::m_bShowUnLock = true;
    base->showUI(0, false);
    msg::get_task_info_reply reply = list(c.type, 0);
    if (c.firstTask != 0) addMain(reply, c.firstTask, 0);
    // A scripted task later in the list does not count: only the first runs.
    addMain(reply, 1001, 0);
    if (c.firstTask == 0) reply.clear_task_list();
    deliver(reply);
    EXPECT_TRUE(hudShown());
    EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 9);
    EXPECT_FALSE(BattleSelectLayer::m_bShowUnLock);
    EXPECT_EQ(global("seen"), -100);  // no script engine was made
  }
}

TEST_F(BaseTaskScript, DailyListsAndFailedRepliesRunNothing) {
  env.writable().write("script/task_1001.lua", kScript);
  msg::get_task_info_reply main = list(1, 1);
  addMain(main, 1001, 0);
  CCommonHandleMsg::getInstance()->recvGetTaskInfo(1, main);
  base->showUI(0, true);

  msg::get_task_info_reply daily = list(2, 1);
  deliver(daily);
  EXPECT_EQ(global("seen"), -100);
  EXPECT_TRUE(hudShown());
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 7);

  msg::get_task_info_reply failed = list(1, 2);
  failed.mutable_reply()->set_err_no(1012);
  deliver(failed);
  EXPECT_EQ(global("seen"), -100);
  EXPECT_EQ(IPublicData::m_nTaskUI_Type, 1);  // nothing at all happened
  EXPECT_EQ(BattleSelectLayer::m_nOpenTag, 7);
}

TEST_F(BaseTaskScript, TheTaskPanelFollowsTheTaskuiType) {
  engine::Node* panel = hud("task_show_btn");
  ASSERT_NE(panel, nullptr);
  panel->setVisible(false);
  deliver(list(2, 1));
  EXPECT_TRUE(panel->isVisible());
  deliver(list(2, 0));
  EXPECT_FALSE(panel->isVisible());
  CBaseLayer::m_bIsNewPlayerIsOver = false;
  deliver(list(2, 2));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(CBaseLayer::m_bIsNewPlayerIsOver);
  EXPECT_EQ(IPublicData::m_nTaskUI_Type, 2);
  // Any other value is only kept.
  panel->setVisible(true);
  CBaseLayer::m_bIsNewPlayerIsOver = false;
  deliver(list(2, 3));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(CBaseLayer::m_bIsNewPlayerIsOver);
  EXPECT_EQ(IPublicData::m_nTaskUI_Type, 3);
}

}  // namespace
