-- The stage script of campaign stage 1. The attack screen runs it once the
-- map of a scripted battle is built (map 2) and then calls
-- callLuaInitBattle; the stage's buildings come with the script bridge.

function callLuaInitBattle()
  print("battle_1: stage 1 ready")
end

function callSkillOK(skillId)
end

function callEntityDead(entityId)
end
