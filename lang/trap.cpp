// Traps restore, after the try/catch, the state they saved on entry: the current chain, the
// trap and catch depths, the current native. Kinds that are not theirs travel on.
#include "lang/trap.h"

#include "core/state.h"
#include "lang/eval.h"

namespace {

struct Mark {
    Context* chain;
    int trap_depth;
    int catch_depth;
    Function* current_native;
};

Mark mark_now() { return Mark{g.chain, g.trap_depth, g.catch_depth, g.current_native}; }

void restore(const Mark& m) {
    g.chain = m.chain;
    g.trap_depth = m.trap_depth;
    g.catch_depth = m.catch_depth;
    g.current_native = m.current_native;
}

// Blocks and parens are done; any other value is itself.
Value evaluate_body(const Value& v) {
    if (v.type == TYPE_BLOCK || v.type == TYPE_PAREN) return do_block(v, g.chain);
    return v;
}

// Evaluates under an error trap; false when an error was raised (the raised state holds it).
bool run_trapped(const Value& body, Value* result) {
    Mark m = mark_now();
    g.trap_depth++;
    try {
        *result = evaluate_body(body);
    } catch (const Unwind& u) {
        restore(m);
        if (u.kind != Unwind::ERROR) throw;
        return false;
    }
    restore(m);
    return true;
}

}  // namespace

bool trap_top_level(const Value& block, Value* result) {
    bool ok = run_trapped(block, result);
    if (!ok) {
        error_report_script();
        *result = make_none();
    }
    g.pending_exit = EXIT_NONE;
    return ok;
}

void n_try(Value* result, Value* args, int count) {
    if (!run_trapped(args[0], result)) {
        *result = error_value_from_raised(is_any_block(args[0].type) ? args[0].series : nullptr);
    }
    g.error.flag = false;
}

void n_attempt(Value* result, Value* args, int count) {
    if (!run_trapped(args[0], result)) *result = make_none();
    g.error.expected.clear();
    g.error.flag = false;
}

void n_catch(Value* result, Value* args, int count) {
    Mark m = mark_now();
    g.catch_depth++;
    try {
        *result = evaluate_body(args[0]);
    } catch (const Unwind& u) {
        restore(m);
        if (u.kind != Unwind::THROW) throw;
        *result = g.thrown;
        g.thrown = make_none();
        return;
    }
    restore(m);
}

void n_throw(Value* result, Value* args, int count) { throw_value(args[0]); }

void n_disarm(Value* result, Value* args, int count) { *result = error_disarm(args[0]); }

void n_error(Value* result, Value* args, int count) {
    Value v{};
    v.type = TYPE_ERROR;
    *result = v;
}
