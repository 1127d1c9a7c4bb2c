// The page addresses come from the build (DECANT_URL_* cache variables); the opener refuses anything
// that is not http, https or market and logs why.
#include "services/promotion/CommunityController.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/services/Services.h"

#ifndef DECANT_URL_ANDROID
#define DECANT_URL_ANDROID ""
#endif
#ifndef DECANT_URL_FACEBOOK
#define DECANT_URL_FACEBOOK ""
#endif
#ifndef DECANT_URL_INSTAGRAM
#define DECANT_URL_INSTAGRAM ""
#endif
#ifndef DECANT_URL_MOREGAMES
#define DECANT_URL_MOREGAMES ""
#endif
#ifndef DECANT_URL_WEBSITE
#define DECANT_URL_WEBSITE ""
#endif
#ifndef DECANT_URL_IOS
#define DECANT_URL_IOS ""
#endif

namespace TovrinMobileAds {

CommunityController::CommunityController()
    : urlAndroid(DECANT_URL_ANDROID),
      urlFacebook(DECANT_URL_FACEBOOK),
      urlInstagram(DECANT_URL_INSTAGRAM),
      urlMoregames(DECANT_URL_MOREGAMES),
      urlWebsite(DECANT_URL_WEBSITE),
      urlIOS(DECANT_URL_IOS) {}

void CommunityController::Start() {
    url = urlAndroid;
}

void CommunityController::Open(const std::string& address, const char* page) {
    // A build without the address has nothing to show; say so once per request rather than asking
    // the system to open an empty address.
    if (address.empty()) {
        Log::Info(std::string("No address for the ") + page + " page in this build");
        return;
    }
    Services::urlOpener().Open(address);
}

void CommunityController::OpenFacebook() {
    Open(urlFacebook, "Facebook");
}
void CommunityController::OpenInstagram() {
    Open(urlInstagram, "Instagram");
}
void CommunityController::OpenMoreGames() {
    Open(urlMoregames, "more games");
}
void CommunityController::OpenStoreGame() {
    Open(url, "store");
}
void CommunityController::VisitGame() {
    Open(urlWebsite, "website");
}

CommunityController* CommunityController::Find() {
    return FindObjectOfType<CommunityController>();
}

}  // namespace TovrinMobileAds
