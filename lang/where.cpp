// The evaluation position found again in its source text: a search of the remembered blocks
// for the one being walked (the path of cell indexes down to it), then the text scanned again
// value by value along that path to the cell, whose line is counted. Only the top-level trap's
// report pays for it.
#include "lang/where.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/limits.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/scan.h"

namespace {

// How many texts are kept: the script, the files it did and the latest console line or two.
constexpr int REMEMBERED_TEXTS = 8;
// Nesting followed down from a remembered block; deeper positions are not searched.
constexpr size_t MOST_NESTING = 64;

struct SourceText {
    std::string name;
    std::string text;
    uint32_t header_values;
};

SourceText sources[REMEMBERED_TEXTS];
Value source_blocks[REMEMBERED_TEXTS];  // static data: the collector keeps the blocks alive
int newest = -1;

// The indexes of cells leading from block down to target (the last one is target's own
// parent's index of it), or false when target is not inside block.
bool find_path(const Series* block, const Series* target, std::vector<uint32_t>* path,
               std::unordered_set<const Series*>* seen) {
    if (block == target) return true;
    if (path->size() >= MOST_NESTING || !seen->insert(block).second) return false;
    for (uint32_t i = 0; i < block->length; i++) {
        const Value& v = block->cells[i];
        if ((v.type != TYPE_BLOCK && v.type != TYPE_PAREN) || !v.series) continue;
        path->push_back(i);
        if (find_path(v.series, target, path, seen)) return true;
        path->pop_back();
    }
    return false;
}

// Moves the cursor over n values and the space after them; false when the block ends first.
bool skip_values(const char** cursor, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        if (scan_value(cursor).type == TYPE_UNSET) return false;
    }
    scan_skip_space(cursor);
    return **cursor != '\0';
}

// The start of the cell at index within the nested block the path leads to, or null.
const char* locate(const SourceText& source, const std::vector<uint32_t>& path, uint32_t index) {
    const char* cursor = source.text.c_str();
    for (size_t depth = 0; depth <= path.size(); depth++) {
        uint32_t at = depth < path.size() ? path[depth] : index;
        if (depth == 0) at += source.header_values;
        if (!skip_values(&cursor, at)) return nullptr;
        if (depth == path.size()) break;
        if (*cursor != '[' && *cursor != '(') return cursor;  // a nested form written otherwise
        cursor++;
    }
    return cursor;
}

void report_line(const SourceText& source, const char* at) {
    const char* start = source.text.c_str();
    int line = 1;
    const char* line_start = start;
    for (const char* p = start; p < at; p++) {
        if (*p == '\n') {
            line++;
            line_start = p + 1;
        }
    }
    const char* line_end = line_start;
    while (*line_end && *line_end != '\n' && *line_end != '\r') line_end++;
    while (line_start < line_end && (*line_start == ' ' || *line_start == '\t')) line_start++;
    std::string shown(line_start, static_cast<size_t>(line_end - line_start));
    if (shown.size() > static_cast<size_t>(LIMIT_WHERE_LINE)) shown = shown.substr(0, LIMIT_WHERE_LINE) + " ...";
    fprintf(stderr, "** at %s line %d: %s\n", source.name.c_str(), line, shown.c_str());
}

}  // namespace

void where_remember(const char* name, const char* text, const Value& block, uint32_t header_values) {
    newest = (newest + 1) % REMEMBERED_TEXTS;
    sources[newest] = SourceText{name, text, header_values};
    source_blocks[newest] = block;
}

void where_report() {
    const Series* target = g.eval_block;
    if (!target || target->kind != KIND_VALUES || newest < 0) return;
    for (int k = 0; k < REMEMBERED_TEXTS; k++) {
        int i = (newest - k + REMEMBERED_TEXTS) % REMEMBERED_TEXTS;
        if (source_blocks[i].type != TYPE_BLOCK) continue;
        std::vector<uint32_t> path;
        std::unordered_set<const Series*> seen;
        if (!find_path(source_blocks[i].series, target, &path, &seen)) continue;
        const char* at = locate(sources[i], path, g.eval_index);
        if (!at) return;
        fflush(stdout);
        report_line(sources[i], at);
        fflush(stderr);
        return;
    }
}
