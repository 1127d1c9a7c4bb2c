// Test double for analytics: keeps the names of the events logged, in order.
#pragma once
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/NameRecorder.h"

class RecordingAnalytics : public Analytics {
public:
    void LogEvent(const std::string& name) override { recorder_.Add(name); }
    std::vector<std::string> events() const { return recorder_.names(); }

private:
    NameRecorder recorder_;
};
