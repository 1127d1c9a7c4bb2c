// The promotion content: what SetUrl stores and downloads, pictures that arrive late or not at all,
// the video cache (found at once, written whole or not at all, always inside its folder) and the
// installed-game check.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <span>
#include <thread>

#include "PromotionFixture.h"
#include "PromotionServer.h"
#include "engine/Prefs.h"
#include "engine/VideoStream.h"
#include "engine/services/FakeDownloader.h"
#include "services/promotion/VideoCache.h"

namespace {

namespace fs = std::filesystem;
using Tovrin::CrossPromotion::VideoCache;
using Reply = PromotionServer::Reply;

// Adds a local web server to the promotion fixture. The framework builds a new fixture object for
// each test, so the list from requests() starts empty and may be compared whole. As a member of
// the derived class, the server is destroyed before the base fixture's own members.
class PromotionContent : public PromotionTest {
protected:
    PromotionServer server;
};

TEST_F(PromotionContent, SetUrlStoresTheContentAndOnlyEnableOneSwitchesItOn) {
    Controller* c = MakeController();
    // The arguments run: icon address, banner address, start video, end video, store address, iOS
    // id, then the six place switches in the order in which they are checked below, and last the
    // master switch. Here the switches are 1, 0, 3, 0, -1, 7 and the master switch is 2.
    c->SetUrl("", "", "https://v/start.mp4", "https://v/end.mp4", "market://details?id=com.x", "12345", 1, 0,
              3, 0, -1, 7, 2);
    EXPECT_FALSE(c->EnableCrossPromotion) << "2 is not 1";
    EXPECT_EQ(c->GetVideoURL(), "https://v/start.mp4");
    EXPECT_EQ(c->GetVideoURLEndGame(), "https://v/end.mp4");
    EXPECT_EQ(c->AndroidAppPackage, "market://details?id=com.x");
    EXPECT_EQ(c->IOSAppID, "12345");
    EXPECT_EQ(Prefs::GetInt("EnableVideoOnStart"), 1);
    EXPECT_EQ(Prefs::GetInt("EnableVideoOnEndgame"), 0);
    EXPECT_EQ(Prefs::GetInt("EnableIconOnMenu"), 3);
    EXPECT_EQ(Prefs::GetInt("EnableIconOnEndgame"), 0);
    // The values 3, -1 and 7 come back unchanged, so the switches are stored as the integers given
    // and not squeezed to 0 or 1.
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnSetting"), -1);
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnEndGame"), 7);
    EXPECT_EQ(downloads->started(), 0u) << "empty picture addresses start nothing";
    // The second call passes nothing but empty addresses and zeros, which shows that the master
    // switch alone decides: 1 turns the promotion on without any content.
    c->SetUrl("", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(c->EnableCrossPromotion);
}

// The six switches of one configuration commit together: a kill keeps all of them or none. Each
// commit appends the page it changed to the store's journal, so one commit shows as one page.
TEST_F(PromotionContent, TheSixSwitchesAreStoredInOneCommit) {
    const fs::path store = dataDir / "prefs.sqlite3";
    ASSERT_TRUE(Prefs::Open(store.string()));
    // A first write makes sure the journal exists and the setup of the store lies behind us.
    // Without it file_size could throw on a missing journal, or the growth measured below would
    // include that setup.
    Prefs::SetInt("warm", 1);
    const auto before = fs::file_size(store.string() + "-wal");
    Controller* c = MakeController();
    c->SetUrl("", "", "", "", "", "", 1, 2, 3, 4, 5, 6, 1);
    const auto after = fs::file_size(store.string() + "-wal");
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnEndGame"), 6);
    // One journal frame is a 4096 byte page and a 24 byte frame header, together 4120 bytes. The
    // growth must lie between 4120 and 8240 bytes, so one commit passes with room for one extra
    // page, while six separate commits would add at least 6 * 4120 = 24720 bytes.
    const auto pageFrame = 4096 + 24;
    EXPECT_GE(after - before, uintmax_t(pageFrame));
    EXPECT_LE(after - before, uintmax_t(2 * pageFrame)) << (after - before) / pageFrame << " commits";
    Prefs::Close();
}

TEST_F(PromotionContent, PicturesArriveInALaterFrameAndAnEmptyAddressKeepsTheOldOne) {
    // Each picture has a size of its own (3x2, 8x4 and later 5x5), so a width is enough to tell
    // which one a field holds.
    server.Serve("/icon.png", Reply::Body(Png(3, 2, 255, 0, 0)));
    server.Serve("/banner.png", Reply::Body(Png(8, 4, 0, 0, 255)));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/icon.png"), server.Url("/banner.png"), "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(c->appIcon, nullptr) << "nothing arrives within the call";
    FinishDownloads();
    ASSERT_NE(c->appIcon, nullptr);
    ASSERT_NE(c->appBanner, nullptr);
    EXPECT_EQ(c->appIcon->width(), 3);
    EXPECT_EQ(c->appIcon->height(), 2);
    // The first byte of the first pixel is the red channel, 255 in the icon built above.
    EXPECT_EQ(c->appIcon->pixels()[0], 255);
    EXPECT_EQ(c->appBanner->width(), 8);
    // Kept so that the check after the second configuration compares the texture object itself. An
    // equal picture loaded anew would be a different object and fail.
    auto icon = c->appIcon;

    // A new configuration without an icon address: no icon download, the old icon stays.
    server.Serve("/banner2.png", Reply::Body(Png(5, 5, 0, 255, 0)));
    c->SetUrl("", server.Url("/banner2.png"), "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    FinishDownloads();
    EXPECT_EQ(c->appIcon, icon);
    EXPECT_EQ(c->appBanner->width(), 5);
    std::vector<std::string> asked = server.requests();
    std::sort(asked.begin(), asked.end());  // the first two run at the same time
    // The three entries also prove that the empty icon address caused no request: /icon.png
    // appears once, from the first configuration.
    EXPECT_EQ(asked, (std::vector<std::string>{"/banner.png", "/banner2.png", "/icon.png"}));
}

TEST_F(PromotionContent, TwoSetUrlInARowTheSecondWinsEvenWhenTheFirstPictureArrivesLast) {
    // The server holds this reply back until Release("old"), which fixes the order of arrival
    // without relying on timing. The old picture is 1 pixel wide and the new one 2.
    server.Serve("/old.png", Reply::Gated(Png(1, 1, 10, 10, 10), "old"));
    server.Serve("/new.png", Reply::Body(Png(2, 2, 20, 20, 20)));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/old.png"), "", "https://a/1.mp4", "", "", "", 1, 1, 1, 1, 1, 1, 1);
    c->SetUrl(server.Url("/new.png"), "", "https://a/2.mp4", "", "", "", 0, 0, 0, 0, 0, 0, 2);
    // Addresses and switches are replaced within the call, so the second configuration is visible
    // before any picture has arrived.
    EXPECT_EQ(c->videoURL, "https://a/2.mp4");
    EXPECT_EQ(Prefs::GetInt("EnableVideoOnStart"), 0);
    EXPECT_FALSE(c->EnableCrossPromotion);
    // The newer picture lands first...
    ASSERT_TRUE(downloads->WaitFor(1));
    Frames(1);
    FinishDecoding();
    ASSERT_NE(c->appIcon, nullptr);
    EXPECT_EQ(c->appIcon->width(), 2);
    // ...and the older one, finishing later, does not replace it.
    server.Release("old");
    FinishDownloads();
    EXPECT_EQ(c->appIcon->width(), 2);
}

TEST_F(PromotionContent, FailedOrUndecodablePicturesLeaveThePreviousOne) {
    server.Serve("/good.png", Reply::Body(Png(4, 4, 1, 2, 3)));
    server.Serve("/text.png", Reply::Body("<html>not a picture</html>"));
    // The body is a valid 9x9 picture, so nothing but the status 500 can be the reason to refuse
    // it. A width of 9 below would mean that the status was ignored.
    server.Serve("/error.png", Reply::Body(Png(9, 9, 1, 2, 3), 500));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/good.png"), "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    FinishDownloads();
    ASSERT_NE(c->appIcon, nullptr);
    // Three ways to fail: a body that is no picture, an error status, and a path the server does
    // not know. Each is a full SetUrl, and after each the icon must still be the 4 pixel wide one.
    for (const char* path : {"/text.png", "/error.png", "/missing.png"}) {
        c->SetUrl(server.Url(path), "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
        FinishDownloads();
        EXPECT_EQ(c->appIcon->width(), 4) << path;
    }
    EXPECT_TRUE(Logged("Promotion picture not loaded"));
    // GetImage itself still answers, with the untouched 1x1 placeholder.
    std::shared_ptr<Texture> got;
    // Unlike SetUrl, which keeps the previous icon on failure, a direct GetImage calls back with a
    // texture in any of these cases, so its caller must not take a non-null texture as proof of
    // success.
    c->GetImage(server.Url("/text.png"), [&](std::shared_ptr<Texture> t) { got = std::move(t); });
    FinishDownloads();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 1);
}

// What a download may hold in memory depends on its kind: a picture a few megabytes, not a video's.
TEST_F(PromotionContent, APictureOrTextLongerThanItsKindNeedsIsRefusedWhileItArrives) {
    // The file starts with a complete 2x2 picture and goes on with kMaxPictureBytes of filler, so
    // it exceeds the limit by the size of that small picture. Had the bytes reached the decoder, a
    // width of 2 could show up below instead of 1.
    server.Serve("/huge.png",
                 Reply::Body(Png(2, 2, 1, 1, 1) + std::string(Controller::kMaxPictureBytes, 'x')));
    // One byte over the limit, the smallest text that must be refused.
    server.Serve("/huge.txt", Reply::Body(std::string(Controller::kMaxTextBytes + 1, 't')));
    Controller* c = MakeController();
    std::shared_ptr<Texture> image;
    // The starting value tells a callback that never ran from one that ran with an empty text,
    // which is the answer expected for a refused download.
    std::string text = "unanswered";
    c->GetImage(server.Url("/huge.png"), [&](std::shared_ptr<Texture> t) { image = std::move(t); });
    c->GetText(server.Url("/huge.txt"), [&](const std::string& t) { text = t; });
    FinishDownloads();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 1) << "the placeholder: nothing decoded";
    EXPECT_EQ(text, "");
    EXPECT_TRUE(Logged("larger than " + std::to_string(Controller::kMaxPictureBytes) + " bytes"));
    EXPECT_TRUE(Logged("larger than " + std::to_string(Controller::kMaxTextBytes) + " bytes"));
}

TEST_F(PromotionContent, GetTextHandsOverTheBodyAndNothingHappensForAnEmptyAddress) {
    server.Serve("/hello.txt", Reply::Body("hello"));
    Controller* c = MakeController();
    std::vector<std::string> got;
    c->GetText(server.Url("/hello.txt"), [&](const std::string& t) { got.push_back(t); });
    c->GetText("", [&](const std::string& t) { got.push_back("empty: " + t); });
    c->GetText(server.Url("/gone.txt"), [&](const std::string& t) { got.push_back("gone: " + t); });
    FinishDownloads();
    // A failed download answers with an empty text, hence the bare "gone: ". The empty address
    // does not call back at all, so no entry begins with "empty: ".
    EXPECT_EQ(got, (std::vector<std::string>{"hello", "gone: "}));
}

// A download that is finished before anybody waits (a fast network, a loaded machine) is still
// answered in a later frame: callers never see their callback run inside their own call.
TEST_F(PromotionContent, AnswersComeInALaterFrameEvenWhenTheDownloadFinishedAtOnce) {
    // Takes the place of the fixture's downloader and answers from the served map, without the
    // server, so that each result is ready at once.
    auto* instant = Install<FakeDownloader>(&Services::SetDownloader);
    instant->served["https://x/t.txt"] = "text";
    instant->served["https://x/p.png"] = Png(2, 2, 1, 2, 3);
    instant->served["https://x/v.mp4"] = Mp4(200);
    Controller* c = MakeController();
    std::vector<std::string> got;
    c->GetText("https://x/t.txt", [&](const std::string&) { got.push_back("text"); });
    c->GetImage("https://x/p.png", [&](std::shared_ptr<Texture>) { got.push_back("image"); });
    c->GetVideo("https://x/v.mp4", [&](const std::string&) { got.push_back("video"); });
    // The message is built only if the check fails, which is when got has an entry; front() on the
    // empty vector is therefore not reached.
    EXPECT_TRUE(got.empty()) << got.front() << " came within the call";
    Frames(1);
    FinishDecoding();
    // The order among text, picture and video is not part of the promise, so the entries are
    // sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"image", "text", "video"}));
    // The first GetVideo has put this video into the cache, so this one needs no download. It
    // still has to wait for a frame: the count stays at 3 after the call and reaches 4 after
    // Frames(1).
    c->GetVideo("https://x/v.mp4", [&](const std::string&) { got.push_back("cached video"); });
    EXPECT_EQ(got.size(), 3u) << "a cached video also comes later";
    Frames(1);
    EXPECT_EQ(got.size(), 4u);
}

// ---- the video cache ----

TEST_F(PromotionContent, ACachedVideoIsReturnedInTheNextFrameWithoutDownloading) {
    const std::string url = "https://cdn.example/promo/clip.mp4";
    // An output stream does not create folders, so the cache folder has to exist before a file is
    // planted in it.
    fs::create_directories(dataDir / "VideoCache");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before GetVideo looks at it. Its content must be a whole video, or the cache would not
    // accept it.
    std::ofstream(VideoCache::PathFor(url), std::ios::binary) << Mp4(64);
    Controller* c = MakeController();
    std::string path;
    c->GetVideo(url, [&](const std::string& p) { path = p; });
    EXPECT_EQ(path, "") << "never within the call";
    Frames(1);
    EXPECT_EQ(path, VideoCache::PathFor(url));
    EXPECT_EQ(downloads->started(), 0u);
}

TEST_F(PromotionContent, ADownloadedVideoIsCachedAndFoundAgain) {
    server.Serve("/promo/clip.mp4", Reply::Body(Mp4(5000)));
    Controller* c = MakeController();
    std::string path;
    // The fragment "#t=3" is not part of the cache name, but the query "?session=42" is: the
    // expected path below is computed from the address without its fragment.
    c->GetVideo(server.Url("/promo/clip.mp4?session=42#t=3"), [&](const std::string& p) { path = p; });
    EXPECT_EQ(path, "");
    FinishDownloads();
    EXPECT_EQ(path, VideoCache::PathFor(server.Url("/promo/clip.mp4?session=42")));
    // rfind with position 0 tests for a prefix. The readable part of the name comes from the last
    // path segment, here "clip".
    EXPECT_EQ(fs::path(path).filename().string().rfind("clip-", 0), 0u) << path;
    EXPECT_EQ(testfiles::ReadAll(path), Mp4(5000));
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"VideoCache/" + fs::path(path).filename().string()})
        << "no temporary file left";
    std::string again;
    // Another fragment of the same address must lead to the same file, so the server's count stays
    // at one request.
    c->GetVideo(server.Url("/promo/clip.mp4?session=42#t=9"), [&](const std::string& p) { again = p; });
    Frames(1);
    EXPECT_EQ(again, path);
    EXPECT_EQ(server.requests().size(), 1u);
}

// A new campaign that reuses a file name is a new video: the whole address names the cache file.
TEST_F(PromotionContent, AddressesSharingAFileNameAreCachedApart) {
    // The three bodies have the same length and differ in their filler letter, so an answer taken
    // from the wrong cache file shows in the content, where a comparison of sizes would miss it.
    server.Serve("/spring/promo.mp4", Reply::Body(Mp4(100, 's')));
    server.Serve("/autumn/promo.mp4", Reply::Body(Mp4(100, 'a')));
    server.Serve("/promo.mp4", Reply::Body(Mp4(100, 'q')));
    Controller* c = MakeController();
    std::map<std::string, std::string> got;
    // Two addresses differ in the folder alone, and the third adds a query that the server ignores
    // when it looks up /promo.mp4. The loop variable p is captured by value, since the callbacks
    // run long after the loop has moved on.
    for (const char* p : {"/spring/promo.mp4", "/autumn/promo.mp4", "/promo.mp4?v=2"})
        c->GetVideo(server.Url(p), [&got, p](const std::string& path) { got[p] = path; });
    FinishDownloads();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(testfiles::ReadAll(got["/spring/promo.mp4"]), Mp4(100, 's'));
    EXPECT_EQ(testfiles::ReadAll(got["/autumn/promo.mp4"]), Mp4(100, 'a'));
    EXPECT_EQ(testfiles::ReadAll(got["/promo.mp4?v=2"]), Mp4(100, 'q'));
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(PromotionContent, AskingTwiceWhileDownloadingDownloadsOnceAndAnswersBoth) {
    // Held until Release("go"), so all three requests below are made while the download is still
    // running.
    server.Serve("/twice.mp4", Reply::Gated(Mp4(300), "go"));
    Controller* c = MakeController();
    std::vector<std::string> got;
    c->GetVideo(server.Url("/twice.mp4"), [&](const std::string& p) { got.push_back(p); });
    // A different fragment still means the same video, so this request joins the running download
    // and does not start its own.
    c->GetVideo(server.Url("/twice.mp4#again"), [&](const std::string& p) { got.push_back(p); });
    // A null callback is allowed and means fetching ahead: the video is cached and nobody is told.
    // That is why two answers, not three, are expected.
    c->GetVideo(server.Url("/twice.mp4"), nullptr);
    server.Release("go");
    FinishDownloads();
    EXPECT_EQ(downloads->started(), 1u);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(testfiles::ReadAll(got[0]), Mp4(300));
}

TEST_F(PromotionContent, DownloadsThatAreNotWholeVideosLeaveNoCacheFile) {
    // The fixture's downloader is taken out before the other one goes in. The downloads pointer
    // must follow the change, and the new object counts from zero, which the total at the end
    // relies on.
    Services::SetDownloader(nullptr);
    downloads = Install<KeptDownloader>(&Services::SetDownloader);
    const std::string whole = Mp4(3000);
    server.Serve("/cut.mp4", Reply::CutOff(whole));                  // half arrives: under the limit
    server.Serve("/short.mp4", Reply::Body(whole.substr(0, 2000)));  // sent whole, but cut before
    server.Serve("/page.mp4", Reply::Body("<html><body>Sale!</body></html>"));
    server.Serve("/error.mp4", Reply::Body("busy", 503));
    server.Serve("/moved.mp4", Reply::Redirect("/nowhere.mp4", 302));
    server.Serve("/loop.mp4", Reply::Redirect("/loop.mp4", 302));
    // At least 4096 bytes against the limit of 4000 set below, while the 3000 byte video would
    // fit. The cut and short cases are thus refused for being incomplete, not for their size.
    server.Serve("/big.mp4", Reply::Body(Mp4(4096)));
    server.Serve("/empty.mp4", Reply::Body(""));
    Controller* c = MakeController();
    c->maxVideoBytes = 4000;
    const char* paths[] = {"/cut.mp4",  "/short.mp4", "/page.mp4",  "/error.mp4",  "/moved.mp4",
                           "/loop.mp4", "/big.mp4",   "/empty.mp4", "/missing.mp4"};
    int called = 0;
    for (const char* path : paths) c->GetVideo(server.Url(path), [&](const std::string&) { ++called; });
    FinishDownloads();
    // A failed video never calls back, unlike a failed text or picture. Callers of GetVideo must
    // not wait for an answer.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(FilesInData().empty()) << FilesInData().front();
    EXPECT_GE(CountLogged("Promotion video not loaded"), 9);
    // Asked again, each is asked of the server again: nothing was taken as cached.
    for (const char* path : paths) c->GetVideo(server.Url(path), nullptr);
    FinishDownloads();
    // Nine addresses asked twice make 18 starts. A redirect followed along the way, even the
    // endless one, does not count as a start of its own.
    EXPECT_EQ(downloads->started(), 2 * std::size(paths));
}

// A cached file found cut short (or replaced by something else) is never served: it is fetched again,
// and the new file is written beside it and renamed over it, never written through the old one.
TEST_F(PromotionContent, ACachedFileCutShortIsFetchedAgainAndReplacedWhole) {
    server.Serve("/clip.mp4", Reply::Body(Mp4(2000)));
    const std::string url = server.Url("/clip.mp4");
    const std::string path = VideoCache::PathFor(url);
    fs::create_directories(dataDir / "VideoCache");
    // The first 700 of 2000 bytes: the file begins like a video but is not a whole one.
    const std::string cut = Mp4(2000).substr(0, 700);
    std::ofstream(path, std::ios::binary) << cut;
    // The link gives the old file's data a second name. Writing into the old file would change
    // what this name shows, while renaming a new file over the path leaves the 700 bytes here
    // untouched.
    fs::create_hard_link(path, dataDir / "other-name");
    Controller* c = MakeController();
    std::string got;
    c->GetVideo(url, [&](const std::string& p) { got = p; });
    FinishDownloads();
    EXPECT_EQ(got, path);
    EXPECT_EQ(testfiles::ReadAll(path), Mp4(2000));
    EXPECT_EQ(testfiles::ReadAll(dataDir / "other-name"), cut) << "the old file was written in place";
    EXPECT_EQ(server.requests().size(), 1u);
}

// A game killed while it writes a video into the cache leaves no file under the video's name (only a
// temporary one, never taken for a video), so nothing cut short is ever served from it.
TEST_F(PromotionContent, AKillMidWriteLeavesNothingUnderTheVideosName) {
    const std::string path = VideoCache::PathFor("https://x/long.mp4");
    // 96 MiB, large enough that the write takes a while and the kill can land in the middle of it.
    const std::string video = Mp4(size_t(96) << 20);
    // Repeated because the moment at which the kill lands differs from round to round.
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(dataDir / "VideoCache");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto* b = reinterpret_cast<const uint8_t*>(video.data());
            VideoCache::Store(path, std::span<const uint8_t>(b, video.size()), uint64_t(1) << 30);
            // Leaves the child at once, without running the destructors and exit handlers it
            // inherited from the test process, which could disturb the parent's files.
            _exit(0);
        }
        // Killed as soon as anything of the video is on the disk.
        bool seen = false;
        // The number of tries is bounded so that a child that never writes fails the test and does
        // not hang it. The error code matters because the folder may not exist yet: the loop then
        // simply sees no entries instead of throwing.
        for (int i = 0; i < 200000 && !seen; ++i) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dataDir / "VideoCache", ec))
                seen = seen || e.file_size(ec) > 0;
            if (!seen) std::this_thread::yield();
        }
        // SIGKILL cannot be caught, so the child gets no chance to tidy up after itself.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing is still writing while the folder
        // is checked or cleared for the next round.
        waitpid(child, &status, 0);
        EXPECT_TRUE(seen);
        // The child may have finished before the kill arrived, so the name is allowed to exist,
        // but then it must hold all of the video.
        if (fs::exists(path)) {
            EXPECT_EQ(fs::file_size(path), video.size()) << "a cut-short video under its name";
        }
    }
}

TEST_F(PromotionContent, TheCacheKeepsToItsTotalSizeDroppingTheLeastRecentlyUsed) {
    for (const char* p : {"/a.mp4", "/b.mp4", "/c.mp4"}) server.Serve(p, Reply::Body(Mp4(10000)));
    Controller* c = MakeController();
    // Room for two videos of about 10000 bytes each, not for three: storing c would bring the
    // total to about 30000, so one has to go.
    c->maxVideoCacheBytes = 25000;
    auto fetch = [&](const char* p) {
        c->GetVideo(server.Url(p), nullptr);
        FinishDownloads();
    };
    fetch("/a.mp4");
    fetch("/b.mp4");
    // Served from the cache, as the request list at the end proves with its single /a.mp4, yet it
    // counts as a use. Without it a would be the oldest and be dropped in place of b.
    fetch("/a.mp4");  // used again: b is now the oldest
    fetch("/c.mp4");
    EXPECT_TRUE(fs::exists(VideoCache::PathFor(server.Url("/a.mp4"))));
    EXPECT_FALSE(fs::exists(VideoCache::PathFor(server.Url("/b.mp4"))));
    EXPECT_TRUE(fs::exists(VideoCache::PathFor(server.Url("/c.mp4"))));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/a.mp4", "/b.mp4", "/c.mp4"}));
}

TEST_F(PromotionContent, ARedirectToAVideoIsFollowedAndCachedUnderTheAskedName) {
    server.Serve("/short.mp4", Reply::Redirect("/real/other.mp4", 302));
    server.Serve("/real/other.mp4", Reply::Body(Mp4(99)));
    Controller* c = MakeController();
    std::string path;
    c->GetVideo(server.Url("/short.mp4"), [&](const std::string& p) { path = p; });
    FinishDownloads();
    // The name comes from the address that was asked for, not from /real/other.mp4. The next
    // request can look up the same name without following the redirect first.
    EXPECT_EQ(path, VideoCache::PathFor(server.Url("/short.mp4")));
    EXPECT_EQ(testfiles::ReadAll(path), Mp4(99));
}

TEST(VideoCacheName, HostileAddressesBecomePlainNamesInsideTheFolder) {
    const std::string longName(400, 'a');
    // The stem is the last path segment, with query and fragment cut off first and a backslash
    // also ending a segment. Leading dots are dropped, other bytes than letters, digits, dots,
    // hyphens and underscores become underscores, and 48 characters are the most. So "%2e%2e"
    // gives "_2e_2e" without being decoded, the two UTF-8 bytes of "ü" give "__", and a segment
    // with nothing left gives "video".
    struct Case {
        std::string url, stem, extension;  // the readable part before "-<hash>", and after it
    } cases[] = {
        {"https://x/promo/clip.mp4", "clip", ".mp4"},
        {"clip.mp4", "clip", ".mp4"},
        {"https://x/../../x", "x", ""},
        {"https://x/a/..", "video", ""},
        {"https://x/a/b/", "video", ""},
        {"https://x/%2e%2e", "_2e_2e", ""},
        {"https://x/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "_2e_2e_2f_2e_2e_2fetc_2fpasswd", ""},
        {"https://x/.hidden.mp4", "hidden", ".mp4"},
        {"https://x/..mp4", "mp4", ""},
        {"https://x/clip.mp4?a=/../../b#/c/d", "clip", ".mp4"},
        {"https://x/dir\\..\\..\\win.mp4", "win", ".mp4"},
        {"https://x/ctrl\x01\n\x7fname.mp4", "ctrl___name", ".mp4"},
        {"https://x/über clip.mp4", "__ber_clip", ".mp4"},
        {"https://x/" + longName + ".mp4", std::string(48, 'a'), ".mp4"},
        {"", "video", ""},
    };
    for (const Case& c : cases) {
        const std::string name = VideoCache::FileName(c.url);
        SCOPED_TRACE(c.url);
        EXPECT_EQ(name.rfind(c.stem + "-", 0), 0u) << name;
        // The 13 characters are the hyphen and a hash of 12. For "clip" and ".mp4" that makes 4 +
        // 13 + 4 = 21, and for the longest stem 48 + 13 + 4 = 65.
        EXPECT_EQ(name.size(), c.stem.size() + 13 + c.extension.size()) << name;
        EXPECT_TRUE(name.ends_with(c.extension)) << name;
        EXPECT_LE(name.size(), VideoCache::kMaxNameLength);
        EXPECT_NE(name.front(), '.');
        EXPECT_EQ(name.find(".."), std::string::npos);
        // Read as unsigned char because isalnum is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        for (unsigned char ch : name)
            EXPECT_TRUE(std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_') << int(ch);
        // Resolves dot segments by text alone, without the file having to exist, so a name that
        // climbed out of the folder would show a different parent.
        const fs::path path = fs::path(VideoCache::PathFor(c.url)).lexically_normal();
        EXPECT_EQ(path.parent_path(), fs::path(VideoCache::Folder()).lexically_normal());
    }
    // The whole address but its fragment tells files apart.
    EXPECT_NE(VideoCache::FileName("https://x/" + longName + "1.mp4"),
              VideoCache::FileName("https://x/" + longName + "2.mp4"));
    // Both addresses end in a slash and get the stem "video", so the hash alone keeps them apart.
    EXPECT_NE(VideoCache::FileName("https://x/a/"), VideoCache::FileName("https://x/b/"));
    EXPECT_NE(VideoCache::FileName("https://x/spring/promo.mp4"),
              VideoCache::FileName("https://x/autumn/promo.mp4"));
    EXPECT_NE(VideoCache::FileName("https://x/promo.mp4"), VideoCache::FileName("https://x/promo.mp4?v=2"));
    EXPECT_EQ(VideoCache::FileName("https://x/promo.mp4#a"), VideoCache::FileName("https://x/promo.mp4#b"));
}

// Only a complete container counts as a video: the check that keeps pages and cut files out.
TEST(VideoCacheName, OnlyWholeVideoFilesCount) {
    // The span only points into the string, so the string has to outlive it. The cases below live
    // until the loop is over.
    auto bytes = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    // Two steps up from this source file lead to the tests folder, so the fixture is found
    // whatever the working directory is.
    const std::string mp4 = testfiles::ReadAll(std::filesystem::path(__FILE__).parent_path().parent_path() /
                                               "fixtures" / "promo.mp4");
    ASSERT_FALSE(mp4.empty());
    // A WebM: the EBML header (one element inside), then a Segment of 3 bytes.
    const std::string webm("\x1a\x45\xdf\xa3\x84\x42\x86\x81\x01\x18\x53\x80\x67\x83\x01\x02\x03", 17);
    const std::string liveWebm("\x1a\x45\xdf\xa3\x84\x42\x86\x81\x01\x18\x53\x80\x67\xff\x01", 15);
    // The lengths 8 and 16 are spelled out because these strings contain zero bytes, at which a
    // plain literal would end. The literals are split after \x08 because the "f" of "ftyp" is a
    // hex digit and would be read as part of the escape. In an MP4 a box of size 0 reaches to the
    // end of the file, so that case is whole.
    struct Case {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"the fixture", mp4, true},
        {"the fixture cut short", mp4.substr(0, mp4.size() - 1), false},
        {"the fixture and a stray byte", mp4 + "x", false},
        {"a webm", webm, true},
        {"a webm cut short", webm.substr(0, 15), false},
        {"a webm of unknown length", liveWebm, true},
        {"a page", "<!doctype html><html></html>", false},
        {"nothing", "", false},
        {"a type box alone",
         std::string("\0\0\0\x08"
                     "ftyp",
                     8),
         false},
        {"a box of size 0 after the type",
         std::string("\0\0\0\x08"
                     "ftyp"
                     "\0\0\0\0"
                     "mdat",
                     16),
         true},
        {"a box claiming more than there is",
         std::string("\0\0\0\x08"
                     "ftyp"
                     "\xff\xff\xff\xff"
                     "mdat",
                     16),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoCache::IsWholeVideo(bytes(c.bytes)), c.whole) << c.what;
    }
}

TEST_F(PromotionContent, HostileVideoAddressesAreCachedInsideTheCacheFolder) {
    // The client squashes dot segments before asking, so the server sees plain paths for most.
    const char* paths[] = {"/../../escape12", "/a/b/", "/%2e%2e", "/.profile", "/q.mp4?x=../../y"};
    // (the server decodes "%2e%2e" to "..")
    for (const char* p : {"/escape12", "/a/b/", "/..", "/.profile", "/q.mp4"})
        server.Serve(p, Reply::Body(Mp4(40)));
    Controller* c = MakeController();
    std::vector<std::string> got;
    for (const char* p : paths)
        c->GetVideo(server.Url(p), [&](const std::string& path) { got.push_back(path); });
    FinishDownloads();
    EXPECT_FALSE(got.empty());
    // Looks at everything in the data folder, not just at the reported paths, so a stray file
    // written elsewhere in it would be noticed too.
    for (const std::string& file : FilesInData()) EXPECT_EQ(file.rfind("VideoCache/", 0), 0u) << file;
    for (const std::string& path : got)
        EXPECT_EQ(fs::path(path).lexically_normal().parent_path(),
                  (dataDir / "VideoCache").lexically_normal());
    EXPECT_EQ(got.size(), 5u);
    // "/../../escape12" is tried at two levels, beside the data folder and directly in it, as a
    // path joined without cleaning could end up outside the cache.
    EXPECT_FALSE(fs::exists(dataDir.parent_path() / "escape12"));
    EXPECT_FALSE(fs::exists(dataDir / "escape12"));
}

// ---- the installed game ----

TEST_F(PromotionContent, InstalledGameCheckNeedsAStoreHandlerAndAWellFormedPackage) {
    const fs::path xdg = dataDir / "xdg";
    fs::create_directories(xdg / "config");
    fs::create_directories(xdg / "data" / "applications");
    const char* saved[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"};
    // The values are copied into strings, since the pointers from getenv may become invalid once
    // setenv runs. Variables that were not set are not recorded.
    std::vector<std::pair<std::string, std::string>> restore;
    for (const char* name : saved)
        if (const char* v = std::getenv(name)) restore.emplace_back(name, v);
    setenv("XDG_CONFIG_HOME", (xdg / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (xdg / "data").c_str(), 1);
    // This folder is never created, so the handlers installed on the machine that runs the test
    // cannot influence the result.
    setenv("XDG_DATA_DIRS", (xdg / "none").c_str(), 1);
    setenv("HOME", xdg.c_str(), 1);

    Controller* c = MakeController();
    EXPECT_FALSE(c->CheckAppInstallation("com.tovrin.othergame")) << "no handler known";
    std::ofstream(xdg / "config" / "mimeapps.list")
        << "[Removed Associations]\nx-scheme-handler/market=store.desktop;\n";
    EXPECT_FALSE(c->CheckAppInstallation("com.tovrin.othergame")) << "a removed association is none";
    std::ofstream(xdg / "data" / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\nx-scheme-handler/market=store.desktop;\n";
    EXPECT_TRUE(c->CheckAppInstallation("com.tovrin.othergame"));
    // A store handler is registered by now, so each refusal here is due to the package name:
    // empty, with an empty part between dots or at either end, or with a character that does not
    // belong there.
    for (const char* bad : {"", "com..x", ".com.x", "com.x.", "com/x", "com.x;rm", "com x"})
        EXPECT_FALSE(c->CheckAppInstallation(bad)) << bad;

    // All four are removed first and then the recorded ones are set again, so a variable that was
    // unset before the test is unset afterwards and not left empty.
    for (const char* name : saved) unsetenv(name);
    for (auto& [name, value] : restore) setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(PromotionContent, ASecondControllerRemovesItselfAndTheFirstSurvives) {
    Controller* first = MakeController();
    Controller* second = MakeController();
    // The frame gives the second controller the chance to notice the first one and remove itself.
    // After it the pointer second must not be used any more.
    Frames(1);
    EXPECT_EQ(Controller::instance(), first);
    EXPECT_TRUE(first->gameObject()->persistent());
    (void)second;
    EXPECT_EQ(GameObject::Find("CrossPromotion"), first->gameObject());
}

}  // namespace

namespace {

// The promotion video streamed from its address, as the panels play it before it is cached.
TEST_F(PromotionContent, AVideoStreamsFromItsAddress) {
    server.Serve("/promo.mp4", Reply::Body(testfiles::ReadAll(Fixture("promo.mp4")), 200));
    VideoStream::Options once;
    // A looping stream would never end, and the loop below counts frames until the end.
    once.loop = false;
    once.bufferedFrames = 64;
    VideoStream stream(server.Url("/promo.mp4"), once);
    int frames = 0;
    // The wait also returns true once the stream has ended, so the end shows as TakeNextFrame
    // finding nothing. The 20 seconds are a limit for a stalled stream.
    while (stream.WaitForFrames(1, std::chrono::seconds(20))) {
        VideoStream::Frame f;
        if (!stream.TakeNextFrame(f)) break;
        EXPECT_EQ(f.width, 144);
        ++frames;
    }
    // An end caused by a failure also stops the loop, so the error text is checked apart from the
    // number of frames.
    EXPECT_EQ(stream.error(), "");
    EXPECT_EQ(frames, 15);
}

}  // namespace
