// A real HTTP server on 127.0.0.1 (cpp-httplib) for tests of the network clients: each address answers
// as the test says, every request is recorded, and a "hang" route holds its request until the server
// stops. Any test binary may use it; nothing leaves the machine.
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackServer {
public:
    struct Reply {
        Reply(int status_ = 200, std::string body_ = "", bool hang_ = false)  // NOLINT: reads as a literal
            : status(status_), body(std::move(body_)), hang(hang_) {}
        int status;
        std::string body;
        bool hang;
        std::multimap<std::string, std::string> headers;  // extra response headers
    };
    struct Received {
        std::string method, path, contentType, body;  // path with its query, as sent
    };

    LoopbackServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Requests queue on the bound socket already; wait for the loop so that stop() finds it running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // What `path` (with its query, if any) answers from now on; other addresses answer 404.
    void Route(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(reply);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool listening() const { return port_ > 0; }

    // Waits (at most `patience`) until `n` requests have arrived.
    bool WaitForRequests(size_t n, std::chrono::seconds patience = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, patience, [&] { return received_.size() >= n; });
    }
    std::vector<Received> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = routes_.find(req.target);
            reply = it == routes_.end() ? Reply(404, "not here") : it->second;
            received_.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.body});
        }
        arrived_.notify_all();
        if (reply.hang) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait(lock, [this] { return stopping_; });
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        res.set_content(reply.body, "application/octet-stream");
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_, released_;
    bool stopping_ = false;
    std::map<std::string, Reply> routes_;
    std::vector<Received> received_;
};
