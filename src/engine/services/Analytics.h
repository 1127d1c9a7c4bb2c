// The analytics client as the game uses it: events by name, with no parameters.
#pragma once
#include <string>

class Analytics {
public:
    // The client's predefined app-open event.
    static constexpr const char* kAppOpenEvent = "app_open";

    virtual ~Analytics() = default;
    virtual void LogEvent(const std::string& name) = 0;
    void LogAppOpen() { LogEvent(kAppOpenEvent); }
};
