// The mail clients: the SMTP port behind open, insert and close of smtp and esmtp specs
// (mail_smtp.cpp), and read of pop and imap urls (mail_read.cpp). The dialogues on a connected
// client are declared here for the fuzz target, which plays the server.
//
// Safe forms in both: a connection is upgraded with STARTTLS (SMTP, IMAP) or STLS (POP3)
// whenever the server offers it, before any credential goes out, with the certificate checks
// of HTTPS (a failed upgrade fails the operation; it never goes on in the clear); a CR, LF or
// NUL in a sender, recipient, user, password or mailbox refuses the operation before anything
// is sent.
#pragma once

#include <string>
#include <vector>

#include "ports/line_client.h"
#include "ports/url.h"

enum {
    MAIL_MOST_MESSAGES = 2000,       // messages one read fetches
    MAIL_MOST_MESSAGE = 33554431,    // bytes of one message (an IMAP literal, a POP retrieval)
    MAIL_MOST_RECEIVED = 256 << 20,  // bytes one read takes from the server in all; past it the
                                     //   read stops with the messages it has
    SMTP_MOST_REPLY = 4096,          // bytes of one SMTP reply, its lines joined by LF
};

// The messages a read collects, and the bytes received so far against MAIL_MOST_RECEIVED.
struct MailBox {
    std::vector<std::string> messages;
    size_t received = 0;
};

// The POP dialogue on a connected client, from the greeting to QUIT (the caller closes): the
// messages in server order. False (nothing to give) when the greeting, the upgrade or the
// login fails.
bool pop_dialogue(LineClient* c, const UrlParts& url, MailBox* box);
// The IMAP dialogue likewise, from the greeting to LOGOUT, for the mailbox the url's path names
// (INBOX when it names none). False when anything before the FETCH fails.
bool imap_dialogue(LineClient* c, const UrlParts& url, MailBox* box);

// An SMTP reply: the first line's code, and every line joined by LF.
struct SmtpReply {
    int code = 0;
    std::string text;
};
// Reads a reply: lines while the one just read has "-" as its fourth character. False when the
// connection fails first or the lines pass SMTP_MOST_REPLY.
bool smtp_read_reply(LineClient* c, SmtpReply* reply);
// The start of an SMTP session on a connected client: the greeting, EHLO (HELO when refused),
// STARTTLS when offered (verifying host), and AUTH PLAIN, else AUTH LOGIN, when user is not
// empty. False when any step fails.
bool smtp_session(LineClient* c, const std::string& host, const std::string& user, const std::string& pass);
