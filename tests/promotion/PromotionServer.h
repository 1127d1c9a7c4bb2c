// A web server on 127.0.0.1 (an ephemeral port) for the promotion tests, answering each path as told:
// a body, a status, a redirect, an answer cut off mid-body, or one held back until the test lets it go.
// Keeps every path asked for.
#pragma once
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PromotionServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        std::string redirectTo;  // a path on this server or a full address
        bool cutOff = false;     // announces the whole body, sends half, then closes
        std::string gate;        // held until Release(gate)

        static Reply Body(std::string body, int status = 200) {
            Reply r;
            r.body = std::move(body);
            r.status = status;
            return r;
        }
        static Reply Redirect(std::string to, int status = 302) {
            Reply r;
            r.redirectTo = std::move(to);
            r.status = status;
            return r;
        }
        static Reply CutOff(std::string body) {
            Reply r = Body(std::move(body));
            r.cutOff = true;
            return r;
        }
        static Reply Gated(std::string body, std::string gate) {
            Reply r = Body(std::move(body));
            r.gate = std::move(gate);
            return r;
        }
    };

    PromotionServer() {
        server_.Get(R"(/.*)",
                    [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the server thread starts listening would be lost and the join would hang.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~PromotionServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    PromotionServer(const PromotionServer&) = delete;
    PromotionServer& operator=(const PromotionServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Serve(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(reply);
    }
    void Release(const std::string& gate) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.push_back(gate);
        }
        released_.notify_all();
    }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Answer(const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            requests_.push_back(req.path);
            auto it = routes_.find(req.path);
            if (it == routes_.end()) {
                res.status = 404;
                res.set_content("missing", "text/plain");
                return;
            }
            reply = it->second;
            if (!reply.gate.empty())
                released_.wait(lock, [&] {
                    return stopping_ || std::find(open_.begin(), open_.end(), reply.gate) != open_.end();
                });
        }
        if (!reply.redirectTo.empty()) {
            const bool full = reply.redirectTo.rfind("http", 0) == 0;
            res.set_redirect(full ? reply.redirectTo : Url(reply.redirectTo), reply.status);
            return;
        }
        res.status = reply.status;
        if (reply.cutOff) {
            const std::string body = reply.body;
            res.set_content_provider(body.size(), reply.contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(body.data(), body.size() / 2);
                                         return offset == 0;  // then give up: the connection closes
                                     });
            return;
        }
        res.set_content(reply.body, reply.contentType);
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requests_;
    std::vector<std::string> open_;
    bool stopping_ = false;
};
