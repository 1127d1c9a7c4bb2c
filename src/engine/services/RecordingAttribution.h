// Test double for attribution: keeps the names of the custom events sent, in order.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/Attribution.h"

class RecordingAttribution : public Attribution {
public:
    void SendCustomEvent(const std::string& name) override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(name);
    }
    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};
