// Scripted remote configuration for tests.
#include "engine/services/FakeRemoteConfigClient.h"

#include <utility>

#include "engine/MainThread.h"

// Replays the outcomes a test has set. Completions are posted to the main thread instead of
// running inside the call, and values move from served to active only when Activate follows a
// Fetch whose fetchStatus was Success.
void FakeRemoteConfigClient::CheckDependencies(std::function<void(int status)> done) {
    if (done) MainThread::Post([done = std::move(done), status = dependencyStatus] { done(status); });
}

void FakeRemoteConfigClient::Fetch(std::function<void(TaskState)> done) {
    ++fetchCalls;
    info.lastFetchStatus = fetchStatus;
    info.lastFetchFailureReason = failureReason;
    fetched_ = fetchStatus == FetchStatus::Success;
    if (done) MainThread::Post([done = std::move(done), state = fetchState] { done(state); });
}

bool FakeRemoteConfigClient::Activate() {
    ++activateCalls;
    if (!fetched_) return false;
    active = served;
    // Each successful fetch can be activated once; another Activate returns false until Fetch
    // succeeds again.
    fetched_ = false;
    return true;
}

std::string FakeRemoteConfigClient::GetString(const std::string& key) const {
    auto it = active.find(key);
    return it == active.end() ? std::string() : it->second;
}
