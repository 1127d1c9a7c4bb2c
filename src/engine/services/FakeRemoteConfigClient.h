// Test double for remote configuration: serves the values and outcome a test sets, with continuations
// on the main thread like the real client, and counts fetches and activations.
#pragma once
#include <map>

#include "engine/services/RemoteConfigClient.h"

class FakeRemoteConfigClient : public RemoteConfigClient {
public:
    void CheckDependencies(std::function<void(int status)> done) override;
    void Fetch(std::function<void(TaskState)> done) override;
    FetchInfo Info() const override { return info; }
    bool Activate() override;
    std::string GetString(const std::string& key) const override;

    // What the next fetch delivers.
    int dependencyStatus = 0;
    TaskState fetchState = TaskState::Completed;
    FetchStatus fetchStatus = FetchStatus::Success;
    FailureReason failureReason = FailureReason::Error;
    std::map<std::string, std::string> served;

    FetchInfo info;
    std::map<std::string, std::string> active;
    int fetchCalls = 0;
    int activateCalls = 0;

private:
    bool fetched_ = false;
};
