// Whether the network can be reached, as the advert and configuration code ask before acting.
// Safe from any thread.
#pragma once

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool IsReachable() const = 0;
};
