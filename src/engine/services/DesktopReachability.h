// Desktop reachability: reachable unless $DECANT_OFFLINE is set (to anything but "" or "0") or the
// setting says offline. The desktop does not probe the network.
#pragma once
#include <atomic>

#include "engine/services/Reachability.h"

class DesktopReachability : public Reachability {
public:
    DesktopReachability();
    bool IsReachable() const override { return !offline_.load(std::memory_order_relaxed); }
    void SetOffline(bool offline) { offline_.store(offline, std::memory_order_relaxed); }

private:
    std::atomic<bool> offline_{false};
};
