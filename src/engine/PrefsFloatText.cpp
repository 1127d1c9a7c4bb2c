// std::to_chars gives the shortest round-trip text; the browser toolchain's library has none for floats.
#include "engine/PrefsFloatText.h"

#include <charconv>
#include <cstdio>
#include <system_error>

std::string PrefsFloatText::Of(double value) {
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
#else
    // The browser toolchain's library has no float to_chars; nine digits still read back exactly.
    const int n = std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(value)));
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::to_string(value);
#endif
}
