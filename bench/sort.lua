local b = {}
local x = 42
for i = 1, 200000 do
    x = (x * 1103515245 + 12345) % 2147483648
    b[i] = x
end
table.sort(b)
print(b[1] .. " " .. b[100000] .. " " .. b[#b])
