// A few worker threads running queued jobs, most urgent first. A thread starts only when a job finds
// none free, up to the pool's size, so a pool never asked holds no thread (in a browser each thread is
// a worker of its own, a few megabytes). Shutdown (also run by the destructor) drops jobs not yet
// started and waits for running ones, which the owner has told to stop.
#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class WorkerPool {
public:
    // Which queued job a free thread takes first; jobs of one priority run in the order posted.
    enum class Priority {
        High,    // the main thread waits for it, or soon will (a picture about to be drawn, a start)
        Normal,  // an answer the player is looking for (the solver's)
        Low,     // made ahead of any need (the music, the shop's tiles); long ones call MakeWay
    };

    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool the game's own work shares: art, scenes read ahead, the solver, the daily puzzle. One
    // thread in a browser, where every thread costs a worker; on the desktop enough that every job
    // finds a thread of its own, as if each had one. Work that waits on the network keeps its own.
    static WorkerPool& Shared();

    // The threads it may start.
    int size() const { return most_; }
    // Queues a job, starting a thread for it when none is free; ignored after Shutdown.
    void Post(std::function<void()> job, Priority priority = Priority::Normal);
    void Shutdown();
    // Called between the steps of a long job: runs here, first, the jobs queued that are more urgent
    // than the one running, so a pool of one thread is never held up by it for longer than a step.
    // Does nothing off a pool's thread (a job run on the main thread, say).
    static void MakeWay();

    template <class T>
    class Task;
    class Lane;

    // Starts making a value on the pool. Task::Get makes it on the asking thread instead when no
    // thread has started it yet, so nobody ever waits for a thread that is not there.
    template <class T>
    Task<T> Start(std::function<T()> make, Priority priority);

private:
    struct Queued {
        std::function<void()> job;
        Priority priority;
    };
    // The most urgent queued job (its queue's front), taken out; false when none is queued.
    bool TakeLocked(Queued& out, Priority above);
    int QueuedLocked() const;
    void Run();
    void RunOne(Queued& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    static constexpr int kPriorities = 3;  // High, Normal, Low
    std::deque<Queued> jobs_[kPriorities];  // by priority
    bool stopping_ = false;
    int most_ = 0;  // threads it may start
    int free_ = 0;  // started threads waiting for a job
    std::vector<std::thread> threads_;
};

// A value made once on a pool, or by the first thread to ask for it before the pool got to it.
template <class T>
class WorkerPool::Task {
public:
    Task() = default;
    bool valid() const { return state_ != nullptr; }
    // Made, so Get would neither wait nor make it.
    bool ready() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->stage == Stage::Made;
    }
    // Whether a pool thread or Get has begun making it.
    bool started() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->stage != Stage::Queued;
    }
    // The value: made here when no thread has started it yet (a busy pool, a pool shut down), waited for
    // when one is making it. Rethrows what making it threw.
    const T& Get() const {
        State& s = *state_;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (s.stage == Stage::Queued) {
            lock.unlock();
            s.Make();
            lock.lock();
        }
        s.made.wait(lock, [&s] { return s.stage == Stage::Made; });
        if (s.error) std::rethrow_exception(s.error);
        return *s.value;
    }
    // Like Get, the value moved out: for the one caller that keeps it.
    T Take() {
        Get();
        return std::move(*state_->value);
    }

private:
    friend class WorkerPool;
    enum class Stage { Queued, Making, Made };
    struct State {
        std::mutex mutex;
        std::condition_variable made;
        Stage stage = Stage::Queued;
        std::function<T()> make;
        std::optional<T> value;
        std::exception_ptr error;
        // Makes the value unless another thread has begun to.
        void Make() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stage != Stage::Queued) return;
                stage = Stage::Making;
            }
            std::optional<T> v;
            std::exception_ptr e;
            try {
                v.emplace(make());
            } catch (...) {
                e = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                value = std::move(v);
                error = e;
                make = nullptr;  // what it held goes with it
                stage = Stage::Made;
            }
            made.notify_all();
        }
    };
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// Jobs run one at a time in the order posted, on a pool's threads, each posted to the pool on its own:
// a lane of many jobs never holds a pool of one thread for more than one of them. Shutdown (also run
// by the destructor) drops jobs not yet started and waits for the running one.
class WorkerPool::Lane {
public:
    Lane(WorkerPool& pool, Priority priority);
    ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    void Post(std::function<void()> job);
    void Shutdown();
    // Whether Shutdown has begun: nothing queued or posted from then on runs.
    bool stopped() const;
    // Like WorkerPool::Start, in this lane's order.
    template <class T>
    Task<T> Start(std::function<T()> make) {
        auto state = std::make_shared<typename Task<T>::State>();
        state->make = std::move(make);
        Post([state] { state->Make(); });
        return Task<T>(state);
    }

private:
    struct State;
    static void Step(const std::shared_ptr<State>& s);
    std::shared_ptr<State> state_;
};

template <class T>
WorkerPool::Task<T> WorkerPool::Start(std::function<T()> make, Priority priority) {
    auto state = std::make_shared<typename Task<T>::State>();
    state->make = std::move(make);
    Post([state] { state->Make(); }, priority);
    return Task<T>(state);
}
