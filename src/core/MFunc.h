// MFunc: the game's parameterless multicast notification. Subscribers add and remove themselves by
// token; owners raise it only when somebody has subscribed.
#pragma once
#include <functional>
#include <vector>

class MFunc {
public:
    using Token = int;
    Token Add(std::function<void()> fn) {
        listeners_.push_back({next_, std::move(fn)});
        return next_++;
    }
    void Remove(Token token) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->token == token) {
                listeners_.erase(it);
                return;
            }
    }
    bool HasSubscribers() const { return !listeners_.empty(); }
    size_t Count() const { return listeners_.size(); }
    // Calls every subscriber, in the order they subscribed, over a copy (a subscriber may unsubscribe).
    void Invoke() const {
        auto copy = listeners_;
        for (auto& l : copy) l.fn();
    }
    void Clear() { listeners_.clear(); }

private:
    struct Listener {
        Token token;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    Token next_ = 1;
};
