for i = 1, 1e9 do string.rep("x", 1e5) end
