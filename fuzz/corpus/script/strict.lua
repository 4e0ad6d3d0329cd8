setmetatable(_G, {__index = function(_, k) error("undefined " .. tostring(k)) end,
                  __newindex = function(t, k, v) rawset(t, k, v) end})
callGuideTouch = 3
function callCheckLv(level) return string.rep("x", level) end
