-- The stage script of campaign stage 1. The attack screen runs it once the
-- map of a scripted battle is built (map 2) and then calls
-- callLuaInitBattle, which builds the stage's base for the system's camp
-- (0): a headquarters with a gold store and a steel store beside it.

function callLuaInitBattle()
  LuaFunc:createBuildingUnit(0, 10000, 1, LuaFunc:Vec2Maker(20, 14))
  LuaFunc:createBuildingUnit(0, 10004, 1, LuaFunc:Vec2Maker(24, 13))
  LuaFunc:createBuildingUnit(0, 10002, 1, LuaFunc:Vec2Maker(24, 16))
  print("battle_1: stage 1 ready")
end

function callSkillOK(skillId)
end

function callEntityDead(entityId)
end
