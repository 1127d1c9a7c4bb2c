// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//   Routine Blink() { while (true) { co_await Wait(0.5f); ... } }
//   StartCoroutine(Blink());
// A routine runs synchronously up to its first wait. Stopping one destroys its frame without resuming it.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
namespace routine_std = std;
#else
// The browser toolchain's library still keeps coroutines under std::experimental.
#include <experimental/coroutine>
namespace routine_std = std::experimental;
#endif
#include <exception>
#include <functional>
#include <utility>

enum class WaitKind { None, NextFrame, Scaled, Realtime, Until };

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double remaining = 0;
        int frameSuspended = 0;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(routine_std::coroutine_handle<promise_type>::from_promise(*this));
        }
        routine_std::suspend_always initial_suspend() noexcept { return {}; }
        routine_std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = routine_std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Awaitables. Each records what the routine waits for; the frame loop decides when to resume.
struct RoutineWait {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resume in the next frame's routine step.
inline RoutineWait NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
// Resume once `seconds` of game (scaled) time have passed.
inline RoutineWait Wait(float seconds) {
    return {WaitKind::Scaled, seconds, {}};
}
// Resume once `seconds` of real (unscaled) time have passed.
inline RoutineWait WaitRealtime(float seconds) {
    return {WaitKind::Realtime, seconds, {}};
}
// Resume in the first frame in which `predicate` holds.
inline RoutineWait WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}
