// UTF-8 helpers shared by text layout and text entry.
#pragma once
#include <cstddef>

namespace utf8 {
// Byte length of the sequence that starts with `lead` (1 for a stray continuation byte).
inline size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}
}  // namespace utf8
