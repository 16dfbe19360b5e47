// The loops: loop, repeat, while, until, forever, foreach, for, forall, forskip, remove-each.
// Each clears a pending break and stops, stops and lets a pending return travel on, and (all
// but remove-each) runs its body at most the loop limit's number of times.
#pragma once

#include "core/value.h"

// natives
void n_loop(Value* result, Value* args, int count);
void n_repeat(Value* result, Value* args, int count);
void n_while(Value* result, Value* args, int count);
void n_until(Value* result, Value* args, int count);
void n_forever(Value* result, Value* args, int count);
void n_foreach(Value* result, Value* args, int count);
void n_for(Value* result, Value* args, int count);
void n_forall(Value* result, Value* args, int count);
void n_forskip(Value* result, Value* args, int count);
void n_remove_each(Value* result, Value* args, int count);
