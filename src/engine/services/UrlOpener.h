// Opens an address with the device's default handler (browser, store). Only http, https and market
// addresses are ever passed on; anything else is refused. Main thread only.
#pragma once
#include <string>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed to the system.
    virtual bool Open(const std::string& url) = 0;

    // The rule every opener applies: scheme http, https or market (any case), a non-empty rest,
    // no spaces or control characters.
    static bool IsAllowed(const std::string& url);
};
