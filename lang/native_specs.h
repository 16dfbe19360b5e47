// The short specs of the native-table rows whose routines read their argument cells by name,
// and the reading of a cell's number from a spec as the program compiles. The table's row
// names its spec here (as {"insert", SPEC_INSERT, n_insert}), so a routine's cells are checked
// against the very spec its row has:
//
//     constexpr int INSERT_DUP = native_cell(SPEC_INSERT, "/dup");
//
// is 5, and a name the spec lacks (a misspelling, a refinement taken out) does not compile.
// Cells are numbered as the call lays them out: the plain arguments in order, then for each
// refinement its flag cell followed by its arguments.
#pragma once

#include <string_view>

#include "core/value.h"

// The cell of `name` in the argument layout of `spec`: a plain argument or a refinement's
// argument by its name (without a leading ' or :), a refinement's flag by "/name".
// Written with indexes and characters alone: the sanitizer builds' compiler cannot evaluate the
// searches of std::string_view as the program compiles.
consteval int native_cell(std::string_view spec, std::string_view name) {
    int cell = 0;
    for (size_t i = 0; i < spec.size();) {
        if (spec[i] == ' ') {
            i++;
            continue;
        }
        if (spec[i] == '\'' || spec[i] == ':') i++;
        size_t k = 0;
        while (i + k < spec.size() && spec[i + k] != ' ' && k < name.size() && spec[i + k] == name[k]) k++;
        if (k == name.size() && (i + k == spec.size() || spec[i + k] == ' ')) return cell;
        while (i < spec.size() && spec[i] != ' ') i++;
        cell++;
    }
    throw "the spec names no such cell";
}

// Whether the refinement whose flag is at `cell` is given (its flag is true), for a routine that
// may get fewer cells than its row lays out: a script's own native spec under the row's name.
inline bool native_flag(const Value* args, int count, int cell) { return cell < count && is_true(args[cell]); }

// ---- the specs, in table order -------------------------------------------------------------

inline constexpr char SPEC_ROUND[] = "n /even /down /half-down /floor /ceiling /half-ceiling /to scale";
inline constexpr char SPEC_INSERT[] = "series value /part range /only /dup count";
inline constexpr char SPEC_UNVIEW[] = "/all /only face";
inline constexpr char SPEC_LAUNCH[] = "value /link url /quit /secure-cmd /as-is /install /uninstall";
inline constexpr char SPEC_REMOVE[] = "series /part range";
inline constexpr char SPEC_COPY[] = "value /part range /deep";
inline constexpr char SPEC_REVERSE[] = "value /part range";
inline constexpr char SPEC_FIND[] =
    "series value /part range /only /case /any /with wild /skip size /match /tail /last /reverse";
inline constexpr char SPEC_SELECT[] = "series value /part range /only /case /any /with wild /skip size";
inline constexpr char SPEC_SORT[] = "series /case /skip size /compare comparator /part length /all /reverse";
inline constexpr char SPEC_UPPERCASE[] = "value /part range";
inline constexpr char SPEC_LOWERCASE[] = "value /part range";
inline constexpr char SPEC_TRIM[] = "series /head /tail /auto /lines /all /with str";
inline constexpr char SPEC_ENBASE[] = "value /base base-value";
inline constexpr char SPEC_DEBASE[] = "value /base base-value";
inline constexpr char SPEC_LOAD[] = "value /header /all /type ftype /trap /library";
inline constexpr char SPEC_MOLD[] = "value /only /all /flat";
inline constexpr char SPEC_READ[] = "source /part size /binary /string /lines";
inline constexpr char SPEC_WRITE[] = "destination value /part size /binary /string /append /lines";
inline constexpr char SPEC_SAVE[] = "file value /bmp /png";
inline constexpr char SPEC_MAKE_DIR[] = "path /deep";
inline constexpr char SPEC_WAIT[] = "value /all";
inline constexpr char SPEC_CHANGE[] = "series value /part range /only /dup count";
inline constexpr char SPEC_CHECKSUM[] = "data /tcp /secure /hash size /method word /key key-value";
inline constexpr char SPEC_CASE[] = "block /all";
inline constexpr char SPEC_SWITCH[] = "value cases /default default-case";
inline constexpr char SPEC_PARSE[] = "input rules /all /case";
inline constexpr char SPEC_OPEN[] =
    "spec /binary /string /direct /seek /new /read /write /no-wait /lines /with end-of-line /allow access /mode args "
    "/custom params /skip length";
