// Shared fixture for the promotion tests: the flow doubles, a private data folder, a downloader that
// keeps its handles (so a test waits for the loopback server, then steps one frame), small pictures
// and the promotion controller on its persistent object.
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ImageDecoder.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/services/DesktopDownloader.h"
#include "flow/FlowFixture.h"
#include "harness/TestFiles.h"
#include "harness/TestPictures.h"
#include "services/promotion/CrossPromotionController.h"

// Real downloads (libcurl on workers) whose handles the test can wait on.
class KeptDownloader : public Downloader {
public:
    explicit KeptDownloader(DesktopDownloader::Settings settings = {}) : inner_(settings) {}
    using Downloader::Get;
    std::shared_ptr<WebDownload> Get(const std::string& url, size_t maxBytes) override {
        auto d = inner_.Get(url, maxBytes);
        std::lock_guard<std::mutex> lock(mutex_);
        started_.push_back(d);
        return d;
    }
    // Waits until every download started so far has finished.
    bool WaitAll(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        for (size_t i = 0;; ++i) {
            std::shared_ptr<WebDownload> d;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (i >= started_.size()) return true;
                d = started_[i];
            }
            if (!d->WaitUntilDone(timeout)) return false;
        }
    }
    // Waits for the download started `index`-th (from 0).
    bool WaitFor(size_t index, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::shared_ptr<WebDownload> d;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (index >= started_.size()) return false;
            d = started_[index];
        }
        return d->WaitUntilDone(timeout);
    }
    size_t started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_.size();
    }

private:
    DesktopDownloader inner_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<WebDownload>> started_;
};

class PromotionTest : public FlowTest {
protected:
    using Controller = Tovrin::CrossPromotion::CrossPromotionController;

    void SetUp() override {
        FlowTest::SetUp();
        dataDir = testfiles::FreshFolder("decant_promo_",
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(Platform::SetDataPath(dataDir.string()));
        downloads = Install<KeptDownloader>(&Services::SetDownloader);
    }
    void TearDown() override {
        FlowTest::TearDown();
        Platform::ResetDataPath();
        std::filesystem::remove_all(dataDir);
    }

    Controller* MakeController() {
        Controller* c = nullptr;
        harness->Build([&] { c = GameObject::Create("CrossPromotion")->AddComponent<Controller>(); });
        return c;
    }

    // A w x h picture of one colour, as PNG bytes.
    static std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        return testpictures::Png(w, h, r, g, b);
    }

    // Bytes shaped as a whole MP4 file: a type box, then a data box filling up to `size` bytes.
    static std::string Mp4(size_t size, char fill = 'v') {
        std::string b(
            "\0\0\0\x10"
            "ftypisom\0\0\0\0",
            16);
        const size_t data = size > 24 ? size - 16 : 8;
        b += std::string{char(data >> 24), char((data >> 16) & 0xff), char((data >> 8) & 0xff),
                         char(data & 0xff)};
        b += "mdat";
        b += std::string(data - 8, fill);
        return b;
    }

    // Lets every started download finish, then every picture decoding, and runs the frames in which
    // their answers arrive.
    void FinishDownloads() {
        ASSERT_TRUE(downloads->WaitAll());
        Frames(1);
        FinishDecoding();
    }
    void FinishDecoding() {
        ASSERT_TRUE(ImageDecoder::WaitUntilIdle(std::chrono::seconds(20)));
        Frames(1);
    }

    // Every file under the data folder, as paths relative to it.
    std::vector<std::string> FilesInData() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir))
            if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dataDir).string());
        return files;
    }

    static std::filesystem::path Fixture(const std::string& name) {
        return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
    }

    std::filesystem::path dataDir;
    KeptDownloader* downloads = nullptr;
};
