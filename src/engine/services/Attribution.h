// The attribution client as the game uses it: a custom event created by name and sent.
#pragma once
#include <string>

class Attribution {
public:
    virtual ~Attribution() = default;
    virtual void SendCustomEvent(const std::string& name) = 0;
};
