// The native table: the 330 built-in natives in their fixed row order, each with its short
// argument spec and its routine, and the lookup of a row by name.
//
// What a native routine, void n_x(Value* result, Value* args, int count), may and may not do:
// - It fills the whole result cell on every path that returns normally; the caller's cell holds
//   no useful value on entry.
// - The cells are the plain arguments in order, then for each refinement in spec order its flag
//   cell followed by that refinement's arguments; an unused refinement has a none flag and none
//   arguments. `count` is the number of cells. The row's spec fixes this layout: a routine of a
//   row with refinements reads its cells by name, as native_cell(SPEC_X, "/part") finds them
//   in the row's spec as the program compiles (lang/native_specs.h holds those specs), so a
//   changed spec changes the cells read or fails to compile. Plain arguments before the
//   refinements may be read by position (args[0] is the first).
// - It never keeps a pointer into args (the cells belong to the call), and never holds a Value*
//   into a series or context across anything that can evaluate or append (storage moves when
//   it grows). The record being run is g.current_native.
// - It raises errors only with raise_error (core/error.h), which unwinds and never returns.
//   Unsupported types, out-of-range indexes and failed I/O mostly answer none, false or the
//   argument unchanged instead, as each unit states.
//
// Routine names follow from row names: "n_", then the name with "-" -> "_", "?" -> "_q",
// "~" -> "_x" and "/" -> "_"; rows that share a routine name it again. Every routine is
// declared weak here, so a row whose unit does not define it yet holds a null routine: start-up
// registers the row all the same, and calling it raises native-not-implemented.
#include "lang/native_table.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/error.h"
#include "core/intern.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/control.h"
#include "lang/native_specs.h"
#include "natives/arith.h"

// Data flows from link time to call time. The linker resolves each weak declaration to an address
// or to null, the constexpr table stores that result beside the name and spec, and
// native_table_find turns a name into a row number through a hash index that its first call
// builds. Installing a routine in a Function record goes through native_set_routine, which swaps
// null for native_not_built and refreshes the fields derived from the routine. The table and the
// index are read-only once built, so the state that changes here is the record passed in. That
// record needs its argument counts before its routine is installed.
#define ROUTINE(fn) void fn(Value* result, Value* args, int count) __attribute__((weak));
// A weak name that no linked unit defines resolves to address zero instead of stopping the link,
// and that is how a row comes to hold a null routine. An undefined weak reference also does not by
// itself make a linker pull a member out of a static library, so a unit packed that way must be
// brought in by other means. A routine that several rows share, such as n_returns_none or
// n_native, needs one entry in this list. A new routine must be declared before the table below
// can name it.
ROUTINE(n_print)
ROUTINE(n_prin)
ROUTINE(n_probe)
ROUTINE(n_add)
ROUTINE(n_subtract)
ROUTINE(n_multiply)
ROUTINE(n_divide)
ROUTINE(n_remainder)
ROUTINE(n_power)
ROUTINE(n_negate)
ROUTINE(n_absolute)
ROUTINE(n_minimum)
ROUTINE(n_maximum)
ROUTINE(n_round)
ROUTINE(n_square_root)
ROUTINE(n_exp)
ROUTINE(n_log_e)
ROUTINE(n_log_10)
ROUTINE(n_log_2)
ROUTINE(n_sine)
ROUTINE(n_cosine)
ROUTINE(n_tangent)
ROUTINE(n_random)
ROUTINE(n_random_seed)
ROUTINE(n_even_q)
ROUTINE(n_odd_q)
ROUTINE(n_zero_q)
ROUTINE(n_positive_q)
ROUTINE(n_negative_q)
ROUTINE(n_equal_q)
ROUTINE(n_not_equal_q)
ROUTINE(n_lesser_q)
ROUTINE(n_greater_q)
ROUTINE(n_lesser_or_equal_q)
ROUTINE(n_greater_or_equal_q)
ROUTINE(n_same_q)
ROUTINE(n_strict_equal_q)
ROUTINE(n_strict_not_equal_q)
ROUTINE(n_not)
ROUTINE(n_and_x)
ROUTINE(n_or_x)
ROUTINE(n_xor_x)
ROUTINE(n_first)
ROUTINE(n_second)
ROUTINE(n_third)
ROUTINE(n_fourth)
ROUTINE(n_fifth)
ROUTINE(n_last)
ROUTINE(n_length_q)
ROUTINE(n_pick)
ROUTINE(n_poke)
ROUTINE(n_head)
ROUTINE(n_tail)
ROUTINE(n_next)
ROUTINE(n_back)
ROUTINE(n_skip)
ROUTINE(n_at)
ROUTINE(n_index_q)
ROUTINE(n_head_q)
ROUTINE(n_tail_q)
ROUTINE(n_append)
ROUTINE(n_insert)
ROUTINE(n_remove)
ROUTINE(n_clear)
ROUTINE(n_copy)
ROUTINE(n_reverse)
ROUTINE(n_find)
ROUTINE(n_select)
ROUTINE(n_sort)
ROUTINE(n_unique)
ROUTINE(n_uppercase)
ROUTINE(n_lowercase)
ROUTINE(n_empty_q)
ROUTINE(n_trim)
ROUTINE(n_split)
ROUTINE(n_join)
ROUTINE(n_replace)
ROUTINE(n_enbase)
ROUTINE(n_debase)
ROUTINE(n_to_integer)
ROUTINE(n_to_decimal)
ROUTINE(n_to_string)
ROUTINE(n_to_block)
ROUTINE(n_to_binary)
ROUTINE(n_to_char)
ROUTINE(n_to_logic)
ROUTINE(n_to_word)
ROUTINE(n_to_lit_word)
ROUTINE(n_to_set_word)
ROUTINE(n_to_get_word)
ROUTINE(n_to_refinement)
ROUTINE(n_to_file)
ROUTINE(n_to_tuple)
ROUTINE(n_to_pair)
ROUTINE(n_to_hex)
ROUTINE(n_size_text)
ROUTINE(n_draw)
ROUTINE(n_local_request_file)
ROUTINE(n_request_file)
ROUTINE(n_to_hash)
ROUTINE(n_to_list)
ROUTINE(n_to_map)
ROUTINE(n_to_typeset)
ROUTINE(n_to_path)
ROUTINE(n_to_set_path)
ROUTINE(n_to_get_path)
ROUTINE(n_to_lit_path)
ROUTINE(n_to_datatype)
ROUTINE(n_to_date)
ROUTINE(n_to_time)
ROUTINE(n_to_money)
ROUTINE(n_to_email)
ROUTINE(n_to_url)
ROUTINE(n_to_tag)
ROUTINE(n_to_issue)
ROUTINE(n_to_object)
ROUTINE(n_to_paren)
ROUTINE(n_to_bitset)
ROUTINE(n_type_q)
ROUTINE(n_integer_q)
ROUTINE(n_decimal_q)
ROUTINE(n_number_q)
ROUTINE(n_string_q)
ROUTINE(n_block_q)
ROUTINE(n_paren_q)
ROUTINE(n_word_q)
ROUTINE(n_object_q)
ROUTINE(n_function_q)
ROUTINE(n_none_q)
ROUTINE(n_logic_q)
ROUTINE(n_char_q)
ROUTINE(n_pair_q)
ROUTINE(n_tuple_q)
ROUTINE(n_binary_q)
ROUTINE(n_file_q)
ROUTINE(n_error_q)
ROUTINE(n_datatype_q)
ROUTINE(n_native_q)
ROUTINE(n_op_q)
ROUTINE(n_any_string_q)
ROUTINE(n_any_block_q)
ROUTINE(n_any_function_q)
ROUTINE(n_series_q)
ROUTINE(n_image_q)
ROUTINE(n_set_word_q)
ROUTINE(n_get_word_q)
ROUTINE(n_lit_word_q)
ROUTINE(n_refinement_q)
ROUTINE(n_url_q)
ROUTINE(n_email_q)
ROUTINE(n_path_q)
ROUTINE(n_set_path_q)
ROUTINE(n_get_path_q)
ROUTINE(n_lit_path_q)
ROUTINE(n_issue_q)
ROUTINE(n_tag_q)
ROUTINE(n_time_q)
ROUTINE(n_date_q)
ROUTINE(n_money_q)
ROUTINE(n_vector_q)
ROUTINE(n_bitset_q)
ROUTINE(n_unset_q)
ROUTINE(n_hash_q)
ROUTINE(n_list_q)
ROUTINE(n_symbol_q)
ROUTINE(n_any_word_q)
ROUTINE(n_any_path_q)
ROUTINE(n_event_q)
ROUTINE(n_port_q)
ROUTINE(n_value_q)
ROUTINE(n_any)
ROUTINE(n_all)
ROUTINE(n_do)
ROUTINE(n_if)
ROUTINE(n_either)
ROUTINE(n_unless)
ROUTINE(n_while)
ROUTINE(n_until)
ROUTINE(n_loop)
ROUTINE(n_repeat)
ROUTINE(n_foreach)
ROUTINE(n_forall)
ROUTINE(n_forskip)
ROUTINE(n_for)
ROUTINE(n_forever)
ROUTINE(n_reduce)
ROUTINE(n_compose)
ROUTINE(n_attempt)
ROUTINE(n_try)
ROUTINE(n_disarm)
ROUTINE(n_returns_none)
ROUTINE(n_quit)
ROUTINE(n_halt)
ROUTINE(n_func)
ROUTINE(n_native)
ROUTINE(n_does)
ROUTINE(n_make)
ROUTINE(n_get)
ROUTINE(n_set)
ROUTINE(n_in)
ROUTINE(n_bind)
ROUTINE(n_load)
ROUTINE(n_mold)
ROUTINE(n_form)
ROUTINE(n_save)
ROUTINE(n_read)
ROUTINE(n_write)
ROUTINE(n_exists_q)
ROUTINE(n_size_q)
ROUTINE(n_dir_q)
ROUTINE(n_make_dir)
ROUTINE(n_clean_path)
ROUTINE(n_split_path)
ROUTINE(n_dirize)
ROUTINE(n_suffix_q)
ROUTINE(n_apply)
ROUTINE(n_rename)
ROUTINE(n_delete)
ROUTINE(n_now)
ROUTINE(n_reform)
ROUTINE(n_rejoin)
ROUTINE(n_throw)
ROUTINE(n_error)
ROUTINE(n_wait)
ROUTINE(n_view)
ROUTINE(n_unview)
ROUTINE(n_do_events)
ROUTINE(n_get_face)
ROUTINE(n_set_face)
ROUTINE(n_alert)
ROUTINE(n_help)
ROUTINE(n_layout)
ROUTINE(n_stylize)
ROUTINE(n_sixth)
ROUTINE(n_seventh)
ROUTINE(n_eighth)
ROUTINE(n_ninth)
ROUTINE(n_tenth)
ROUTINE(n_complement)
ROUTINE(n_change)
ROUTINE(n_as_string)
ROUTINE(n_as_binary)
ROUTINE(n_returns_first_arg)
ROUTINE(n_bound_q)
ROUTINE(n_dehex)
ROUTINE(n_union)
ROUTINE(n_intersect)
ROUTINE(n_difference)
ROUTINE(n_exclude)
ROUTINE(n_minimum_of)
ROUTINE(n_maximum_of)
ROUTINE(n_new_line_q)
ROUTINE(n_shift)
ROUTINE(n_arccosine)
ROUTINE(n_arcsine)
ROUTINE(n_arctangent)
ROUTINE(n_entab)
ROUTINE(n_detab)
ROUTINE(n_to_local_file)
ROUTINE(n_to_zavik_file)
ROUTINE(n_script_q)
ROUTINE(n_input_q)
ROUTINE(n_connected_q)
ROUTINE(n_get_env)
ROUTINE(n_set_env)
ROUTINE(n_list_env)
ROUTINE(n_checksum)
ROUTINE(n_break)
ROUTINE(n_return)
ROUTINE(n_exit)
ROUTINE(n_catch)
ROUTINE(n_case)
ROUTINE(n_switch)
ROUTINE(n_remove_each)
ROUTINE(n_use)
ROUTINE(n_unset)
ROUTINE(n_charset)
ROUTINE(n_parse)
ROUTINE(n_infix)
ROUTINE(n_to)
ROUTINE(n_construct)
ROUTINE(n_with)
ROUTINE(n_compress)
ROUTINE(n_decompress)
ROUTINE(n_free)
ROUTINE(n_close)
ROUTINE(n_read_io)
ROUTINE(n_write_io)
ROUTINE(n_open)
ROUTINE(n_query)
ROUTINE(n_launch)
ROUTINE(n_run)
ROUTINE(n_get_modes)
ROUTINE(n_set_modes)
ROUTINE(n_collect)
ROUTINE(n_keep)
ROUTINE(n_init_view_system)
ROUTINE(n_show)
ROUTINE(n_hide)
ROUTINE(n_textinfo)
ROUTINE(n_caret_to_offset)
ROUTINE(n_offset_to_caret)
ROUTINE(n_rgb_to_hsv)
ROUTINE(n_hsv_to_rgb)
ROUTINE(n_words_of)
ROUTINE(n_values_of)
ROUTINE(n_body_of)
ROUTINE(n_spec_of)
#undef ROUTINE

// A row's position is its native index, which scripts can observe, so the order never changes.
// The comment before each run of rows names the file that defines their routines. Specs are in
// source syntax; 'name takes its argument literally.
constexpr NativeEntry native_table[NATIVE_COUNT] = {
    // lang/mold.cpp
    {"print",              "value", n_print},
    {"prin",               "value", n_prin},
    {"probe",              "value", n_probe},
    // natives/arith.cpp
    {"add",                "value1 value2", n_add, {.integer_op = INTEGER_OP_ADD}},
    {"subtract",           "value1 value2", n_subtract, {.integer_op = INTEGER_OP_SUBTRACT}},
    {"multiply",           "value1 value2", n_multiply, {.integer_op = INTEGER_OP_MULTIPLY}},
    {"divide",             "value1 value2", n_divide},
    {"remainder",          "value1 value2", n_remainder, {.integer_op = INTEGER_OP_REMAINDER}},
    {"power",              "value1 value2", n_power},
    // natives/math.cpp
    {"negate",             "number", n_negate},
    {"absolute",           "value",  n_absolute},
    // natives/compare.cpp
    {"minimum",            "value1 value2", n_minimum},
    {"maximum",            "value1 value2", n_maximum},
    // natives/math.cpp
    {"round",              SPEC_ROUND, n_round},
    {"square-root",        "value",                                                            n_square_root},
    {"exp",                "value",                                                            n_exp},
    {"log-e",              "value",                                                            n_log_e},
    {"log-10",             "value",                                                            n_log_10},
    {"log-2",              "value",                                                            n_log_2},
    {"sine",               "value",                                                            n_sine},
    {"cosine",             "value",                                                            n_cosine},
    {"tangent",            "value",                                                            n_tangent},
    {"random",             "value /seed /secure /only",                                        n_random},
    {"random/seed",        "value",                                                            n_random_seed},
    {"even?",              "number",                                                           n_even_q},
    {"odd?",               "number",                                                           n_odd_q},
    {"zero?",              "number",                                                           n_zero_q},
    {"positive?",          "number",                                                           n_positive_q},
    {"negative?",          "number",                                                           n_negative_q},
    // natives/compare.cpp
    {"equal?",             "value1 value2", n_equal_q, {.integer_op = INTEGER_OP_EQUAL}},
    {"not-equal?",         "value1 value2", n_not_equal_q, {.integer_op = INTEGER_OP_NOT_EQUAL}},
    {"lesser?",            "value1 value2", n_lesser_q, {.integer_op = INTEGER_OP_LESSER}},
    {"greater?",           "value1 value2", n_greater_q, {.integer_op = INTEGER_OP_GREATER}},
    {"lesser-or-equal?",   "value1 value2", n_lesser_or_equal_q, {.integer_op = INTEGER_OP_LESSER_OR_EQUAL}},
    {"greater-or-equal?",  "value1 value2", n_greater_or_equal_q, {.integer_op = INTEGER_OP_GREATER_OR_EQUAL}},
    {"same?",              "value1 value2", n_same_q},
    {"strict-equal?",      "value1 value2", n_strict_equal_q},
    {"strict-not-equal?",  "value1 value2", n_strict_not_equal_q},
    // natives/math.cpp
    {"not",                "value",         n_not},
    {"and~",               "value1 value2", n_and_x},
    {"or~",                "value1 value2", n_or_x},
    {"xor~",               "value1 value2", n_xor_x},
    // natives/series.cpp
    {"first",              "value",                                     n_first},
    {"second",             "value",                                     n_second},
    {"third",              "value",                                     n_third},
    {"fourth",             "value",                                     n_fourth},
    {"fifth",              "value",                                     n_fifth},
    {"last",               "value",                                     n_last},
    {"length?",            "value",                                     n_length_q},
    {"pick",               "value index",                               n_pick},
    {"poke",               "value index new-value",                     n_poke},
    {"head",               "series",                                    n_head},
    {"tail",               "series",                                    n_tail},
    {"next",               "series",                                    n_next},
    {"back",               "series",                                    n_back},
    {"skip",               "series offset",                             n_skip},
    {"at",                 "series index",                              n_at},
    {"index?",             "series",                                    n_index_q},
    {"head?",              "series",                                    n_head_q},
    {"tail?",              "series",                                    n_tail_q},
    {"append",             "series value",                              n_append},
    {"insert",             SPEC_INSERT, n_insert},
    {"remove",             SPEC_REMOVE,                        n_remove},
    {"clear",              "series",                                    n_clear},
    {"copy",               SPEC_COPY,                   n_copy},
    {"reverse",            SPEC_REVERSE,                         n_reverse},
    // natives/search.cpp
    {"find",               SPEC_FIND, n_find},
    {"select",             SPEC_SELECT, n_select},
    // natives/compare.cpp
    {"sort",               SPEC_SORT, n_sort},
    // natives/search.cpp
    {"unique",             "set /case /skip size", n_unique},
    // natives/text.cpp
    {"uppercase",          SPEC_UPPERCASE, n_uppercase},
    {"lowercase",          SPEC_LOWERCASE, n_lowercase},
    // natives/series.cpp
    {"empty?",             "series", n_empty_q},
    // natives/text.cpp
    {"trim",               SPEC_TRIM, n_trim},
    {"split",              "series delimiter",                               n_split},
    // natives/series.cpp
    {"join",               "block", n_join},
    // natives/search.cpp
    {"replace",            "target search replace", n_replace},
    // natives/text.cpp
    {"enbase",             SPEC_ENBASE, n_enbase},
    {"debase",             SPEC_DEBASE, n_debase},
    // natives/convert.cpp
    {"to-integer",         "value", n_to_integer},
    {"to-decimal",         "value", n_to_decimal},
    {"to-string",          "value", n_to_string},
    {"to-block",           "value", n_to_block},
    {"to-binary",          "value", n_to_binary},
    {"to-char",            "value", n_to_char},
    {"to-logic",           "value", n_to_logic},
    {"to-word",            "value", n_to_word},
    {"to-lit-word",        "value", n_to_lit_word},
    {"to-set-word",        "value", n_to_set_word},
    {"to-get-word",        "value", n_to_get_word},
    {"to-refinement",      "value", n_to_refinement},
    {"to-file",            "value", n_to_file},
    {"to-tuple",           "value", n_to_tuple},
    {"to-pair",            "value", n_to_pair},
    // natives/text.cpp
    {"to-hex",             "value", n_to_hex},
    // view/textlayout.cpp
    {"size-text",          "face", n_size_text},
    // view/draw.cpp
    {"draw",               "image commands", n_draw},
    // view/request.cpp
    {"local-request-file", "parms",                                                             n_local_request_file},
    {"request-file",       "/title title-line /file name /filter filt /keep /only /path /save", n_request_file},
    // natives/convert.cpp
    {"to-hash",            "value",       n_to_hash},
    {"to-list",            "value",       n_to_list},
    {"to-map",             "value",       n_to_map},
    {"to-typeset",         "value",       n_to_typeset},
    {"to-path",            "value",       n_to_path},
    {"to-set-path",        "value",       n_to_set_path},
    {"to-get-path",        "value",       n_to_get_path},
    {"to-lit-path",        "value",       n_to_lit_path},
    {"to-datatype",        "value",       n_to_datatype},
    {"to-date",            "value",       n_to_date},
    {"to-time",            "value",       n_to_time},
    {"to-money",           "value",       n_to_money},
    {"to-email",           "value",       n_to_email},
    {"to-url",             "value",       n_to_url},
    {"to-tag",             "value",       n_to_tag},
    {"to-issue",           "value",       n_to_issue},
    {"to-object",          "value",       n_to_object},
    {"to-paren",           "value",       n_to_paren},
    {"to-bitset",          "value",       n_to_bitset},
    {"type?",              "value /word", n_type_q},
    {"integer?",           "value",       n_integer_q},
    {"decimal?",           "value",       n_decimal_q},
    {"number?",            "value",       n_number_q},
    {"string?",            "value",       n_string_q},
    {"block?",             "value",       n_block_q},
    {"paren?",             "value",       n_paren_q},
    {"word?",              "value",       n_word_q},
    {"object?",            "value",       n_object_q},
    {"function?",          "value",       n_function_q},
    {"none?",              "value",       n_none_q},
    {"logic?",             "value",       n_logic_q},
    {"char?",              "value",       n_char_q},
    {"pair?",              "value",       n_pair_q},
    {"tuple?",             "value",       n_tuple_q},
    {"binary?",            "value",       n_binary_q},
    {"file?",              "value",       n_file_q},
    {"error?",             "value",       n_error_q},
    {"datatype?",          "value",       n_datatype_q},
    {"native?",            "value",       n_native_q},
    {"op?",                "value",       n_op_q},
    {"any-string?",        "value",       n_any_string_q},
    {"any-block?",         "value",       n_any_block_q},
    {"any-function?",      "value",       n_any_function_q},
    {"series?",            "value",       n_series_q},
    {"image?",             "value",       n_image_q},
    {"set-word?",          "value",       n_set_word_q},
    {"get-word?",          "value",       n_get_word_q},
    {"lit-word?",          "value",       n_lit_word_q},
    {"refinement?",        "value",       n_refinement_q},
    {"url?",               "value",       n_url_q},
    {"email?",             "value",       n_email_q},
    {"path?",              "value",       n_path_q},
    {"set-path?",          "value",       n_set_path_q},
    {"get-path?",          "value",       n_get_path_q},
    {"lit-path?",          "value",       n_lit_path_q},
    {"issue?",             "value",       n_issue_q},
    {"tag?",               "value",       n_tag_q},
    {"time?",              "value",       n_time_q},
    {"date?",              "value",       n_date_q},
    {"money?",             "value",       n_money_q},
    {"vector?",            "value",       n_vector_q},
    {"bitset?",            "value",       n_bitset_q},
    {"unset?",             "value",       n_unset_q},
    {"hash?",              "value",       n_hash_q},
    {"list?",              "value",       n_list_q},
    {"symbol?",            "value",       n_symbol_q},
    {"any-word?",          "value",       n_any_word_q},
    {"any-path?",          "value",       n_any_path_q},
    {"event?",             "value",       n_event_q},
    // natives/type_tests.cpp
    {"port?",              "value", n_port_q},
    // lang/words.cpp
    {"value?",             "'word", n_value_q},
    // lang/control.cpp
    {"any",                "block",                            n_any},
    {"all",                "block",                            n_all},
    {"do",                 "value",                            n_do, {.gather = GATHER_DO}},
    {"if",                 "condition block",                  n_if, {.conditional = CONDITIONAL_IF}},
    {"either",             "condition true-block false-block", n_either, {.conditional = CONDITIONAL_EITHER}},
    {"unless",             "condition block",                  n_unless, {.conditional = CONDITIONAL_UNLESS}},
    {"while",              "cond-block body-block",            n_while},
    {"until",              "block",                            n_until},
    {"loop",               "count block",                      n_loop},
    {"repeat",             "'word value block",                n_repeat},
    {"foreach",            "'word data body",                  n_foreach},
    {"forall",             "'word body",                       n_forall},
    {"forskip",            "'word skip-num body",              n_forskip},
    {"for",                "'word start end bump body",        n_for},
    {"forever",            "block",                            n_forever},
    {"reduce",             "block",                            n_reduce},
    {"compose",            "block",                            n_compose},
    // lang/trap.cpp
    {"attempt",            "block", n_attempt},
    {"try",                "block", n_try},
    {"disarm",             "error", n_disarm},
    // lang/control.cpp
    {"comment",            "block", n_returns_none},
    // lang/console.cpp
    {"quit",               "/return value /now", n_quit},
    {"halt",               "",                   n_halt},
    // lang/call.cpp
    {"func",               "spec body", n_func},
    {"native",             "spec",      n_native},
    {"action",             "spec",      n_native},
    {"op",                 "spec",      n_native},
    {"routine",            "spec",      n_native},
    {"does",               "body",      n_does},
    // natives/convert.cpp
    {"make",               "type spec", n_make, {.gather = GATHER_MAKE}},
    // lang/words.cpp
    {"get",                "word /any",     n_get},
    {"set",                "word value",    n_set},
    {"in",                 "object word",   n_in},
    {"bind",               "words context", n_bind},
    // lang/load.cpp
    {"load",               SPEC_LOAD, n_load},
    // lang/mold.cpp
    {"mold",               SPEC_MOLD, n_mold},
    {"form",               "value",                  n_form},
    // lang/load.cpp
    {"save",               SPEC_SAVE, n_save},
    // ports/port_natives.cpp
    {"read",               SPEC_READ,                    n_read},
    {"write",              SPEC_WRITE, n_write},
    // ports/files.cpp
    {"exists?",            "target",     n_exists_q},
    {"size?",              "target",     n_size_q},
    {"dir?",               "target",     n_dir_q},
    {"make-dir",           SPEC_MAKE_DIR, n_make_dir},
    // ports/file_names.cpp
    {"clean-path",         "target",     n_clean_path},
    {"split-path",         "target",     n_split_path},
    {"dirize",             "path",       n_dirize},
    {"suffix?",            "path",       n_suffix_q},
    // lang/call.cpp
    {"apply",              "func block /only", n_apply},
    // ports/files.cpp
    {"rename",             "old new", n_rename},
    {"delete",             "target",  n_delete},
    // natives/datetime.cpp
    {"now",                "/year /month /day /time /zone /date /weekday /yearday /precise /utc", n_now},
    // lang/mold.cpp
    {"reform",             "block", n_reform},
    {"rejoin",             "block", n_rejoin},
    // lang/trap.cpp
    {"throw",              "value", n_throw},
    {"error",              "value", n_error},
    // lang/control.cpp
    {"stats",              "", n_returns_none},
    {"recycle",            "", n_returns_none},
    // ports/wait.cpp
    {"wait",               SPEC_WAIT, n_wait},
    // view/window.cpp
    {"view",               "spec /no-wait",   n_view},
    {"unview",             SPEC_UNVIEW, n_unview},
    // view/event.cpp
    {"do-events",          "", n_do_events},
    // view/window.cpp
    {"get-face",           "face",       n_get_face},
    {"set-face",           "face value", n_set_face},
    // view/request.cpp
    {"alert",              "message", n_alert},
    // lang/console.cpp
    {"help",               "'word", n_help},
    // view/layout.cpp
    {"layout",             "spec", n_layout},
    {"stylize",            "spec", n_stylize},
    // natives/series.cpp
    {"sixth",              "value", n_sixth},
    {"seventh",            "value", n_seventh},
    {"eighth",             "value", n_eighth},
    {"ninth",              "value", n_ninth},
    {"tenth",              "value", n_tenth},
    // natives/math.cpp
    {"complement",         "value", n_complement},
    // natives/series.cpp
    {"change",             SPEC_CHANGE, n_change},
    // natives/convert.cpp
    {"as-string",          "binary", n_as_string},
    {"as-binary",          "string", n_as_binary},
    // lang/control.cpp
    {"unbind",             "word", n_returns_first_arg},
    // lang/words.cpp
    {"bound?",             "word", n_bound_q},
    // natives/text.cpp
    {"dehex",              "value", n_dehex},
    // natives/bitset.cpp
    {"union",              "set1 set2 /case /skip size", n_union},
    {"intersect",          "set1 set2 /case /skip size", n_intersect},
    {"difference",         "set1 set2 /case /skip size", n_difference},
    {"exclude",            "set1 set2 /case /skip size", n_exclude},
    // natives/compare.cpp
    {"minimum-of",         "series /skip size /case", n_minimum_of},
    {"maximum-of",         "series /skip size /case", n_maximum_of},
    // lang/control.cpp
    {"new-line",           "block value /all /skip size", n_returns_first_arg},
    {"new-line?",          "block",                       n_new_line_q},
    // natives/math.cpp
    {"shift",              "data bits /left /logical /part length", n_shift},
    {"arccosine",          "value",                                 n_arccosine},
    {"arcsine",            "value",                                 n_arcsine},
    {"arctangent",         "value",                                 n_arctangent},
    // natives/text.cpp
    {"entab",              "value", n_entab},
    {"detab",              "value", n_detab},
    // ports/file_names.cpp
    {"to-local-file",      "path", n_to_local_file},
    {"to-zavik-file",      "path", n_to_zavik_file},
    // lang/control.cpp
    {"script?",            "value", n_script_q},
    // ports/port_natives.cpp
    {"input?",             "", n_input_q},
    {"connected?",         "", n_connected_q},
    // ports/env.cpp
    {"get-env",            "var",       n_get_env},
    {"set-env",            "var value", n_set_env},
    {"list-env",           "",          n_list_env},
    // natives/checksum.cpp
    {"checksum",           SPEC_CHECKSUM, n_checksum},
    // lang/control.cpp
    {"break",              "", n_break},
    // lang/call.cpp
    {"return",             "value", n_return},
    {"exit",               "",      n_exit},
    // lang/trap.cpp
    {"catch",              "block", n_catch},
    // lang/control.cpp
    {"case",               SPEC_CASE,                        n_case},
    {"switch",             SPEC_SWITCH, n_switch},
    {"else",               "value",                             n_returns_first_arg},
    {"remove-each",        "'word data body",                   n_remove_each},
    // lang/words.cpp
    {"use",                "vars body", n_use},
    {"unset",              "word",      n_unset},
    // natives/bitset.cpp
    {"charset",            "spec", n_charset},
    // natives/convert.cpp
    {"bitset?",            "value", n_bitset_q},
    // natives/parse.cpp
    {"parse",              SPEC_PARSE, n_parse},
    // lang/call.cpp
    {"infix",              "op 'function", n_infix},
    // natives/convert.cpp
    {"to",                 "type spec", n_to},
    // lang/object.cpp
    {"construct",          "spec",           n_construct},
    {"with",               "prototype spec", n_with},
    // natives/checksum.cpp
    {"compress",           "data", n_compress},
    {"decompress",         "data", n_decompress},
    // lang/control.cpp
    {"path",               "value",     n_returns_first_arg},
    {"alias",              "word name", n_returns_first_arg},
    {"secure",             "profile",   n_returns_first_arg},
    {"protect",            "value",     n_returns_first_arg},
    {"unprotect",          "value",     n_returns_first_arg},
    // ffi/library.cpp
    {"free",               "value", n_free},
    // lang/control.cpp
    {"trace",              "mode", n_returns_none},
    // ports/port_natives.cpp
    {"close",              "port",               n_close},
    {"read-io",            "port buffer length", n_read_io},
    {"write-io",           "port buffer length", n_write_io},
    // ports/port_open.cpp
    {"open",               SPEC_OPEN, n_open},
    // lang/control.cpp
    {"update",             "port", n_returns_none},
    // ports/port_natives.cpp
    {"query",              "target", n_query},
    // lang/control.cpp
    {"access-os",          "field /set value", n_returns_none},
    {"browse",             "value",            n_returns_none},
    // ports/os.cpp
    {"launch",             SPEC_LAUNCH, n_launch},
    {"run",                "file /as suffix",                                              n_run},
    // lang/control.cpp
    {"set-browser-path",   "path", n_returns_none},
    {"do-browser",         "code", n_returns_none},
    // ports/modes.cpp
    {"get-modes",          "target modes", n_get_modes},
    {"set-modes",          "target modes", n_set_modes},
    // lang/control.cpp
    {"create-link",        "source target",           n_returns_none},
    {"encloak",            "value key /with",         n_returns_first_arg},
    {"decloak",            "value key /with",         n_returns_first_arg},
    {"collect",            "body /into output /only", n_collect},
    {"keep",               "value /only",             n_keep},
    // view/window.cpp
    {"init-view-system",   "",           n_init_view_system},
    {"show",               "face",       n_show},
    {"hide",               "face /show", n_hide},
    // view/textlayout.cpp
    {"textinfo",           "face line-info line", n_textinfo},
    {"caret-to-offset",    "face offset",         n_caret_to_offset},
    {"offset-to-caret",    "face offset",         n_offset_to_caret},
    // view/request.cpp
    {"rgb-to-hsv",         "rgb", n_rgb_to_hsv},
    {"hsv-to-rgb",         "hsv", n_hsv_to_rgb},
    // lang/object.cpp
    {"words-of",           "value", n_words_of},
    {"values-of",          "value", n_values_of},
    {"body-of",            "value", n_body_of},
    {"spec-of",            "value", n_spec_of},
};
// The array is declared with NATIVE_COUNT elements, so std::size reports that constant and not the
// number of rows written out. This line therefore pins NATIVE_COUNT itself to 330, and adding a
// row means changing the constant and this number together. A surplus row already fails to compile
// as an excess initializer. With only 329 rows written the size would still be 330 and the last
// element would be zeroed, which the next assertion detects by its null name.
static_assert(std::size(native_table) == 330);
// The bound alone would let a short list through with zeroed rows at the end.
static_assert(native_table[NATIVE_COUNT - 1].name != nullptr, "the native table is short of rows");

// Open-addressed index from row name to row, filled on first use. Names hash with FNV-1a; a
// slot holds a row number or -1. A name that occurs twice keeps its first row.
constexpr uint32_t FIND_SLOTS = 1024;  // a power of two, over three times the row count
// With 330 rows the first test compares 1024 with 990. It would still pass at 341 rows (1023) and
// fail at 342 (1026), when FIND_SLOTS has to be doubled. The second test holds only for powers of
// two, since 1024 & 1023 is 0, and it is what lets "& (FIND_SLOTS - 1)" stand in for a modulo. The
// first also guarantees empty slots, at least 694 of them here, and the probe loops below rely on
// meeting one to stop.
static_assert(FIND_SLOTS > 3 * NATIVE_COUNT && (FIND_SLOTS & (FIND_SLOTS - 1)) == 0);

// A slot stores just a row number, so comparing a name means going back through native_table, and
// the index is valid only for the table it was built from. Rows whose names hash to the same slot
// spill into the slots after it. Wrapping the array in a struct lets it be returned by value and
// used to initialise a const object, which a bare array does not allow.
struct NameIndex {
    // Row 0 is a real row, "print", so zero cannot mean empty and -1 is used for that. The type is
    // signed for this reason, and 16 bits are ample for rows 0 to 329 while keeping the whole
    // index at 2048 bytes.
    int16_t row[FIND_SLOTS];
};

// Building and searching must both use this function, because a row is found only if the search
// starts at the slot where its insertion started. The name must be non-null and zero-terminated.
// Bytes are hashed as they stand, without case folding, so names that differ in case are different
// keys. The result is the full 32 bits, and the callers cut it down to a slot number.
static uint32_t name_hash(const char* name) {
    // This is the standard 32-bit FNV starting value. It has to be unsigned, as the multiplication
    // below is meant to wrap modulo 2 to the 32, which is defined for unsigned arithmetic but not
    // for signed.
    uint32_t h = 2166136261u;
    // Reading through unsigned char gives bytes of 128 and above their plain value. Where char is
    // signed, such a byte would be sign-extended and flip the upper 24 bits of the hash too, so
    // the result would depend on the platform.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
        // The byte goes in before the multiplication, which is the order that makes this FNV-1a
        // and not FNV-1. The low ten bits of the product depend only on the low ten bits of its
        // factors, so a slot can be worked out by hand modulo 1024. For "do", 453 ^ 100 is 417 and
        // 417 * 403 leaves 115; then 115 ^ 111 is 28 and 28 * 403 leaves 20. Probing for "do"
        // therefore starts at slot 20.
        h = (h ^ *p) * 16777619u;
    }
    return h;
}

// Inserts the rows by linear probing: start at the slot the hash gives, then step forward until
// the slot is empty or already holds the same name. Nothing is ever removed from the index, so the
// run of slots from a name's starting slot to its final place has no gaps. The search depends on
// that when it treats an empty slot as proof that a name is absent.
static NameIndex build_name_index() {
    // The array is left uninitialised here, so no slot may be read until the next line has filled
    // them all.
    NameIndex index;
    // This has to finish before the first insertion, because the probe below reads slots to decide
    // whether they are taken. A leftover value of 0 or more would pass for a row number.
    for (int16_t& slot : index.row) slot = -1;
    // Ascending order is what makes the earlier of two equal names win. "bitset?" shows it: the
    // table lists it once among the type tests and again after "charset", and the later row finds
    // its name already present. That row keeps its position and its native index but cannot be
    // reached by name through this index. The counter has the slot's own type, so storing it needs
    // no narrowing.
    for (int16_t r = 0; r < NATIVE_COUNT; r++) {
        // The mask keeps the low ten bits of the hash, giving a slot from 0 to 1023. Different
        // names can share this starting slot, which is why the next loop compares names and not
        // hashes.
        uint32_t s = name_hash(native_table[r].name) & (FIND_SLOTS - 1);
        // The sign test must come first, since an empty slot holds -1 and would otherwise index
        // before the start of the table. The loop leaves s in one of two states: at an empty slot,
        // or at a slot whose row has this very name. It ends because at most 330 of the 1024 slots
        // are ever filled.
        while (index.row[s] >= 0 && strcmp(native_table[index.row[s]].name, native_table[r].name) != 0) {
            // The mask wraps the step, so slot 1023 is followed by slot 0 and a cluster at the end
            // of the array carries on at its beginning. The search must step in exactly the same
            // way.
            s = (s + 1) & (FIND_SLOTS - 1);
        }
        // A slot that is still empty means the name is new, so the row claims it. Otherwise the
        // probe stopped on an equal name and the slot is left alone. Storing without this test
        // would make the last duplicate win.
        if (index.row[s] < 0) index.row[s] = r;
    }
    // The result is a complete value with no pointer into this function's frame, so the caller can
    // keep it for the life of the program.
    return index;
}

// Returns a row number from 0 to 329, or -1 when the name is null or no row has it. The match is
// exact and case-sensitive, and the whole name counts: "random/seed" is a row of its own, separate
// from "random". Callers must test for -1 before using the result as an index into native_table.
// The cost is one hash and usually a few string comparisons, because less than a third of the
// slots are in use.
int native_table_find(const char* name) {
    // A function-local static is initialised once, on the first call, and C++ makes other threads
    // wait while that happens. Building it here also avoids depending on the order in which units
    // initialise their globals: native_table is constexpr and needs no start-up code, so a lookup
    // made from another unit's static initialiser still finds a complete table.
    static const NameIndex index = build_name_index();
    // name_hash reads the first byte straight away, so null has to be turned away before it is
    // called.
    if (!name) return -1;
    // The start slot and the step repeat those of build_name_index, and a change to one must be
    // made in both. The loop has no end condition of its own: it leaves through one of the two
    // returns, and for an unknown name it relies on reaching an empty slot. A full index would
    // make that search run forever.
    for (uint32_t s = name_hash(name) & (FIND_SLOTS - 1);; s = (s + 1) & (FIND_SLOTS - 1)) {
        // Widening to int here gives both returns below the function's own type and keeps -1 as a
        // negative number.
        int row = index.row[s];
        // Had the name been inserted, its probe would have taken this slot or stopped at an
        // earlier one, so an empty slot proves it is absent. This test must also precede the
        // comparison below, which uses the row as an index.
        if (row < 0) return -1;
        // Names that merely collide, or that spilled over from a neighbouring slot, are passed
        // over here. The stored row is already the first one with its name, so the first match is
        // the final answer.
        if (strcmp(native_table[row].name, name) == 0) return row;
    }
}

// Takes the place of a null routine, so that running such a native gives an ordinary script error
// and not a jump to address zero. The parameters are there to match the NativeRoutine signature
// and are not used. Leaving the result cell unfilled keeps to the rule for routines, since
// raise_error unwinds and this function does not return normally.
void native_not_built(Value* result, Value* args, int count) {
    // Many records can share this one routine, and nothing in the arguments says which of them was
    // called. The record being run is the only source for the name in the message, so it must be
    // set before the routine is entered.
    const Function* f = g.current_native;
    // The record is tested before its name, and "?" is used when either is null, so the error has
    // a text argument in both cases. For a row called "draw" whose unit is not linked in, the
    // error is native-not-implemented with the argument "draw".
    raise_error("native-not-implemented", f && f->name ? f->name->text : "?");
}

void native_attach_row(Function* f, int row) {
    const NativeEntry& e = native_table[row];
    f->routine = e.routine ? e.routine : native_not_built;
    // Only a record taking exactly two plain arguments is applied to integers by the evaluator.
    // The reference walk leaves operators and conditionals to their natives.
    bool fast = e.routine && !g.reference_walk;
    f->integer_op = fast && f->arg_count == 2 && f->ref_count == 0 ? e.rule.integer_op : uint8_t(INTEGER_OP_NONE);
    f->conditional = fast ? control_conditional_of(f, e.rule.conditional) : CONDITIONAL_NONE;
    call_route_update(f);
}

void native_table_index_names() {
    for (int row = NATIVE_COUNT - 1; row >= 0; row--) {
        intern(native_table[row].name)->native_row = static_cast<int16_t>(row);
    }
}
