local socket = require("socket")
local listener = assert(socket.bind("127.0.0.1", 0))
local _, port = listener:getsockname()
io.write(port, "\n")
io.flush()
listener:settimeout(30)
local client = assert(listener:accept())
while true do
    local data, err, partial = client:receive(32)
    data = data or partial
    if data and #data > 0 then client:send(data) end
    if err then break end
end
