local s = string.rep("a", 2e6)
local p = string.rep("a", 1e6) .. "b"
return s:find(p, 1, true)
