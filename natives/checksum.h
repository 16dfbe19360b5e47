// Checksums, digests and compression of strings and binaries.
#pragma once

#include "core/value.h"

// The 24-bit CRC that checksum gives by default, of size bytes.
uint32_t checksum_crc24(const uint8_t* data, uint32_t size);

// natives
void n_checksum(Value* result, Value* args, int count);
void n_compress(Value* result, Value* args, int count);
void n_decompress(Value* result, Value* args, int count);
