// The registry of platform services. Each accessor makes the desktop implementation on first use;
// tests install doubles with the setters (nullptr goes back to the desktop one). Main thread only.
#pragma once
#include <memory>

#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/Downloader.h"
#include "engine/services/Reachability.h"
#include "engine/services/RemoteConfigClient.h"
#include "engine/services/SocialSdk.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/Vibrator.h"

class Services {
public:
    static Vibrator& vibrator();
    static void SetVibrator(std::unique_ptr<Vibrator> service);

    static UrlOpener& urlOpener();
    static void SetUrlOpener(std::unique_ptr<UrlOpener> service);

    static Analytics& analytics();
    static void SetAnalytics(std::unique_ptr<Analytics> service);

    static Attribution& attribution();
    static void SetAttribution(std::unique_ptr<Attribution> service);

    static RemoteConfigClient& remoteConfig();
    static void SetRemoteConfig(std::unique_ptr<RemoteConfigClient> service);

    static Downloader& downloader();
    static void SetDownloader(std::unique_ptr<Downloader> service);

    // The ad network client (the desktop test ad network by default; none in a browser, WebAdNetwork).
    static AdNetwork& adNetwork();
    static void SetAdNetwork(std::unique_ptr<AdNetwork> service);

    static SocialSdk& socialSdk();
    static void SetSocialSdk(std::unique_ptr<SocialSdk> service);

    static Reachability& reachability();
    static void SetReachability(std::unique_ptr<Reachability> service);

    // Destroys every service, stopping and joining their workers (end of the game, between tests).
    static void Shutdown();
};
