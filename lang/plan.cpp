// Decoding blocks into plans, keeping them resolved, and the walks of the calling forms.
#include "lang/plan.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "lang/control.h"
#include "lang/eval_call.h"

// Walks of a block without a plan before it is decoded: blocks run once (most of a script, most
// of start-up) never pay for it. Each later decoding, after a change of the cells dropped a plan
// or a decoding found none of the forms, waits for twice as many walks, and after PLAN_TRIES
// decodings that found none the block is walked as it stands until its cells change. Checked
// builds decode at the first walk, so that the tests walk every block of the forms by its plan.
static constexpr unsigned PLAN_FIRST_WALKS = ZAVIK_ASSERTS ? 1 : 2;
static constexpr unsigned PLAN_TRIES = 3;
static constexpr unsigned PLAN_WAIT_DOUBLINGS = 6;
// Resolving a plan again after it stopped holding waits for 2^resolves walks that found it not
// holding, up to 2^PLAN_RESOLVE_DOUBLINGS.
static constexpr unsigned PLAN_RESOLVE_DOUBLINGS = 16;

// ---- hints ---------------------------------------------------------------------------------

// The hint of cell `at` as the start of a value.
static void hint_value(CellHint* h, Series* s, uint32_t at) {
    h->kind = HINT_OTHER;
    h->slot = nullptr;
    h->callee = nullptr;
    if (at >= s->length) return;
    const Value& cell = s->cells[at];
    if (!(EVALUATED_TYPES >> cell.type & 1)) {
        h->kind = HINT_CONST;
    } else if (cell.type == TYPE_PAREN) {
        h->kind = HINT_PAREN;
    } else if (cell.type == TYPE_WORD && !may_name_operator(cell)) {
        Value* slot = word_slot(cell);
        if (!slot) return;  // not-defined: the tree walk raises it
        h->kind = HINT_WORD;
        h->slot = slot;
        if (is_any_function(slot->type)) h->callee = slot->func;
    } else if (cell.type == TYPE_SET_WORD) {
        // A store that appends goes to the tree walk.
        h->kind = HINT_SET_WORD;
        h->slot = word_store_slot(cell);
    }
}

// The hint of cell `at` to the infix lookahead. A name that may name an operator is never a
// value a plan reads itself, so its slot field is free for the operator's.
static void hint_after(CellHint* h, Series* s, uint32_t at) {
    h->after = AFTER_END;
    h->op = nullptr;
    h->integer_op = 0;
    if (at >= s->length) return;
    const Value& cell = s->cells[at];
    if (!may_name_operator(cell)) return;
    h->after = AFTER_ASK;
    if (Value* slot = operator_slot(cell)) {
        h->after = AFTER_OPERATOR;
        h->slot = slot;
        h->op = slot->func;
        h->integer_op = slot->func->integer_op;
    }
}

// Whether a value hint is a word that held no function, or an integer written in place.
static bool operand_word(const CellHint& h) { return h.kind == HINT_WORD && !h.callee; }
static bool operand_integer(const CellHint& h, const Value& cell) {
    return h.kind == HINT_CONST && cell.type == TYPE_INTEGER;
}

// Whether a one-cell simple value is there: a word that held no function, or a constant other
// than a function value written into the block (whose store would take the set-word rule).
static bool single_cell_simple(const CellHint& h, const Value& cell) {
    return operand_word(h) || (h.kind == HINT_CONST && !is_any_function(cell.type));
}

// Marks the starts of `a op b` (see HINT_ARITHMETIC) once every cell has its own hints.
static void hint_arithmetic(Plan* p, Series* s) {
    for (uint32_t at = p->start; at + 2 < p->length; at++) {
        CellHint* h = &p->hints[at - p->start];
        const CellHint& op = plan_hint(p, at + 1);
        const CellHint& b = plan_hint(p, at + 2);
        if (op.after != AFTER_OPERATOR || !op.integer_op) continue;
        if (operand_word(*h) && operand_word(b)) {
            h->operands = OPERANDS_WORDS;
        } else if (operand_word(*h) && operand_integer(b, s->cells[at + 2]) &&
                   arith_integer_applies(op.integer_op, s->cells[at + 2].integer)) {
            h->operands = OPERANDS_WORD_INTEGER;
        } else if (operand_integer(*h, s->cells[at]) && operand_word(b)) {
            h->operands = OPERANDS_INTEGER_WORD;
        } else {
            continue;
        }
        h->kind = HINT_ARITHMETIC;
    }
}

// ---- forms ---------------------------------------------------------------------------------

// Whether a simple value starts at `at` and ends before `end`; *at is moved past it.
static bool simple_value_at(const Plan* p, const Series* s, uint32_t* at, uint32_t end) {
    if (*at >= end) return false;
    const CellHint& h = plan_hint(p, *at);
    if (h.kind != HINT_ARITHMETIC && !single_cell_simple(h, s->cells[*at])) return false;
    *at += plan_simple_cells(h);
    return *at <= end && plan_hint(p, *at).after == AFTER_END;
}

// Whether the cells from `at` to the end are simple values, one for each argument of f.
static bool arguments_at(const Plan* p, const Series* s, uint32_t at, const Function* f) {
    for (int i = 0; i < f->arg_count; i++) {
        if (!simple_value_at(p, s, &at, p->length)) return false;
    }
    return at == p->length;
}

// Whether a conditional's condition and blocks fill the cells from `at` to the end.
static bool conditional_at(const Plan* p, const Series* s, uint32_t at, const Function* f) {
    if (!simple_value_at(p, s, &at, p->length)) return false;
    uint32_t blocks = static_cast<uint32_t>(control_conditional_blocks(f->conditional));
    if (at + blocks != p->length) return false;
    for (uint32_t k = at; k < p->length; k++) {
        if (s->cells[k].type != TYPE_BLOCK) return false;
    }
    return true;
}

// Whether the block is `a op b` with a paren for a or b and a one-cell simple value or a paren
// for the other.
static bool operation_at(const Plan* p, const Series* s) {
    if (p->length - p->start != 3 || plan_hint(p, p->start + 1).after != AFTER_OPERATOR) return false;
    const CellHint& a = plan_hint(p, p->start);
    const CellHint& b = plan_hint(p, p->start + 2);
    bool a_paren = a.kind == HINT_PAREN, b_paren = b.kind == HINT_PAREN;
    if (!a_paren && !single_cell_simple(a, s->cells[p->start])) return false;
    if (!b_paren && !single_cell_simple(b, s->cells[p->start + 2])) return false;
    return a_paren || b_paren;
}

// The number of stores (`word: value`, the set-word storing into a slot of its own) that fill
// the block, or 0 when something else is there too.
static int stores_at(const Plan* p, const Series* s) {
    int stores = 0;
    for (uint32_t at = p->start; at < p->length; stores++) {
        const CellHint& h = plan_hint(p, at);
        at++;
        if (h.kind != HINT_SET_WORD || !h.slot || !simple_value_at(p, s, &at, p->length)) return 0;
    }
    return stores;
}

// The form of the block from the hints, or -1 for none.
static int plan_shape(const Plan* p, const Series* s) {
    const CellHint& first = p->hints[0];
    uint32_t at = p->start;
    if (simple_value_at(p, s, &at, p->length) && at == p->length) return SHAPE_VALUE;
    if (int stores = stores_at(p, s)) return stores == 1 ? SHAPE_STORE : SHAPE_STORES;
    if (operation_at(p, s)) return SHAPE_OPERATION;
    if (first.kind != HINT_WORD || !first.callee) return -1;
    const Function* f = first.callee;
    switch (f->call_route) {
        case ROUTE_CONDITIONAL: return conditional_at(p, s, p->start + 1, f) ? SHAPE_CONDITIONAL : -1;
        case ROUTE_GATHERED: return -1;
        default: return f->args_evaluated && arguments_at(p, s, p->start + 1, f) ? SHAPE_CALL : -1;
    }
}

// ---- making and resolving ------------------------------------------------------------------

// Resolves every hint of p against the cells of s and the current layout and chain: true when
// the block has one of the forms.
static bool plan_resolve(Plan* p, Series* s) {
    for (uint32_t at = p->start; at <= p->length; at++) {
        CellHint* h = &p->hints[at - p->start];
        hint_value(h, s, at);
        hint_after(h, s, at);
    }
    hint_arithmetic(p, s);
    p->epoch = ctx_layout_epoch;
    p->chain = g.chain;
    p->resolves++;
    p->misses = 0;
    int shape = plan_shape(p, s);
    p->shape = static_cast<uint8_t>(shape);
    p->walk = shape == SHAPE_CONDITIONAL ? plan_walk_conditional
              : shape == SHAPE_CALL      ? plan_walk_function
              : shape == SHAPE_OPERATION ? plan_walk_operation
              : shape == SHAPE_STORES    ? plan_walk_stores
                                         : nullptr;
    return shape >= 0;
}

// A plan for walks of s from index when the block has one of the forms, attached to s.
static Plan* plan_make(Series* s, uint32_t index) {
    Plan* p = static_cast<Plan*>(mem_alloc(sizeof(Plan) + sizeof(CellHint) * (s->length - index)));
    p->start = index;
    p->length = s->length;
    if (!plan_resolve(p, s)) return nullptr;
#if ZAVIK_ASSERTS
    uint32_t cells = s->length - index;
    p->snapshot = mem_new<Value>(cells);
    memcpy(static_cast<void*>(p->snapshot), &s->cells[index], sizeof(Value) * cells);
#endif
    s->plan = p;
    return p;
}

Plan* plan_prepare(Series* s, uint32_t index) {
    if (g.reference_walk) {
        s->walks = PLAN_NEVER;
        return nullptr;
    }
    if (Plan* p = s->plan) {
        // A plan for walks from elsewhere in the block stays; this walk goes as it stands.
        if (p->start != index) return nullptr;
        // The layout or the chain changed since the plan was resolved.
        unsigned wait = std::min(p->resolves, static_cast<uint32_t>(PLAN_RESOLVE_DOUBLINGS));
        if (++p->misses < (uint32_t(1) << wait)) return nullptr;
        if (plan_resolve(p, s)) return p;
        // Resolved against what holds now, the block is none of the forms.
        series_changed(s);
        return nullptr;
    }
    if (index >= s->length || s->length - index > PLAN_MOST_CELLS) {
        s->walks = PLAN_NEVER;
        return nullptr;
    }
    unsigned wait = PLAN_FIRST_WALKS << std::min(static_cast<unsigned>(s->plans_made), PLAN_WAIT_DOUBLINGS);
    if (++s->walks < wait) return nullptr;
    s->walks = 0;
    if (s->plans_made < UINT8_MAX) s->plans_made++;
    Plan* p = plan_make(s, index);
    if (!p && s->plans_made >= PLAN_TRIES) s->walks = PLAN_NEVER;
    return p;
}

#if ZAVIK_ASSERTS
bool plan_cells_unchanged(const Plan* p, const Series* s) {
    if (s->plan != p) return false;
    ASSERT(s->length == p->length &&
               memcmp(p->snapshot, &s->cells[p->start], sizeof(Value) * (p->length - p->start)) == 0,
           "a block's cells changed without series_changed");
    return true;
}
#endif

// ---- the calling forms ---------------------------------------------------------------------

static Value plan_declined() { return make_cell(PLAN_DECLINED, 0); }

// The function the first cell names, when it is still the one its hint names.
static Function* plan_callee(const Plan* p) {
    const CellHint& first = p->hints[0];
    return is_any_function(first.slot->type) && first.slot->func == first.callee ? first.callee : nullptr;
}

// The calls below are made as eval_conditional_call and eval_word_call make them, once the
// arguments are known to need no code run: the evaluation position and the stack check come
// first there too. Each is apart from the others so that a conditional, which recursion passes
// through at every level, takes no room for the arguments of a call.
Value plan_walk_conditional(const Plan* p, Series* s) {
    Function* f = plan_callee(p);
    if (!f || f->call_route != ROUTE_CONDITIONAL) return plan_declined();
    uint32_t at = p->start + 1;
    Value condition;
    if (!plan_simple_value(p, s, at, &condition)) return plan_declined();
    note_eval_position(s, p->start);
    check_stack();
    // The plan still holds: the blocks are where they were, and nothing follows them.
    at += plan_simple_cells(plan_hint(p, at));
    return call_conditional_in_place(f, condition, &s->cells[at]);
}

Value plan_walk_function(const Plan* p, Series* s) {
    Function* f = plan_callee(p);
    // The route changes when a native meets its table row; the arguments stay as they were.
    if (!f || f->call_route == ROUTE_GATHERED || f->call_route == ROUTE_CONDITIONAL) return plan_declined();
    uint32_t at = p->start + 1;
    Value args[CALL_INLINE_CELLS + 1];
    for (int i = 0; i < f->arg_count; i++) {
        if (!plan_simple_value(p, s, at, &args[i])) return plan_declined();
        at += plan_simple_cells(plan_hint(p, at));
    }
    note_eval_position(s, p->start);
    check_stack();
    return call_route_rest(f, args, f->arg_count, s, &at, nullptr, 0);
}

// A paren at `at`, walked as the tree walk walks it (see eval_cell), by its own plan when it
// has one.
WALK_STEP Value plan_paren(Series* s, uint32_t at) {
    note_eval_position(s, at);
    Series* paren = s->cells[at].series;
    uint32_t index = s->cells[at].index;
    check_stack();  // the paren may hold itself
    if (Plan* p = plan_for_walk(paren, index)) {
        Value v;
        if (plan_walk(p, paren, &v)) return v;
    }
    uint32_t pos = at + 1;
    return eval_cell(s, &pos);
}

// `a op b` with a paren among the operands, in the tree walk's order: the left operand, the
// operator as it stands then, the right operand, the operation. Once a paren has run, whatever
// the plan can no longer say is left to the tree walk from where the walk stands.
Value plan_walk_operation(const Plan* p, Series* s) {
    uint32_t at = p->start;
    Value left;
    bool ran = plan_hint(p, at).kind == HINT_PAREN;
    if (ran) {
        left = plan_paren(s, at);
    } else if (!plan_simple_value(p, s, at, &left)) {
        return plan_declined();
    }
    const CellHint& op = plan_hint(p, at + 1);
    bool op_holds = !(ran && !plan_holds(p, s)) && op.slot->type == TYPE_NATIVE && op.slot->func == op.op;
    Value right;
    if (op_holds && plan_hint(p, at + 2).kind == HINT_PAREN) {
        right = plan_paren(s, at + 2);
    } else if (!op_holds || !plan_simple_value(p, s, at + 2, &right)) {
        return ran ? eval_walk_rest(s, at + 1, left) : plan_declined();
    }
    Value result = eval_operator(op.op, at + 1, left, right, s);
    // Code that changed the block may have put cells after the operation (see plan_walk).
    if (!plan_cells_unchanged(p, s)) result = eval_walk_rest(s, at + 3, result);
    return result;
}

// The stores one after the other, as the tree walk makes them. A store that the plan cannot
// make (a word that holds a function now, which takes the set-word rule) is left to the tree
// walk, with the stores after it; a store never changes what the plan says of the cells.
Value plan_walk_stores(const Plan* p, Series* s) {
    if (g.settrace) return plan_declined();
    Value value;
    for (uint32_t at = p->start; at < p->length;) {
        // On a failure, value is still the value of the store before.
        if (!plan_simple_value(p, s, at + 1, &value)) {
            return at == p->start ? plan_declined() : eval_walk_rest(s, at, value);
        }
        *plan_hint(p, at).slot = cell_copy(value);
        at += 1 + plan_simple_cells(plan_hint(p, at + 1));
    }
    return value;
}
