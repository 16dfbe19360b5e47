local socket = require("socket")
local server = assert(socket.connect("127.0.0.1", tonumber(os.getenv("BENCH_PORT"))))
local bytes = {}
for i = 0, 31 do bytes[#bytes + 1] = string.char(i) end
local message = table.concat(bytes)
local total = 0
for _ = 1, 20000 do
    server:send(message)
    total = total + #assert(server:receive(32))
end
server:close()
print(total)
