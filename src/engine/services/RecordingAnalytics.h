// Test double for analytics: keeps the names of the events logged, in order.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

class RecordingAnalytics : public Analytics {
public:
    void LogEvent(const std::string& name) override {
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
