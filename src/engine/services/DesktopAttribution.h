// Desktop attribution: "attribution.jsonl" in the data folder, uploaded in batches when an address is
// set ($DECANT_ATTRIBUTION_URL for the default client; none by default).
#pragma once
#include "engine/services/Attribution.h"
#include "engine/services/EventLog.h"

class DesktopAttribution : public Attribution {
public:
    static constexpr const char* kFileName = "attribution.jsonl";

    DesktopAttribution();
    explicit DesktopAttribution(EventLog::Settings settings);

    void SendCustomEvent(const std::string& name) override;
    const EventLog& log() const { return log_; }

private:
    EventLog log_;
};
