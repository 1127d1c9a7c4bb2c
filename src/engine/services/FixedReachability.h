// Test double for reachability: answers what the test set.
#pragma once
#include <atomic>

#include "engine/services/Reachability.h"

class FixedReachability : public Reachability {
public:
    explicit FixedReachability(bool reachable) : reachable_(reachable) {}
    bool IsReachable() const override { return reachable_.load(); }
    void Set(bool reachable) { reachable_.store(reachable); }

private:
    std::atomic<bool> reachable_;
};
