// Fuzz target for the text a url client takes from outside: the first byte chooses between the
// url decomposition and the FTP listing parser, the rest is the input. The decomposition must
// keep its fields within their caps and accept only a non-empty host; the listing must give a
// block of file values, each non-empty, without crashing or reading outside the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/memory.h"
#include "core/series.h"
#include "ports/ftp.h"
#include "ports/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (memory_init(), true);
    (void)ready;
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        UrlParts parts;
        bool accepted = url_decompose(input, &parts);
        if (parts.scheme.size() > 15 || parts.user.size() > 255 || parts.pass.size() > 255 ||
            parts.host.size() > 255 || parts.path.size() > 2047)
            abort();
        if (accepted && parts.host.empty()) abort();
    } else {
        Value block = ftp_listing(input);
        if (block.type != TYPE_BLOCK) abort();
        for (uint32_t i = 0; i < block.series->length; i++) {
            const Value& v = block.series->cells[i];
            if (v.type != TYPE_FILE || v.series->length == 0) abort();
        }
    }
    return 0;
}
