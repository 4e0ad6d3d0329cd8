-- The first main task: build a barracks (10009). Its progress, as the server
-- keeps it, says how far the player got:
--   0  the welcome talk; once it is over the progress is reported and the
--      commander chooses a name;
--   1  the hand points at the shop button, and the troops panel shows the
--      light tanks the barracks will train; pressing the shop claims the task.

local TASK = 1001
local TALK_WELCOME = 1
local HUD_SHOP_BUTTON = 7
local STEP_SHOP = 1
local LIGHT_TANK = 20001

function callLuaInitTask(progress)
  LuaFunc:showBaseUI(0, true)
  if progress == 0 then
    LuaFunc:showTalk(TALK_WELCOME)
  elseif progress == 1 then
    LuaFunc:showTroopLayer(true)
    LuaFunc:addTroopLayerArmy(LIGHT_TANK, 1, 5)
    LuaFunc:showGuide(HUD_SHOP_BUTTON, 0, STEP_SHOP)
  end
end

function callTalkOver(talk)
  if talk == TALK_WELCOME then
    LuaFunc:finishTaskCond(TASK, 1)
    LuaFunc:showRename()
  end
end

function callGuideTouch(step)
  if step == STEP_SHOP then
    LuaFunc:finishTask(TASK)
  end
end
