// The intern table: a hash map from spelling to its permanent symbol.
#include "core/intern.h"

#include <gc/gc.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// Keys view the symbols' own text, which is never freed.
static std::unordered_map<std::string_view, Symbol*>& table() {
    static std::unordered_map<std::string_view, Symbol*> t;
    return t;
}
static uint32_t next_id;
static uint32_t next_fold;
uint8_t* intern_fold_marks;
static uint32_t marks_capacity;

// A new fold id, with room for its mark.
static uint32_t new_fold() {
    if (next_fold == marks_capacity) {
        uint32_t capacity = marks_capacity ? marks_capacity * 2 : 1024;
        // Plain memory: the marks hold no pointers.
        intern_fold_marks = static_cast<uint8_t*>(realloc(intern_fold_marks, capacity));
        if (!intern_fold_marks) abort();
        memset(intern_fold_marks + marks_capacity, 0, capacity - marks_capacity);
        marks_capacity = capacity;
    }
    return next_fold++;
}

static Symbol* store(std::string_view text, uint32_t fold) {
    // Uncollectable: the table is ordinary heap memory the collector does not scan.
    char* copy = static_cast<char*>(GC_MALLOC_ATOMIC_UNCOLLECTABLE(text.size() + 1));
    memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    Symbol* s = static_cast<Symbol*>(GC_MALLOC_UNCOLLECTABLE(sizeof(Symbol)));
    s->text = copy;
    s->length = static_cast<uint32_t>(text.size());
    s->id = next_id++;
    s->fold = fold;
    table().emplace(std::string_view(copy, text.size()), s);
    return s;
}

Symbol* intern_n(const char* text, uint32_t length) {
    std::string_view key(text, length);
    auto it = table().find(key);
    if (it != table().end()) return it->second;
    std::string lower(key);
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    uint32_t fold;
    if (lower == key) {
        fold = new_fold();
    } else {
        fold = intern_n(lower.data(), length)->fold;
    }
    return store(key, fold);
}

Symbol* intern(const char* text) { return intern_n(text, static_cast<uint32_t>(strlen(text))); }

uint32_t intern_fold_count() { return next_fold; }
