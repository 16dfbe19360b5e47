// The FTP client on the system's own sockets: read of files and listings, write with STOR or
// APPE, and dir?. Every operation logs in afresh, opens its data connections passively and
// closes everything before it returns (the control connection without QUIT). Each operation
// has one failure exit: it closes what it opened and gives none (false for dir?).
//
// Safe forms: a CR, LF or NUL in the decoded user, password or path refuses the operation
// before anything is sent; a data connection goes to the control connection's peer, whatever
// address a PASV reply names.
#include "ports/ftp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/series.h"
#include "lang/mold.h"
#include "ports/line_client.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"
#include "ports/url.h"

namespace {

// The password sent for anonymous logins, a word and an at sign; Z2_FTP_PASSWORD replaces it.
constexpr const char DEFAULT_ANONYMOUS_PASSWORD[] = "anonymous@";
// A reply of many lines ends within this many bytes, or fails.
constexpr size_t MOST_REPLY = 65536;
// A data transfer starts with room for this much and doubles; it ends at the largest series.
constexpr size_t FIRST_DATA_ROOM = 16384;
constexpr size_t MOST_DATA = UINT32_MAX / 2;

struct FtpReply {
    int code = 0;
    std::string text;  // its lines, joined by LF
};

struct FtpSession {
    UrlParts url;
    LineClient control;
};

// A reply: one line, or when its fourth character is "-", lines up to the one of at least four
// characters whose number is the same and whose fourth character is a space.
bool read_reply(LineClient* c, FtpReply* reply) {
    std::string line;
    if (!line_client_read_line(c, &line)) return false;
    reply->code = line_reply_code(line);
    reply->text = line;
    if (line.size() < 4 || line[3] != '-') return true;
    for (;;) {
        if (!line_client_read_line(c, &line)) return false;
        reply->text += '\n';
        reply->text += line;
        if (reply->text.size() > MOST_REPLY) return false;
        if (line.size() >= 4 && line_reply_code(line) == reply->code && line[3] == ' ') return true;
    }
}

bool command(FtpSession* s, const std::string& text, FtpReply* reply) {
    return line_client_send(&s->control, text) && read_reply(&s->control, reply);
}

int command_code(FtpSession* s, const std::string& text) {
    FtpReply reply;
    return command(s, text, &reply) ? reply.code : 0;
}

const char* anonymous_password() {
    const char* set = getenv("Z2_FTP_PASSWORD");
    return set && *set ? set : DEFAULT_ANONYMOUS_PASSWORD;
}

// Decomposes the url and refuses what must not reach a protocol line.
bool prepare(const Value& url_value, FtpSession* s) {
    return url_decompose(port_text(url_value), &s->url) && url_line_safe(s->url.user) &&
           url_line_safe(s->url.pass) && url_line_safe(s->url.path);
}

bool login(FtpSession* s) {
    const UrlParts& u = s->url;
    if (!line_client_connect(&s->control, u.host, u.port ? u.port : 21)) return false;
    FtpReply reply;
    if (!read_reply(&s->control, &reply) || reply.code != 220) return false;
    std::string user = u.has_credentials && !u.user.empty() ? u.user : "anonymous";
    if (!command(s, "USER " + user, &reply)) return false;
    if (reply.code == 331) {
        std::string pass = u.has_credentials && !u.pass.empty() ? u.pass : anonymous_password();
        if (!command(s, "PASS " + pass, &reply)) return false;
    }
    return reply.code == 200 || reply.code == 202 || reply.code == 230;
}

// Reads count decimal numbers separated by commas after text[at]; false when they are not there.
bool read_numbers(const std::string& text, size_t at, int count, long* numbers) {
    const char* p = text.c_str() + at;
    for (int i = 0; i < count; i++) {
        char* end;
        if (*p < '0' || *p > '9') return false;
        numbers[i] = strtol(p, &end, 10);
        p = end;
        if (i + 1 < count && *p++ != ',') return false;
    }
    return *p == ')';
}

// The port a PASV reply names: "(h1,h2,h3,h4,p1,p2)". Its address is not used.
int pasv_port(const FtpReply& reply) {
    size_t open = reply.text.find('(');
    long n[6];
    if (open == std::string::npos || !read_numbers(reply.text, open + 1, 6, n)) return 0;
    return static_cast<int>(n[4] * 256 + n[5]);
}

// The port an EPSV reply names: "(" then three delimiter characters, the port and the delimiter.
int epsv_port(const FtpReply& reply) {
    size_t open = reply.text.find('(');
    if (open == std::string::npos || open + 4 >= reply.text.size()) return 0;
    char d = reply.text[open + 1];
    if (reply.text[open + 2] != d || reply.text[open + 3] != d) return 0;
    char* end;
    long port = strtol(reply.text.c_str() + open + 4, &end, 10);
    return end != reply.text.c_str() + open + 4 && *end == d && end[1] == ')' ? static_cast<int>(port) : 0;
}

// The passive data connection: PASV, else EPSV; to the control connection's peer either way.
bool open_data(FtpSession* s, LineClient* data) {
    FtpReply reply;
    int port = 0;
    if (command(s, "PASV", &reply) && reply.code == 227) port = pasv_port(reply);
    if (port && line_client_connect(data, s->control.peer.address, port)) return true;
    if (!command(s, "EPSV", &reply) || reply.code != 229) return false;
    port = epsv_port(reply);
    return port && line_client_connect(data, s->control.peer.address, port);
}

// Everything the data connection delivers until the peer closes it.
bool receive_all(LineClient* data, std::string* out) {
    out->reserve(FIRST_DATA_ROOM);
    char buffer[65536];
    for (;;) {
        int64_t got = socket_receive(data->socket, buffer, sizeof buffer);
        if (got == SOCKET_END) return true;
        if (got < 0 || out->size() + static_cast<size_t>(got) > MOST_DATA) return false;
        out->append(buffer, static_cast<size_t>(got));
    }
}

// A command whose answer comes on a data connection: 125 or 150 first, 226 or 250 at the end.
bool transfer(FtpSession* s, const std::string& text, std::string* out) {
    LineClient data;
    if (!open_data(s, &data)) return false;
    int code = command_code(s, text);
    bool received = (code == 125 || code == 150) && receive_all(&data, out);
    line_client_close(&data);
    if (!received) return false;
    FtpReply reply;
    return read_reply(&s->control, &reply) && (reply.code == 226 || reply.code == 250);
}

// The listing of a path ("." when empty) as file values, through MLSD, else LIST.
bool listing(FtpSession* s, const std::string& path, Value* result) {
    std::string where = path.empty() ? "." : path;
    command_code(s, "TYPE A");
    std::string data;
    if (!transfer(s, "MLSD " + where, &data)) {
        data.clear();
        if (!transfer(s, "LIST " + where, &data)) return false;
    }
    *result = ftp_listing(data);
    return true;
}

bool equals_ignoring_case(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n) == 0; }

// A machine listing line ("facts; name"): the name and whether type=dir.
bool machine_entry(const std::string& line, std::string* name, bool* dir) {
    size_t gap = line.find("; ");
    if (gap == std::string::npos) return false;
    *name = line.substr(gap + 2);
    size_t type = std::string::npos;
    for (size_t i = 0; i + 5 <= line.size(); i++) {
        if (equals_ignoring_case(line.c_str() + i, "type=", 5)) {
            type = i;
            break;
        }
    }
    *dir = type != std::string::npos && type + 8 <= line.size() && equals_ignoring_case(line.c_str() + type + 5, "dir", 3);
    return true;
}

// A long listing line: nine or more fields, a first character of d, l or -, the name from the
// ninth field on.
bool long_entry(const std::string& line, std::string* name, bool* dir) {
    if (line[0] != 'd' && line[0] != 'l' && line[0] != '-') return false;
    std::string fields[32];
    int n = 0;
    size_t i = 0;
    while (i < line.size() && n < 32) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i == line.size()) break;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
        fields[n++] = line.substr(start, i - start);
    }
    if (n < 9) return false;
    name->clear();
    for (int k = 8; k < n && name->size() < 2047; k++) {
        if (k > 8) *name += ' ';
        *name += fields[k];
    }
    if (name->size() > 2047) name->resize(2047);
    *dir = line[0] == 'd';
    return true;
}

void ftp_read(Value* result, const Value& url, bool binary, bool lines) {
    *result = make_none();
    FtpSession s;
    if (!prepare(url, &s) || !login(&s)) return line_client_close(&s.control);
    const std::string& path = s.url.path;
    if (path.empty() || path.back() == '/') {
        command_code(&s, "TYPE A");
        listing(&s, path, result);
        return line_client_close(&s.control);
    }
    command_code(&s, "TYPE I");
    std::string data;
    if (transfer(&s, "RETR " + path, &data)) {
        *result = port_bytes_result(reinterpret_cast<const uint8_t*>(data.data()), data.size(), binary, lines);
    } else if (command_code(&s, "CWD " + path) == 250) {
        listing(&s, "", result);  // a directory named without its slash
    }
    line_client_close(&s.control);
}

// The bytes write stores: a binary or string from its index, any other value molded.
std::string stored_bytes(const Value& v) {
    if (v.type == TYPE_BINARY || v.type == TYPE_STRING) return port_text(v);
    return mold_data_text(v, true);
}

void ftp_write(Value* result, const Value& url, const Value& value, bool append) {
    *result = make_none();
    std::string bytes = stored_bytes(value);
    FtpSession s;
    LineClient data;
    bool stored = prepare(url, &s) && !s.url.path.empty() && login(&s) && command_code(&s, "TYPE I") != 0 &&
                  open_data(&s, &data);
    if (stored) {
        int code = command_code(&s, (append ? "APPE " : "STOR ") + s.url.path);
        stored = (code == 125 || code == 150) && line_client_send_bytes(&data, bytes);
        line_client_close(&data);
        FtpReply reply;
        stored = stored && read_reply(&s.control, &reply) && (reply.code == 226 || reply.code == 250);
    }
    line_client_close(&data);
    line_client_close(&s.control);
    if (stored) *result = url;
}

bool ftp_dir_q(const Value& url) {
    FtpSession s;
    if (!prepare(url, &s)) return false;
    if (s.url.path.empty() || s.url.path == "/") return true;
    bool dir = login(&s) && command_code(&s, "CWD " + s.url.path) == 250;
    line_client_close(&s.control);
    return dir;
}

const UrlScheme ftp_scheme = {.name = "ftp", .read = ftp_read, .write = ftp_write, .dir_q = ftp_dir_q};

}  // namespace

Value ftp_listing(const std::string& data) {
    Value block = make_block(16);
    size_t start = 0;
    while (start < data.size()) {
        size_t feed = data.find('\n', start);
        size_t end = feed == std::string::npos ? data.size() : feed;
        std::string line = data.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.size() > 2047 || line.compare(0, 6, "total ") == 0) continue;
        std::string name;
        bool dir = false;
        bool entry = line.find(';') != std::string::npos ? machine_entry(line, &name, &dir) : long_entry(line, &name, &dir);
        if (!entry || name.empty() || name == "." || name == "..") continue;
        if (dir) name += '/';
        series_append_value(block.series, make_string_n(TYPE_FILE, name.data(), name.size()));
    }
    return block;
}

void ftp_init() { url_register_scheme(&ftp_scheme); }
