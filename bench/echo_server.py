import socket
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
listener.settimeout(30)
client, _ = listener.accept()
while True:
    data = client.recv(65536)
    if not data:
        break
    client.sendall(data)
