local b = {}
for i = 1, 2000000 do
    b[#b + 1] = i
end
local sum = 0
for _, x in ipairs(b) do
    sum = sum + x
end
print(sum)
