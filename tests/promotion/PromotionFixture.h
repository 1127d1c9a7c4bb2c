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
#include "engine/Platform.h"
#include "engine/services/DesktopDownloader.h"
#include "flow/FlowFixture.h"
#include "harness/TestFiles.h"
#include "services/promotion/CrossPromotionController.h"

// Real downloads (libcurl on workers) whose handles the test can wait on.
class KeptDownloader : public Downloader {
public:
    explicit KeptDownloader(DesktopDownloader::Settings settings = {}) : inner_(settings) {}
    std::shared_ptr<WebDownload> Get(const std::string& url) override {
        auto d = inner_.Get(url);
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

    // Lets every started download finish, then runs the frame in which their routines resume.
    void FinishDownloads() {
        ASSERT_TRUE(downloads->WaitAll());
        Frames(1);
    }

    // A w x h picture of one colour, as BMP bytes (the decoder reads BMP, PNG, JPEG...).
    static std::string Bmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        const int row = (w * 3 + 3) & ~3;
        const uint32_t pixels = uint32_t(row) * h, size = 54 + pixels;
        std::string out(size, '\0');
        auto put = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out[at + i] = char((v >> (8 * i)) & 0xff);
        };
        out[0] = 'B';
        out[1] = 'M';
        put(2, size, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, uint32_t(w), 4);
        put(22, uint32_t(h), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, pixels, 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t at = 54 + size_t(y) * row + size_t(x) * 3;
                out[at] = char(b);
                out[at + 1] = char(g);
                out[at + 2] = char(r);
            }
        return out;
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
