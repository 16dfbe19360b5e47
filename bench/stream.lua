local socket = require("socket")
local server = assert(socket.connect("127.0.0.1", tonumber(os.getenv("BENCH_PORT"))))
server:settimeout(30)
local total = 0
while true do
    local data, err, partial = server:receive(65536)
    total = total + #(data or partial)
    if err then break end
end
print(total)
