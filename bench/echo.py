import os
import socket
server = socket.create_connection(("127.0.0.1", int(os.environ["BENCH_PORT"])))
message = bytes(range(32))
total = 0
for _ in range(20000):
    server.sendall(message)
    total += len(server.recv(65536))
server.close()
print(total)
