import os
import socket
server = socket.create_connection(("127.0.0.1", int(os.environ["BENCH_PORT"])))
server.settimeout(30)
total = 0
while True:
    data = server.recv(65536)
    if not data:
        break
    total += len(data)
print(total)
