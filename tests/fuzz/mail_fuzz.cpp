// Plays a mail server from the fuzzer's bytes. The first byte chooses the client: the SMTP
// session start (greeting, EHLO or HELO, STARTTLS, AUTH) and then replies read one after
// another, the POP read or the IMAP read (login, capabilities, STARTTLS or STLS
// offers, message counts, dot-stuffed lines, literals of any announced size); the rest is
// everything the server says, handed over a socket pair whose far end then closes. The
// client must end without crashing or hanging, within its caps: replies of at most 4096
// bytes, at most 2000 messages, none longer than the literal limit.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "ports/mail.h"

// Writes all bytes to a stream socket; false when it fails.
static bool write_all(int s, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t wrote = write(s, data, size);
        if (wrote <= 0) return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) abort();
    int room = 1 << 20;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    if (!write_all(ends[1], data + 1, size - 1)) abort();
    shutdown(ends[1], SHUT_WR);

    LineClient c;
    c.socket = ends[0];
    socket_reader_init(&c.reader, ends[0], 1000);
    UrlParts url;
    url.user = "alice";
    url.pass = "se\"cr\\et";
    url.host = "localhost";
    url.path = data[0] & 4 ? "/Archive" : "";
    MailBox box;
    switch (data[0] % 3) {
        case 0: {
            smtp_session(&c, url.host, data[0] & 4 ? "" : url.user, url.pass);
            SmtpReply reply;
            while (smtp_read_reply(&c, &reply)) {
                if (reply.text.size() > SMTP_MOST_REPLY) abort();
            }
            break;
        }
        case 1: pop_dialogue(&c, url, &box); break;
        default: imap_dialogue(&c, url, &box); break;
    }
    if (box.messages.size() > MAIL_MOST_MESSAGES) abort();
    for (const std::string& m : box.messages) {
        if (m.size() > MAIL_MOST_MESSAGE) abort();
    }
    line_client_close(&c);
    close(ends[1]);
    return 0;
}
