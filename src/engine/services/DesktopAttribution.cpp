// Desktop attribution client.
#include "engine/services/DesktopAttribution.h"

#include <cstdlib>
#include <utility>

#include "engine/Platform.h"

namespace {
// Passes custom events to an EventLog of its own, with a file and an upload address separate from
// those of analytics.
EventLog::Settings DefaultSettings() {
    EventLog::Settings s;
    s.filePath = Platform::DataPath() + "/" + DesktopAttribution::kFileName;
    if (const char* url = std::getenv("DECANT_ATTRIBUTION_URL")) s.uploadUrl = url;
#ifdef __EMSCRIPTEN__
    s.writeOnAppend = true;  // the browser's data folder is in memory
#endif
    return s;
}
}  // namespace

DesktopAttribution::DesktopAttribution() : DesktopAttribution(DefaultSettings()) {}

DesktopAttribution::DesktopAttribution(EventLog::Settings settings) : log_(std::move(settings)) {}

void DesktopAttribution::SendCustomEvent(const std::string& name) {
    // The second argument becomes a "kind" member of the JSON line, which Append leaves out when
    // empty.
    log_.Append(name, "custom");
}
