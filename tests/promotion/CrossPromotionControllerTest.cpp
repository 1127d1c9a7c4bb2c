// The promotion content: what SetUrl stores and downloads, pictures that arrive late or not at all,
// the video cache (found at once, written whole or not at all, always inside its folder) and the
// installed-game check.
#include <cstdlib>
#include <fstream>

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

class PromotionContent : public PromotionTest {
protected:
    // GoogleTest builds a new fixture for each test, so routes and recorded requests do not carry
    // over from one test to the next.
    PromotionServer server;
};

TEST_F(PromotionContent, SetUrlStoresTheContentAndOnlyEnableOneSwitchesItOn) {
    Controller* c = MakeController();
    // The arguments are icon, banner, start video, end video, Android package and iOS id, then six
    // display settings and last the switch. Here the settings are 1, 0, 3, 0, -1, 7 and the switch
    // is 2.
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
    // Settings are stored as given, not reduced to 0 or 1: the 3 above, this -1 and the 7 below
    // all come back unchanged.
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnSetting"), -1);
    EXPECT_EQ(Prefs::GetInt("EnableBannerOnEndGame"), 7);
    EXPECT_EQ(downloads->started(), 0u) << "empty picture addresses start nothing";
    c->SetUrl("", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(c->EnableCrossPromotion);
}

TEST_F(PromotionContent, PicturesArriveInALaterFrameAndAnEmptyAddressKeepsTheOldOne) {
    server.Serve("/icon.bmp", Reply::Body(Bmp(3, 2, 255, 0, 0)));
    server.Serve("/banner.bmp", Reply::Body(Bmp(8, 4, 0, 0, 255)));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/icon.bmp"), server.Url("/banner.bmp"), "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(c->appIcon, nullptr) << "nothing arrives within the call";
    FinishDownloads();
    ASSERT_NE(c->appIcon, nullptr);
    ASSERT_NE(c->appBanner, nullptr);
    EXPECT_EQ(c->appIcon->width(), 3);
    EXPECT_EQ(c->appIcon->height(), 2);
    // The picture was made with the colour 255, 0, 0, so the first byte must be 255; a reversed
    // channel order would give 0 here.
    EXPECT_EQ(c->appIcon->pixels()[0], 255);
    EXPECT_EQ(c->appBanner->width(), 8);
    // Kept so the later check compares the texture itself; a reloaded icon of the same size would
    // not pass.
    auto icon = c->appIcon;

    // A new configuration without an icon address: no icon download, the old icon stays.
    server.Serve("/banner2.bmp", Reply::Body(Bmp(5, 5, 0, 255, 0)));
    c->SetUrl("", server.Url("/banner2.bmp"), "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    FinishDownloads();
    EXPECT_EQ(c->appIcon, icon);
    EXPECT_EQ(c->appBanner->width(), 5);
    std::vector<std::string> asked = server.requests();
    std::sort(asked.begin(), asked.end());  // the first two run at the same time
    // Three requests in all: a second "/icon.bmp" would mean that the empty address had started a
    // download again.
    EXPECT_EQ(asked, (std::vector<std::string>{"/banner.bmp", "/banner2.bmp", "/icon.bmp"}));
}

TEST_F(PromotionContent, TwoSetUrlInARowTheSecondWinsEvenWhenTheFirstPictureArrivesLast) {
    // The gated reply is held back until Release("old"), which fixes the order of arrival: the
    // second request finishes first.
    server.Serve("/old.bmp", Reply::Gated(Bmp(1, 1, 10, 10, 10), "old"));
    server.Serve("/new.bmp", Reply::Body(Bmp(2, 2, 20, 20, 20)));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/old.bmp"), "", "https://a/1.mp4", "", "", "", 1, 1, 1, 1, 1, 1, 1);
    c->SetUrl(server.Url("/new.bmp"), "", "https://a/2.mp4", "", "", "", 0, 0, 0, 0, 0, 0, 2);
    EXPECT_EQ(c->videoURL, "https://a/2.mp4");
    // The settings and the video address of the second call apply at once, without waiting for
    // either picture.
    EXPECT_EQ(Prefs::GetInt("EnableVideoOnStart"), 0);
    EXPECT_FALSE(c->EnableCrossPromotion);
    // The newer picture lands first...
    ASSERT_TRUE(downloads->WaitFor(1));
    // The finished download reaches the controller during a frame, so waiting for it alone would
    // leave appIcon null.
    Frames(1);
    ASSERT_NE(c->appIcon, nullptr);
    EXPECT_EQ(c->appIcon->width(), 2);
    // ...and the older one, finishing later, does not replace it.
    server.Release("old");
    FinishDownloads();
    // The old picture is 1 pixel wide and the new one 2, so a width of 1 would mean the late
    // arrival had overwritten the newer icon.
    EXPECT_EQ(c->appIcon->width(), 2);
}

TEST_F(PromotionContent, FailedOrUndecodablePicturesLeaveThePreviousOne) {
    server.Serve("/good.bmp", Reply::Body(Bmp(4, 4, 1, 2, 3)));
    server.Serve("/text.bmp", Reply::Body("<html>not a picture</html>"));
    // The body is a valid 9x9 picture, so it is the 500 status alone that must keep it out.
    // "/missing.bmp" below has no route at all.
    server.Serve("/error.bmp", Reply::Body(Bmp(9, 9, 1, 2, 3), 500));
    Controller* c = MakeController();
    c->SetUrl(server.Url("/good.bmp"), "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
    FinishDownloads();
    ASSERT_NE(c->appIcon, nullptr);
    for (const char* path : {"/text.bmp", "/error.bmp", "/missing.bmp"}) {
        c->SetUrl(server.Url(path), "", "", "", "", "", 0, 0, 0, 0, 0, 0, 1);
        FinishDownloads();
        // The good icon is 4 wide. It has to survive three different failures in a row: an
        // undecodable body, an error status and an unknown path.
        EXPECT_EQ(c->appIcon->width(), 4) << path;
    }
    EXPECT_TRUE(Logged("Promotion picture not loaded"));
    // GetImage itself still answers, with the untouched 1x1 placeholder.
    std::shared_ptr<Texture> got;
    // Unlike SetUrl, which keeps the old icon, GetImage calls back even when the body cannot be
    // decoded, so a caller has to expect the placeholder.
    c->GetImage(server.Url("/text.bmp"), [&](std::shared_ptr<Texture> t) { got = std::move(t); });
    FinishDownloads();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->width(), 1);
}

TEST_F(PromotionContent, GetTextHandsOverTheBodyAndNothingHappensForAnEmptyAddress) {
    server.Serve("/hello.txt", Reply::Body("hello"));
    Controller* c = MakeController();
    std::vector<std::string> got;
    c->GetText(server.Url("/hello.txt"), [&](const std::string& t) { got.push_back(t); });
    c->GetText("", [&](const std::string& t) { got.push_back("empty: " + t); });
    c->GetText(server.Url("/gone.txt"), [&](const std::string& t) { got.push_back("gone: " + t); });
    FinishDownloads();
    // A failed download still answers, with an empty text, while an empty address never calls
    // back. The callback therefore cannot tell a failure from an empty body.
    EXPECT_EQ(got, (std::vector<std::string>{"hello", "gone: "}));
}

// ---- the video cache ----

TEST_F(PromotionContent, ACachedVideoIsReturnedWithinTheCallWithoutDownloading) {
    // The folder has to exist first, because ofstream does not create directories. The temporary
    // stream on the next line closes at the end of its statement, so the file is complete before
    // GetVideo looks for it.
    fs::create_directories(dataDir / "VideoCache");
    std::ofstream(dataDir / "VideoCache" / "clip.mp4") << "video";
    Controller* c = MakeController();
    std::string path;
    c->GetVideo("https://cdn.example/promo/clip.mp4", [&](const std::string& p) { path = p; });
    // No frame has run since the call, so the callback must have been invoked inside GetVideo.
    EXPECT_EQ(path, (dataDir / "VideoCache" / "clip.mp4").string());
    EXPECT_EQ(downloads->started(), 0u);
}

TEST_F(PromotionContent, ADownloadedVideoIsCachedAndFoundAgain) {
    server.Serve("/promo/clip.mp4", Reply::Body(std::string(5000, 'v')));
    Controller* c = MakeController();
    std::string path;
    // The query and the fragment are not part of the cache name: "/promo/clip.mp4?session=42#t=3"
    // is stored as "clip.mp4".
    c->GetVideo(server.Url("/promo/clip.mp4?session=42#t=3"), [&](const std::string& p) { path = p; });
    EXPECT_EQ(path, "");
    FinishDownloads();
    EXPECT_EQ(path, (dataDir / "VideoCache" / "clip.mp4").string());
    EXPECT_EQ(testfiles::ReadAll(path), std::string(5000, 'v'));
    EXPECT_EQ(FilesInData(), std::vector<std::string>{"VideoCache/clip.mp4"}) << "no temporary file left";
    std::string again;
    // This address lacks the query of the first one but gives the same name, so it is answered
    // from the file and the server still counts one request.
    c->GetVideo(server.Url("/promo/clip.mp4"), [&](const std::string& p) { again = p; });
    EXPECT_EQ(again, path);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PromotionContent, AskingTwiceWhileDownloadingDownloadsOnceAndAnswersBoth) {
    server.Serve("/twice.mp4", Reply::Gated("video bytes", "go"));
    Controller* c = MakeController();
    std::vector<std::string> got;
    c->GetVideo(server.Url("/twice.mp4"), [&](const std::string& p) { got.push_back(p); });
    // The different query still leads to the name "twice.mp4", so this call joins the running
    // download instead of starting a second one.
    c->GetVideo(server.Url("/twice.mp4?again"), [&](const std::string& p) { got.push_back(p); });
    // A null callback is accepted while the download is running. It adds no answer, hence two
    // results from three calls.
    c->GetVideo(server.Url("/twice.mp4"), nullptr);
    server.Release("go");
    FinishDownloads();
    EXPECT_EQ(downloads->started(), 1u);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(testfiles::ReadAll(got[0]), "video bytes");
}

TEST_F(PromotionContent, DownloadsThatDoNotCompleteLeaveNoCacheFile) {
    Services::SetDownloader(nullptr);
    // The downloader is replaced before the controller is made, so the requests below go through
    // the new one, and downloads points to it.
    downloads = Install<KeptDownloader>(&Services::SetDownloader);
    server.Serve("/cut.mp4", Reply::CutOff(std::string(3000, 'c')));  // half arrives: under the limit
    server.Serve("/error.mp4", Reply::Body("busy", 503));
    server.Serve("/moved.mp4", Reply::Redirect("/nowhere.mp4", 302));
    server.Serve("/loop.mp4", Reply::Redirect("/loop.mp4", 302));
    server.Serve("/big.mp4", Reply::Body(std::string(4096, 'b')));
    server.Serve("/empty.mp4", Reply::Body(""));
    Controller* c = MakeController();
    // With the limit at 4000, the 4096 bytes of "/big.mp4" are too many, while the 3000 of
    // "/cut.mp4" fit, so that one has to fail for being incomplete and not for its size.
    c->maxVideoBytes = 4000;
    const char* paths[] = {"/cut.mp4", "/error.mp4", "/moved.mp4",  "/loop.mp4",
                           "/big.mp4", "/empty.mp4", "/missing.mp4"};
    int called = 0;
    // A failed video never calls back, unlike GetText, so a caller waiting for a path gets no
    // signal beyond the log.
    for (const char* path : paths) c->GetVideo(server.Url(path), [&](const std::string&) { ++called; });
    FinishDownloads();
    EXPECT_EQ(called, 0);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(FilesInData().empty()) << FilesInData().front();
    // At least one line for each of the seven paths; further lines are allowed.
    EXPECT_GE(CountLogged("Promotion video not loaded"), 7);
}

TEST_F(PromotionContent, ARedirectToAVideoIsFollowedAndCachedUnderTheAskedName) {
    server.Serve("/short.mp4", Reply::Redirect("/real/other.mp4", 302));
    server.Serve("/real/other.mp4", Reply::Body("moved video"));
    Controller* c = MakeController();
    std::string path;
    // The name comes from the address that was asked for, not from the redirect target, so the
    // next request for "/short.mp4" can find the file without following the redirect again.
    c->GetVideo(server.Url("/short.mp4"), [&](const std::string& p) { path = p; });
    FinishDownloads();
    EXPECT_EQ(path, (dataDir / "VideoCache" / "short.mp4").string());
    EXPECT_EQ(testfiles::ReadAll(path), "moved video");
}

TEST(VideoCacheName, HostileAddressesBecomePlainNamesInsideTheFolder) {
    const std::string longName(400, 'a');
    struct Case {
        // An empty name means the exact result is not fixed, and only the general rules in the
        // loop apply. Elsewhere the last segment is kept, leading dots are dropped and other
        // characters become "_" byte by byte: the two UTF-8 bytes of "ü" give "__". Percent
        // escapes are not decoded, so "%2e%2e" becomes "_2e_2e".
        std::string url, name;
    } cases[] = {
        {"https://x/promo/clip.mp4", "clip.mp4"},
        {"clip.mp4", "clip.mp4"},
        {"https://x/../../x", "x"},
        {"https://x/a/..", ""},
        {"https://x/a/b/", ""},
        {"https://x/%2e%2e", "_2e_2e"},
        {"https://x/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "_2e_2e_2f_2e_2e_2fetc_2fpasswd"},
        {"https://x/.hidden.mp4", "hidden.mp4"},
        {"https://x/..mp4", "mp4"},
        {"https://x/clip.mp4?a=/../../b#/c/d", "clip.mp4"},
        {"https://x/dir\\..\\..\\win.mp4", "win.mp4"},
        {"https://x/ctrl\x01\n\x7fname.mp4", "ctrl___name.mp4"},
        {"https://x/über clip.mp4", "__ber_clip.mp4"},
        {"https://x/" + longName + ".mp4", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string name = VideoCache::FileName(c.url);
        SCOPED_TRACE(c.url);
        if (!c.name.empty()) {
            EXPECT_EQ(name, c.name);
        }
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), VideoCache::kMaxNameLength);
        EXPECT_NE(name.front(), '.');
        EXPECT_EQ(name.find(".."), std::string::npos);
        // The unsigned type matters: std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (unsigned char ch : name)
            EXPECT_TRUE(std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_') << int(ch);
        // Normalising resolves dot segments on the text alone, without touching the disk. The
        // parent must then be the cache folder itself, so a subfolder would fail as well.
        const fs::path path = fs::path(VideoCache::PathFor(c.url)).lexically_normal();
        EXPECT_EQ(path.parent_path(), fs::path(VideoCache::Folder()).lexically_normal());
    }
    // Long and empty names come from the whole address, so two of them never share a file.
    EXPECT_NE(VideoCache::FileName("https://x/" + longName + "1.mp4"),
              VideoCache::FileName("https://x/" + longName + "2.mp4"));
    // Both addresses end in a slash and have an empty last segment, so a name built from that
    // segment alone would be the same for the two.
    EXPECT_NE(VideoCache::FileName("https://x/a/"), VideoCache::FileName("https://x/b/"));
    // The last four characters are compared: a name replaced for its length still keeps its ".mp4"
    // extension.
    EXPECT_EQ(VideoCache::FileName("https://x/" + longName + ".mp4")
                  .substr(VideoCache::FileName("https://x/" + longName + ".mp4").size() - 4),
              ".mp4");
}

TEST_F(PromotionContent, HostileVideoAddressesAreCachedInsideTheCacheFolder) {
    // The client squashes dot segments before asking, so the server sees plain paths for most.
    const char* paths[] = {"/../../escape12", "/a/b/", "/%2e%2e", "/.profile", "/q.mp4?x=../../y"};
    // (the server decodes "%2e%2e" to "..")
    for (const char* p : {"/escape12", "/a/b/", "/..", "/.profile", "/q.mp4"})
        server.Serve(p, Reply::Body("v"));
    Controller* c = MakeController();
    std::vector<std::string> got;
    for (const char* p : paths)
        c->GetVideo(server.Url(p), [&](const std::string& path) { got.push_back(path); });
    FinishDownloads();
    EXPECT_FALSE(got.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test on the relative
    // path.
    for (const std::string& file : FilesInData()) EXPECT_EQ(file.rfind("VideoCache/", 0), 0u) << file;
    for (const std::string& path : got)
        EXPECT_EQ(fs::path(path).lexically_normal().parent_path(),
                  (dataDir / "VideoCache").lexically_normal());
    // Each of the five addresses gets an answer: an odd address is given a usable name, not turned
    // away.
    EXPECT_EQ(got.size(), 5u);
    // Joined to the folder unchanged, "/../../escape12" would climb out of VideoCache and then out
    // of dataDir, landing here. The next check covers a climb of a single level.
    EXPECT_FALSE(fs::exists(dataDir.parent_path() / "escape12"));
    EXPECT_FALSE(fs::exists(dataDir / "escape12"));
}

// ---- the installed game ----

TEST_F(PromotionContent, InstalledGameCheckNeedsAStoreHandlerAndAWellFormedPackage) {
    const fs::path xdg = dataDir / "xdg";
    fs::create_directories(xdg / "config");
    fs::create_directories(xdg / "data" / "applications");
    const char* saved[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"};
    // Holds copies of the values, because the pointers from getenv may become invalid once setenv
    // changes the environment. Variables that were not set are left out.
    std::vector<std::pair<std::string, std::string>> restore;
    for (const char* name : saved)
        if (const char* v = std::getenv(name)) restore.emplace_back(name, v);
    setenv("XDG_CONFIG_HOME", (xdg / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (xdg / "data").c_str(), 1);
    // This folder is never created, so handlers installed on the machine running the test cannot
    // change the result. HOME is redirected below for the same reason.
    setenv("XDG_DATA_DIRS", (xdg / "none").c_str(), 1);
    setenv("HOME", xdg.c_str(), 1);

    Controller* c = MakeController();
    EXPECT_FALSE(c->CheckAppInstallation("com.tovrin.othergame")) << "no handler known";
    // The handler line is the same as the one written to the cache file later; only the group
    // heading differs, so the check has to take the group into account.
    std::ofstream(xdg / "config" / "mimeapps.list")
        << "[Removed Associations]\nx-scheme-handler/market=store.desktop;\n";
    EXPECT_FALSE(c->CheckAppInstallation("com.tovrin.othergame")) << "a removed association is none";
    std::ofstream(xdg / "data" / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\nx-scheme-handler/market=store.desktop;\n";
    EXPECT_TRUE(c->CheckAppInstallation("com.tovrin.othergame"));
    // The handler is still registered at this point, so each refusal must come from the package
    // name: empty, a doubled, leading or trailing dot, or a character such as a slash, semicolon
    // or space.
    for (const char* bad : {"", "com..x", ".com.x", "com.x.", "com/x", "com.x;rm", "com x"})
        EXPECT_FALSE(c->CheckAppInstallation(bad)) << bad;

    // Everything is unset first and the saved values are put back after, so a variable that was
    // absent before the test is absent again.
    for (const char* name : saved) unsetenv(name);
    for (auto& [name, value] : restore) setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(PromotionContent, ASecondControllerRemovesItselfAndTheFirstSurvives) {
    Controller* first = MakeController();
    Controller* second = MakeController();
    // The second controller is gone after this frame, so its pointer must not be used any more;
    // the checks go through the first one.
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
    // A looping stream would not run out of frames, and the counting loop below depends on
    // reaching the end.
    once.loop = false;
    once.bufferedFrames = 64;
    VideoStream stream(server.Url("/promo.mp4"), once);
    int frames = 0;
    // Waits up to 20 seconds for each frame, not for the whole video, and ends the loop when no
    // further frame comes.
    while (stream.WaitForFrames(1, std::chrono::seconds(20))) {
        VideoStream::Frame f;
        if (!stream.TakeNextFrame(f)) break;
        EXPECT_EQ(f.width, 144);
        ++frames;
    }
    // The loop also stops when the stream fails, so the empty error and the full count of 15
    // frames together show that the video played to its end.
    EXPECT_EQ(stream.error(), "");
    EXPECT_EQ(frames, 15);
}

}  // namespace
