// The bounded reader of ports/socket.h, which the line protocols use and no script reaches:
// lines with their cap, exact byte counts after a line, time limits, and a peer that stops
// mid-line. A connected pair of local sockets stands in for the peer.
#include "ports/socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

struct Pair {
    int ours, peer;
    Pair() {
        int s[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
        ours = s[0];
        peer = s[1];
    }
    ~Pair() {
        close(ours);
        if (peer >= 0) close(peer);
    }
    void send(const std::string& bytes) { ASSERT_EQ(write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void hang_up() {
        close(peer);
        peer = -1;
    }
};

TEST(SocketReader, LinesAcrossReceivesThenExactBytes) {
    Pair p;
    SocketReader r;
    socket_reader_init(&r, p.ours, 1000);
    p.send("one\r\ntwo\nthr");
    std::string line;
    ASSERT_EQ(socket_read_line(&r, &line, 100), SOCKET_READ_OK);
    EXPECT_EQ(line, "one");
    ASSERT_EQ(socket_read_line(&r, &line, 100), SOCKET_READ_OK);
    EXPECT_EQ(line, "two");
    p.send("ee\nBODY-and-more");
    ASSERT_EQ(socket_read_line(&r, &line, 100), SOCKET_READ_OK);
    EXPECT_EQ(line, "three");
    std::string body;
    ASSERT_EQ(socket_read_bytes(&r, &body, 4), SOCKET_READ_OK);
    EXPECT_EQ(body, "BODY");
    ASSERT_EQ(socket_read_bytes(&r, &body, 9), SOCKET_READ_OK);
    EXPECT_EQ(body, "BODY-and-more");
}

TEST(SocketReader, LineLongerThanItsCapIsRefused) {
    Pair p;
    SocketReader r;
    socket_reader_init(&r, p.ours, 1000);
    p.send(std::string(50000, 'a'));  // no line feed at all
    std::string line;
    EXPECT_EQ(socket_read_line(&r, &line, 1000), SOCKET_READ_TOO_LONG);
    EXPECT_LE(line.size(), 1000u + sizeof r.buffer);
    // A whole line just over the cap, line feed included, is refused too.
    Pair q;
    socket_reader_init(&r, q.ours, 1000);
    q.send(std::string(11, 'b') + "\n");
    EXPECT_EQ(socket_read_line(&r, &line, 10), SOCKET_READ_TOO_LONG);
}

TEST(SocketReader, SilentPeerTimesOutAndClosedPeerEnds) {
    Pair p;
    SocketReader r;
    socket_reader_init(&r, p.ours, 30);
    std::string line;
    EXPECT_EQ(socket_read_line(&r, &line, 100), SOCKET_READ_TIMEOUT);
    p.send("half a li");
    p.hang_up();
    EXPECT_EQ(socket_read_line(&r, &line, 100), SOCKET_READ_END);
    EXPECT_EQ(line, "half a li");
    std::string rest;
    EXPECT_EQ(socket_read_bytes(&r, &rest, 1), SOCKET_READ_END);
}

// Sending to a peer that has gone away fails the send; it raises no SIGPIPE.
TEST(SocketSend, ClosedPeerStopsTheSendLoop) {
    Pair p;
    p.hang_up();
    std::string data(100000, 'x');
    EXPECT_LT(socket_send_all(p.ours, data.data(), data.size()), int64_t(data.size()));
}

}  // namespace
