// The fuzzer's bytes read one at a time, for targets that build their cases from choices.
#pragma once

#include <cstddef>
#include <cstdint>

// Zeros once the bytes run out.
struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t take() {
        if (size == 0) return 0;
        size--;
        return *data++;
    }
    bool empty() const { return size == 0; }
};
