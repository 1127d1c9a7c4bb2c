// Desktop analytics: "analytics.jsonl" in the data folder, uploaded in batches when an address is set
// ($DECANT_ANALYTICS_URL for the default client; none by default).
#pragma once
#include "engine/services/Analytics.h"
#include "engine/services/EventLog.h"

class DesktopAnalytics : public Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // Writes into the data folder; uploads to $DECANT_ANALYTICS_URL when set.
    DesktopAnalytics();
    explicit DesktopAnalytics(EventLog::Settings settings);

    void LogEvent(const std::string& name) override;
    const EventLog& log() const { return log_; }

private:
    EventLog log_;
};
