// Fuzz target for the boot image loader: arbitrary bytes are read as a boot image and its text
// "t.zv" is loaded and molded. The image is our build's own, but the loader promises to report
// a corrupt one: nothing may crash, hang or read outside the bytes. A seed corpus is quickly
// made from the layout in lang/boot_image.h (tests/lang/boot_image_test.cpp builds such images).
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/error.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot_image.h"
#include "lang/mold.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (memory_init(), g.trap_depth = 1, true);
    (void)ready;
    // A heap copy of exactly the input, so a read past its end is a sanitizer report.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (size) memcpy(bytes.get(), data, size);
    BootImageReader reader;
    if (!boot_image_open(&reader, {bytes.get(), static_cast<uint32_t>(size)})) return 0;
    Value block;
    if (boot_image_load(&reader, "t.zv", &block)) {
        try {
            mold_text(block, true);
        } catch (const Unwind&) {
            // Mold may raise (its nesting limit); that is an answer, not a fault.
        }
    }
    boot_image_close(&reader);
    return 0;
}
