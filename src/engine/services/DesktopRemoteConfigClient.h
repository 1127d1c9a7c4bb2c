// Desktop remote configuration: GET of a JSON object of key -> value from a configured http(s) address
// ($DECANT_REMOTE_CONFIG_URL for the default client; none by default, and then every fetch fails).
// An answer of 429 throttles: no fetch is sent until its Retry-After (or a minute) has passed.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "engine/services/RemoteConfigClient.h"
#include "engine/services/WorkerPool.h"

class DesktopRemoteConfigClient : public RemoteConfigClient {
public:
    struct Settings {
        std::string url;
        long connectTimeoutMs = 10000;
        long timeoutMs = 20000;
        long defaultThrottleSeconds = 60;     // when a 429 comes without Retry-After
        long maxThrottleSeconds = 24 * 3600;  // a longer Retry-After is cut to this
    };

    DesktopRemoteConfigClient();
    explicit DesktopRemoteConfigClient(Settings settings);
    // Aborts a fetch in flight; its continuation is then never run.
    ~DesktopRemoteConfigClient() override;

    void CheckDependencies(std::function<void(int status)> done) override;
    void Fetch(std::function<void(TaskState)> done) override;
    FetchInfo Info() const override;
    bool Activate() override;
    std::string GetString(const std::string& key) const override;

private:
    void RunFetch(std::function<void(TaskState)> done);

    const Settings settings_;
    mutable std::mutex mutex_;
    FetchInfo info_;
    std::optional<std::map<std::string, std::string>> fetched_;  // waiting for Activate
    std::map<std::string, std::string> active_;
    std::atomic<bool> abort_{false};
    WorkerPool worker_{1};  // last member: stopped first
};
