// Making functions, gathering arguments at call sites, and the call itself.
//
// A call saves the frame's values and word count, stores the arguments, does the body with the
// frame as the current chain and puts the saved values back, so recursion works with one frame
// per function. Errors unwind without restoring the frame: abandoned frames keep their values.
#include "lang/call.h"

#include <alloca.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/context.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/eval.h"
#include "lang/call_frame.h"
#include "lang/eval_walk.h"
#include "lang/native_table.h"

// ---- binding ---------------------------------------------------------------------------

// Walks over nested blocks skip the blocks on their way down (a block that holds itself). That
// alone leaves a block shared by many others (`b: reduce [b b]` sixty times over) entered once
// per path to it, 2^60 times, so a walk that has entered more blocks than even large data
// holds also skips those it entered before from as high up or higher. Entering one again would
// find and change nothing more. Walks of ordinary size never make the map.
struct SharedBlocks {
    static constexpr uint32_t ENTRIES_WITHOUT_MAP = 1 << 20;
    uint32_t entries = 0;
    std::unique_ptr<std::unordered_map<Series*, int>> entered;  // made at entry ENTRIES_WITHOUT_MAP + 1

    // True when s, entered at depth now, was entered before at depth or less.
    bool entered_before(Series* s, int depth) {
        if (++entries <= ENTRIES_WITHOUT_MAP) return false;
        if (!entered) entered = std::make_unique<std::unordered_map<Series*, int>>();
        auto [at, added] = entered->emplace(s, depth);
        if (!added && at->second <= depth) return true;
        at->second = depth;
        return false;
    }
};

struct BindWalk {
    std::vector<Series*> active;  // the series are reachable from the start, so the collector sees them
    SharedBlocks shared;
};

static void bind_walk(Series* s, uint32_t from, Context* ctx, bool all, BindWalk* walk) {
    for (Series* seen : walk->active) {
        if (seen == s) return;  // a block that contains itself is bound once
    }
    if (walk->shared.entered_before(s, 0)) return;
    walk->active.push_back(s);
    series_changed(s);  // the loop below rebinds words, which a decoding of the cells resolved
    for (uint32_t i = from; i < s->length; i++) {
        Value& v = s->cells[i];
        if (v.type == TYPE_WORD || v.type == TYPE_SET_WORD || v.type == TYPE_GET_WORD) {
            if (all || ctx_find(ctx, v.word.sym) >= 0) v.word.binding = ctx;
        } else if (is_any_block(v.type)) {
            bind_walk(v.series, 0, ctx, all, walk);
        }
    }
    walk->active.pop_back();
}

void bind_block(Series* s, uint32_t from, Context* ctx, bool all) {
    BindWalk walk;
    bind_walk(s, from, ctx, all, &walk);
}

// Levels of nested blocks the search for a definition context looks into.
static constexpr int FIRST_BINDING_DEPTH = 64;

struct FirstBindingWalk {
    Series* trail[FIRST_BINDING_DEPTH + 1];  // the blocks on the way down
    SharedBlocks shared;
};

// The binding of the first bound word, searching depth first; null when there is none. A block
// already on the way down (a block that holds itself) is not searched again: a block holding
// itself twice would otherwise be searched 2^FIRST_BINDING_DEPTH times.
static Context* first_binding(const Value& v, FirstBindingWalk* walk, int depth) {
    if (!is_any_block(v.type) || depth > FIRST_BINDING_DEPTH) return nullptr;
    Series* s = v.series;
    for (int i = 0; i < depth; i++) {
        if (walk->trail[i] == s) return nullptr;
    }
    if (walk->shared.entered_before(s, depth)) return nullptr;
    walk->trail[depth] = s;
    for (uint32_t i = v.index; i < s->length; i++) {
        const Value& e = s->cells[i];
        if (is_any_word(e.type) && e.word.binding) return e.word.binding;
        if (is_any_block(e.type)) {
            Value inner = e;
            inner.index = 0;
            if (Context* c = first_binding(inner, walk, depth + 1)) return c;
        }
    }
    return nullptr;
}

static Context* first_binding(const Value& v) {
    FirstBindingWalk walk;
    return first_binding(v, &walk, 0);
}

// ---- making functions ----------------------------------------------------------------------

// The name of argument cell k in the layout of f.
static Symbol* cell_name(const Function* f, int k) {
    if (k < f->arg_count) return f->arg_names[k];
    int ref_arg = 0;
    for (int r = 0; r < f->ref_count; r++) {
        if (k == f->ref_cell[r]) return f->ref_names[r];
        if (k <= f->ref_cell[r] + f->ref_arg_counts[r]) return f->ref_arg_names[ref_arg + (k - f->ref_cell[r] - 1)];
        ref_arg += f->ref_arg_counts[r];
    }
    return nullptr;
}

// Number of argument cells of f before the cut: plain, then a flag and the args per refinement.
static int total_cells(const Function* f) {
    if (f->ref_count == 0) return f->arg_count;
    int last = f->ref_count - 1;
    return f->ref_cell[last] + 1 + f->ref_arg_counts[last];
}

// The chain a function made now with no bound word falls back to. When the current chain is
// the frame of the innermost running call, that call is a function maker at work (func, does,
// funct ... are script functions that call make function!): the new function belongs where the
// maker was called from, so the chain that call started from is taken instead, repeatedly.
// Words of the new body that name a slot of such a frame would have been bound to it already,
// so only the maker's own arguments are kept from shadowing the caller's words.
static Context* definition_chain() {
    Context* chain = g.chain;
    for (int i = g.call_depth - 1; i >= 0 && g.calls[i].frame == chain; i--) chain = g.calls[i].caller_chain;
    return chain;
}

void call_route_update(Function* f) {
    f->args_evaluated = true;
    for (int i = 0; i < f->arg_count; i++) {
        if (f->arg_kinds[i] != ARG_EVALUATED) f->args_evaluated = false;
    }
    if (f->cell_count > CALL_INLINE_CELLS || f->is_routine) {
        f->call_route = ROUTE_GATHERED;
    } else if (f->is_native) {
        bool own_rule = native_gather(f) != GATHER_BY_SPEC;
        f->call_route = own_rule || !f->routine ? ROUTE_GATHERED
                        : f->conditional        ? ROUTE_CONDITIONAL
                                                : ROUTE_NATIVE;
    } else {
        f->call_route = f->shortcut ? ROUTE_SHORTCUT : ROUTE_SCRIPT;
    }
}

Function* make_function(const Value& spec, const Value& body) {
    Context* home = first_binding(body);
    if (!home) home = first_binding(spec);
    if (!home) home = definition_chain();

    Function* f = mem_new<Function>();
    f->native_index = -1;
    function_parse_spec(f, spec);
    f->body = body;
    f->home = home;

    int cells = total_cells(f);
    Context* frame = ctx_new(home, static_cast<uint32_t>(cells + f->local_count + 1));
    for (int k = 0; k < cells; k++) ctx_append(frame, cell_name(f, k), make_none());
    for (int i = 0; i < f->local_count; i++) ctx_append(frame, f->local_names[i], make_none());
    f->frame = frame;
    f->cell_slot = static_cast<int32_t*>(mem_alloc_bytes(sizeof(int32_t) * (cells + 1)));
    for (int k = 0; k < cells; k++) f->cell_slot[k] = ctx_find(frame, cell_name(f, k));

    if (is_any_block(body.type)) bind_block(body.series, body.index, frame, false);
    call_route_update(f);
    return f;
}

Function* make_native_record(const Value& spec) {
    Function* f = mem_new<Function>();
    f->is_native = true;
    f->native_index = -1;
    function_parse_spec(f, spec);
    call_route_update(f);
    return f;
}

// ---- calling ---------------------------------------------------------------------------------

void call_not_implemented(const Function* f) {
    raise_error("native-not-implemented", f->name ? f->name->text : "?");
}

void call_grow_running_calls() {
    int capacity = g.call_capacity ? g.call_capacity * 2 : 256;
    RunningCall* grown = mem_new<RunningCall>(capacity);
    for (int i = 0; i < g.call_depth; i++) grown[i] = g.calls[i];
    g.calls = grown;
    g.call_capacity = capacity;
}

Value call_function(Function* f, Value* args, int count) {
    check_stack();
    // Running the body hands its blocks to whatever its words name now.
    if (f->shortcut) function_body_handed_out(f);
    uint32_t saved_count = f->frame->count;
    Value small[CALL_SMALL_CELLS];
    Value* saved = saved_count <= CALL_SMALL_CELLS ? small : static_cast<Value*>(alloca(sizeof(Value) * saved_count));
    return call_function_saving(f, args, count, saved, saved_count);
}

static int cut(int cells) { return cells > LIMIT_ARG_CELLS ? LIMIT_ARG_CELLS : cells; }

Value call_with_args(Function* f, const Value* args, int count) {
    int cells = total_cells(f);
    int room = std::max({cells, count, int(CALL_MAKE_CELLS)});
    Value* cellv = static_cast<Value*>(alloca(sizeof(Value) * (room + 1)));
    memset(static_cast<void*>(cellv), 0, sizeof(Value) * (room + 1));
    memcpy(static_cast<void*>(cellv), args, sizeof(Value) * count);
    return call_invoke(f, cellv, cut(cells));
}

Value call_operator(Function* op, const Value& left, const Value& right) {
    if (op->is_native && !op->is_routine && op->ref_count == 0 && op->arg_count == 2) {
        Value args[2] = {left, right};
        return call_invoke(op, args, 2);
    }
    Value operands[2] = {left, right};
    return call_with_args(op, operands, 2);
}

// One argument of the given kind from s at *pos; unset at the end of the block. An evaluated
// one, the commonest, is walked inline.
Value call_gather_one(uint8_t kind, Series* s, uint32_t* pos) {
    if (*pos >= s->length) return make_unset();
    if (kind == ARG_EVALUATED) return eval_expression_at(s, pos);
    Value v = s->cells[(*pos)++];
    if (kind == ARG_LITERAL) {
        if (v.type == TYPE_SET_WORD || v.type == TYPE_LIT_WORD) v.type = TYPE_WORD;
        else if (v.type == TYPE_GET_WORD) v = word_value(v);
    }
    return v;
}

static Value evaluate_next(Series* s, uint32_t* pos) {
    return *pos < s->length ? do_expression(s, pos) : make_unset();
}

// `do`: one expression; a function it yields is called with arguments from the block.
static Value gather_do(Function* f, Series* s, uint32_t* pos) {
    Value v = evaluate_next(s, pos);
    if (v.type == TYPE_FUNCTION || v.type == TYPE_NATIVE) return call_gathered(v.func, s, pos, nullptr, 0);
    return call_with_args(f, &v, 1);
}

// `make`: the type, then as many values as that type's construction takes.
static Value gather_make(Function* f, Series* s, uint32_t* pos) {
    Value args[CALL_MAKE_CELLS];
    int n = 0;
    args[n++] = evaluate_next(s, pos);
    int more = 1;
    if (args[0].type == TYPE_DATATYPE) {
        switch (args[0].datatype) {
            case TYPE_FUNCTION: more = 2; break;
            case TYPE_ROUTINE: more = 3; break;
            default: break;
        }
    }
    for (int i = 0; i < more; i++) args[n++] = evaluate_next(s, pos);
    if (args[0].type == TYPE_DATATYPE && *pos < s->length) {
        const Value& next = s->cells[*pos];
        bool fourth = false;
        if (args[0].datatype == TYPE_FUNCTION) {
            fourth = next.type == TYPE_PAREN || (next.type == TYPE_WORD && strcmp(next.word.sym->text, "make") == 0);
        } else if (args[0].datatype == TYPE_STRUCT) {
            fourth = true;
        }
        if (fourth) args[n++] = evaluate_next(s, pos);
    }
    return call_with_args(f, args, n);
}

// Refinements after the plain arguments: those a path call collected, then refinement values
// that follow in the block. Fills the flag and argument cells of each one found.
void call_gather_refinements(Function* f, Value* args, Symbol* const* refs, int ref_names, Series* s,
                             uint32_t* pos) {
    uint64_t marked = 0;
    for (int i = 0; i < ref_names; i++) {
        int r = function_find_refinement(f, refs[i]);
        if (r < 0 || (marked >> r & 1)) continue;
        marked |= uint64_t(1) << r;
        args[f->ref_cell[r]] = make_logic(true);
        for (int j = 0; j < f->ref_arg_counts[r]; j++) args[f->ref_cell[r] + 1 + j] = evaluate_next(s, pos);
    }
    if (*pos >= s->length || s->cells[*pos].type != TYPE_REFINEMENT) return;
    int first_arg_of[LIMIT_REFINEMENTS];
    for (int r = 0, k = 0; r < f->ref_count; k += f->ref_arg_counts[r], r++) first_arg_of[r] = k;
    while (*pos < s->length && s->cells[*pos].type == TYPE_REFINEMENT) {
        int r = function_find_refinement(f, s->cells[*pos].word.sym);
        if (r < 0 || (marked >> r & 1)) break;
        (*pos)++;
        marked |= uint64_t(1) << r;
        args[f->ref_cell[r]] = make_logic(true);
        for (int j = 0; j < f->ref_arg_counts[r]; j++) {
            args[f->ref_cell[r] + 1 + j] = call_gather_one(f->ref_arg_kinds[first_arg_of[r] + j], s, pos);
        }
    }
}

Value call_gathered(Function* f, Series* s, uint32_t* pos, Symbol* const* refs, int ref_names) {
    switch (native_gather(f)) {
        case GATHER_DO: return gather_do(f, s, pos);
        case GATHER_MAKE: return gather_make(f, s, pos);
        default: break;
    }

    // Plain argument cells are each written below; the cells of refinements start as none, and
    // so does one cell past the last.
    int cells = total_cells(f);
    Value small[CALL_SMALL_CELLS + 1];
    Value* args = cells <= CALL_SMALL_CELLS ? small : static_cast<Value*>(alloca(sizeof(Value) * (cells + 1)));
    for (int i = f->arg_count; i <= cells; i++) args[i] = make_none();
    for (int i = 0; i < f->arg_count; i++) args[i] = call_gather_one(f->arg_kinds[i], s, pos);
    if (f->ref_count) call_gather_refinements(f, args, refs, ref_names, s, pos);
    return call_invoke(f, args, cut(cells));
}

// ---- natives ---------------------------------------------------------------------------------

void n_func(Value* result, Value* args, int count) {
    *result = make_function_value(make_function(args[0], args[1]));
}

void n_does(Value* result, Value* args, int count) {
    *result = make_function_value(make_function(make_block(1), args[0]));
}

void n_native(Value* result, Value* args, int count) {
    *result = make_native_value(make_native_record(args[0]));
}

void n_return(Value* result, Value* args, int count) {
    g.pending_exit = EXIT_RETURN;
    g.exit_value = args[0];
    *result = make_none();
}

void n_exit(Value* result, Value* args, int count) {
    g.pending_exit = EXIT_RETURN;
    g.exit_value = make_none();
    *result = make_none();
}

void n_infix(Value* result, Value* args, int count) {
    *result = make_none();
    if (!is_any_string(args[0].type) || args[1].type != TYPE_WORD) return;
    Value* slot = ctx_resolve(g.chain, args[1].word.sym);
    if (!slot) return;
    Symbol* op = intern(series_text(args[0].series, args[0].index));
    if (slot->type == TYPE_NATIVE) {
        Function* copy = function_clone(slot->func);
        copy->infix = true;
        copy->name = op;
        Value v = *slot;
        v.func = copy;
        ctx_put(g.chain, op, v);
    } else if (slot->type == TYPE_FUNCTION) {
        ctx_put(g.chain, op, *slot);
    }
}

void n_apply(Value* result, Value* args, int count) {
    if (!is_any_function(args[0].type) || !is_any_block(args[1].type)) {
        *result = make_none();
        return;
    }
    const Value& block = args[1];
    uint32_t n = series_remaining(block);
    if (n > 64) n = 64;
    *result = call_with_args(args[0].func, block.series->cells + block.index, static_cast<int>(n));
}

void n_returns_first_arg(Value* result, Value* args, int count) { *result = count > 0 ? args[0] : make_none(); }

void n_returns_none(Value* result, Value* args, int count) { *result = make_none(); }
