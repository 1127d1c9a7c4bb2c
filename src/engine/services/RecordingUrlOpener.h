// Test double for the address opener: applies the same rule and keeps what it was asked to open.
#pragma once
#include <string>
#include <vector>

#include "engine/services/UrlOpener.h"

class RecordingUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override {
        const bool allowed = IsAllowed(url);
        (allowed ? opened : refused).push_back(url);
        return allowed;
    }

    std::vector<std::string> opened;
    std::vector<std::string> refused;
};
