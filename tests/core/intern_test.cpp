// Interning identity and case folding, and the context lookup built on it.
#include "core/intern.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/memory.h"

TEST(Intern, SameTextSameSymbolOtherCaseOtherSymbol) {
    memory_init();
    Symbol* a = intern("Foo-Bar");
    EXPECT_EQ(a, intern("Foo-Bar"));
    Symbol* b = intern("foo-bar");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->fold, b->fold);
    EXPECT_STREQ(a->text, "Foo-Bar");
}

TEST(Context, NewestSlotWinsAndCaseIsIgnored) {
    memory_init();
    for (bool indexed : {false, true}) {
        Context* c = ctx_new(nullptr, 1);
        if (indexed) ctx_make_indexed(c);
        ctx_append(c, intern("Alpha"), make_integer(1));
        ctx_append(c, intern("beta"), make_integer(2));
        ctx_append(c, intern("ALPHA"), make_integer(3));
        EXPECT_EQ(ctx_find(c, intern("alpha")), 2);
        ctx_put(c, intern("alpha"), make_integer(4));
        EXPECT_EQ(c->values[2].integer, 4);
        EXPECT_EQ(c->values[0].integer, 1);
        EXPECT_STREQ(c->names[0]->text, "Alpha");  // the slot keeps the first spelling
        EXPECT_EQ(ctx_find(c, intern("gamma")), -1);
    }
}

TEST(Context, ResolveWalksParentsAndTruncateForgets) {
    memory_init();
    Context* outer = ctx_new(nullptr);
    Context* inner = ctx_new(outer);
    ctx_append(outer, intern("x"), make_integer(1));
    Context* found = nullptr;
    Value* slot = ctx_resolve(inner, intern("X"), &found);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(found, outer);
    ctx_append(inner, intern("y"), make_integer(2));
    ctx_truncate(inner, 0);
    EXPECT_EQ(ctx_resolve(inner, intern("y")), nullptr);
}
