// to: the conversion of a value to each target datatype, the fixed-target to- natives, and
// the sharing conversions as-string and as-binary. "As is" below means the very value, on the
// same Series, not a copy.
#include "natives/convert.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/state.h"
#include "lang/mold.h"
#include "lang/object.h"
#include "lang/scan.h"
#include "natives/bitset.h"
#include "view/snapshot.h"
#include "natives/series.h"

// Conversion funnels into convert_to, which switches on the target datatype and returns the value
// itself, a new value built by a helper, or a second view of the same Series. n_to takes the
// target from its first argument, while the fixed natives pass a constant through to_fixed. Two
// fallbacks serve several targets: the formed text from mold_text, and a one-element series from
// convert_holding. Since some branches share storage, a change made through the result can show in
// the source as well. as-string and as-binary bypass convert_to and relabel a Series without
// copying its bytes.
Value convert_formed(TypeId t, const Value& spec) {
    std::string text = mold_text(spec, false);
    return make_string_n(t, text.data(), text.size());
}

// A word type of the same name, or named by the formed text (for a string: its text).
static Value word_named_by(TypeId t, const Value& spec) {
    // Only the word type changes here: symbol and binding carry over, so the result still refers
    // to the same context. A word built from text below is made without a binding.
    if (is_any_word(spec.type)) return make_word(t, spec.word.sym, spec.word.binding);
    std::string name = mold_text(spec, false);
    return make_word(t, intern_n(name.data(), static_cast<uint32_t>(name.size())));
}

// The values the scanner reads from a text until its end (or a stray closing bracket).
static Value scan_all(const std::string& text) {
    Value block = make_block();
    const char* cursor = text.c_str();
    for (;;) {
        Value v = scan_value(&cursor);
        // An unset value is the scanner's end mark and the only way out of the loop, so it must be
        // tested before the append or it would land in the block.
        if (v.type == TYPE_UNSET) break;
        series_append_value(block.series, v);
    }
    return block;
}

static Value to_binary(const Value& spec) {
    switch (spec.type) {
    case TYPE_BINARY: return spec;
    // Only tuple_len components are written, so the 255 that tuple_of keeps in slot 3 of a short
    // tuple stays out: 1.2.3 gives three bytes.
    case TYPE_TUPLE: return make_binary(spec.tuple, spec.tuple_len);
    case TYPE_STRING:
    case TYPE_CHAR: {
        // Strings and chars give their own bytes, while the default branch goes through the formed
        // text: integer 65 becomes the two characters 6 and 5, not one byte 65.
        std::string bytes = series_bytes_of(spec);
        return make_binary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    default: {
        std::string text = mold_text(spec, false);
        return make_binary(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    }
}

static Value to_block(const Value& spec) {
    if (spec.type == TYPE_BLOCK) return spec;
    if (spec.type == TYPE_STRING) {
        Value block = scan_all(convert_text_of(spec));
        // Clears the flag that scanning may have left on the new block; the binary branch below
        // keeps whatever the scan set.
        block.series->line_end = false;
        return block;
    }
    if (spec.type == TYPE_BINARY) {
        // Takes the full series from its head whatever the value's index, whereas the string
        // branch starts at the index through convert_text_of.
        return scan_all(std::string(reinterpret_cast<const char*>(spec.series->bytes), spec.series->length));
    }
    return convert_holding(TYPE_BLOCK, spec);
}

// A path from a text cut at each slash: empty pieces are skipped, a piece of digits only
// becomes an integer and any other piece a word.
static Value path_from_text(TypeId t, const std::string& text) {
    Value path = make_series(t, series_new(KIND_VALUES, 8));
    size_t start = 0;
    // The end position itself is allowed, so a trailing slash yields one last empty piece, which
    // is skipped. The loop stops because a missing slash sets end to the size and start to one
    // past it: for "a/12/b", start runs 0, 2, 5, then 7, giving a, 12 and b.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            // Holds only for a non-empty piece, since an empty one would also find no non-digit
            // and turn into 0. A sign counts as a non-digit, so "-5" becomes a word; digits beyond
            // 64 bits saturate in strtoll.
            bool digits = piece.find_first_not_of("0123456789") == std::string::npos;
            series_append_value(path.series, digits ? make_integer(strtoll(piece.c_str(), nullptr, 10))
                                                    : make_word_text(TYPE_WORD, piece.c_str()));
        }
        start = end + 1;
    }
    return path;
}

// Blocks and parens are copied from their index on, so the path can change without touching the
// source. A word becomes the single element, and a value of a type not handled here gives an empty
// path.
static Value to_path(TypeId t, const Value& spec) {
    if (spec.type == TYPE_BLOCK || spec.type == TYPE_PAREN) {
        // The index may lie past the end of the series, so it is clamped to the length before it
        // is used as the start of the copy.
        uint32_t from = spec.index < spec.series->length ? spec.index : spec.series->length;
        return make_series(t, series_copy_part(spec.series, from, series_remaining(spec)));
    }
    if (spec.type == TYPE_STRING) {
        return path_from_text(t, convert_text_of(spec));
    }
    Value path = make_series(t, series_new(KIND_VALUES, 1));
    if (is_any_word(spec.type)) series_append_value(path.series, spec);
    return path;
}

// The value goes in whole as one element, so a series ends up nested rather than spliced: 5 gives
// [5], and a paren converted to a block gives a block holding that paren.
Value convert_holding(TypeId t, const Value& spec) {
    Value v = make_series(t, series_new(KIND_VALUES, 1));
    series_append_value(v.series, spec);
    return v;
}

// The formed text looked up as a word along the current chain, then among the names of the
// datatypes none! .. bitset!; none! when neither knows it. A datatype stays as it is.
static Value to_datatype(const Value& spec) {
    if (spec.type == TYPE_DATATYPE) return spec;
    std::string text = mold_text(spec, false);
    // The chain is searched first, so a word set to a datatype wins over a built-in name spelled
    // the same. A word that holds something else is ignored and the name search goes on.
    Value* found = ctx_resolve(g.chain, intern_n(text.data(), static_cast<uint32_t>(text.size())));
    if (found && found->type == TYPE_DATATYPE) return *found;
    // Walks the enum by number, so a datatype placed outside TYPE_NONE .. TYPE_BITSET is not found
    // by name. Case is ignored.
    for (int id = TYPE_NONE; id <= TYPE_BITSET; id++) {
        if (strcasecmp(text.c_str(), type_name(static_cast<TypeId>(id))) == 0) {
            return make_datatype(static_cast<TypeId>(id));
        }
    }
    return make_datatype(TYPE_NONE);
}

// Only a block serves as the object's spec; a value of another type, a paren included, is replaced
// by an empty block.
static Value to_object(const Value& spec) {
    return object_make(nullptr, spec.type == TYPE_BLOCK ? spec : make_block());
}

// An object is handed over as a face to be turned into an image. Any other value passes through
// unchanged, so the result need not be an image.
static Value to_image(const Value& spec) {
    if (spec.type != TYPE_OBJECT) return spec;
    Value out{};
    view_face_to_image(&out, spec);
    return out;
}

// Callers can't assume that the result has the target type, because the default branch, like
// to_image, can return the value untouched. Nor can they assume a fresh series: a string to
// string!, or a block to block!, comes back as is.
Value convert_to(TypeId target, const Value& spec) {
    switch (target) {
    case TYPE_LOGIC: return spec.type == TYPE_LOGIC ? spec : make_logic(is_true(spec));
    case TYPE_INTEGER: return convert_to_integer(spec);
    case TYPE_DECIMAL: return convert_to_decimal(spec);
    case TYPE_CHAR: return convert_to_char(spec);
    case TYPE_TUPLE: return convert_to_tuple(spec);
    case TYPE_PAIR: return convert_to_pair(spec);
    case TYPE_STRING: return spec.type == TYPE_STRING ? spec : convert_formed(TYPE_STRING, spec);
    case TYPE_BINARY: return to_binary(spec);
    case TYPE_BLOCK: return to_block(spec);
    case TYPE_WORD:
    case TYPE_SET_WORD:
    case TYPE_GET_WORD:
    case TYPE_LIT_WORD:
    case TYPE_REFINEMENT: return word_named_by(target, spec);
    case TYPE_PAREN:
        // The paren shares the block's Series and index, so an edit through either shows in both;
        // to_path, by contrast, copies.
        if (spec.type == TYPE_BLOCK || spec.type == TYPE_PAREN) return make_series(TYPE_PAREN, spec.series, spec.index);
        return convert_holding(TYPE_PAREN, spec);
    case TYPE_PATH:
    case TYPE_SET_PATH:
    case TYPE_GET_PATH:
    case TYPE_LIT_PATH: return to_path(target, spec);
    case TYPE_FILE:
    case TYPE_URL:
    case TYPE_EMAIL: return spec.type == target ? spec : convert_formed(target, spec);
    // Unlike file, url and email, these two are formed anew even when the value already has the
    // target type.
    case TYPE_ISSUE:
    case TYPE_TAG: return convert_formed(target, spec);
    case TYPE_OBJECT: return to_object(spec);
    case TYPE_DATATYPE: return to_datatype(spec);
    case TYPE_TIME: return convert_to_time(spec);
    case TYPE_DATE: return convert_to_date(spec);
    case TYPE_MONEY: return convert_to_money(spec);
    case TYPE_IMAGE: return to_image(spec);
    case TYPE_BITSET: return bitset_to(spec);
    default: return spec;
    }
}

// The first argument counts only if it is a datatype; an example value there has no effect and the
// second argument is returned unchanged, unlike in convert_make.
void n_to(Value* result, Value* args, int count) {
    const Value& type = series_arg(args, count, 0);
    const Value& spec = series_arg(args, count, 1);
    *result = type.type == TYPE_DATATYPE ? convert_to(type.datatype, spec) : spec;
}

// ---- the fixed-target to- natives ----------------------------------------------------------

static void to_fixed(Value* result, Value* args, int count, TypeId target) {
    *result = convert_to(target, series_arg(args, count, 0));
}

// Each native here only fixes a target. A new one also needs a case in convert_to, otherwise its
// argument comes back unchanged.
void n_to_logic(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_LOGIC); }
void n_to_integer(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_INTEGER); }
void n_to_decimal(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_DECIMAL); }
void n_to_char(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_CHAR); }
void n_to_tuple(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_TUPLE); }
void n_to_pair(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_PAIR); }
void n_to_string(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_STRING); }
void n_to_binary(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BINARY); }
void n_to_block(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BLOCK); }
void n_to_word(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_WORD); }
void n_to_lit_word(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_LIT_WORD); }
void n_to_set_word(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_SET_WORD); }
void n_to_get_word(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_GET_WORD); }
void n_to_refinement(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_REFINEMENT); }
void n_to_file(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_FILE); }
void n_to_bitset(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BITSET); }
void n_to_paren(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_PAREN); }
void n_to_object(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_OBJECT); }
void n_to_issue(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_ISSUE); }
void n_to_tag(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_TAG); }
void n_to_url(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_URL); }
void n_to_email(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_EMAIL); }
void n_to_money(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_MONEY); }
void n_to_time(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_TIME); }
void n_to_date(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_DATE); }
void n_to_datatype(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_DATATYPE); }
void n_to_path(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_PATH); }
void n_to_set_path(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_SET_PATH); }
void n_to_get_path(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_GET_PATH); }
void n_to_lit_path(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_LIT_PATH); }
// hash, list, map and typeset values are blocks.
void n_to_hash(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BLOCK); }
void n_to_list(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BLOCK); }
void n_to_map(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BLOCK); }
void n_to_typeset(Value* r, Value* a, int c) { to_fixed(r, a, c, TYPE_BLOCK); }

// ---- as-string and as-binary ----------------------------------------------------------------

void n_as_string(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    // Anything but a binary, a string included, is returned as is, keeping its index.
    if (v.type != TYPE_BINARY) {
        *result = v;
        return;
    }
    // Acts on the shared Series itself, so other values on that Series are affected too. The
    // result then starts at the head, whatever the index of the binary was.
    series_become_text(v.series);
    *result = make_series(TYPE_STRING, v.series, 0);
}

// No change to the Series is needed in this direction; the string's storage is viewed as bytes
// from its head, and other values are returned as is.
void n_as_binary(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = v.type == TYPE_STRING ? make_series(TYPE_BINARY, v.series, 0) : v;
}
