// Platform services and the main-thread queue: threads handing work to the main thread, the address
// rule, event files and uploads, configuration fetches and downloads against a loopback server.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/LoadableModule.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/services/DesktopAnalytics.h"
#include "engine/services/DesktopAttribution.h"
#include "engine/services/DesktopDownloader.h"
#include "engine/services/DesktopReachability.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "engine/services/DesktopUrlOpener.h"
#include "engine/services/DesktopVibrator.h"
#include "engine/services/Http.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingVibrator.h"
#include "engine/services/Services.h"
#include "engine/services/Url.h"
#include "engine/services/WorkerPool.h"
#include "harness/BusyPool.h"
#include "harness/LoopbackServer.h"
#include "harness/TestFiles.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Upper bound for anything a worker does against the loopback server; only reached when broken.
constexpr auto kPatience = 20s;

// Drains the main-thread queue until `done` holds; false if it never does.
bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (MainThread::WaitForWork(100ms)) MainThread::Drain();
    }
    return true;
}

fs::path MakeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "decant-svc-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

int CountLogged(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : Log::Captured()) n += line.find(fragment) != std::string::npos;
    return n;
}

std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// ---- Main-thread queue ----

TEST(MainThread, TasksFromManyThreadsRunOnceEachInPostingOrderPerThread) {
    MainThread::Clear();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);  // touched only by the main thread
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::vector<std::thread> posters;
    posters.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                MainThread::Post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    seen[t].push_back(i);
                });
        });
    }
    size_t ran = 0;
    // Drain while the posters are still busy, as the frame loop would.
    while (ran < size_t(kThreads) * kPerThread) {
        if (MainThread::WaitForWork(1s))
            ran += MainThread::Drain();
        else
            break;
    }
    for (auto& p : posters) p.join();
    ran += MainThread::Drain();
    EXPECT_EQ(ran, size_t(kThreads) * kPerThread);
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST(MainThread, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    MainThread::Clear();
    std::vector<std::string> order;
    MainThread::Post([&] {
        order.push_back("first");
        MainThread::Post([&] { order.push_back("posted by first"); });
    });
    MainThread::Post([&] { order.push_back("second"); });
    EXPECT_EQ(MainThread::Drain(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(MainThread::Drain(), 1u);
    EXPECT_EQ(order.back(), "posted by first");
    EXPECT_EQ(MainThread::Drain(), 0u);
}

TEST(MainThread, AFailingTaskIsLoggedAndTheRestStillRun) {
    MainThread::Clear();
    bool after = false;
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { after = true; });
    Log::StartCapture();
    EXPECT_EQ(MainThread::Drain(), 2u);
    Log::StopCapture();
    EXPECT_TRUE(after);
    EXPECT_TRUE(Log::Contains("boom"));
}

// ---- Worker pools ----

// The threads of this process, as the system counts them.
long ThreadsNow() {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
}

TEST(WorkerPool, AThreadStartsOnlyForAJobThatFindsNoneFreeAndNeverBeyondItsSize) {
    // A thread started and joined first: a sanitizer's runtime starts a thread of its own beside the
    // process's first one, which is not the pool's.
    std::thread([] {}).join();
    const long before = ThreadsNow();
    WorkerPool pool(3);
    EXPECT_EQ(ThreadsNow(), before) << "a pool never asked holds no thread";

    // Each job waits until all three run at once: the pool must start a thread for each.
    std::mutex m;
    std::condition_variable cv;
    int running = 0, finished = 0;
    bool release = false;
    auto job = [&] {
        std::unique_lock<std::mutex> lock(m);
        ++running;
        cv.notify_all();
        cv.wait_for(lock, kPatience, [&] { return release || running == 3; });
        ++finished;
        cv.notify_all();
    };
    pool.Post(job);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return running == 1; }));
    }
    EXPECT_EQ(ThreadsNow(), before + 1) << "one job, one thread";
    pool.Post(job);
    pool.Post(job);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return finished == 3; }));
        EXPECT_EQ(running, 3) << "three jobs waiting for each other must run side by side";
        release = true;
    }
    for (int i = 0; i < 6; ++i) pool.Post(job);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return finished == 9; }));
    }
    EXPECT_EQ(ThreadsNow(), before + 3) << "never more threads than the pool's size";
    pool.Shutdown();
    EXPECT_EQ(ThreadsNow(), before) << "shut down, every thread is joined";
}

// Waits until the pool has run what was queued before this at the lowest priority (so, everything).
void Drain(WorkerPool& pool) {
    std::promise<void> done;
    pool.Post([&done] { done.set_value(); }, WorkerPool::Priority::Low);
    done.get_future().wait();
}
void Drain(WorkerPool::Lane& lane) {
    std::promise<void> done;
    lane.Post([&done] { done.set_value(); });
    done.get_future().wait();
}

// The order jobs ran in, from any thread.
struct RunOrder {
    std::function<void()> Job(char c) {
        return [this, c] { Note(std::string(1, c)); };
    }
    void Note(const std::string& what) {
        std::lock_guard<std::mutex> lock(m);
        ran += what;
    }
    std::string Ran() {
        std::lock_guard<std::mutex> lock(m);
        return ran;
    }
    std::mutex m;
    std::string ran;
};

// A pool of one thread, as in a browser: each case queues its jobs while the thread is held, then
// lets it go and reads the order they ran in.
TEST(WorkerPool, OneThreadTakesTheMostUrgentFirstAndEachPriorityInTheOrderPosted) {
    using P = WorkerPool::Priority;
    WorkerPool pool(1);
    RunOrder order;
    {
        BusyPool busy(pool, 1);
        pool.Post(order.Job('a'), P::Low);
        pool.Post(order.Job('b'), P::Normal);
        pool.Post(order.Job('c'), P::High);
        pool.Post(order.Job('d'), P::Low);
        pool.Post(order.Job('e'), P::High);
        pool.Post(order.Job('f'), P::Normal);
    }
    Drain(pool);
    EXPECT_EQ(order.Ran(), "cebfad");
}

// A long job of low priority steps aside between its steps for what is more urgent, on its own
// thread; never for what is as unhurried as itself; and MakeWay off a pool's thread does nothing.
TEST(WorkerPool, ALongJobMakesWayBetweenItsStepsOnlyForMoreUrgentWork) {
    using P = WorkerPool::Priority;
    WorkerPool pool(1);
    RunOrder order;
    auto note = [&order](const std::string& what) { order.Note(what); };
    std::thread::id longThread, urgentThread;
    auto steps = pool.Start<bool>(
        [&] {
            longThread = std::this_thread::get_id();
            for (int step = 0; step < 3; ++step) {
                note(std::to_string(step));
                if (step == 0) {
                    pool.Post([&] { note("L"); }, P::Low);
                    pool.Post(
                        [&] {
                            urgentThread = std::this_thread::get_id();
                            note("N");
                        },
                        P::Normal);
                    pool.Post([&] { note("H"); }, P::High);
                }
                WorkerPool::MakeWay();
            }
            return true;
        },
        P::Low);
    while (!steps.started()) std::this_thread::yield();  // on the pool's thread, not made here
    steps.Get();
    Drain(pool);            // behind "L"
    WorkerPool::MakeWay();  // the test's own thread: nothing to run here
    EXPECT_EQ(order.Ran(), "0HN12L") << "the urgent jobs ran within the long one, the other unhurried one after";
    EXPECT_EQ(urgentThread, longThread);
}

// A value asked for before any thread has started making it is made by the asker, never waited for:
// a busy pool, a pool shut down. One being made is waited for; either way it is made once, and what
// making it threw is thrown to the asker.
TEST(WorkerPool, ATaskNoThreadHasStartedIsMadeByTheOneAskingForIt) {
    using P = WorkerPool::Priority;
    WorkerPool pool(1);
    std::atomic<int> made{0};
    const auto me = std::this_thread::get_id();
    std::thread::id maker;
    auto make = [&] {
        ++made;
        maker = std::this_thread::get_id();
        return 42;
    };
    {
        BusyPool busy(pool, 1);
        auto task = pool.Start<int>(make, P::High);
        EXPECT_FALSE(task.started());
        EXPECT_EQ(task.Get(), 42);
        EXPECT_TRUE(task.ready());
        EXPECT_EQ(maker, me) << "made by the asker, not waited for";
        EXPECT_FALSE(busy.outwaited());
    }
    Drain(pool);  // the pool has been past the task
    EXPECT_EQ(made, 1) << "the pool does not make it again";

    // One the pool is making is waited for.
    std::mutex m;
    std::condition_variable cv;
    bool begun = false, finish = false;
    auto slow = pool.Start<int>(
        [&] {
            std::unique_lock<std::mutex> lock(m);
            begun = true;
            cv.notify_all();
            cv.wait(lock, [&] { return finish; });
            return 7;
        },
        P::High);
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return begun; });
        finish = true;
        cv.notify_all();
    }
    EXPECT_EQ(slow.Get(), 7);

    auto failing = pool.Start<int>([]() -> int { throw std::runtime_error("no room"); }, P::High);
    EXPECT_THROW(failing.Get(), std::runtime_error);

    pool.Shutdown();
    made = 0;
    auto afterShutdown = pool.Start<int>(make, P::High);
    EXPECT_EQ(afterShutdown.Get(), 42);
    EXPECT_EQ(made, 1);
}

// A lane's jobs run one at a time and in order on any number of threads; on one thread, work posted
// to the pool meanwhile runs between two of them. Shut down, it drops what is queued and waits for
// the job under way.
TEST(WorkerPoolLane, RunsItsJobsOneAtATimeInOrderAndLetsOtherWorkInBetween) {
    using P = WorkerPool::Priority;
    {
        WorkerPool pool(4);
        WorkerPool::Lane lane(pool, P::Normal);
        std::atomic<int> inside{0}, most{0};
        std::vector<int> order;  // written by one lane job at a time
        for (int i = 0; i < 200; ++i)
            lane.Post([&, i] {
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                order.push_back(i);
                --inside;
            });
        Drain(lane);
        EXPECT_EQ(most, 1);
        ASSERT_EQ(order.size(), 200u);
        for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    }
    WorkerPool pool(1);
    WorkerPool::Lane lane(pool, P::Normal);
    RunOrder ran;
    {
        BusyPool busy(pool, 1);
        lane.Post(ran.Job('1'));
        lane.Post(ran.Job('2'));
        lane.Post(ran.Job('3'));
        pool.Post(ran.Job('x'), P::Normal);
    }
    Drain(lane);
    EXPECT_EQ(ran.Ran(), "1x23");

    // Shut down with a job under way and two queued.
    std::mutex gate;
    std::condition_variable cv;
    bool begun = false, finish = false;
    std::atomic<int> later{0};
    lane.Post([&] {
        std::unique_lock<std::mutex> lock(gate);
        begun = true;
        cv.notify_all();
        cv.wait(lock, [&] { return finish; });
    });
    lane.Post([&] { ++later; });
    lane.Post([&] { ++later; });
    {
        std::unique_lock<std::mutex> lock(gate);
        cv.wait(lock, [&] { return begun; });
    }
    // The job under way is let finish only once the shutdown has begun, or the lane would rightly
    // go on to the next job before it.
    std::thread opener([&] {
        while (!lane.stopped()) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(gate);
        finish = true;
        cv.notify_all();
    });
    lane.Shutdown();  // returns once the job under way has finished
    opener.join();
    Drain(pool);
    EXPECT_EQ(later, 0) << "queued jobs are dropped";
    lane.Post([&] { ++later; });
    Drain(pool);
    EXPECT_EQ(later, 0) << "and later ones ignored";
}

// ---- Addresses ----

TEST(UrlOpener, OnlyWebAndStoreAddressesAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.invalid/page", true},
        {"HTTP://example.invalid", true},
        {"http://127.0.0.1:8080/x?y=1", true},
        {"market://details?id=com.example.game", true},
        {"MARKET://details?id=x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"mailto:someone@example.invalid", false},
        {"ftp://example.invalid", false},
        {"https:", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"market:", false},
        {" https://example.invalid", false},
        {"https://example.invalid/a b", false},
        {"https://example.invalid/\n", false},
        {"example.invalid", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
    }
}

TEST(UrlOpener, DesktopRefusesOtherSchemesWithAWarning) {
    DesktopUrlOpener opener;
    Log::StartCapture();
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    Log::StopCapture();
    EXPECT_TRUE(Log::Contains("Refused to open an address with scheme \"file\""));
    EXPECT_TRUE(Log::Contains("Refused to open an address with scheme \"javascript\""));
}

TEST(Url, LoggedFormKeepsOnlySchemeAndHost) {
    EXPECT_EQ(Url::ForLog("https://user:secret@host.invalid:8443/path?token=abc"),
              "https://host.invalid:8443");
    EXPECT_EQ(Url::ForLog("http://host.invalid?key=1"), "http://host.invalid");
    EXPECT_EQ(Url::ForLog(""), "(no address)");
    EXPECT_EQ(Url::Scheme("HtTpS://x"), "https");
    EXPECT_EQ(Url::Scheme("1http://x"), "");
}

// ---- Vibrator, reachability, registry ----

TEST(Services, DoublesStandInAndNullptrRestoresTheDesktopService) {
    auto recording = std::make_unique<RecordingVibrator>();
    RecordingVibrator* vib = recording.get();
    Services::SetVibrator(std::move(recording));
    Services::vibrator().Vibrate(9);
    Services::vibrator().Vibrate(9);
    Services::vibrator().Cancel();
    EXPECT_EQ(vib->vibrateCalls(), 2);
    EXPECT_EQ(vib->durations, (std::vector<int64_t>{9, 9}));
    EXPECT_EQ(vib->cancelCalls, 1);

    Services::SetVibrator(nullptr);
    EXPECT_NE(dynamic_cast<DesktopVibrator*>(&Services::vibrator()), nullptr);

    auto analytics = std::make_unique<RecordingAnalytics>();
    RecordingAnalytics* events = analytics.get();
    Services::SetAnalytics(std::move(analytics));
    Services::analytics().LogAppOpen();
    Services::analytics().LogEvent("more_tube");
    EXPECT_EQ(events->events(), (std::vector<std::string>{"app_open", "more_tube"}));
    Services::Shutdown();
}

TEST(Vibrator, DesktopWithoutControllersDoesNothing) {
    DesktopVibrator vibrator;  // the game-controller subsystem is not running in tests
    vibrator.Vibrate(9);
    vibrator.Cancel();
    EXPECT_FALSE(vibrator.HasVibrator());
}

TEST(Reachability, DesktopFollowsTheOfflineVariableAndSetting) {
    const char* old = getenv("DECANT_OFFLINE");
    const std::string saved = old ? old : "";
    struct Case {
        const char* value;  // nullptr: unset
        bool reachable;
    };
    const Case cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("DECANT_OFFLINE", c.value, 1);
        else
            unsetenv("DECANT_OFFLINE");
        DesktopReachability r;
        EXPECT_EQ(r.IsReachable(), c.reachable);
        r.SetOffline(c.reachable);  // the setting overrides the variable either way
        EXPECT_EQ(r.IsReachable(), !c.reachable);
    }
    if (old)
        setenv("DECANT_OFFLINE", saved.c_str(), 1);
    else
        unsetenv("DECANT_OFFLINE");
}

// ---- Analytics and attribution ----

class EventFiles : public ::testing::Test {
protected:
    void SetUp() override { dir_ = MakeTempDir(); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(EventFiles, AnalyticsAppendsOneJsonLinePerEvent) {
    const auto before = static_cast<int64_t>(std::time(nullptr));
    {
        EventLog::Settings s;
        s.filePath = (dir_ / DesktopAnalytics::kFileName).string();
        DesktopAnalytics analytics(s);
        analytics.LogAppOpen();
        analytics.LogEvent("level_finish_1");
        analytics.LogEvent("say \"hi\"\n");
    }
    const auto lines = Lines(dir_ / DesktopAnalytics::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    const char* names[] = {"app_open", "level_finish_1", "say \"hi\"\n"};
    std::string session;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j.size(), 3u);
        EXPECT_EQ(j.at("event"), names[i]);
        EXPECT_GE(j.at("t").get<int64_t>(), before);
        EXPECT_LE(j.at("t").get<int64_t>(), static_cast<int64_t>(std::time(nullptr)));
        const std::string s = j.at("session");
        EXPECT_EQ(s.size(), 16u);
        if (i == 0) session = s;
        EXPECT_EQ(s, session);
    }
    EXPECT_EQ(lines[0].rfind("{\"t\":", 0), 0u);  // written in the documented order
}

TEST_F(EventFiles, AttributionWritesCustomEventsToItsOwnFile) {
    EventLog::Settings s;
    s.filePath = (dir_ / DesktopAttribution::kFileName).string();
    DesktopAttribution attribution(s);
    attribution.SendCustomEvent("more_rewind");
    attribution.log().Flush();
    const auto lines = Lines(dir_ / DesktopAttribution::kFileName);
    ASSERT_EQ(lines.size(), 1u);
    const auto j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j.at("event"), "more_rewind");
    EXPECT_EQ(j.at("kind"), "custom");
    EXPECT_EQ(j.at("session"), EventLog::SessionId());
}

TEST_F(EventFiles, FullBatchesAreUploadedAsJsonLines) {
    LoopbackServer server;
    server.Route("/collect?key=do-not-log", {200, "ok"});
    EventLog::Settings s;
    s.filePath = (dir_ / "analytics.jsonl").string();
    s.uploadUrl = server.Url("/collect?key=do-not-log");
    s.batchSize = 2;
    s.uploadInterval = 1h;  // only a full batch may trigger the upload
    Log::StartCapture();
    {
        DesktopAnalytics analytics(s);
        analytics.LogEvent("more_rewind");
        analytics.LogEvent("more_tube");
        ASSERT_TRUE(server.WaitForRequests(1));
        const auto got = server.received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "POST");
        EXPECT_EQ(got[0].path, "/collect?key=do-not-log");
        EXPECT_EQ(got[0].contentType, "application/x-ndjson");
        std::istringstream body(got[0].body);
        std::vector<std::string> events;
        for (std::string l; std::getline(body, l);) events.push_back(nlohmann::json::parse(l).at("event"));
        EXPECT_EQ(events, (std::vector<std::string>{"more_rewind", "more_tube"}));
    }
    Log::StopCapture();
    EXPECT_FALSE(Log::Contains("do-not-log"));
    EXPECT_EQ(Lines(dir_ / "analytics.jsonl").size(), 2u);  // the file keeps every line as well
}

TEST_F(EventFiles, AFailedUploadKeepsTheBatchForTheNextTry) {
    LoopbackServer server;
    server.Route("/collect", {500, "busy"});
    EventLog::Settings s;
    s.uploadUrl = server.Url("/collect");
    s.batchSize = 1;
    s.uploadInterval = 50ms;
    Log::StartCapture();
    EventLog log(s);
    log.Append("level_finish_3");
    ASSERT_TRUE(server.WaitForRequests(1));
    server.Route("/collect", {200, "ok"});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (log.uploaded() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    Log::StopCapture();
    EXPECT_EQ(log.uploaded(), 1u);
    EXPECT_EQ(log.queued(), 0u);
    EXPECT_TRUE(Log::Contains("Event upload to " + server.Url("") + " failed"));
    const auto got = server.received();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front().body, got.back().body);  // the same line, sent again
}

TEST_F(EventFiles, EventsNotAcceptedBeforeAQuitAreSentAtTheNextStart) {
    LoopbackServer server;
    server.Route("/collect", {503, "down"});
    EventLog::Settings s;
    s.filePath = (dir_ / "analytics.jsonl").string();
    s.uploadUrl = server.Url("/collect");
    s.batchSize = 2;
    s.uploadInterval = 1h;
    Log::StartCapture();
    {
        EventLog log(s);
        log.Append("level_finish_1");
        log.Append("level_finish_2");
        ASSERT_TRUE(server.WaitForRequests(1));
    }  // quits with both unsent (the last attempt at shutdown fails too)
    EXPECT_FALSE(fs::exists(EventLog::CursorPath(s.filePath)));
    server.Route("/collect", {200, "ok"});
    const size_t before = server.received().size();
    {
        EventLog log(s);  // starts sending the two left over at once
        log.Append("level_finish_3");
        log.Append("level_finish_4");
        ASSERT_TRUE(server.WaitForRequests(before + 1));
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (log.queued() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        EXPECT_EQ(log.uploaded(), 4u);
    }
    Log::StopCapture();
    std::vector<std::string> sent;
    for (const auto& r : server.received()) {
        if (r.body.find("level_finish_1") == std::string::npos &&
            r.body.find("level_finish_3") == std::string::npos)
            continue;
        std::istringstream body(r.body);
        for (std::string l; std::getline(body, l);) sent.push_back(nlohmann::json::parse(l).at("event"));
    }
    // The failed ones come first, each accepted once.
    EXPECT_EQ(
        std::vector<std::string>(sent.end() - 4, sent.end()),
        (std::vector<std::string>{"level_finish_1", "level_finish_2", "level_finish_3", "level_finish_4"}));
    EXPECT_EQ(Lines(dir_ / "analytics.jsonl").size(), 4u);
    std::ifstream cursor(EventLog::CursorPath(s.filePath));
    uint64_t offset = 0;
    cursor >> offset;
    EXPECT_EQ(offset, fs::file_size(dir_ / "analytics.jsonl"));
}

// What a crash left at the end of the file never reaches a reader: a torn line is cut off, and a whole
// event that only lacks its newline is ended.
TEST_F(EventFiles, ALineTornByACrashIsDroppedAndAWholeOneKept) {
    const std::string file = (dir_ / "analytics.jsonl").string();
    struct Case {
        const char* what;
        std::string left;
        std::vector<std::string> events;  // in the file afterwards
    } cases[] = {
        {"torn", "{\"t\":1,\"event\":\"a\"}\n{\"t\":1,\"event\":\"level_fin", {"a", "more_tube"}},
        {"torn alone", "{\"t\":1,\"ev", {"more_tube"}},
        {"whole but unended",
         "{\"t\":1,\"event\":\"a\"}\n{\"t\":1,\"event\":\"b\"}",
         {"a", "b", "more_tube"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.left;  // killed mid-write
        {
            EventLog::Settings s;
            s.filePath = file;
            EventLog log(s);
            log.Append("more_tube");
        }
        std::vector<std::string> events;
        for (const std::string& line : Lines(file)) events.push_back(nlohmann::json::parse(line).at("event"));
        EXPECT_EQ(events, c.events);
    }
}

// A full disk cuts an append short: what was written of it is taken back, so the file never holds half
// a line, and the next append after room came back starts a line of its own.
TEST_F(EventFiles, AnAppendCutShortLeavesNoHalfLine) {
    const std::string file = (dir_ / "analytics.jsonl").string();
    EventLog::Settings s;
    s.filePath = file;
    Log::StartCapture();
    EventLog log(s);
    log.Append("first");
    log.Flush();
    const auto size = fs::file_size(file);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = size + 20;  // room for a part of the next line only
    setrlimit(RLIMIT_FSIZE, &small);
    log.Append("second_event_that_does_not_fit");
    log.Append("third_event_that_does_not_fit");
    log.Flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(fs::file_size(file), size);
    log.Append("fourth");
    log.Flush();
    Log::StopCapture();
    std::vector<std::string> events;
    for (const std::string& line : Lines(file)) events.push_back(nlohmann::json::parse(line).at("event"));
    EXPECT_EQ(events, (std::vector<std::string>{"first", "fourth"}));
    EXPECT_EQ(CountLogged("Could not append"), 1);
}

// Lines the server accepted leave the file; while uploads fail the file stays under its limit, the
// oldest events going first; and without any upload it is bounded the same way.
TEST_F(EventFiles, TheFileStaysBoundedAcceptedLinesGoAndTheOldestGoFirst) {
    // With a writer thread, and with each line written by Append itself (a browser's data folder).
    for (const bool onAppend : {false, true}) {
        SCOPED_TRACE(onAppend ? "written on append" : "written by its thread");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        LoopbackServer server;
        server.Route("/collect", {200, "ok"});
        const std::string file = (dir_ / "analytics.jsonl").string();
        EventLog::Settings s;
        s.filePath = file;
        s.uploadUrl = server.Url("/collect");
        s.batchSize = 5;
        s.uploadInterval = 20ms;
        s.compactAfterBytes = 1;
        s.maxFileBytes = 4000;
        s.writeOnAppend = onAppend;
        auto waitFor = [](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
            return done();
        };
        Log::StartCapture();
        {
            EventLog log(s);
            for (int i = 0; i < 20; ++i) log.Append("accepted_" + std::to_string(i));
            ASSERT_TRUE(waitFor([&] { return log.uploaded() == 20 && fs::file_size(file) == 0; }))
                << log.uploaded() << " uploaded, " << fs::file_size(file) << " bytes left";

            server.Route("/collect", {500, "down"});
            for (int i = 0; i < 300; ++i) log.Append("waiting_" + std::to_string(i));
            log.Flush();
            ASSERT_TRUE(waitFor([&] { return fs::file_size(file) <= s.maxFileBytes; }));
            const auto lines = Lines(file);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(nlohmann::json::parse(lines.back()).at("event"), "waiting_299");
            EXPECT_NE(nlohmann::json::parse(lines.front()).at("event"), "waiting_0");
            EXPECT_LE(log.queued(), lines.size() + 5);  // the few appended since the last pass
        }
        EXPECT_EQ(CountLogged("reached its limit"), 1);

        // No upload at all: the writer keeps the file bounded itself.
        EventLog::Settings plain;
        plain.filePath = (dir_ / "attribution.jsonl").string();
        plain.maxFileBytes = 3000;
        plain.writeOnAppend = onAppend;
        {
            EventLog log(plain);
            for (int i = 0; i < 300; ++i) log.Append("plain_" + std::to_string(i));
        }
        Log::StopCapture();
        EXPECT_LE(fs::file_size(plain.filePath), plain.maxFileBytes);
        const auto lines = Lines(plain.filePath);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(nlohmann::json::parse(lines.back()).at("event"), "plain_299");
    }
}

// Written on append (a data folder in memory): no writer thread, each line in the file before Append
// returns, and lines appended from several threads at once all whole.
TEST_F(EventFiles, WrittenOnAppendEachLineIsInTheFileAtOnceWithNoThread) {
    std::thread([] {}).join();  // a sanitizer runtime's own thread, started beside the first one
    const long before = ThreadsNow();
    const fs::path file = dir_ / DesktopAnalytics::kFileName;
    EventLog::Settings s;
    s.filePath = file.string();
    s.writeOnAppend = true;
    {
        DesktopAnalytics analytics(s);
        EXPECT_EQ(ThreadsNow(), before) << "no writer thread";
        analytics.LogEvent("first");
        EXPECT_EQ(Lines(file).size(), 1u) << "in the file as Append returns";
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&analytics, t] {
                for (int i = 0; i < 50; ++i) analytics.LogEvent("thread_" + std::to_string(t));
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(Lines(file).size(), 201u);
    }
    std::map<std::string, int> counts;
    for (const auto& line : Lines(file)) counts[nlohmann::json::parse(line).at("event")]++;
    EXPECT_EQ(counts,
              (std::map<std::string, int>{
                  {"first", 1}, {"thread_0", 50}, {"thread_1", 50}, {"thread_2", 50}, {"thread_3", 50}}));
}

TEST_F(EventFiles, ADamagedCursorSendsEverythingAgainRatherThanLoseIt) {
    const std::string file = (dir_ / "analytics.jsonl").string();
    std::ofstream(file) << "{\"event\":\"a\"}\n{\"event\":\"b\"}\n";
    const char* cursors[] = {"garbage", "99999", "-5"};
    for (const char* c : cursors) {
        SCOPED_TRACE(c);
        std::ofstream(EventLog::CursorPath(file)) << c;
        EventLog::Settings s;
        s.filePath = file;
        s.uploadUrl = "http://127.0.0.1:9/collect";  // nothing listens: the count is all that matters
        s.uploadInterval = 1h;
        Log::StartCapture();
        {
            EventLog log(s);
            EXPECT_EQ(log.queued(), 2u);
        }
        Log::StopCapture();
        EXPECT_TRUE(Log::Contains("does not read"));
    }
}

TEST_F(EventFiles, AppendingNeverWaitsForTheUpload) {
    auto server = std::make_unique<LoopbackServer>();
    server->Route("/collect", {200, "", true});  // holds every upload until the server stops
    EventLog::Settings s;
    s.filePath = (dir_ / "analytics.jsonl").string();
    s.uploadUrl = server->Url("/collect");
    s.batchSize = 1;
    EventLog log(s);
    log.Append("first");
    ASSERT_TRUE(server->WaitForRequests(1));
    for (int i = 0; i < 100; ++i) log.Append("more");  // the worker is stuck in the upload meanwhile
    EXPECT_EQ(log.queued(), 101u);
    log.Flush();  // the file keeps up all the same
    EXPECT_EQ(Lines(dir_ / "analytics.jsonl").size(), 101u);
    server.reset();  // lets the held upload go before the log's last attempt
}

// ---- Remote configuration ----

TEST(RemoteConfig, FetchThenActivateServesValuesOnTheMainThread) {
    LoopbackServer server;
    server.Route("/config", {200, R"({"mobile_ads_android": "{\"LevelAllowADS\":2}", "interval": 30})"});
    DesktopRemoteConfigClient client({server.Url("/config")});
    MainThread::Clear();

    int dependency = -1;
    client.CheckDependencies([&](int status) { dependency = status; });
    std::optional<RemoteConfigClient::TaskState> state;
    const auto mainId = std::this_thread::get_id();
    bool onMain = false;
    client.Fetch([&](RemoteConfigClient::TaskState s) {
        onMain = std::this_thread::get_id() == mainId;
        state = s;
    });
    ASSERT_TRUE(PumpUntil([&] { return state.has_value(); }));
    EXPECT_EQ(dependency, 0);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(*state, RemoteConfigClient::TaskState::Completed);
    const auto info = client.Info();
    EXPECT_EQ(info.lastFetchStatus, RemoteConfigClient::FetchStatus::Success);
    EXPECT_GT(info.fetchTime, 0);

    EXPECT_EQ(client.GetString("mobile_ads_android"), "");  // fetched, not yet active
    EXPECT_TRUE(client.Activate());
    EXPECT_EQ(client.GetString("mobile_ads_android"), "{\"LevelAllowADS\":2}");
    EXPECT_EQ(client.GetString("interval"), "30");
    EXPECT_EQ(client.GetString("absent"), "");
    EXPECT_FALSE(client.Activate());  // nothing new since
    EXPECT_EQ(client.GetString("interval"), "30");
}

// Nesting far beyond the parser's stack: the deep member is left out while it is read, the rest stands.
TEST(RemoteConfig, AMemberNestedTooDeepIsLeftOutAndTheRestKept) {
    LoopbackServer server;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    server.Route("/config", {200, R"({"x": )" + deep + R"(, "mobile_ads_android": "{}", "fine": [[1]]})"});
    DesktopRemoteConfigClient client({server.Url("/config")});
    std::optional<RemoteConfigClient::TaskState> state;
    client.Fetch([&](RemoteConfigClient::TaskState s) { state = s; });
    ASSERT_TRUE(PumpUntil([&] { return state.has_value(); }));
    EXPECT_EQ(*state, RemoteConfigClient::TaskState::Completed);
    ASSERT_TRUE(client.Activate());
    EXPECT_EQ(client.GetString("x"), "");
    EXPECT_EQ(client.GetString("mobile_ads_android"), "{}");
    EXPECT_EQ(client.GetString("fine"), "[[1]]");
}

TEST(RemoteConfig, FailuresReportAFaultAndLeaveTheActiveValues) {
    LoopbackServer server;
    server.Route("/missing", {404, "{}"});
    server.Route("/notjson", {200, "<html>"});
    server.Route("/array", {200, "[1,2]"});
    struct Case {
        const char* what;
        std::string url;
    };
    const Case cases[] = {
        {"no address set", ""},
        {"not found", server.Url("/missing")},
        {"not JSON", server.Url("/notjson")},
        {"not an object", server.Url("/array")},
        {"not a web address", "file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopRemoteConfigClient client({c.url});
        std::optional<RemoteConfigClient::TaskState> state;
        client.Fetch([&](RemoteConfigClient::TaskState s) { state = s; });
        ASSERT_TRUE(PumpUntil([&] { return state.has_value(); }));
        EXPECT_EQ(*state, RemoteConfigClient::TaskState::Faulted);
        const auto info = client.Info();
        EXPECT_EQ(info.lastFetchStatus, RemoteConfigClient::FetchStatus::Failure);
        EXPECT_EQ(info.lastFetchFailureReason, RemoteConfigClient::FailureReason::Error);
        EXPECT_FALSE(client.Activate());
        EXPECT_EQ(client.GetString("mobile_ads_android"), "");
    }
}

TEST(RemoteConfig, TooManyRequestsThrottlesUntilRetryAfterWithoutAskingAgain) {
    struct Case {
        const char* what;
        const char* retryAfter;  // nullptr: no header
        int64_t expectedWait;
    };
    const Case cases[] = {
        {"seconds given", "120", 120},
        {"no header", nullptr, 60},
        {"beyond any clock: cut to a day", "9223372036854775807", 24 * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server;
        LoopbackServer::Reply busy(429, "slow down");
        if (c.retryAfter) busy.headers.emplace("Retry-After", c.retryAfter);
        server.Route("/config", busy);
        DesktopRemoteConfigClient client({server.Url("/config")});
        const auto before = static_cast<int64_t>(std::time(nullptr));
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<RemoteConfigClient::TaskState> state;
            client.Fetch([&](RemoteConfigClient::TaskState s) { state = s; });
            ASSERT_TRUE(PumpUntil([&] { return state.has_value(); }));
            EXPECT_EQ(*state, RemoteConfigClient::TaskState::Faulted);
            const auto info = client.Info();
            EXPECT_EQ(info.lastFetchStatus, RemoteConfigClient::FetchStatus::Failure);
            EXPECT_EQ(info.lastFetchFailureReason, RemoteConfigClient::FailureReason::Throttled);
            EXPECT_GE(info.throttledEndTime, before + c.expectedWait);
            EXPECT_LE(info.throttledEndTime, static_cast<int64_t>(std::time(nullptr)) + c.expectedWait);
        }
        EXPECT_EQ(server.received().size(), 1u) << "the second fetch waited for the throttle";
        EXPECT_FALSE(client.Activate());
    }
}

TEST(RemoteConfig, DestroyingTheClientMidFetchNeverRunsTheContinuation) {
    LoopbackServer server;
    server.Route("/slow", {200, "{}", true});
    MainThread::Clear();
    bool ran = false;
    {
        DesktopRemoteConfigClient client({server.Url("/slow")});
        client.Fetch([&](RemoteConfigClient::TaskState) { ran = true; });
        ASSERT_TRUE(server.WaitForRequests(1));
    }
    MainThread::Drain();
    EXPECT_FALSE(ran);
}

// ---- Downloads ----

TEST(Download, SuccessNotFoundTimeoutAndRefusedAddress) {
    LoopbackServer server;
    const std::string binary("PNG\0\x01\x02\xff", 7);
    server.Route("/icon.png", {200, binary});
    server.Route("/hang", {200, "", true});
    DesktopDownloader::Settings settings;
    settings.timeoutMs = 300;
    DesktopDownloader downloader(settings);

    auto ok = downloader.Get(server.Url("/icon.png"));
    auto missing = downloader.Get(server.Url("/nothing"));
    auto slow = downloader.Get(server.Url("/hang"));
    auto refused = downloader.Get("file:///etc/passwd");
    EXPECT_TRUE(refused->isDone());  // refused at once, without a worker
    for (auto* d : {&ok, &missing, &slow}) ASSERT_TRUE((*d)->WaitUntilDone(kPatience)) << (*d)->url();

    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->responseCode(), 200);
    EXPECT_EQ(ok->text(), binary);
    EXPECT_EQ(ok->bytes().size(), binary.size());
    EXPECT_EQ(ok->bytes()[6], 0xff);

    EXPECT_EQ(missing->error(), "HTTP 404");
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->text(), "not here");  // what a failed download produced still arrives

    EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
    EXPECT_TRUE(slow->bytes().empty());

    EXPECT_NE(refused->error().find("unsupported address"), std::string::npos);
}

TEST(Download, AbortAndShutdownFinishEveryHandle) {
    LoopbackServer server;
    server.Route("/hang", {200, "", true});
    std::shared_ptr<WebDownload> aborted, pending;
    {
        DesktopDownloader::Settings settings;
        settings.threads = 1;  // the second download waits in the queue behind the first
        DesktopDownloader downloader(settings);
        aborted = downloader.Get(server.Url("/hang"));
        pending = downloader.Get(server.Url("/hang"));
        ASSERT_TRUE(server.WaitForRequests(1));
        EXPECT_FALSE(aborted->isDone());
        aborted->Abort();
        ASSERT_TRUE(aborted->WaitUntilDone(kPatience));
        EXPECT_EQ(aborted->error(), "aborted");
        ASSERT_TRUE(server.WaitForRequests(2));  // the queued one started in turn
    }
    // Shutting the downloader down finished the one still in flight.
    EXPECT_TRUE(pending->isDone());
    EXPECT_EQ(pending->error(), "aborted");
}

TEST(Download, PolledHandleIsEmptyUntilDone) {
    WebDownload d("http://127.0.0.1:1/x");
    EXPECT_FALSE(d.isDone());
    EXPECT_EQ(d.error(), "");
    EXPECT_TRUE(d.bytes().empty());
    d.Finish(200, "body", "");
    d.Finish(500, "other", "HTTP 500");  // a second finish is ignored
    EXPECT_TRUE(d.isDone());
    EXPECT_EQ(d.text(), "body");
    EXPECT_EQ(d.responseCode(), 200);
}

// The folder the game and its modules were built in.
std::filesystem::path BuildFolder() {
    return std::filesystem::path(DECANT_BUILD_BIN).parent_path();
}

// A module is opened by its full path in the folders given, and nowhere else; when none can be, the
// reason is the first folder's (where the module belongs), and it is kept until told to look again.
TEST(LoadableModule, OpensOnlyFromItsFoldersAndSaysWhyNot) {
    namespace fs = std::filesystem;
    const fs::path dir = testfiles::FreshFolder("decant_module_", "folders");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "junk");
    std::ofstream(dir / "junk" / "libdecant_http.so") << "not a library";
    const std::string build = BuildFolder().string();
    struct Case {
        std::vector<std::string> folders;
        const char* entry;
        const char* reason;  // empty: the entry is found
    };
    const Case cases[] = {
        {{build}, "DecantHttpPerform", ""},
        {{(dir / "empty").string(), build + "/"}, "DecantHttpPerform", ""},
        {{(dir / "empty").string()}, "DecantHttpPerform", "cannot open shared object file"},
        {{(dir / "junk").string(), build}, "NoSuchEntry", "junk/libdecant_http.so"},
        {{build}, "NoSuchEntry", "has no NoSuchEntry in it"},
        // Neither the library path nor the working folder.
        {{""}, "DecantHttpPerform", "no libdecant_http.so found"},
        {{"."}, "DecantHttpPerform", "no libdecant_http.so found"},
        {{"./"}, "DecantHttpPerform", "no libdecant_http.so found"},
    };
    const fs::path working = fs::current_path();
    fs::current_path(build);  // where the module is, and must not be found from
    for (const Case& c : cases) {
        LoadableModule module("libdecant_http.so", c.entry);
        module.LookOnlyIn(c.folders);
        std::string why;
        void* entry = module.Entry(&why);
        const std::string where = c.folders.front() + " " + c.entry;
        if (!*c.reason) {
            EXPECT_NE(entry, nullptr) << where << ": " << why;
        } else {
            EXPECT_EQ(entry, nullptr) << where;
            EXPECT_NE(why.find(c.reason), std::string::npos) << where << ": " << why;
        }
    }
    fs::current_path(working);

    // Not looked for again once missing, until told to.
    LoadableModule late("libdecant_http.so", "DecantHttpPerform");
    late.LookOnlyIn({(dir / "empty").string()});
    std::string first, second;
    EXPECT_EQ(late.Entry(&first), nullptr);
    fs::copy_file(BuildFolder() / "libdecant_http.so", dir / "empty" / "libdecant_http.so");
    EXPECT_EQ(late.Entry(&second), nullptr);
    EXPECT_EQ(second, first);
    late.LookOnlyIn({(dir / "empty").string()});
    EXPECT_NE(late.Entry(), nullptr);
    fs::remove_all(dir);
}

// Without the network module every request fails at once with the reason, nothing is sent, and the
// services report it as any other failure; the module found again serves the next request.
TEST(Http, WithoutItsModuleEveryRequestFailsWithTheReason) {
    LoopbackServer server;
    server.Route("/a", {200, "hello"});
    const std::filesystem::path empty = testfiles::FreshFolder("decant_module_", "none");
    Http::LookForModuleIn({empty.string()});
    auto missingModule = [](const std::string& error) {
        return error.find("the network module cannot be loaded") != std::string::npos &&
               error.find("libdecant_http.so") != std::string::npos;
    };
    for (const char* method : {"GET", "POST"}) {
        Http::Request request;
        request.method = method;
        request.url = server.Url("/a");
        request.body = "x";
        const Http::Response response = Http::Perform(request);
        EXPECT_FALSE(response.ok) << method;
        EXPECT_EQ(response.status, 0) << method;
        EXPECT_TRUE(missingModule(response.error)) << method << ": " << response.error;
    }
    {
        DesktopDownloader downloader;
        auto download = downloader.Get(server.Url("/a"));
        ASSERT_TRUE(download->WaitUntilDone(kPatience));
        EXPECT_TRUE(missingModule(download->error())) << download->error();
        EXPECT_TRUE(download->bytes().empty());
    }
    EXPECT_TRUE(server.received().empty());

    Http::LookForModuleIn({});
    Http::Request request;
    request.url = server.Url("/a");
    const Http::Response response = Http::Perform(request);
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.body, "hello");
    std::filesystem::remove_all(empty);
}

}  // namespace
