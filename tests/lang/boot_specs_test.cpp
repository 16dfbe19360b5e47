// The action and native specs of the boot texts against the native table: a spec is attached
// to the routine of its row, which reads its argument cells by position, so the two argument
// layouts must agree, and every row must have a documented spec.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "core/function.h"
#include "core/memory.h"
#include "core/series.h"
#include "tools/boot_texts.h"
#include "lang/load.h"
#include "lang/native_table.h"

namespace {

Function* parsed(const Value& spec) {
    Function* f = mem_new<Function>();
    function_parse_spec(f, spec);
    return f;
}

Function* parsed_row(int row) {
    Value block = load_text(native_table[row].spec, nullptr);
    return parsed(block);
}

// The argument layout as text: plain arguments with their kinds, then each refinement with
// its arguments, up to `refinements` refinements.
std::string layout(const Function* f, int refinements) {
    static const char* const kinds[] = {"", "'", ":"};
    std::string text;
    for (int i = 0; i < f->arg_count; i++) text += std::string(kinds[f->arg_kinds[i]]) + f->arg_names[i]->text + " ";
    for (int r = 0, k = 0; r < f->ref_count && r < refinements; k += f->ref_arg_counts[r], r++) {
        text += std::string("/") + f->ref_names[r]->text + " ";
        for (int j = 0; j < f->ref_arg_counts[r]; j++) {
            text += std::string(kinds[f->ref_arg_kinds[k + j]]) + f->ref_arg_names[k + j]->text + " ";
        }
    }
    return text;
}

// Every `name: action [...]` or `name: native [...]` of a block, by name, with its spec.
void collect_specs(const Value& block, std::map<std::string, Value>* specs, int* duplicates) {
    Series* s = block.series;
    for (uint32_t i = block.index; i + 2 < s->length; i++) {
        const Value& name = s->cells[i];
        const Value& maker = s->cells[i + 1];
        const Value& spec = s->cells[i + 2];
        if (name.type != TYPE_SET_WORD || maker.type != TYPE_WORD || spec.type != TYPE_BLOCK) continue;
        if (strcmp(maker.word.sym->text, "action") != 0 && strcmp(maker.word.sym->text, "native") != 0) continue;
        if (specs->count(name.word.sym->text)) (*duplicates)++;
        (*specs)[name.word.sym->text] = spec;
    }
}

class BootSpecs : public ::testing::Test {
  protected:
    void SetUp() override { memory_init(); }
};

// The boot block's first two sub-blocks.
std::map<std::string, Value> boot_block_specs(int* duplicates) {
    Value outer = load_text(boot_text("00-boot-block.zv"), nullptr);
    EXPECT_EQ(outer.series->length, 1u);
    Value subs = outer.series->cells[0];
    EXPECT_EQ(subs.type, TYPE_BLOCK);
    EXPECT_EQ(subs.series->length, 8u);
    std::map<std::string, Value> specs;
    for (int i = 0; i < 2; i++) collect_specs(subs.series->cells[i], &specs, duplicates);
    return specs;
}

// Refinements a boot spec may leave off the end of its row: `now` has no /utc there.
int refinements_kept(const char* name, const Function* row) {
    return strcmp(name, "now") == 0 ? row->ref_count - 1 : row->ref_count;
}

void expect_layouts_agree(const std::map<std::string, Value>& specs, const char* where) {
    for (const auto& [name, spec] : specs) {
        int row = native_table_find(name.c_str());
        ASSERT_GE(row, 0) << where << ": " << name << " is not a row of the native table";
        Function* table = parsed_row(row);
        Function* boot = parsed(spec);
        int kept = refinements_kept(name.c_str(), table);
        EXPECT_EQ(boot->ref_count, kept) << where << ": " << name;
        EXPECT_EQ(layout(boot, kept), layout(table, kept)) << where << ": " << name;
    }
}

TEST_F(BootSpecs, EveryRowHasOneSpecInTheBootBlock) {
    int duplicates = 0;
    std::map<std::string, Value> specs = boot_block_specs(&duplicates);
    EXPECT_EQ(duplicates, 0);
    for (int row = 0; row < NATIVE_COUNT; row++) {
        const char* name = native_table[row].name;
        if (strchr(name, '/')) continue;  // random/seed: no set-word can name it
        EXPECT_TRUE(specs.count(name)) << name << " has no spec in the boot block";
    }
}

TEST_F(BootSpecs, BootBlockSpecsKeepTheRowsArgumentLayout) {
    int duplicates = 0;
    expect_layouts_agree(boot_block_specs(&duplicates), "boot block");
}

TEST_F(BootSpecs, ScriptSpecsKeepTheRowsArgumentLayout) {
    for (const char* script : {"40-draw.zv", "50-doru.zv"}) {
        int duplicates = 0;
        std::map<std::string, Value> specs;
        collect_specs(load_text(boot_text(script), nullptr), &specs, &duplicates);
        EXPECT_FALSE(specs.empty()) << script;
        expect_layouts_agree(specs, script);
    }
}

TEST_F(BootSpecs, EverySpecIsDocumented) {
    int duplicates = 0;
    for (const auto& [name, spec] : boot_block_specs(&duplicates)) {
        ASSERT_GT(spec.series->length, spec.index) << name;
        EXPECT_EQ(spec.series->cells[spec.index].type, TYPE_STRING) << name << " has no doc string";
    }
}

}  // namespace
