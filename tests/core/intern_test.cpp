// Interning identity and case folding, and the context lookup built on it.
#include "core/intern.h"

#include <gtest/gtest.h>

#include <string>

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

// A context that grows large gets an index on the way: every name must still find its newest
// slot, across the point the index is made, for names repeated on either side of it, and after
// the context is cut back below that point.
TEST(Context, LargeContextFindsNewestSlotBeforeAndAfterCutting) {
    memory_init();
    Context* c = ctx_new(nullptr, 1);
    const int n = 3000;
    for (int i = 0; i < n; i++) ctx_append(c, intern(("field-" + std::to_string(i)).c_str()), make_integer(i));
    ctx_append(c, intern("FIELD-7"), make_integer(-7));  // a newer slot of an early name
    ASSERT_NE(c->index, nullptr);
    EXPECT_EQ(ctx_find(c, intern("field-7")), n);
    for (int i : {0, 1, 510, 511, 512, 2999}) {
        int32_t slot = ctx_find(c, intern(("Field-" + std::to_string(i)).c_str()));
        ASSERT_EQ(slot, i == 7 ? n : i);
        EXPECT_EQ(c->values[slot].integer, i);
    }
    EXPECT_EQ(ctx_find(c, intern("field-3000")), -1);
    ctx_truncate(c, 600);
    EXPECT_EQ(ctx_find(c, intern("field-7")), 7);
    EXPECT_EQ(ctx_find(c, intern("field-599")), 599);
    EXPECT_EQ(ctx_find(c, intern("field-600")), -1);
    EXPECT_EQ(ctx_find(c, intern("field-2999")), -1);
    ctx_append(c, intern("field-2999"), make_integer(0));
    EXPECT_EQ(ctx_find(c, intern("field-2999")), 600);
}

// The remembered lookup must follow every layout change: a slot added in front of the one it
// found, that slot cut off again, the context growing (its values move), and a lookup from
// another start.
TEST(Context, CachedResolveFollowsLayoutChanges) {
    memory_init();
    Context* outer = ctx_new(nullptr, 1);
    Context* inner = ctx_new(outer, 1);
    Symbol* x = intern("cached-x");
    ctx_append(outer, x, make_integer(1));
    EXPECT_EQ(ctx_resolve_cached(inner, x), &outer->values[0]);
    EXPECT_EQ(ctx_resolve_cached(inner, x), &outer->values[0]);

    ctx_append(inner, intern("CACHED-X"), make_integer(2));  // another spelling shadows it
    EXPECT_EQ(ctx_resolve_cached(inner, x)->integer, 2);
    for (int i = 0; i < 40; i++) ctx_append(inner, intern("filler"), make_none());  // moves values
    EXPECT_EQ(ctx_resolve_cached(inner, x), &inner->values[0]);

    ctx_truncate(inner, 0);
    EXPECT_EQ(ctx_resolve_cached(inner, x), &outer->values[0]);
    EXPECT_EQ(ctx_resolve_cached(outer, x), &outer->values[0]);
    EXPECT_EQ(ctx_resolve_cached(ctx_new(nullptr), x), nullptr);
    EXPECT_EQ(ctx_resolve_cached(inner, x), &outer->values[0]);

    // A forgotten lookup leaves nothing to find from no context at all.
    ctx_new(nullptr);
    EXPECT_EQ(ctx_resolve_cached(nullptr, x), nullptr);
}
