local lines, fields = 0, 0
for line in io.lines("csv-data.txt") do
    lines = lines + 1
    local _, commas = line:gsub(",", ",")
    fields = fields + commas + 1
end
print(lines .. " " .. fields)
