local json = require("json")

local M = {}

--[[ long
comment ]]
function M.greet(name)
  return "hi " .. name
end

local function helper(x)
  return x * 2
end

return M
