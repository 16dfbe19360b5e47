// WALK_STEP marks the steps of the evaluator's walk: written out where they are used in an
// optimised build. An unoptimised build (the sanitizer build) keeps them calls, because there
// every copy written out keeps stack slots of its own, and a walk that held them all would take
// so much stack a call that deep recursion would not fit the sanitizer build's stack.
// The invariants at the top of lang/eval.cpp hold in every walk header.
#pragma once

#ifdef __OPTIMIZE__
#define WALK_STEP [[gnu::always_inline]] inline
#else
#define WALK_STEP inline
#endif
