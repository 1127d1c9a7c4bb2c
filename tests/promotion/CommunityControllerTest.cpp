// The community pages: each operation opens its own build-time address through the opener, the
// store page only once the component started, nothing for an empty address, and the desktop opener
// refusing anything but web and store addresses with a log line.
#include <functional>

#include "PromotionFixture.h"
#include "engine/services/DesktopUrlOpener.h"
#include "services/promotion/CommunityController.h"

namespace {

using TovrinMobileAds::CommunityController;

class CommunityPages : public PromotionTest {
protected:
    // Creates the component and fills in its addresses inside one Build callback, before a frame
    // has run, so a test can still see the state ahead of start. The website address stays empty,
    // which the do-nothing checks rely on.
    CommunityController* Make() {
        harness->Build([&] {
            community = GameObject::Create("Services")->AddComponent<CommunityController>();
            community->urlAndroid = "market://details?id=com.tovrin.decant";
            community->urlFacebook = "https://facebook.example/tovrin";
            community->urlInstagram = "https://instagram.example/tovrin";
            community->urlMoregames = "https://store.example/dev?id=Tovrin";
            community->urlWebsite = "";
        });
        return community;
    }
    // Null until Make() has run, so a test calls Make() before touching it.
    CommunityController* community = nullptr;
};

TEST_F(CommunityPages, EachPageOpensItsOwnAddress) {
    Make();
    EXPECT_EQ(community->url, "") << "not started yet";
    community->OpenStoreGame();
    EXPECT_TRUE(urls->opened.empty());
    Frames(1);
    // One frame is enough to start the component, and from then on url holds the Android store
    // address that OpenStoreGame needs.
    EXPECT_EQ(community->url, community->urlAndroid);
    CommunityController* page = community;
    struct Case {
        std::function<void()> open;
        const char* expected;
    } cases[] = {
        {[page] { page->OpenStoreGame(); }, "market://details?id=com.tovrin.decant"},
        {[page] { page->OpenFacebook(); }, "https://facebook.example/tovrin"},
        {[page] { page->OpenInstagram(); }, "https://instagram.example/tovrin"},
        {[page] { page->OpenMoreGames(); }, "https://store.example/dev?id=Tovrin"},
    };
    for (const Case& c : cases) {
        c.open();
        // Neighbouring cases expect different addresses, so a page that opened nothing would leave
        // the previous address at the back and fail here.
        EXPECT_EQ(urls->opened.back(), c.expected);
    }
    // Taken after the four pages above, so the three calls below must leave the count exactly
    // where it was.
    const size_t opened = urls->opened.size();
    community->VisitGame();  // no website in this build
    community->RateGame();
    community->ShareGame();
    EXPECT_EQ(urls->opened.size(), opened);
    // The empty address is not passed on for the opener to refuse; the skipped page shows up as a
    // log line instead.
    EXPECT_TRUE(urls->refused.empty());
    EXPECT_TRUE(Logged("No address for the website page"));
}

TEST_F(CommunityPages, TheBridgeReachesThePagesOnTheServicesObject) {
    Make();
    harness->Build([&] { community->gameObject()->AddComponent<Tovrin::Bridge::BridgeController>(); });
    auto* bridge = Tovrin::Bridge::BridgeController::instance();
    ASSERT_NE(bridge, nullptr);
    bridge->ShowFacebook();
    bridge->ShowInstagram();
    bridge->Moregames();
    // Compares order as well as content. No frame is run here, since these three pages, unlike the
    // store page, do not wait for the start.
    EXPECT_EQ(urls->opened,
              (std::vector<std::string>{"https://facebook.example/tovrin", "https://instagram.example/tovrin",
                                        "https://store.example/dev?id=Tovrin"}));
}

TEST_F(CommunityPages, TheDesktopOpenerRefusesScriptAndFileAddressesWithALogLine) {
    // The real opener: every address here is refused before it could reach the desktop.
    Services::SetUrlOpener(std::make_unique<DesktopUrlOpener>());
    Make();
    // Besides foreign schemes, the list has an upper-case scheme, a bare path without a scheme,
    // and two accepted schemes with nothing after the colon.
    const char* hostile[] = {"javascript:alert(document.cookie)",
                             "file:///etc/passwd",
                             "FILE:/home",
                             "vbscript:msgbox",
                             "data:text/html;base64,PHNjcmlwdD4=",
                             "smb://host/share",
                             "/usr/bin/xterm",
                             "https:",
                             "market:"};
    for (const char* address : hostile) {
        // Without clearing, the refusal logged for the previous address would satisfy the check
        // for this one.
        harness->ClearLog();
        community->urlFacebook = address;
        community->OpenFacebook();
        EXPECT_TRUE(Logged("Refused to open an address")) << address;
    }
}

}  // namespace
