// Data the image decoder is known to mishandle, recognised before it is handed over: such data
// counts as undecodable (the header size fall-back still applies).
#pragma once

#include <cstddef>
#include <cstdint>

// False when the decoder must not see these bytes.
bool image_screen_passes(const uint8_t* bytes, size_t n);
