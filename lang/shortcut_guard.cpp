// Recording a shortcut's body and the words it looks up, and the helpers the shortcuts share.
#include "lang/shortcut_guard.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/call_frame.h"
#include "lang/eval.h"
#include "lang/mold.h"
#include "natives/checksum.h"

// The body was recognised by its checksum first, so it holds no cycles.
static int count_series(Series* s) {
    int n = 1;
    for (uint32_t i = 0; i < s->length; i++) {
        if (is_any_block(s->cells[i].type)) n += count_series(s->cells[i].series);
    }
    return n;
}

static void record_series(Series* s, bool path, GuardedSeries* out, int* n) {
    Value* copy = mem_new<Value>(s->length);
    memcpy(static_cast<void*>(copy), s->cells, sizeof(Value) * s->length);
    out[(*n)++] = GuardedSeries{s, s->length, copy, path};
    for (uint32_t i = 0; i < s->length; i++) {
        TypeId t = s->cells[i].type;
        if (is_any_block(t)) record_series(s->cells[i].series, is_any_path(t), out, n);
    }
}

// Adds a word of the body to words unless the frame holds it or it is there already. False
// when it is a set-word outside the frame (the body would store there), or does not name a
// function or native (the guard compares functions only).
static bool guard_word(const Function* f, const Value& word, std::vector<GuardedWord>* words, std::vector<Value>* held) {
    Context* frame = f->frame;
    if (word.word.binding == frame || (!word.word.binding && ctx_find(frame, word.word.sym) >= 0)) return true;
    if (word.type == TYPE_SET_WORD) return false;
    Context* start = word_lookup_start(word, frame->parent);
    for (const GuardedWord& w : *words) {
        if (w.name == word.word.sym && w.start == start) return true;
    }
    const Value* slot = ctx_resolve(start, word.word.sym);
    if (!slot || !is_any_function(slot->type)) return false;
    words->push_back(GuardedWord{word.word.sym, start});
    held->push_back(*slot);
    return true;
}

// The words the recorded series look up: words, get-words and set-words of blocks and parens,
// and the first word of a path (the rest of a path are refinements and selectors).
static bool collect_words(const Function* f, const ShortcutGuard* guard, std::vector<GuardedWord>* words,
                          std::vector<Value>* held) {
    for (int i = 0; i < guard->series_count; i++) {
        const GuardedSeries& b = guard->series[i];
        uint32_t looked_up = b.path ? std::min<uint32_t>(b.length, 1) : b.length;
        for (uint32_t k = 0; k < looked_up; k++) {
            const Value& cell = b.cells[k];
            bool looks_up = cell.type == TYPE_WORD || cell.type == TYPE_GET_WORD || cell.type == TYPE_SET_WORD;
            if (looks_up && !guard_word(f, cell, words, held)) return false;
        }
    }
    return true;
}

// Records f's body and the words it looks up; null when a word names no function or the body
// stores outside its frame.
static ShortcutGuard* make_guard(const Function* f) {
    ShortcutGuard* guard = mem_new<ShortcutGuard>();
    guard->frame_count = f->frame->count;
    guard->series = mem_new<GuardedSeries>(count_series(f->body.series));
    record_series(f->body.series, false, guard->series, &guard->series_count);
    std::vector<GuardedWord> words;
    std::vector<Value> held;
    if (!collect_words(f, guard, &words, &held) || words.size() > LIMIT_GUARDED_WORDS) return nullptr;
    guard->word_count = static_cast<int>(words.size());
    guard->words = mem_new<GuardedWord>(words.size());
    std::copy(words.begin(), words.end(), guard->words);
    for (size_t i = 0; i < held.size(); i++) guard->held[i].value = held[i];
    return guard;
}

bool shortcut_find_callees(ShortcutGuard* guard, std::initializer_list<ShortcutCallee> wanted) {
    int n = 0;
    for (const ShortcutCallee& w : wanted) {
        Function* fn = nullptr;
        for (int i = 0; i < guard->word_count; i++) {
            if (strcmp(guard->words[i].name->text, w.name) == 0) fn = guard->held[i].value.func;
        }
        if (!fn || fn->arg_count != w.args || fn->cell_count >= LIMIT_SHORTCUT_CELLS) return false;
        if (w.routine && (!fn->is_native || fn->routine != w.routine)) return false;
        if (w.shortcut && fn->shortcut != w.shortcut) return false;
        guard->callees[n++] = fn;
    }
    return true;
}

Value shortcut_call(Function* fn, std::initializer_list<Value> first) {
    // The callee's cells past those given, and the one after them, are none; the rest are
    // never read.
    Value cells[LIMIT_SHORTCUT_CELLS];
    int given = static_cast<int>(first.size());
    std::copy(first.begin(), first.end(), cells);
    for (int k = given; k <= fn->cell_count; k++) cells[k] = make_none();
    return call_invoke(fn, cells, fn->cell_count);
}

bool shortcut_frame_fits(const Function* f) { return f->frame->count <= CALL_SMALL_CELLS; }

Value shortcut_call_in_frame(const Function* f, const Value* args, Function* fn, std::initializer_list<Value> first) {
    // The frame's values are saved and put back as call_function_saving does it around a body.
    Context* frame = f->frame;
    uint32_t saved_count = frame->count;
    ASSERT(saved_count <= CALL_SMALL_CELLS, "a shortcut's frame larger than its room");
    Value saved[CALL_SMALL_CELLS];
    call_copy_frame_cells(saved, frame->values, saved_count);
    const int32_t* slots = f->cell_slot;
    for (int k = 0; k < f->cell_count; k++) ctx_store(&frame->values[slots[k]], frame->names[slots[k]], args[k]);
    Context* caller_chain = g.chain;
    int depth = g.call_depth;
    call_push_running(frame, caller_chain);
    g.chain = frame;
    Value result = shortcut_call(fn, first);
    g.call_depth = depth;
    call_copy_frame_cells(frame->values, saved, saved_count);
    if (frame->count > saved_count) ctx_truncate(frame, saved_count);
    g.chain = caller_chain;
    return result;
}

void shortcut_take_return(Value* result) {
    if (g.pending_exit != EXIT_RETURN) return;
    g.pending_exit = EXIT_NONE;
    *result = g.exit_value;
    g.exit_value = make_none();
}

bool shortcut_guard_recheck(const Function* f, ShortcutGuard* guard) {
    if (f->body_handed_out) {
        for (int i = 0; i < guard->series_count; i++) {
            const GuardedSeries& b = guard->series[i];
            if (b.series->length != b.length || memcmp(b.series->cells, b.cells, sizeof(Value) * b.length) != 0) {
                return false;
            }
        }
    }
    // Which slots the words name changes only with the context layout epoch. Words the frame
    // does not hold resolve from its parent: the frame's names are fixed while its size is
    // (calls cut it back to this size when they return), and its size too changes only with
    // the epoch.
    if (guard->slots_epoch != ctx_layout_epoch) {
        if (f->frame->count != guard->frame_count) return false;
        for (int i = 0; i < guard->word_count; i++) {
            guard->slots[i] = ctx_resolve(guard->words[i].start, guard->words[i].name);
            if (!guard->slots[i]) return false;
        }
        guard->slots_epoch = ctx_layout_epoch;
    }
    if (!f->body_handed_out) f->shortcut_epoch = ctx_layout_epoch;
    return true;
}

// Whether f's argument cells are those the spec lays out, by name and in order: its plain
// arguments, then its refinements, none of which takes an argument.
static bool cells_as_spec(const Function* f, std::string_view spec) {
    int plain = 0, refinements = 0;
    for (size_t i = 0; i < spec.size();) {
        size_t end = std::min(spec.find(' ', i), spec.size());
        std::string_view token = spec.substr(i, end - i);
        i = end + 1;
        if (token[0] == '/') {
            if (refinements >= f->ref_count || f->ref_arg_counts[refinements] != 0 ||
                token.substr(1) != f->ref_names[refinements]->text) {
                return false;
            }
            refinements++;
        } else if (refinements > 0 || plain >= f->arg_count || token != f->arg_names[plain]->text) {
            return false;
        } else {
            plain++;
        }
    }
    return plain == f->arg_count && refinements == f->ref_count;
}

ShortcutGuard* shortcut_guard_for(const ShortcutTarget& target, Function** out) {
    Value* slot = ctx_resolve(g.global, intern(target.name));
    if (!slot || slot->type != TYPE_FUNCTION) return nullptr;
    Function* f = slot->func;
    if (!cells_as_spec(f, target.spec) || !is_any_block(f->body.type)) return nullptr;
    std::string text = mold_text(f->body, true);
    if (checksum_crc24(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())) !=
        target.body_checksum) {
        return nullptr;
    }
    ShortcutGuard* guard = make_guard(f);
    if (!guard || guard->word_count != target.words) return nullptr;
    *out = f;
    return guard;
}

void shortcut_attach(Function* f, ShortcutGuard* guard, ShortcutRoutine routine) {
    f->shortcut_guard = guard;
    f->shortcut = routine;
    call_route_update(f);
}

void shortcut_detach(Function* f) {
    f->shortcut_guard = nullptr;
    f->shortcut = nullptr;
    call_route_update(f);
}
