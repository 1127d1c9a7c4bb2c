// Test double for attribution: keeps the names of the custom events sent, in order.
#pragma once
#include <string>
#include <vector>

#include "engine/services/Attribution.h"
#include "engine/services/NameRecorder.h"

class RecordingAttribution : public Attribution {
public:
    void SendCustomEvent(const std::string& name) override { recorder_.Add(name); }
    std::vector<std::string> events() const { return recorder_.names(); }

private:
    NameRecorder recorder_;
};
