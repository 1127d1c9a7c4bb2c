// A thread-safe list of names in the order they arrived; the recording test doubles keep theirs in one.
#pragma once
#include <mutex>
#include <string>
#include <vector>

class NameRecorder {
public:
    void Add(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(name);
    }
    std::vector<std::string> names() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};
