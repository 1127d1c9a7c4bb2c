// Desktop remote configuration over libcurl. The answer is a JSON object; string values are kept as
// they are and any other value as its JSON text, so a nested record can be read back and parsed.
#include "engine/services/DesktopRemoteConfigClient.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/BoundedJson.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/services/Http.h"
#include "engine/services/Url.h"

namespace {
// Fetches a set of key-value pairs in the background and puts it to use in two steps. Fetch marks
// the state pending and posts RunFetch to the single worker, which parks a good answer in
// fetched_; Activate then moves it into active_, where GetString looks. One mutex guards both maps
// and the fetch info, and completion callbacks are posted to the main thread.
DesktopRemoteConfigClient::Settings DefaultSettings() {
    DesktopRemoteConfigClient::Settings s;
    if (const char* url = std::getenv("DECANT_REMOTE_CONFIG_URL")) s.url = url;
    return s;
}
}  // namespace

DesktopRemoteConfigClient::DesktopRemoteConfigClient() : DesktopRemoteConfigClient(DefaultSettings()) {}

DesktopRemoteConfigClient::DesktopRemoteConfigClient(Settings settings) : settings_(std::move(settings)) {}

DesktopRemoteConfigClient::~DesktopRemoteConfigClient() {
    // Set before Shutdown, so a transfer in progress is cancelled and RunFetch returns without
    // posting its callback.
    abort_ = true;
    worker_.Shutdown();
}

// Reports status 0 without checking anything, but through the main thread queue, so the callback
// does not run inside this call.
void DesktopRemoteConfigClient::CheckDependencies(std::function<void(int status)> done) {
    if (done) MainThread::Post([done = std::move(done)] { done(0); });
}

void DesktopRemoteConfigClient::Fetch(std::function<void(TaskState)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        info_.lastFetchStatus = FetchStatus::Pending;
    }
    // With no address there is nothing to wait for: answered without a thread of its own (still on a
    // later turn of the main thread, as every answer is).
    if (settings_.url.empty()) {
        RunFetch(std::move(done));
        return;
    }
    worker_.Post([this, done = std::move(done)]() mutable { RunFetch(std::move(done)); });
}

void DesktopRemoteConfigClient::RunFetch(std::function<void(TaskState)> done) {
    TaskState state = TaskState::Faulted;
    std::optional<std::map<std::string, std::string>> values;
    std::string problem;
    int64_t throttledUntil = 0;
    const auto now = static_cast<int64_t>(std::time(nullptr));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (info_.throttledEndTime > now) throttledUntil = info_.throttledEndTime;
    }
    if (throttledUntil > 0) {
        problem = "throttled by the service";  // not asked again before the end of the throttle
    } else if (settings_.url.empty()) {
        problem = "no remote configuration address is set";
    } else {
        Http::Request request;
        request.url = settings_.url;
        request.connectTimeoutMs = settings_.connectTimeoutMs;
        request.timeoutMs = settings_.timeoutMs;
        request.maxBytes = size_t(4) << 20;
        request.cancel = &abort_;
        const Http::Response response = Http::Perform(request);
        if (abort_) return;  // shutting down: nobody is waiting any more
        if (response.status == 429) {
            // The server's wait is outside input: a day at most, so the sum below always fits.
            const long wait = std::clamp(response.retryAfterSeconds > 0 ? response.retryAfterSeconds
                                                                        : settings_.defaultThrottleSeconds,
                                         1L, settings_.maxThrottleSeconds);
            throttledUntil = now + wait;
            problem = "throttled by the service for " + std::to_string(wait) + " s";
        } else if (!response.ok) {
            problem = response.error;
        } else {
            std::set<std::string> tooDeep;
            const auto json = BoundedJson::ParseMembers(response.body, tooDeep);
            if (!json.is_object()) {
                problem = "the answer is not a JSON object";
            } else {
                // A member nested beyond reason is left out (reading it then finds nothing, and the game
                // goes on with its packaged record); the rest of the answer stands.
                for (const auto& name : tooDeep)
                    Log::Warning("Remote configuration: \"" + name.substr(0, 64) + "\" nests deeper than " +
                                 std::to_string(BoundedJson::kMaxDepth) + " levels and is left out.");
                values.emplace();
                for (const auto& [key, value] : json.items())
                    (*values)[key] = value.is_string() ? value.get<std::string>()
                                                       : value.dump(-1, ' ', false,
                                                                    nlohmann::json::error_handler_t::replace);
                state = TaskState::Completed;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (values) {
            info_.lastFetchStatus = FetchStatus::Success;
            info_.fetchTime = static_cast<int64_t>(std::time(nullptr));
            fetched_ = std::move(values);
        } else {
            info_.lastFetchStatus = FetchStatus::Failure;
            info_.lastFetchFailureReason =
                throttledUntil > 0 ? FailureReason::Throttled : FailureReason::Error;
            if (throttledUntil > 0) info_.throttledEndTime = throttledUntil;
        }
    }
    if (!problem.empty())
        Log::Info("Remote configuration fetch from " + Url::ForLog(settings_.url) + " failed: " + problem);
    if (done) MainThread::Post([done = std::move(done), state] { done(state); });
}

RemoteConfigClient::FetchInfo DesktopRemoteConfigClient::Info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

// Returns true once for each parked answer. The active map is replaced, not merged, so keys absent
// from the new answer are gone.
bool DesktopRemoteConfigClient::Activate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fetched_) return false;
    active_ = std::move(*fetched_);
    // Moving the map out leaves the optional engaged, so without the reset a second call would
    // activate the moved-from map.
    fetched_.reset();
    return true;
}

// Returns a copy, since Activate may replace the map after the lock is released. An unknown key
// and an empty value look the same.
std::string DesktopRemoteConfigClient::GetString(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = active_.find(key);
    return it == active_.end() ? std::string() : it->second;
}
