// The remote-configuration client as the services root uses it: dependency check, fetch, fetch
// information, activation and values by key. Continuations always run on the main thread (MainThread).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class RemoteConfigClient {
public:
    enum class FetchStatus { Success = 0, Failure = 1, Pending = 2, NoFetchYet = 3 };
    enum class FailureReason { Invalid = 0, Throttled = 1, Error = 2 };
    // How the asynchronous fetch itself ended.
    enum class TaskState { Completed, Faulted, Canceled };

    struct FetchInfo {
        FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
        FailureReason lastFetchFailureReason = FailureReason::Invalid;
        int64_t throttledEndTime = 0;  // unix seconds: no fetch is sent before then
        int64_t fetchTime = 0;         // unix seconds of the last successful fetch, 0 before one
    };

    virtual ~RemoteConfigClient() = default;

    // Reports 0 when the client can run.
    virtual void CheckDependencies(std::function<void(int status)> done) = 0;
    // Asks the service for fresh values (no caching) and reports how the fetch ended.
    virtual void Fetch(std::function<void(TaskState)> done) = 0;
    virtual FetchInfo Info() const = 0;
    // Makes the last fetched values the ones read. False when there was nothing new to activate.
    virtual bool Activate() = 0;
    // The active value of `key` as text, empty when absent.
    virtual std::string GetString(const std::string& key) const = 0;
};
