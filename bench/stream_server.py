import socket
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
listener.settimeout(30)
client, _ = listener.accept()
chunk = bytes([0, 1, 2, 3]) * 16384
for _ in range(3200):
    client.sendall(chunk)
client.close()
