// The SMTP port: open of an smtp or esmtp block spec makes a port object (nothing is connected
// yet), each insert of [sender recipients message] sends one message through it (the first
// connects, greets, upgrades to TLS when offered and authenticates), and close ends the
// session with QUIT. A failed transfer ends the session; the next insert starts a new one.
#include "ports/mail.h"

#include <strings.h>

#include <map>
#include <memory>

#include "core/context.h"
#include "core/error.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "natives/text.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

bool smtp_read_reply(LineClient* c, SmtpReply* reply) {
    std::string line;
    if (!line_client_read_line(c, &line)) return false;
    reply->code = line_reply_code(line);
    reply->text = line;
    while (line.size() >= 4 && line[3] == '-') {
        if (!line_client_read_line(c, &line)) return false;
        reply->text += '\n';
        reply->text += line;
        if (reply->text.size() > SMTP_MOST_REPLY) return false;
    }
    return reply->text.size() <= SMTP_MOST_REPLY;
}

namespace {

constexpr int MOST_RECIPIENTS = 128;
// Bytes encoded into one AUTH line (2044 characters of Base64).
constexpr size_t MOST_BASE64_INPUT = 1533;
// The client's name in EHLO when the host name cannot be read: the loopback host's reserved name.
constexpr const char LOOPBACK_NAME[] = "localhost";

// The open sessions by the socket handle that their port's __sock holds. A handle that is not
// here (never connected, closed, or changed by a script) counts as not connected, so a script
// cannot point a port at a socket it did not open.
std::map<int, std::unique_ptr<LineClient>> sessions;

// ---- the dialogue ------------------------------------------------------------------------------

bool command(LineClient* c, const std::string& text, SmtpReply* reply) {
    return line_client_send(c, text) && smtp_read_reply(c, reply);
}

bool command_code(LineClient* c, const std::string& text, int code) {
    SmtpReply reply;
    return command(c, text, &reply) && reply.code == code;
}

bool accepted(LineClient* c, const std::string& text) {
    SmtpReply reply;
    return command(c, text, &reply) && (reply.code == 250 || reply.code == 251);
}

std::string client_name() {
    std::string name;
    if (!socket_host_name(&name) || name.empty() || !url_line_safe(name)) return LOOPBACK_NAME;
    return name.substr(0, 255);
}

// EHLO, and HELO when EHLO's reply is not 250; the reply must be 250. A reply that cannot be
// read (the connection failed, or the reply passed its cap) is no refusal: it fails at once.
bool hello(LineClient* c, const std::string& name, SmtpReply* reply) {
    if (!command(c, "EHLO " + name, reply)) return false;
    return reply->code == 250 || (command(c, "HELO " + name, reply) && reply->code == 250);
}

// Whether an EHLO reply lists STARTTLS among its extensions (the lines after the first).
bool offers_starttls(const SmtpReply& reply) {
    for (size_t at = reply.text.find('\n'); at != std::string::npos; at = reply.text.find('\n', at + 1)) {
        const char* extension = reply.text.c_str() + at + 1;
        if (strlen(extension) >= 12 && strncasecmp(extension + 4, "STARTTLS", 8) == 0 &&
            (extension[12] == '\0' || extension[12] == ' ' || extension[12] == '\n'))
            return true;
    }
    return false;
}

std::string base64(const std::string& bytes) { return text_base64(bytes.substr(0, MOST_BASE64_INPUT)); }

// AUTH PLAIN, else AUTH LOGIN.
bool authenticate(LineClient* c, const std::string& user, const std::string& pass) {
    if (command_code(c, "AUTH PLAIN " + base64(std::string(1, '\0') + user + '\0' + pass), 235)) return true;
    return command_code(c, "AUTH LOGIN", 334) && command_code(c, base64(user), 334) && command_code(c, base64(pass), 235);
}

// The message as DATA sends it: lines split at LF, a CR before the LF dropped, a "." doubled
// at the start of a line, each line ended by CR LF; a final LF makes no empty line, and an
// empty message is one CR LF. Then the lone ".".
std::string data_lines(const std::string& m) {
    std::string out;
    size_t start = 0;
    do {
        size_t feed = m.find('\n', start);
        size_t end = feed == std::string::npos ? m.size() : feed;
        size_t stop = end > start && m[end - 1] == '\r' ? end - 1 : end;
        if (stop > start && m[start] == '.') out += '.';
        out.append(m, start, stop - start);
        out += "\r\n";
        start = end + 1;
    } while (start < m.size());
    return out + ".\r\n";
}

bool transfer(LineClient* c, const std::string& sender, const std::vector<std::string>& recipients, const std::string& message) {
    if (sender.empty() || !accepted(c, "MAIL FROM:<" + sender + ">")) return false;
    for (const std::string& r : recipients) {
        if (!r.empty() && !accepted(c, "RCPT TO:<" + r + ">")) return false;
    }
    SmtpReply reply;
    return command_code(c, "DATA", 354) && line_client_send_bytes(c, data_lines(message)) && smtp_read_reply(c, &reply) &&
           reply.code == 250;
}

}  // namespace

// After STARTTLS, EHLO is sent again: the first answer may have been changed by a third party.
bool smtp_session(LineClient* c, const std::string& host, const std::string& user, const std::string& pass) {
    SmtpReply reply;
    if (!smtp_read_reply(c, &reply) || reply.code != 220) return false;
    std::string name = client_name();
    if (!hello(c, name, &reply)) return false;
    if (offers_starttls(reply) &&
        !(command_code(c, "STARTTLS", 220) && line_client_start_tls(c, host) && hello(c, name, &reply)))
        return false;
    return user.empty() || authenticate(c, user, pass);
}

namespace {

// ---- the port object ---------------------------------------------------------------------------

// The text of a string-like value from its index, or a word's name; empty for anything else.
std::string value_text(const Value& v) {
    if (is_any_string(v.type)) return port_text(v);
    if (v.type == TYPE_WORD || v.type == TYPE_LIT_WORD) return v.word.sym->text;
    return "";
}

// A text setting: a string of value_text, none when that is empty.
Value setting_text(const Value* v) {
    std::string text = v ? value_text(*v) : "";
    return text.empty() ? make_none() : make_string_n(TYPE_STRING, text.data(), text.size());
}

// The value at a path of fields from the system object, or null when a step is missing.
const Value* system_value(std::initializer_list<const char*> path) {
    const Value* v = ctx_resolve(g.global, intern("system"));
    for (const char* name : path) {
        if (!v || v->type != TYPE_OBJECT) return nullptr;
        v = port_field(v->object, name);
    }
    return v;
}

// The first of the candidates that is there and not none (null when none is).
const Value* first_set(std::initializer_list<const Value*> candidates) {
    for (const Value* v : candidates) {
        if (v && v->type != TYPE_NONE) return v;
    }
    return nullptr;
}

// The value of a key in a block spec of key and value pairs, or null.
const Value* spec_key(const Value& block, const char* key) {
    Series* s = block.series;
    for (uint32_t i = block.index; i + 1 < s->length; i += 2) {
        const Value& k = s->cells[i];
        if ((k.type == TYPE_WORD || k.type == TYPE_SET_WORD) && strcasecmp(k.word.sym->text, key) == 0) return &s->cells[i + 1];
    }
    return nullptr;
}

// A text key of the spec when it holds a string or word, else the system's setting.
const Value* spec_text_key(const Value& block, const char* key, std::initializer_list<const char*> fallback) {
    const Value* v = spec_key(block, key);
    return v && !value_text(*v).empty() ? v : system_value(fallback);
}

void open_smtp(Value* result, const Value& spec_value, const PortSpec& spec, const OpenFlags&) {
    const Value* port_id = spec_key(spec_value, "port-id");
    if (!port_id || port_id->type != TYPE_INTEGER) port_id = system_value({"schemes", "esmtp", "port-id"});
    const Value* host = spec_key(spec_value, "host");
    if (!host || value_text(*host).empty())
        host = first_set({system_value({"schemes", "default", "host"}), system_value({"network", "smtp"})});
    Context* port = ctx_new(g.chain, 16);
    ctx_append(port, intern("scheme"), make_word_text(TYPE_WORD, spec.scheme.empty() ? "esmtp" : spec.scheme.c_str()));
    ctx_append(port, intern("host"), setting_text(host));
    ctx_append(port, intern("port-id"), make_integer(port_id && port_id->type == TYPE_INTEGER ? port_id->integer : 25));
    ctx_append(port, intern("user"), setting_text(spec_text_key(spec_value, "user", {"schemes", "esmtp", "user"})));
    ctx_append(port, intern("pass"), setting_text(spec_text_key(spec_value, "pass", {"schemes", "esmtp", "pass"})));
    ctx_append(port, intern("data"), make_none());
    ctx_append(port, intern("state"), make_none());
    ctx_append(port, intern("__port"), make_logic(true));
    ctx_append(port, intern("__smtp"), make_logic(true));
    ctx_append(port, intern("__sock"), make_integer(SOCKET_NONE));
    *result = make_object(port);
}

bool smtp_owns(const Value& v) {
    if (v.type != TYPE_OBJECT) return false;
    const Value* mark = port_field(v.object, "__smtp");
    return mark && mark->type == TYPE_LOGIC && mark->logic;
}

std::string field_text(Context* port, const char* name) {
    const Value* v = port_field(port, name);
    return v ? value_text(*v) : "";
}

// The open session of a port, or null.
LineClient* session_of(Context* port) {
    const Value* s = port_field(port, "__sock");
    if (!s || s->type != TYPE_INTEGER || s->integer < 0 || s->integer > INT32_MAX) return nullptr;
    auto found = sessions.find(static_cast<int>(s->integer));
    return found != sessions.end() ? found->second.get() : nullptr;
}

// Ends a port's session: QUIT (its reply read when read_reply), then the socket is closed.
void session_end(Context* port, LineClient* c, bool read_reply) {
    SmtpReply reply;
    if (line_client_send(c, "QUIT") && read_reply) smtp_read_reply(c, &reply);
    int s = c->socket;
    line_client_close(c);
    sessions.erase(s);
    port_set_field(port, "__sock", make_integer(SOCKET_NONE));
}

// The port's session, started now when it has none; raises cannot-open when that fails.
LineClient* session_for(Context* port, const std::string& host) {
    if (LineClient* open = session_of(port)) return open;
    const Value* port_id = port_field(port, "port-id");
    int64_t number = port_id && port_id->type == TYPE_INTEGER ? port_id->integer : 0;
    std::string user = field_text(port, "user"), pass = field_text(port, "pass");
    auto c = std::make_unique<LineClient>();
    bool started = !host.empty() && number > 0 && url_line_safe(user) && url_line_safe(pass) &&
                   line_client_connect(c.get(), host, number) && smtp_session(c.get(), host, user, pass);
    if (!started) {
        line_client_close(c.get());
        raise_error("cannot-open", host.c_str());
    }
    int s = c->socket;
    port_set_field(port, "__sock", make_integer(s));
    return (sessions[s] = std::move(c)).get();
}

// The recipients of an insert: the string, file, url and email elements of a block (at most
// MOST_RECIPIENTS), or one email or string.
std::vector<std::string> recipient_texts(const Value& v) {
    std::vector<std::string> out;
    if (v.type == TYPE_EMAIL || v.type == TYPE_STRING) out.push_back(port_text(v));
    if (v.type != TYPE_BLOCK) return out;
    for (uint32_t i = v.index; i < v.series->length && out.size() < MOST_RECIPIENTS; i++) {
        const Value& r = v.series->cells[i];
        if (r.type == TYPE_STRING || r.type == TYPE_FILE || r.type == TYPE_URL || r.type == TYPE_EMAIL) out.push_back(port_text(r));
    }
    return out;
}

void smtp_insert(Value* result, const Value& port_value, const Value& v) {
    if (v.type != TYPE_BLOCK || series_remaining(v) < 3) raise_error("invalid-arg", "smtp message");
    const Value* cells = v.series->cells + v.index;
    std::string sender = value_text(cells[0]), message = value_text(cells[2]);
    std::vector<std::string> recipients = recipient_texts(cells[1]);
    Context* port = port_value.object;
    std::string host = field_text(port, "host");
    bool safe = url_line_safe(sender);
    for (const std::string& r : recipients) safe = safe && url_line_safe(r);
    if (!safe) raise_error("cannot-open", host.c_str());  // nothing of this message was sent
    LineClient* c = session_for(port, host);
    if (!transfer(c, sender, recipients, message)) {
        session_end(port, c, false);
        raise_error("cannot-open", host.c_str());
    }
    *result = v;
}

void smtp_close(const Value& port_value) {
    if (LineClient* c = session_of(port_value.object)) session_end(port_value.object, c, true);
}

const UrlScheme smtp_scheme = {.name = "smtp", .open_forms = SPEC_BLOCK, .open = open_smtp};
const UrlScheme esmtp_scheme = {.name = "esmtp", .open_forms = SPEC_BLOCK, .open = open_smtp};
const PortObjectType smtp_port_type = {.name = "smtp", .owns = smtp_owns, .insert = smtp_insert, .close = smtp_close};

}  // namespace

void mail_smtp_init() {
    url_register_scheme(&smtp_scheme);
    url_register_scheme(&esmtp_scheme);
    port_register_object_type(&smtp_port_type);
}
