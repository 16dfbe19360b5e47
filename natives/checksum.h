// Checksums, digests and compression of strings and binaries.
#pragma once

#include "core/value.h"

// natives
void n_checksum(Value* result, Value* args, int count);
void n_compress(Value* result, Value* args, int count);
void n_decompress(Value* result, Value* args, int count);
