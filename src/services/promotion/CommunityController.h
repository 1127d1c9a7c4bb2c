// The game's community pages: its own store page, the maker's social pages and the maker's page of
// other games. Each opens through the address opener, which only passes on web and store addresses.
// The addresses are build settings (see the README); an empty one opens nothing.
#pragma once
#include <string>

#include "engine/Component.h"

namespace TovrinMobileAds {

class CommunityController : public Component {
public:
    // ---- build settings ----
    std::string urlAndroid;
    std::string urlFacebook;
    std::string urlInstagram;
    std::string urlMoregames;
    std::string urlWebsite;
    std::string urlIOS;  // store prefix on the other mobile platform; not used
    // The address OpenStoreGame opens: empty until the component starts, then urlAndroid.
    std::string url;

    CommunityController();

    void OpenFacebook();
    void OpenInstagram();
    void OpenMoreGames();
    void OpenStoreGame();
    void VisitGame();
    void RateGame() {}
    void ShareGame() {}

    void Start() override;

    // The first live community component, wherever the services object put it.
    static CommunityController* Find();

private:
    static void Open(const std::string& address, const char* page);
};

}  // namespace TovrinMobileAds
