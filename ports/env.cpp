// The environment natives: get-env, set-env and list-env.
#include <cstdlib>
#include <string>

#include "core/series.h"
#include "lang/mold.h"
#include "natives/series.h"

void n_get_env(Value* result, Value* args, int count) {
    const char* value = getenv(mold_data_text(series_arg(args, count, 0), false).c_str());
    *result = value ? make_string(value) : make_none();
}

// set-env: var value. A none value removes the variable.
void n_set_env(Value* result, Value* args, int count) {
    std::string name = mold_data_text(series_arg(args, count, 0), false);
    const Value& value = series_arg(args, count, 1);
    if (!name.empty() && name.find('=') == std::string::npos) {
        if (value.type == TYPE_NONE) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), mold_data_text(value, false).c_str(), 1);
        }
    }
    *result = make_none();
}

// list-env: the environment is not enumerated.
void n_list_env(Value* result, Value*, int) { *result = make_block(1); }
