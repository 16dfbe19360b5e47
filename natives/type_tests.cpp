// type? and the type predicates. Each predicate answers whether its argument's TypeId is in
// its set; port objects (ports/port_actions.h) answer port!.
#include "natives/convert.h"

#include "core/context.h"
#include "core/function.h"
#include "natives/series.h"
#include "ports/port_actions.h"

// Answers type questions by reading the type tag of a call's first argument and turning it into a
// datatype or a logic value. Most predicates hand one TypeId to is_type, which fetches the tag
// through type_of_arg and writes through answer; those that accept several types, or need more
// than the tag, call answer themselves. Ports are the special case: port_is_port decides them from
// the value, so type? gives port! whatever tag the value stores, while the tag predicates still
// see the stored tag. No state is kept between calls.
TypeId convert_type_of(const Value& v) { return port_is_port(v) ? TYPE_PORT : v.type; }

// Goes through convert_type_of, not the raw tag, so type? and port? agree on ports.
void n_type_q(Value* result, Value* args, int count) {
    *result = make_datatype(convert_type_of(series_arg(args, count, 0)));
}

// The raw tag, with no port check; a predicate that must recognise ports needs the whole value, as
// n_port_q does.
static TypeId type_of_arg(const Value* args, int count) { return series_arg(args, count, 0).type; }

static void answer(Value* result, bool yes) { *result = make_logic(yes); }

// Here c is the argument count, passed on to series_arg, not a cell number. The tag is compared
// before answer writes, so r may share a cell with the argument.
static void is_type(Value* r, Value* a, int c, TypeId t) { answer(r, type_of_arg(a, c) == t); }

void n_none_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_NONE); }
void n_unset_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_UNSET); }
void n_logic_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_LOGIC); }
void n_integer_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_INTEGER); }
void n_decimal_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_DECIMAL); }
void n_char_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_CHAR); }
void n_tuple_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_TUPLE); }
void n_pair_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_PAIR); }
void n_string_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_STRING); }
void n_binary_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_BINARY); }
void n_block_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_BLOCK); }
// Matches plain words only: a set-word, get-word or lit-word has a tag of its own and gives false
// here.
void n_word_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_WORD); }
void n_set_word_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_SET_WORD); }
void n_get_word_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_GET_WORD); }
void n_lit_word_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_LIT_WORD); }
void n_refinement_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_REFINEMENT); }
void n_paren_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_PAREN); }
void n_path_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_PATH); }
void n_file_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_FILE); }
void n_url_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_URL); }
void n_email_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_EMAIL); }
void n_issue_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_ISSUE); }
void n_tag_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_TAG); }
void n_object_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_OBJECT); }
void n_datatype_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_DATATYPE); }
void n_error_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_ERROR); }
void n_time_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_TIME); }
void n_date_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_DATE); }
void n_money_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_MONEY); }
void n_image_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_IMAGE); }
void n_vector_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_VECTOR); }
void n_bitset_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_BITSET); }
void n_set_path_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_SET_PATH); }
void n_get_path_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_GET_PATH); }
void n_lit_path_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_LIT_PATH); }
// Infix natives carry this tag too, so a value for which op? is true also gives true here.
void n_native_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_NATIVE); }
// symbol! names the word datatype; hash! and list! name the block datatype.
void n_symbol_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_WORD); }
void n_hash_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_BLOCK); }
void n_list_q(Value* r, Value* a, int c) { is_type(r, a, c, TYPE_BLOCK); }

// Natives count as functions: a TYPE_NATIVE value gives true for both function? and native?.
void n_function_q(Value* r, Value* a, int c) {
    TypeId t = type_of_arg(a, c);
    answer(r, t == TYPE_FUNCTION || t == TYPE_NATIVE);
}
void n_any_function_q(Value* r, Value* a, int c) { answer(r, is_any_function(type_of_arg(a, c))); }
// An operator has no TypeId of its own; it is a native whose func is marked infix. The tag is
// tested first, then func for null, and only then is infix read, so the order of the conditions
// matters.
void n_op_q(Value* r, Value* a, int c) {
    const Value& v = series_arg(a, c, 0);
    answer(r, v.type == TYPE_NATIVE && v.func && v.func->infix);
}
// Integer and decimal only; char, money, pair and tuple values give false.
void n_number_q(Value* r, Value* a, int c) {
    TypeId t = type_of_arg(a, c);
    answer(r, t == TYPE_INTEGER || t == TYPE_DECIMAL);
}
void n_any_string_q(Value* r, Value* a, int c) { answer(r, is_any_string(type_of_arg(a, c))); }
// Blocks and parens only. Paths give false here and are left to any-path?.
void n_any_block_q(Value* r, Value* a, int c) {
    TypeId t = type_of_arg(a, c);
    answer(r, t == TYPE_BLOCK || t == TYPE_PAREN);
}
void n_any_word_q(Value* r, Value* a, int c) { answer(r, is_any_word(type_of_arg(a, c))); }
void n_any_path_q(Value* r, Value* a, int c) { answer(r, is_any_path(type_of_arg(a, c))); }
// Passes the whole value, because the tag alone does not settle whether it is a port.
void n_port_q(Value* r, Value* a, int c) { answer(r, port_is_port(series_arg(a, c, 0))); }
// No value is ever an event here.
void n_event_q(Value* r, Value*, int) { answer(r, false); }
