// The fuzzer's bytes read one at a time, zeros once they run out: the fuzz targets that build
// their input from choices take their choices from it.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReader {
    const uint8_t* data;
    size_t size;
    uint8_t take() {
        if (size == 0) return 0;
        size--;
        return *data++;
    }
    bool empty() const { return size == 0; }
};
