local x = string.rep("x", 1e6)
for i = 1, 1e9 do local y = x .. x end
