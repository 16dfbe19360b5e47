// The trace line of a raised error and the window of cells around an evaluation position.
#include "lang/diagnostic.h"

#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/mold.h"

void diagnostic_write_near(Series* s, uint32_t pos) {
    int64_t from = static_cast<int64_t>(pos) - 6;
    if (from < 0) from = 0;
    for (int64_t i = from; i <= static_cast<int64_t>(pos) + 5 && i < s->length; i++) {
        std::string text = mold_text(s->cells[i], true);
        fprintf(stderr, " %s", text.empty() ? "?" : text.c_str());
    }
    fputc('\n', stderr);
}

void diagnostic_trace_error() {
    Series* s = g.eval_block;
    if (!s || s->kind != KIND_VALUES || s->length == 0) return;
    fprintf(stderr, "** error '%s' near:", error_raised_text().c_str());
    diagnostic_write_near(s, g.eval_index);
}
