// Read of pop and imap urls: log in, fetch every message of the mailbox (POP: STAT and a RETR
// for each; IMAP: SELECT and one FETCH of every body), log out, and give the messages as a
// block of strings in server order; none when the url, the connection or the login fails.
// Messages stay on the server, unread flags included.
#include "ports/mail.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "core/series.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

namespace {

// Bytes of a POP capability list.
constexpr size_t MOST_CAPABILITIES = 65536;
// Characters of the user and password, and of the mailbox, sent to an IMAP server.
constexpr size_t IMAP_MOST_LOGIN = 600;
constexpr size_t IMAP_MOST_MAILBOX = 1200;

// A line from the server, counted against the read's budget.
bool read_line(LineClient* c, MailBox* box, std::string* line) {
    if (box->received > MAIL_MOST_RECEIVED || !line_client_read_line(c, line)) return false;
    box->received += line->size() + 2;
    return true;
}

bool starts_with(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

// Whether a capability list holds a word (ignoring case); words are separated by blanks, line
// breaks and brackets.
bool offers(const std::string& capabilities, const char* word) {
    size_t n = strlen(word), at = 0;
    while (at < capabilities.size()) {
        size_t end = capabilities.find_first_of(" []\n", at);
        if (end == std::string::npos) end = capabilities.size();
        if (end - at == n && strncasecmp(capabilities.c_str() + at, word, n) == 0) return true;
        at = end + 1;
    }
    return false;
}

// ---- POP ---------------------------------------------------------------------------------------

// Sends a command; its answer line must begin with "+OK".
bool pop_command(LineClient* c, MailBox* box, const std::string& text, std::string* line) {
    return line_client_send(c, text) && read_line(c, box, line) && starts_with(*line, "+OK");
}

// The lines of a multi-line answer up to the one that is exactly ".", each without a leading
// "." (dot-unstuffing), joined by LF. False when the connection fails first or the text grows
// past most bytes.
bool pop_read_lines(LineClient* c, MailBox* box, std::string* text, size_t most) {
    std::string line;
    for (bool first = true; read_line(c, box, &line); first = false) {
        if (line == ".") return true;
        if (!first) *text += '\n';
        text->append(line, line.empty() || line[0] != '.' ? 0 : 1);
        if (text->size() > most) return false;
    }
    return false;
}

// STLS when the capability list offers it. A server that does not answer CAPA offers nothing.
bool pop_secure(LineClient* c, const UrlParts& url, MailBox* box) {
    std::string line, capabilities;
    if (!pop_command(c, box, "CAPA", &line)) return true;
    if (!pop_read_lines(c, box, &capabilities, MOST_CAPABILITIES)) return false;
    if (!offers(capabilities, "STLS")) return true;
    return pop_command(c, box, "STLS", &line) && line_client_start_tls(c, url.host);
}

}  // namespace

bool pop_dialogue(LineClient* c, const UrlParts& url, MailBox* box) {
    std::string line;
    if (!read_line(c, box, &line) || !starts_with(line, "+OK") || !pop_secure(c, url, box)) return false;
    if (!pop_command(c, box, "USER " + url.user, &line) || !pop_command(c, box, "PASS " + url.pass, &line)) return false;
    if (pop_command(c, box, "STAT", &line)) {
        long count = strtol(line.c_str() + 3, nullptr, 10);
        if (count > MAIL_MOST_MESSAGES) count = MAIL_MOST_MESSAGES;
        for (long i = 1; i <= count; i++) {
            if (!line_client_send(c, "RETR " + std::to_string(i)) || !read_line(c, box, &line)) break;
            if (!starts_with(line, "+OK")) continue;  // a message that cannot be retrieved is skipped
            std::string message;
            if (!pop_read_lines(c, box, &message, MAIL_MOST_MESSAGE)) break;
            box->messages.push_back(std::move(message));
        }
    }
    line_client_send(c, "QUIT");
    return true;
}

// ---- IMAP --------------------------------------------------------------------------------------

namespace {

// Whether a line is the tagged answer to the command of tag: the tag (ignoring case), then a
// space or the end.
bool tagged(const std::string& line, const char* tag) {
    size_t n = strlen(tag);
    return line.size() >= n && strncasecmp(line.c_str(), tag, n) == 0 && (line.size() == n || line[n] == ' ');
}

// Reads up to the tagged line of a command, appending the lines before it to untagged (when
// given); false when the connection fails first.
bool imap_wait(LineClient* c, MailBox* box, const char* tag, std::string* line, std::string* untagged) {
    while (read_line(c, box, line)) {
        if (tagged(*line, tag)) return true;
        if (untagged) *untagged += *line + '\n';
    }
    return false;
}

// Sends a command under a tag; its tagged answer must contain " OK".
bool imap_command(LineClient* c, MailBox* box, const char* tag, const std::string& text) {
    std::string line;
    return line_client_send(c, std::string(tag) + " " + text) && imap_wait(c, box, tag, &line, nullptr) &&
           line.find(" OK") != std::string::npos;
}

// A quoted string of at most most characters of text: in double quotes, a backslash before
// every double quote and backslash.
std::string quoted(const std::string& text, size_t most) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < most; i++) {
        if (text[i] == '"' || text[i] == '\\') out += '\\';
        out += text[i];
    }
    return out + '"';
}

// STARTTLS when the server offers it: in the capabilities of its greeting, else in the answer
// to CAPABILITY.
bool imap_secure(LineClient* c, const UrlParts& url, MailBox* box, const std::string& greeting) {
    std::string capabilities = greeting, line;
    if (greeting.find("[CAPABILITY ") == std::string::npos &&
        !(line_client_send(c, "t1 CAPABILITY") && imap_wait(c, box, "t1", &line, &capabilities)))
        return false;
    if (!offers(capabilities, "STARTTLS")) return true;
    return imap_command(c, box, "t2", "STARTTLS") && line_client_start_tls(c, url.host);
}

// The size of the literal a FETCH line announces at its last "{": 0 when it has none.
int64_t literal_size(const std::string& line) {
    size_t brace = line.rfind('{');
    if (line.find("FETCH") == std::string::npos || brace == std::string::npos) return 0;
    return strtoll(line.c_str() + brace + 1, nullptr, 10);
}

// Every message body the FETCH answer carries as a literal, up to its tagged line. Lines that
// announce no literal, or one of a size outside 1 to MAIL_MOST_MESSAGE, are skipped; a literal
// cut short ends the fetch without its message.
void imap_fetch(LineClient* c, MailBox* box) {
    std::string line;
    if (!line_client_send(c, "a3 FETCH 1:* BODY.PEEK[]")) return;
    while (box->messages.size() < MAIL_MOST_MESSAGES && read_line(c, box, &line) && !tagged(line, "a3")) {
        int64_t size = literal_size(line);
        if (size < 1 || size > MAIL_MOST_MESSAGE) continue;
        if (box->received + static_cast<size_t>(size) > MAIL_MOST_RECEIVED) return;
        std::string message;
        if (!line_client_read_bytes(c, &message, static_cast<size_t>(size))) return;
        box->received += message.size();
        box->messages.push_back(std::move(message));
        if (!read_line(c, box, &line)) return;  // the rest of the line after the literal
    }
}

// The mailbox an imap url names: its path without leading slashes, else INBOX.
std::string imap_mailbox(const UrlParts& url) {
    size_t start = url.path.find_first_not_of('/');
    return start == std::string::npos ? "INBOX" : url.path.substr(start);
}

}  // namespace

bool imap_dialogue(LineClient* c, const UrlParts& url, MailBox* box) {
    std::string greeting;
    if (!read_line(c, box, &greeting) || greeting.find("OK") == std::string::npos || !imap_secure(c, url, box, greeting))
        return false;
    if (!imap_command(c, box, "a1", "LOGIN " + quoted(url.user, IMAP_MOST_LOGIN) + " " + quoted(url.pass, IMAP_MOST_LOGIN)) ||
        !imap_command(c, box, "a2", "SELECT " + quoted(imap_mailbox(url), IMAP_MOST_MAILBOX)))
        return false;
    imap_fetch(c, box);
    line_client_send(c, "a4 LOGOUT");  // the answer is not awaited
    return true;
}

// ---- the schemes -------------------------------------------------------------------------------

namespace {

using Dialogue = bool (*)(LineClient* c, const UrlParts& url, MailBox* box);

// A read: the url must carry a user, and nothing that goes into a protocol line (the user, the
// password, and for IMAP the mailbox) may hold a CR, LF or NUL. The block of messages, or none.
void mail_read(Value* result, const Value& url, int64_t default_port, bool path_sent, Dialogue dialogue) {
    *result = make_none();
    UrlParts u;
    if (!url_decompose(port_text(url), &u) || !u.has_credentials || u.user.empty() || !url_line_safe(u.user) ||
        !url_line_safe(u.pass) || (path_sent && !url_line_safe(u.path)))
        return;
    LineClient c;
    MailBox box;
    bool read = line_client_connect(&c, u.host, u.port ? u.port : default_port) && dialogue(&c, u, &box);
    line_client_close(&c);
    if (!read) return;
    *result = make_block(static_cast<uint32_t>(box.messages.size()));
    for (const std::string& m : box.messages) series_append_value(result->series, make_string_n(TYPE_STRING, m.data(), m.size()));
}

void pop_read(Value* result, const Value& url, bool, bool) { mail_read(result, url, 110, false, pop_dialogue); }
void imap_read(Value* result, const Value& url, bool, bool) { mail_read(result, url, 143, true, imap_dialogue); }

const UrlScheme pop_scheme = {.name = "pop", .read = pop_read};
const UrlScheme imap_scheme = {.name = "imap", .read = imap_read};

}  // namespace

void mail_read_init() {
    url_register_scheme(&pop_scheme);
    url_register_scheme(&imap_scheme);
}
