// Raising errors by id, unwinding to the innermost trap, and the error! record made by try.
#pragma once

#include <string>

#include "core/value.h"

// The one type thrown while unwinding. An error travels to the innermost trap; a thrown value
// travels to the innermost catch point. The payload lives in the interpreter state.
struct Unwind {
    enum Kind { ERROR, THROW } kind;
};

// The raised error state, filled by raise_error and read by the traps.
struct RaisedError {
    bool flag;             // an error has been raised and not yet cleared by try
    bool has_id;           // id is present (script errors raised without one have none)
    std::string id;        // the raised id, for example "not-defined"
    bool has_text1, has_text2;
    std::string text1, text2;
    std::string expected;  // space-separated datatype names set before expect-arg, or empty
    ErrorRecord* prepared; // error! record made by script code (raise_prepared); try hands it
                           // back as it is; every other raise clears it
};

// Fields of an error! value made by try.
struct ErrorRecord {
    int64_t code;
    const char* type;     // category: script, math, access, user ...
    const char* id;       // error id
    const char* arg[3];   // argument texts, or null
    uint8_t arg_kind[3];  // 0 none, 1 lit-word, 4 word, 3 (arg3) datatype block, else string
    Series* near;         // the block given to try
};

// Raises an error: fills the raised state, writes the trace line (State::trace_error) when one
// is installed, and unwinds to the innermost trap; with no trap it reports and ends the process
// with code 1.
[[noreturn]] void raise_error(const char* id, const char* text1 = nullptr, const char* text2 = nullptr);
// The same with the expected-types text set (for expect-arg).
[[noreturn]] void raise_expect(const char* text1, const char* text2, const char* expected);
// Raises an error whose error! record is already made (category, code, id and arguments chosen
// by script code); text1 and text2 are the parts of the report line.
[[noreturn]] void raise_prepared(ErrorRecord* record, const char* text1, const char* text2);
// Throws a value to the innermost catch point (raises no-catch when there is none).
[[noreturn]] void throw_value(const Value& v);

// "id text1 text2" of the raised error, absent parts empty.
std::string error_raised_text();
// Writes "** Script error: id text1 text2" for the raised error to standard error.
void error_report_script();
// Builds the error! value for the raised error (the mapping used by try); near is the block.
Value error_value_from_raised(Series* near);
// The disarmed object of an error! value.
Value error_disarm(const Value& err);
