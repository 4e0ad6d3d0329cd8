-- Run once when the player reaches level 26, beside whatever task script is
-- loaded: the battle menu opens its next entry, with the unlock shown.

local OPEN_LEVEL = 26
local NEXT_BATTLE_ENTRY = 10

function callCheckLv(level)
  if level == OPEN_LEVEL then
    LuaFunc:callBattleOpen(NEXT_BATTLE_ENTRY, true)
  end
end
