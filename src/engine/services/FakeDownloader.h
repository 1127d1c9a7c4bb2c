// Test double for downloads: serves bodies a test registers by address, finished at once,
// and keeps the addresses asked for. Unknown addresses finish with "HTTP 404".
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/services/Downloader.h"

class FakeDownloader : public Downloader {
public:
    using Downloader::Get;
    std::shared_ptr<WebDownload> Get(const std::string& url, size_t maxBytes) override {
        requested.push_back(url);
        auto download = std::make_shared<WebDownload>(url);
        if (auto it = served.find(url); it != served.end() && it->second.size() > maxBytes)
            download->Finish(200, "", "the answer is larger than " + std::to_string(maxBytes) + " bytes");
        else if (it != served.end())
            download->Finish(200, it->second, "");
        else if (auto f = failures.find(url); f != failures.end())
            download->Finish(0, "", f->second);
        else
            download->Finish(404, "", "HTTP 404");
        return download;
    }

    std::map<std::string, std::string> served;    // address -> body
    std::map<std::string, std::string> failures;  // address -> error
    std::vector<std::string> requested;
};
