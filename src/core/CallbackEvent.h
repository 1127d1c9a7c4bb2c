// CallbackEvent: a list of parameterless actions wired at design time or built in code, invoked
// together in the order added. Used as hooks (openEvt, finishLoadEvt) and as advert continuations.
#pragma once
#include <functional>
#include <vector>

class CallbackEvent {
public:
    CallbackEvent() = default;
    CallbackEvent(std::function<void()> fn) {
        AddListener(std::move(fn));
    }  // NOLINT: one action reads naturally
    void AddListener(std::function<void()> fn) {
        if (fn) actions_.push_back(std::move(fn));
    }
    void RemoveAllListeners() { actions_.clear(); }
    size_t Count() const { return actions_.size(); }
    void Invoke() const {
        auto copy = actions_;
        for (auto& a : copy) a();
    }

private:
    std::vector<std::function<void()>> actions_;
};

// Operations that take an optional event accept none as a null pointer.
inline void InvokeIfAny(const CallbackEvent* evt) {
    if (evt) evt->Invoke();
}
