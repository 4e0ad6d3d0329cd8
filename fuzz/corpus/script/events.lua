local seen = {}
function callLuaInitBattle() seen[#seen + 1] = "battle" end
function callLuaInitTask(progress) seen[#seen + 1] = progress end
function callEntityDead(id) if id == 7 then error("dead " .. id) end end
function callTalkOver(id) print("talk", id, #seen) end
