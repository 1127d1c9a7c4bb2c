// UIEvent: the listener list behind a control's notifications (a button's click, a toggle's or slider's
// change, an input field's end of edit). Listeners run in the order added; adding or removing while the
// event runs affects the next run only.
#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener; an empty function is ignored (id 0).
    int AddListener(Listener fn) {
        if (!fn) return 0;
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->id == id) {
                listeners_.erase(it);
                return;
            }
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t Count() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        const auto copy = listeners_;
        for (const auto& l : copy) l.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};
