// The home base's share of the task list reply: the task panel's state and
// the script of the first main task.
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

namespace {

// The battle-mode menu entries a player without a scripted task gets: up to
// the arena.
constexpr int kOpenBattleEntries = 9;

}  // namespace

void CBaseLayer::applyTaskUIType(int type) {
  engine::Node* panel = m_pUILayout != nullptr ? m_pUILayout->getChildByName("task_show_btn")
                                               : nullptr;
  if (panel != nullptr) {
    if (type == 0 && panel->isVisible()) panel->setVisible(false);
    if (type == 1) panel->setVisible(true);
    if (type == 2) setNewbieGuide(false);
  }
  IPublicData::m_nTaskUI_Type = type;
  showTaskCompletedAction();
}

// The global receiver has already stored the lists of this reply
// (IPublicData::m_task_info_main), so only the reply's own fields are read.
void CBaseLayer::onTaskInfoReply(const void* data, int len) {
  msg::get_task_info_reply reply;
  if (!baserequests::parsed(60, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;
  applyTaskUIType(reply.taskui_type());
  if (reply.type() <= 1) {
    bool scripted = false;
    if (IPublicData::m_task_info_main.task_list_size() > 0) {
      const IPublicData::TaskRow& first = IPublicData::m_task_info_main.task_list(0);
      const std::string script = ShareFunction::formatInt("script/task_%d.lua", first.id());
      const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(script);
      engine::log("start task : %s", path.c_str());
      if (path.find(script) != std::string::npos) {
        scripted = true;
        // The whole HUD hides while the script runs; the script shows what
        // it needs.
        showUI(0, false);
        LuaFunc::initLua(script, true);
        LuaFunc::callLuaInitTask(first.cond_item_cur());
      }
    }
    if (!scripted) {
      showUI(0, true);
      LuaFunc::callBattleOpen(kOpenBattleEntries, false);
    }
  }
  taskShow();
}
