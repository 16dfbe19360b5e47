// Conversions between datatypes (to, make and the fixed-target to- natives), the sharing
// conversions as-string and as-binary, and the type tests.
#pragma once

#include <string>

#include "core/value.h"

// make with a datatype other than object! and function!, or with an example value.
void convert_make(Value* result, const Value& type_or_example, const Value& spec);
// to with a target datatype id.
Value convert_to(TypeId target, const Value& spec);

// The scalar targets of to, shared with make (each takes any spec).
Value convert_to_integer(const Value& spec);
Value convert_to_decimal(const Value& spec);
Value convert_to_char(const Value& spec);
Value convert_to_tuple(const Value& spec);
Value convert_to_pair(const Value& spec);
Value convert_to_time(const Value& spec);
Value convert_to_date(const Value& spec);
Value convert_to_money(const Value& spec);

// The text of a string-like value from its position.
std::string convert_text_of(const Value& s);
// The first value the scanner reads from a string's text (unset when there is none).
Value convert_scan_first(const Value& string);
// A new value of a text type holding the formed text of spec (for a string: its text).
Value convert_formed(TypeId t, const Value& spec);
// A new block or paren holding spec as its one element.
Value convert_holding(TypeId t, const Value& spec);

// The datatype type? reports: the TypeId, or TYPE_PORT for a port object.
TypeId convert_type_of(const Value& v);

// natives
void n_to(Value* result, Value* args, int count);
void n_to_logic(Value* result, Value* args, int count);
void n_to_integer(Value* result, Value* args, int count);
void n_to_decimal(Value* result, Value* args, int count);
void n_to_char(Value* result, Value* args, int count);
void n_to_tuple(Value* result, Value* args, int count);
void n_to_pair(Value* result, Value* args, int count);
void n_to_string(Value* result, Value* args, int count);
void n_to_binary(Value* result, Value* args, int count);
void n_to_block(Value* result, Value* args, int count);
void n_to_word(Value* result, Value* args, int count);
void n_to_lit_word(Value* result, Value* args, int count);
void n_to_set_word(Value* result, Value* args, int count);
void n_to_get_word(Value* result, Value* args, int count);
void n_to_refinement(Value* result, Value* args, int count);
void n_to_file(Value* result, Value* args, int count);
void n_to_bitset(Value* result, Value* args, int count);
void n_to_paren(Value* result, Value* args, int count);
void n_to_object(Value* result, Value* args, int count);
void n_to_issue(Value* result, Value* args, int count);
void n_to_tag(Value* result, Value* args, int count);
void n_to_url(Value* result, Value* args, int count);
void n_to_email(Value* result, Value* args, int count);
void n_to_money(Value* result, Value* args, int count);
void n_to_time(Value* result, Value* args, int count);
void n_to_date(Value* result, Value* args, int count);
void n_to_datatype(Value* result, Value* args, int count);
void n_to_path(Value* result, Value* args, int count);
void n_to_set_path(Value* result, Value* args, int count);
void n_to_get_path(Value* result, Value* args, int count);
void n_to_lit_path(Value* result, Value* args, int count);
void n_to_hash(Value* result, Value* args, int count);
void n_to_list(Value* result, Value* args, int count);
void n_to_map(Value* result, Value* args, int count);
void n_to_typeset(Value* result, Value* args, int count);
void n_as_string(Value* result, Value* args, int count);
void n_as_binary(Value* result, Value* args, int count);
void n_type_q(Value* result, Value* args, int count);
void n_none_q(Value* result, Value* args, int count);
void n_unset_q(Value* result, Value* args, int count);
void n_logic_q(Value* result, Value* args, int count);
void n_integer_q(Value* result, Value* args, int count);
void n_decimal_q(Value* result, Value* args, int count);
void n_char_q(Value* result, Value* args, int count);
void n_tuple_q(Value* result, Value* args, int count);
void n_pair_q(Value* result, Value* args, int count);
void n_string_q(Value* result, Value* args, int count);
void n_binary_q(Value* result, Value* args, int count);
void n_block_q(Value* result, Value* args, int count);
void n_word_q(Value* result, Value* args, int count);
void n_set_word_q(Value* result, Value* args, int count);
void n_get_word_q(Value* result, Value* args, int count);
void n_lit_word_q(Value* result, Value* args, int count);
void n_refinement_q(Value* result, Value* args, int count);
void n_paren_q(Value* result, Value* args, int count);
void n_path_q(Value* result, Value* args, int count);
void n_file_q(Value* result, Value* args, int count);
void n_url_q(Value* result, Value* args, int count);
void n_email_q(Value* result, Value* args, int count);
void n_issue_q(Value* result, Value* args, int count);
void n_tag_q(Value* result, Value* args, int count);
void n_object_q(Value* result, Value* args, int count);
void n_datatype_q(Value* result, Value* args, int count);
void n_error_q(Value* result, Value* args, int count);
void n_time_q(Value* result, Value* args, int count);
void n_date_q(Value* result, Value* args, int count);
void n_money_q(Value* result, Value* args, int count);
void n_image_q(Value* result, Value* args, int count);
void n_vector_q(Value* result, Value* args, int count);
void n_bitset_q(Value* result, Value* args, int count);
void n_set_path_q(Value* result, Value* args, int count);
void n_get_path_q(Value* result, Value* args, int count);
void n_lit_path_q(Value* result, Value* args, int count);
void n_native_q(Value* result, Value* args, int count);
void n_function_q(Value* result, Value* args, int count);
void n_any_function_q(Value* result, Value* args, int count);
void n_op_q(Value* result, Value* args, int count);
void n_number_q(Value* result, Value* args, int count);
void n_any_string_q(Value* result, Value* args, int count);
void n_any_block_q(Value* result, Value* args, int count);
void n_any_word_q(Value* result, Value* args, int count);
void n_any_path_q(Value* result, Value* args, int count);
void n_port_q(Value* result, Value* args, int count);
void n_symbol_q(Value* result, Value* args, int count);
void n_hash_q(Value* result, Value* args, int count);
void n_list_q(Value* result, Value* args, int count);
void n_event_q(Value* result, Value* args, int count);
