// Desktop analytics client.
#include "engine/services/DesktopAnalytics.h"

#include <cstdlib>
#include <utility>

#include "engine/Platform.h"

namespace {
// Writes each named event as a line in an EventLog, whose default file sits in the data folder and
// whose upload address comes from the environment.
EventLog::Settings DefaultSettings() {
    EventLog::Settings s;
    s.filePath = Platform::DataPath() + "/" + DesktopAnalytics::kFileName;
    if (const char* url = std::getenv("DECANT_ANALYTICS_URL")) s.uploadUrl = url;
#ifdef __EMSCRIPTEN__
    // No writer thread starts in this mode; Append writes the line before it returns.
    s.writeOnAppend = true;  // the browser's data folder is in memory
#endif
    return s;
}
}  // namespace

DesktopAnalytics::DesktopAnalytics() : DesktopAnalytics(DefaultSettings()) {}

DesktopAnalytics::DesktopAnalytics(EventLog::Settings settings) : log_(std::move(settings)) {}

void DesktopAnalytics::LogEvent(const std::string& name) {
    log_.Append(name);
}
