// get-modes and set-modes: the socket options of a native port that has a socket.
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "core/context.h"
#include "core/series.h"
#include "core/state.h"
#include "natives/series.h"
#include "ports/port.h"
#include "ports/socket.h"

struct SocketMode {
    const char* name;
    SocketOption option;
};

static const SocketMode modes[] = {
    {"broadcast", SOCKET_BROADCAST},
    {"no-delay", SOCKET_NO_DELAY},
    {"keep-alive", SOCKET_KEEP_ALIVE},
    {"reuse-addr", SOCKET_REUSE_ADDR},
};

static const SocketMode* find_mode(const Value& word) {
    if (!is_any_word(word.type)) return nullptr;
    for (const SocketMode& m : modes) {
        if (strcasecmp(word.word.sym->text, m.name) == 0) return &m;
    }
    return nullptr;
}

// get-modes: target modes. One mode word gives a logic; a block gives set-word and logic pairs
// for the modes it names that are known.
void n_get_modes(Value* result, Value* args, int count) {
    PortRecord* r = port_record_of(series_arg(args, count, 0));
    const Value& wanted = series_arg(args, count, 1);
    *result = make_none();
    if (!r) return;
    int socket = port_socket(r);
    bool single = wanted.type == TYPE_WORD || wanted.type == TYPE_SET_WORD || wanted.type == TYPE_LIT_WORD;
    if (single) {
        const SocketMode* m = find_mode(wanted);
        *result = m ? make_logic(socket_option(socket, m->option)) : make_block(1);
        return;
    }
    if (wanted.type != TYPE_BLOCK) return;
    *result = make_block(8);
    for (uint32_t i = wanted.index; i < wanted.series->length; i++) {
        const Value& word = wanted.series->cells[i];
        const SocketMode* m = find_mode(word);
        if (!m) continue;
        series_append_value(result->series, make_word(TYPE_SET_WORD, word.word.sym));
        series_append_value(result->series, make_logic(socket_option(socket, m->option)));
    }
}

// set-modes: target modes. The block holds pairs of a mode key and a value (a word value is
// looked up in the global context); a truthy value turns the option on.
void n_set_modes(Value* result, Value* args, int count) {
    PortRecord* r = port_record_of(series_arg(args, count, 0));
    const Value& pairs = series_arg(args, count, 1);
    *result = make_none();
    int socket = r ? port_socket(r) : -1;
    if (socket < 0 || pairs.type != TYPE_BLOCK) return;
    Series* s = pairs.series;
    for (uint32_t i = pairs.index; i < s->length;) {
        const Value& key = s->cells[i];
        if ((key.type != TYPE_WORD && key.type != TYPE_SET_WORD) || i + 1 >= s->length) {
            i++;
            continue;
        }
        Value v = s->cells[i + 1];
        i += 2;
        if (v.type == TYPE_WORD) {
            Value* slot = ctx_resolve(g.global, v.word.sym);
            v = slot ? *slot : make_unset();
        }
        const SocketMode* m = find_mode(key);
        if (!m) continue;
        bool on = is_true(v);
        socket_set_option(socket, m->option, on);
        if (m->option == SOCKET_BROADCAST && getenv("Z2_PORT_DEBUG")) fprintf(stderr, "[port] broadcast=%d\n", on ? 1 : 0);
    }
}
