// Notifications and callback events.
#include <gtest/gtest.h>

#include <vector>

#include "core/CallbackEvent.h"
#include "core/MFunc.h"

// Exercises the two kinds of callback list by letting subscribers append numbers or raise a
// counter, so both the order and the number of calls can be checked.
TEST(MFunc, RaisesSubscribersInOrderAndForgetsRemovedOnes) {
    MFunc f;
    EXPECT_FALSE(f.HasSubscribers());
    std::vector<int> calls;
    auto a = f.Add([&] { calls.push_back(1); });
    f.Add([&] { calls.push_back(2); });
    f.Invoke();
    f.Remove(a);
    f.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(MFunc, ASubscriberMayUnsubscribeWhileRaised) {
    MFunc f;
    int n = 0;
    // Declared before Add because the lambda captures it by reference and reads the token only
    // when raised.
    MFunc::Token self = 0;
    self = f.Add([&] {
        ++n;
        f.Remove(self);
    });
    f.Invoke();
    f.Invoke();
    EXPECT_EQ(n, 1);
}

TEST(CallbackEvent, InvokesActionsInOrderAndAcceptsNone) {
    std::vector<int> calls;
    CallbackEvent e([&] { calls.push_back(1); });
    e.AddListener([&] { calls.push_back(2); });
    e.AddListener(nullptr);
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    InvokeIfAny(nullptr);
    InvokeIfAny(&e);
    // Two entries from Invoke and two from InvokeIfAny(&e); the null call adds none.
    EXPECT_EQ(calls.size(), 4u);
}
